// The package check: well-formed packages pass, and every malformed length,
// offset, count, index and reference chain is named with its chunk.
#include <gtest/gtest.h>

#include <functional>

#include "package_test_util.h"
#include "run/package_check.h"
#include "seeds.h"

namespace {

std::vector<uint8_t> Good()
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    pkgbuild::RoomInstance instance;
    instance.object = 0;
    instance.creationCode = 1;
    p.rooms[0].instances.push_back(instance);
    return p.Build();
}

void FixFormLength(std::vector<uint8_t>& image) { TestPutU32(image, 4, static_cast<uint32_t>(image.size() - 8)); }

struct BadCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* expected;  // part of the message
};

class MalformedPackage : public ::testing::TestWithParam<BadCase> {};

TEST_P(MalformedPackage, IsRejectedWithItsChunk)
{
    std::vector<uint8_t> image = Good();
    GetParam().damage(image);
    std::string message;
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find(GetParam().expected), std::string::npos) << message;
}

uint32_t RoomRecord(const std::vector<uint8_t>& image) { return TestU32(image, TestChunk(image, "ROOM") + 4); }
// Points the list at `listAt` of room 0 at the given list offset, with one entry
// offset read from the image's last word.
void RoomListAt(std::vector<uint8_t>& image, uint32_t listAt, uint32_t list)
{
    TestPutU32(image, RoomRecord(image) + listAt, list);
    TestPutU32(image, list, 1);
    TestPutU32(image, list + 4, static_cast<uint32_t>(image.size() - 4));
}
// Offset of the first instance's entry in room 0's instance list (the good
// package of this table has one instance).
uint32_t RoomInstance(const std::vector<uint8_t>& image) { return TestU32(image, RoomRecord(image) + 48) + 4; }
uint32_t CodeEntry(const std::vector<uint8_t>& image) { return TestU32(image, TestChunk(image, "CODE") + 4); }
uint32_t VariEntry(const std::vector<uint8_t>& image) { return TestChunk(image, "VARI") + 12; }
uint32_t FuncEntry(const std::vector<uint8_t>& image) { return TestChunk(image, "FUNC") + 4; }

// The head alone, against file sizes no test image could have: what a file
// of that size with that head gives before anything else of it is read.
TEST(PackageHead, IsJudgedAgainstTheSizeOfItsFile)
{
    struct HeadCase {
        std::vector<uint8_t> head;
        uint64_t fileSize;
        const char* fault;  // null: accepted
    };
    const HeadCase cases[] = {
        {{'F', 'O', 'R', 'M', 0xF7, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF, nullptr},
        {{'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0x7F}, 0x7FFFFFFF,
         "its FORM length is 2147483647 bytes but 2147483639 follow the header: the file is cut short"},
        {{'F', 'O', 'R', 'M', 0xFF, 0xFF, 0xFF, 0xFF}, 16, "its FORM length is 4294967295 bytes but 8 follow the header: the file is cut short"},
        {{'F', 'O', 'R', 'M', 8, 0, 0, 0}, 0x10000, "its FORM length is 8 bytes but 65528 follow the header: the file is longer than its package"},
        {{'F', 'O', 'R', 'M', 0xF8, 0xFF, 0xFF, 0x7F}, 0x80000000, "the file is larger than a package can be"},
        {{'F', 'O', 'R'}, 3, "it does not begin with FORM, so it is not a game package"},
        {{'F', 'O', 'R', 'M', 0}, 5, "the file ends inside its FORM header"},
        {{}, 0, "the file is empty"},
    };
    for (const HeadCase& c : cases) {
        std::string message;
        EXPECT_EQ(Package_CheckHead(c.head.data(), c.head.size(), c.fileSize, &message), c.fault == nullptr) << c.fileSize;
        EXPECT_EQ(message, c.fault != nullptr ? c.fault : "") << c.fileSize;
    }
}

const BadCase kCases[] = {
    {"truncated_last_chunk", [](auto& im) { im.resize(im.size() - 10); FixFormLength(im); }, "chunk STRG: length"},
    {"cut_chunk_header", [](auto& im) { im.insert(im.end(), {'A', 'B', 'C'}); FixFormLength(im); }, "is cut off"},
    {"code_entry_outside", [](auto& im) { TestPutU32(im, TestChunk(im, "CODE") + 4, 0xFFFFFF00u); }, "chunk CODE: entry 0 lies outside"},
    {"code_count_too_big", [](auto& im) { TestPutU32(im, TestChunk(im, "CODE"), 1000); }, "chunk CODE: count 1000"},
    {"bytecode_outside", [](auto& im) { TestPutU32(im, CodeEntry(im) + 12, 0x7FFFFFF0u); }, "chunk CODE: entry 0 has bytecode outside"},
    {"bytecode_before_file", [](auto& im) { TestPutU32(im, CodeEntry(im) + 12, 0x80000000u); }, "chunk CODE: entry 0 has bytecode outside"},
    {"entry_offset_past_bytecode", [](auto& im) { TestPutU32(im, CodeEntry(im) + 16, 0x1000); }, "starts past the end"},
    {"code_name_outside", [](auto& im) { TestPutU32(im, CodeEntry(im), 0xFFFFFFF0u); }, "chunk CODE: entry 0 has a name"},
    {"string_unterminated", [](auto& im) { TestPutU32(im, TestChunk(im, "STRG") + 4, static_cast<uint32_t>(im.size() - 4)); }, "chunk STRG: string 0 is not terminated"},
    {"string_outside", [](auto& im) { TestPutU32(im, TestChunk(im, "STRG") + 4, static_cast<uint32_t>(im.size() - 1)); }, "chunk STRG: entry 0 lies outside"},
    {"header_room_count_huge", [](auto& im) { TestPutU32(im, TestChunk(im, "GEN8") + 128, 1000000); }, "chunk GEN8: payload"},
    {"header_text_outside", [](auto& im) { TestPutU32(im, TestChunk(im, "GEN8") + 40, static_cast<uint32_t>(im.size() + 100)); }, "chunk GEN8: text offset at +40"},
    {"header_missing", [](auto& im) { std::memcpy(im.data() + TestChunk(im, "GEN8") - 8, "DAFL", 4); }, "it has no game header chunk"},
    {"header_last",
     [](auto& im) {
         // The header moves to the end of the file, as the older form GENL.
         uint32_t at = TestChunk(im, "GEN8");
         std::vector<uint8_t> header(im.begin() + at - 8, im.begin() + at + TestU32(im, at - 4));
         std::memcpy(header.data(), "GENL", 4);
         std::memcpy(im.data() + at - 8, "DAFL", 4);
         im.insert(im.end(), header.begin(), header.end());
         FixFormLength(im);
     },
     "chunk OPTN: comes before the game header"},
    {"variable_chain_outside_code", [](auto& im) { TestPutU32(im, VariEntry(im) + 16, 8); }, "chunk VARI: reference of 'counter'"},
    {"variable_chain_cycle", [](auto& im) {
         uint32_t first = TestU32(im, VariEntry(im) + 16);
         TestPutU32(im, first + 4, TestU32(im, first + 4) & 0xF0000000u);
     }, "already used"},
    {"variable_chain_not_an_operand", [](auto& im) {
         // Point the chain at the code's last instruction, exit, which has no operand.
         uint32_t entry = CodeEntry(im);
         uint32_t bytecode = entry + 12 + TestU32(im, entry + 12);
         TestPutU32(im, VariEntry(im) + 16, bytecode + TestU32(im, entry + 4) - 8);
     }, "4-byte operand"},
    {"variable_name_outside", [](auto& im) { TestPutU32(im, VariEntry(im), 0xFFFFFFF0u); }, "chunk VARI: entry 0 has no readable name"},
    {"function_chain_leaves_file", [](auto& im) { TestPutU32(im, FuncEntry(im) + 8, 0xFFFFFFF0u); }, "chunk FUNC: reference chain of 'show_debug_message' leaves"},
    {"function_count_huge", [](auto& im) { TestPutU32(im, TestChunk(im, "FUNC"), 0x10000000u); }, "chunk FUNC: count"},
    {"function_chain_too_long", [](auto& im) { TestPutU32(im, FuncEntry(im) + 4, 50); }, "chunk FUNC: reference of 'show_debug_message'"},
    {"locals_past_payload", [](auto& im) {
         uint32_t p = TestChunk(im, "FUNC");
         uint32_t locals = p + 4 + 12 * TestU32(im, p) + 4;
         TestPutU32(im, locals, 1000);
     }, "chunk FUNC: locals of code 0"},
    {"room_code_missing", [](auto& im) { TestPutU32(im, TestU32(im, TestChunk(im, "ROOM") + 4) + 32, 99); }, "chunk ROOM: room 0: its creation code 99 does not exist"},
    {"room_outside", [](auto& im) { TestPutU32(im, TestChunk(im, "ROOM") + 4, static_cast<uint32_t>(im.size() - 4)); }, "chunk ROOM: entry 0 lies outside"},
    {"script_code_missing", [](auto& im) { TestPutU32(im, TestU32(im, TestChunk(im, "SCPT") + 4) + 4, 99); }, "chunk SCPT: script 0 names code 99"},
    {"options_constants_past_end", [](auto& im) { TestPutU32(im, TestChunk(im, "OPTN") + 60, 1000); }, "chunk OPTN"},
    {"options_constant_text_outside", [](auto& im) { TestPutU32(im, TestChunk(im, "OPTN") + 64, 0xFFFFFFF0u); }, "chunk OPTN: constant 0"},
    {"objects_count_huge", [](auto& im) { TestPutU32(im, TestChunk(im, "OBJT"), 0x40000000u); }, "chunk OBJT: count"},
    {"room_background_list_past_end", [](auto& im) { TestPutU32(im, RoomRecord(im) + 40, 4); }, "chunk ROOM: room 0: its background list runs past"},
    {"room_view_outside", [](auto& im) { RoomListAt(im, 44, static_cast<uint32_t>(im.size() - 8)); }, "chunk ROOM: room 0: view 0 lies outside"},
    {"room_instance_outside", [](auto& im) { TestPutU32(im, RoomInstance(im), 0xFFFFFFF0u); }, "chunk ROOM: room 0: instance 0 lies outside"},
    {"room_instance_code_missing", [](auto& im) { TestPutU32(im, TestU32(im, RoomInstance(im)) + 16, 77); }, "instance 0 has creation code 77"},
    {"room_tile_list_past_end", [](auto& im) { TestPutU32(im, RoomRecord(im) + 52, static_cast<uint32_t>(im.size() - 2)); }, "its tile list runs past"},
    {"bytecode_in_next_chunk", [](auto& im) {
         uint32_t length = 0;
         uint32_t code = TestChunk(im, "CODE", &length);
         TestPutU32(im, CodeEntry(im) + 12, code + length + 8 - (CodeEntry(im) + 12));
     }, "chunk CODE: entry 0 has bytecode outside the CODE chunk"},
    {"bytecode_over_its_record", [](auto& im) { TestPutU32(im, CodeEntry(im) + 12, static_cast<uint32_t>(-12)); }, "entry 0 has its record inside bytecode"},
    {"variable_global_count_huge", [](auto& im) { TestPutU32(im, TestChunk(im, "VARI"), 0x7FFFFFFFu); }, "chunk VARI: global variable count 2147483647"},
    {"variable_instance_count_huge", [](auto& im) { TestPutU32(im, TestChunk(im, "VARI") + 4, 0x7FFFFFFFu); }, "chunk VARI: instance variable count 2147483647"},
    {"variable_id_huge", [](auto& im) { TestPutU32(im, VariEntry(im) + 8, 0x7FFFFFF0u); }, "chunk VARI: entry 0 has variable id 2147483632"},
};

INSTANTIATE_TEST_SUITE_P(Table, MalformedPackage, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

TEST(PackageCheck, OlderEntriesMustNotShareBytecode)
{
    std::vector<uint8_t> image = pkgbuild::Seed_HelloPackage(14).Build();
    uint32_t code = TestChunk(image, "CODE");
    TestPutU32(image, code + 8, TestU32(image, code + 4));  // entry 1 at entry 0
    std::string message;
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("chunk CODE: entries share bytecode"), std::string::npos) << message;
}

// Older bytecode is renumbered in place: bytecode that ran into the next
// chunk once turned a later "ROOI" tag into "ROOM" and moved offsets that
// had already been checked.
TEST(PackageCheck, OlderBytecodeMustStayInsideTheCodeChunk)
{
    std::vector<uint8_t> image = pkgbuild::Seed_HelloPackage(9).Build();
    uint32_t length = 0;
    uint32_t code = TestChunk(image, "CODE", &length);
    uint32_t last = TestU32(image, code + 4 + 4 * (TestU32(image, code) - 1));
    // Grow the last entry over the next chunk's header: the tag "VARI" reads
    // as an instruction with a 4-byte operand, so the bytecode walks to its
    // end cleanly and only the chunk bound catches it.
    ASSERT_EQ(std::memcmp(image.data() + code + length, "VARI", 4), 0);
    TestPutU32(image, last + 4, TestU32(image, last + 4) + 8);
    std::string message;
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("chunk CODE: entry 1 has bytecode outside the CODE chunk"), std::string::npos) << message;
}

TEST(PackageCheck, SeedsPass)
{
    for (const auto& seed : pkgbuild::Seed_All()) {
        std::string message;
        EXPECT_TRUE(Package_Check(seed.second.data(), seed.second.size(), &message)) << seed.first << ": " << message;
    }
}

TEST(PackageCheck, FilesThatAreNotWholePackagesAreRefused)
{
    std::vector<uint8_t> good = Good();
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> cut(good.begin(), good.begin() + 100);
    const std::string text = "just some text\n";
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* expected;
    } cases[] = {
        {"empty", {}, "the file is empty"},
        {"text", std::vector<uint8_t>(text.begin(), text.end()), "does not begin with FORM"},
        {"png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}, "does not begin with FORM"},
        {"marker_only", {'F', 'O', 'R', 'M', 0}, "ends inside its FORM header"},
        {"cut_short", cut, "92 follow the header: the file is cut short"},
        {"longer", longer, "the file is longer than its package"},
        {"form_header_alone", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, "it has no game header chunk"},
        {"empty_header_chunk_alone", {'F', 'O', 'R', 'M', 8, 0, 0, 0, 'G', 'E', 'N', '8', 0, 0, 0, 0}, "it has no game header chunk"},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(Package_Check(c.bytes.data(), c.bytes.size(), &message)) << c.name;
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.name << ": " << message;
    }
}

TEST(PackageCheck, DuplicateAndBadLanguageChunks)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.AddRawChunk("OPTN", std::vector<uint8_t>(148, 0));
    std::vector<uint8_t> image = p.Build();
    std::string message;
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("chunk OPTN: appears more than once"), std::string::npos) << message;

    // Chunks read by the loader itself and by modules are refused twice alike;
    // an empty second chunk, and a second chunk of a tag that may repeat, pass
    // this check.
    const struct {
        const char* tag;
        uint32_t length;
        bool refused;
    } repeats[] = {{"CODE", 4, true}, {"STRG", 4, true}, {"SCPT", 4, true}, {"ROOM", 4, true}, {"OBJT", 4, true},
                   {"ROOM", 0, false}, {"PATH", 4, false}};
    for (const auto& r : repeats) {
        pkgbuild::PackageBuilder twice = pkgbuild::Seed_HelloPackage(15);
        twice.AddRawChunk(r.tag, std::vector<uint8_t>(r.length, 0));
        twice.AddRawChunk(r.tag, std::vector<uint8_t>(r.length, 0));
        image = twice.Build();
        message.clear();
        Package_Check(image.data(), image.size(), &message);
        EXPECT_EQ(message.find("appears more than once") != std::string::npos, r.refused) << r.tag << ": " << message;
    }

    pkgbuild::PackageBuilder l = pkgbuild::Seed_HelloPackage(15);
    // One language, one entry: the entry name's offset points past the file.
    l.AddRawChunk("LANG", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xF0, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    image = l.Build();
    EXPECT_FALSE(Package_Check(image.data(), image.size(), &message));
    EXPECT_NE(message.find("chunk LANG"), std::string::npos) << message;
}

// The check made before a file is read whole reads nothing but the FORM
// header and the chunk headers up to its verdict, whatever the file's size:
// a file of the largest package size that is zeros after its header, a
// package followed by zeros and one followed by more empty chunks than any
// package has (zeros are empty chunks: the chunk count bounds them), a
// package followed by a large chunk of an unknown tag, and sound packages,
// one with zero bytes after its last chunk, whose every chunk header is read.
TEST(PackageFileCheck, ReadsOnlyTheChunkHeadersUpToItsVerdict)
{
    std::vector<uint8_t> good = Good();
    size_t goodChunks = 0;
    for (size_t pos = 8; pos < good.size(); pos += 8 + TestU32(good, pos + 4))
        ++goodChunks;
    std::vector<uint8_t> empties = good;
    for (int i = 0; i < 5000; ++i)
        empties.insert(empties.end(), {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 0});
    std::vector<uint8_t> unknown = good;
    unknown.insert(unknown.end(), {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 0});
    TestPutU32(unknown, good.size() + 4, static_cast<uint32_t>((uint64_t{256} << 20) - unknown.size()));
    std::vector<uint8_t> padded = good;
    padded.resize(good.size() + 16, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> prefix;  // the file's first bytes, zeros after them
        uint64_t size;
        const char* fault;  // null: accepted
        uint64_t headers;   // chunk headers read
    } cases[] = {
        {"header then zeros", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, 0x7FFFFFFF, "it has more than 4096 chunks", 4097},
        {"package then zeros", good, uint64_t{256} << 20, "it has more than 4096 chunks", 4097},
        {"package then 5000 empty chunks", empties, empties.size(), "it has more than 4096 chunks", 4097},
        {"package then an unknown chunk", unknown, uint64_t{256} << 20, "has a chunk this program does not know: \"ZZZZ\".",
         goodChunks + 1},
        {"package", good, good.size(), nullptr, goodChunks},
        {"package then 16 zero bytes", padded, padded.size(), nullptr, goodChunks + 2},
    };
    for (Case& c : cases) {
        TestPutU32(c.prefix, 4, static_cast<uint32_t>(c.size - 8));
        uint64_t bytesRead = 0;
        PackageFileRead read = [&](uint64_t offset, uint8_t* to, size_t size) {
            if (offset > c.size || size > c.size - offset)
                return false;
            bytesRead += size;
            for (size_t i = 0; i < size; ++i)
                to[i] = offset + i < c.prefix.size() ? c.prefix[offset + i] : 0;
            return true;
        };
        std::string message;
        EXPECT_EQ(Package_CheckFile(c.size, read, &message), c.fault == nullptr) << c.name << ": " << message;
        if (c.fault != nullptr) {
            EXPECT_NE(message.find(c.fault), std::string::npos) << c.name << ": " << message;
        }
        EXPECT_EQ(bytesRead, 8 + 8 * c.headers) << c.name;
        // The same image in memory meets the same verdict.
        if (c.size == c.prefix.size()) {
            std::string inMemory;
            EXPECT_EQ(Package_Check(c.prefix.data(), c.prefix.size(), &inMemory), c.fault == nullptr) << c.name;
            EXPECT_EQ(inMemory, message) << c.name;
        }
    }
}

TEST(PackageCheck, DebugSymbolFile)
{
    std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'D', 'B', 'G', 'I', 8, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0};
    TestPutU32(file, 4, static_cast<uint32_t>(file.size() - 8));
    EXPECT_TRUE(DebugSymbols_Check(file.data(), file.size()));
    TestPutU32(file, 20, 0x10000);  // table offset outside the file
    EXPECT_FALSE(DebugSymbols_Check(file.data(), file.size()));
    TestPutU32(file, 4, 3);         // second word does not match the size
    EXPECT_FALSE(DebugSymbols_Check(file.data(), file.size()));
}

}  // namespace
