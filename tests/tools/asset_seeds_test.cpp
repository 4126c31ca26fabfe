// The asset seed packages that fuzzing starts from: every asset reader takes
// them (the game loads and runs) and the game sees what each chunk holds, in
// both header layouts and both audio systems. A seed a reader refuses would
// leave that reader unfuzzed without anyone noticing.
#include <gtest/gtest.h>

#include <fstream>

#include "run/program_test_util.h"
#include "seeds.h"

namespace {

class AssetSeeds : public ProgramTest {};

// One line per built-in call `name(argument)`.
std::string ShowCalls(const std::vector<std::pair<const char*, int>>& calls)
{
    std::string code = "code cvl_Room_rm_start_Create\n";
    for (const auto& [name, argument] : calls)
        code += "    push.i " + std::to_string(argument) + "\n    conv.i.v\n    call.i " + name +
                " 1\n    call.i show_debug_message 1\n    popz.v\n";
    return code + "    exit.i\nend\n";
}

TEST_F(AssetSeeds, EveryReaderTakesTheSeedsAndTheGameSeesTheirAssets)
{
    const std::string source = ShowCalls({{"sprite_get_number", 0},
                                          {"sprite_get_number", 1},
                                          {"sprite_get_width", 1},
                                          {"background_get_width", 0},
                                          {"background_exists", 1},
                                          {"font_get_name", 0},
                                          {"font_get_italic", 0},
                                          {"path_get_number", 1},
                                          {"path_get_closed", 1},
                                          {"timeline_exists", 0},
                                          {"sound_exists", 4},
                                          {"sound_exists", 5}}) +
                               "object obj_a\nroom rm_start code=cvl_Room_rm_start_Create\n";
    const struct {
        const char* name;
        int32_t headerMajor;
        bool newAudio;
        const char* expected;
    } cases[] = {
        {"new layout, new audio", 2, true, "2\n1\n16\n32\n1\nfnt_main\n1\n4\n1\n1\n1\n0\n"},
        {"new layout, legacy audio", 2, false, "2\n1\n16\n32\n1\nfnt_main\n1\n4\n1\n1\n1\n0\n"},
        // The older sprite layout has no frame list in the special form.
        {"old layout", 1, true, "2\n0\n16\n32\n1\nfnt_main\n1\n4\n1\n1\n1\n0\n"},
    };
    for (const auto& c : cases) {
        pkgbuild::PackageBuilder base;
        std::string error;
        ASSERT_TRUE(pkgbuild::Source_Parse(source, base, &error)) << error;
        std::vector<uint8_t> bytes = pkgbuild::Seed_WithAssets(base, {c.headerMajor, c.newAudio, {}});
        ASSERT_FALSE(bytes.empty()) << c.name;
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(RunHeadless(), 0) << c.name << ": " << ReadWholeFile(dir + "/stderr.txt");
        // The extension's two library functions name a library the game
        // folder does not hold.
        const std::string missing = "LoadLibraryA failed with error code 126\n";
        EXPECT_EQ(out, missing + missing + c.expected) << c.name;
    }
}

// The options chunk chooses the layer that reads SOND: the legacy layer's
// table holds the sounds only when the package does not use the new engine.
TEST_F(AssetSeeds, TheOptionsChooseWhichSoundLayerReadsTheSounds)
{
    const std::string source = ShowCalls({{"sound_get_kind", 0}, {"sound_get_kind", 5}}) +
                               "object obj_a\nroom rm_start code=cvl_Room_rm_start_Create\n";
    const struct {
        bool newAudio;
        const char* expected;
    } cases[] = {
        {false, "101\n-1\n"},
        {true, "-1\n-1\n"},
    };
    for (const auto& c : cases) {
        pkgbuild::PackageBuilder base;
        std::string error;
        ASSERT_TRUE(pkgbuild::Source_Parse(source, base, &error)) << error;
        std::vector<uint8_t> bytes = pkgbuild::Seed_WithAssets(base, {2, c.newAudio, {}});
        ASSERT_FALSE(bytes.empty());
        std::ofstream(dir + "/game.win", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        EXPECT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
        const std::string missing = "LoadLibraryA failed with error code 126\n";
        EXPECT_EQ(out, missing + missing + c.expected) << "new audio: " << c.newAudio;
    }
}

}  // namespace
