// The early and full passes over an adopted package: chunk dispatch, the
// order of name resolution and the handling of unknown and empty chunks.
#include <gtest/gtest.h>

#include <map>

#include "package_test_util.h"
#include "run/modules.h"
#include "run/package.h"
#include "script/builtins/debug_output_builtins.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/startup_registry.h"
#include "seeds.h"
#include "world/room.h"
#include "world/room_table.h"

namespace {

int g_extnCalls = 0;

// Loads the scripts as the program does (the loader checks every call
// against the script table) and makes them callable as 100000 + their index.
bool RegisterScripts(const PackageChunk& chunk, std::string* error)
{
    if (!Script_Load(chunk, error))
        return false;
    const uint8_t* payload = chunk.Payload();
    const uint8_t* image = chunk.image;
    uint32_t count;
    std::memcpy(&count, payload, 4);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry, name;
        std::memcpy(&entry, payload + 4 + 4 * i, 4);
        std::memcpy(&name, image + entry, 4);
        TestResolvers::Functions()[reinterpret_cast<const char*>(image + name)] = 100000 + static_cast<int32_t>(i);
    }
    return true;
}

class LoadPass : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestResolvers::Install();
        // The loader checks every call against the built-in table: the one
        // built-in these packages call resolves to its real entry.
        int32_t debugMessage = -1;
        if (!Function_Find("show_debug_message", &debugMessage)) {
            DebugOutput_RegisterMessageFunction();
            Function_Find("show_debug_message", &debugMessage);
        }
        TestResolvers::Functions()["show_debug_message"] = debugMessage;
        ReplaceReader("SCPT", RegisterScripts);
        // The world's own room reader, whichever modules this process installed.
        ReplaceReader("ROOM", Modules_FindChunk("ROOM")->read);
        Room_Init();
        ReplaceReader("EXTN", [](const PackageChunk&, std::string*) {
            ++g_extnCalls;
            return true;
        });
        g_extnCalls = 0;
    }
    void TearDown() override
    {
        for (const auto& [tag, reader] : m_replaced) {
            Package_SetChunkReader(tag.c_str(), nullptr);
            Package_SetChunkReader(tag.c_str(), reader);
        }
        FreeGameData();
        Room_Init();
        Script_DeleteAll();
    }
    // A stand-in reader for this test, replacing whatever an earlier test in
    // the process installed; TearDown puts the earlier one back.
    void ReplaceReader(const char* tag, TChunkReader reader)
    {
        if (m_replaced.find(tag) == m_replaced.end())
            m_replaced[tag] = Package_GetChunkReader(tag);
        Package_SetChunkReader(tag, nullptr);
        Package_SetChunkReader(tag, reader);
    }
    std::map<std::string, TChunkReader> m_replaced;
    bool Load(const std::vector<uint8_t>& image, std::string* message)
    {
        if (!Package_Adopt(image, "/games/test.win", message))
            return false;
        return PreloadGameData(message) && LoadGameData(message);
    }
};

// A room reader that fails (a damaged list) once left the room empty and the
// game idling: a reader's failure now ends the load with the chunk named.
TEST_F(LoadPass, ReaderFailureFailsTheLoadNamingItsChunk)
{
    ReplaceReader("ROOM", [](const PackageChunk&, std::string* error) {
        *error = "a room or one of its lists could not be read";
        return false;
    });
    std::string message;
    EXPECT_FALSE(Load(pkgbuild::Seed_HelloPackage(15).Build(), &message));
    EXPECT_EQ(message, "The game package /games/test.win is damaged: chunk ROOM: a room or one of its lists could not be read");
}

TEST_F(LoadPass, FunctionsResolveAfterTheScriptsWhateverTheChunkOrder)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    pkgbuild::ops::Call(p.codes[0], "scr_noop", 0);  // FUNC is written before SCPT
    std::vector<uint8_t> image = p.Build();
    ASSERT_LT(TestChunk(image, "FUNC"), TestChunk(image, "SCPT"));
    std::string message;
    ASSERT_TRUE(Load(image, &message)) << message;
    const std::vector<uint8_t> loaded(Game_Package().image.begin(), Game_Package().image.end());
    uint32_t entry = TestU32(loaded, TestChunk(loaded, "CODE") + 4);
    uint32_t bytecode = entry + 12 + TestU32(loaded, entry + 12);
    uint32_t length = TestU32(loaded, entry + 4);
    EXPECT_EQ(TestU32(loaded, bytecode + length - 4), 100000u);  // call scr_noop, appended last
    ASSERT_EQ(Room_Count(), 1);
    EXPECT_STREQ(Room_GetName(0), "rm_start");
    EXPECT_EQ(Room_GetTemplate(0)->creationCode, 0);
}

// The package check sees every tag before any reader runs: a package with
// a chunk no reader knows is refused with every such tag named once, and no
// chunk of it is read.
TEST_F(LoadPass, UnknownChunksAreRefusedBeforeAnyChunkIsRead)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.AddRawChunk("ZZZZ", {1, 2, 3, 4});
    p.AddRawChunk("EXTN", {0, 0, 0, 0});
    p.AddRawChunk("\x01" "ab\xff", {5});
    p.AddRawChunk("ZZZZ", {6});
    p.AddRawChunk("HELP", {9});
    std::string message;
    EXPECT_FALSE(Load(p.Build(), &message));
    EXPECT_EQ(g_extnCalls, 0);
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(message, "The game package /games/test.win has chunks this program does not know: \"ZZZZ\", \"\\x01ab\\xFF\".");
}

TEST_F(LoadPass, EmptyChunkIsSkipped)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.AddRawChunk("EXTN", {});
    std::string message;
    EXPECT_TRUE(Load(p.Build(), &message)) << message;
    EXPECT_EQ(g_extnCalls, 0);
}

TEST_F(LoadPass, MismatchedFormLengthIsRefusedBeforeAnyChunkIsRead)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.AddRawChunk("EXTN", {0, 0, 0, 0});
    std::vector<uint8_t> image = p.Build();
    TestPutU32(image, 4, 0);
    std::string message;
    EXPECT_FALSE(Load(image, &message));
    EXPECT_NE(message.find("is damaged: its FORM length is 0 bytes"), std::string::npos) << message;
    EXPECT_EQ(g_extnCalls, 0);
    EXPECT_EQ(Room_Count(), 0);
}

TEST_F(LoadPass, UnknownFunctionStopsTheLoadWithItsMessage)
{
    TestResolvers::Functions().clear();
    std::string message;
    EXPECT_FALSE(Load(pkgbuild::Seed_HelloPackage(15).Build(), &message));
    EXPECT_EQ(message, "Error on load\nUnable to find function show_debug_message\n");
}

TEST_F(LoadPass, DamagedImageIsRefusedBeforeAnyPass)
{
    std::vector<uint8_t> image = pkgbuild::Seed_HelloPackage(15).Build();
    TestPutU32(image, TestChunk(image, "CODE") + 4, 0xFFFFFF00u);
    std::string message;
    EXPECT_FALSE(Package_Adopt(image, "/games/bad.win", &message));
    EXPECT_EQ(message, "The game package /games/bad.win is damaged: chunk CODE: entry 0 lies outside the file");
}

}  // namespace
