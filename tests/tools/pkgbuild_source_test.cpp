// Package source format: a readable source becomes a package that loads, and
// every fault is reported with its line.
#include <gtest/gtest.h>

#include <cstring>

#include "run/package_check.h"
#include "source.h"

namespace {

// Walks the chunk list for the tag and returns the offset of its payload, 8 bytes past the chunk's
// own start. The list begins at byte 8, so the smallest real result is 16 and 0 is free to mean
// that the tag is absent.
uint32_t Chunk(const std::vector<uint8_t>& image, const char* tag)
{
    // The bound leaves room for the 4-byte tag and the 4-byte length read below; a tail shorter
    // than 8 bytes ends the walk.
    for (size_t pos = 8; pos + 8 <= image.size();) {
        uint32_t len;
        std::memcpy(&len, image.data() + pos + 4, 4);
        if (std::memcmp(image.data() + pos, tag, 4) == 0)
            return static_cast<uint32_t>(pos + 8);
        // The stored length leaves out the tag and length themselves: a chunk at 8 with length 20
        // puts the next one at 36.
        pos += 8ull + len;
    }
    return 0;
}

// The order entry in the header names rooms that come only at the end of the text, so names have
// to be resolved after all of it is read. It lists them in the opposite sequence to their
// definitions, which lets the test tell the two orders apart.
const char* kSource = R"(# a small game
header project=Demo display="Demo Game" version=15 window=320x240 debug_off=1 order=rm_b,rm_a
constant VersionMajor 3
string "unused text"
code cvl_Script_scr_say args=1
    push.s "hi there"   ; a comment of the assembler
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
code cvl_Room_rm_a_Create
    call.i scr_say 0
    popz.v
    push.i 5
    pop.v.i global.lives
    push.v global.lives
    pop.v.v self.hp
    exit.i
end
script scr_say cvl_Script_scr_say
object obj_base
object obj_child parent=obj_base depth=-10
room rm_a code=cvl_Room_rm_a_Create caption="Room A"
room rm_b
)";

TEST(PackageSource, BuildsACheckedPackage)
{
    pkgbuild::PackageBuilder p;
    std::string error;
    ASSERT_TRUE(pkgbuild::Source_Parse(kSource, p, &error)) << error;
    EXPECT_EQ(p.header.projectName, "Demo");
    EXPECT_EQ(p.header.displayName, "Demo Game");
    EXPECT_EQ(p.header.windowWidth, 320);
    // Rooms are numbered as defined, rm_a 0 and rm_b 1, so the entry rm_b,rm_a becomes 1, 0.
    EXPECT_EQ(p.header.roomOrder, (std::vector<int32_t>{1, 0}));
    ASSERT_EQ(p.codes.size(), 2u);
    EXPECT_EQ(p.codes[0].arguments, 1);
    EXPECT_EQ(p.scripts[0].code, 0);
    EXPECT_EQ(p.rooms[0].creationCode, 1);
    // rm_b gives no code; -1 marks that, since 0 is a valid code index.
    EXPECT_EQ(p.rooms[1].creationCode, -1);
    EXPECT_EQ(p.objects[1].parent, 0);
    EXPECT_EQ(p.objects[1].depth, -10);
    // Name uses found in the assembled code: two calls, three variable uses.
    ASSERT_EQ(p.codes[1].functions.size(), 1u);
    EXPECT_EQ(p.codes[1].functions[0].name, "scr_say");
    // There is one record per use, not per name: lives is written, then read, then hp is written.
    // Scope -5 stands for global and -1 for self.
    ASSERT_EQ(p.codes[1].variables.size(), 3u);
    EXPECT_EQ(p.codes[1].variables[0].scope, -5);
    EXPECT_EQ(p.codes[1].variables[2].name, "hp");
    EXPECT_EQ(p.codes[1].variables[2].scope, -1);
    // The code's string went into the package string table.
    EXPECT_EQ(p.strings, (std::vector<std::string>{"unused text", "hi there"}));
    std::vector<uint8_t> image = p.Build();
    std::string message;
    EXPECT_TRUE(Package_Check(image.data(), image.size(), &message)) << message;
    uint32_t vari = Chunk(image, "VARI");
    // The VARI payload opens with two 32-bit counts of distinct names, so the two uses of
    // global.lives add only 1 to the first, and self.hp adds 1 to the second.
    uint32_t globals, instances;
    std::memcpy(&globals, image.data() + vari, 4);
    std::memcpy(&instances, image.data() + vari + 4, 4);
    EXPECT_EQ(globals, 1u);
    EXPECT_EQ(instances, 1u);
}

struct BadSource {
    const char* name;
    const char* text;
    const char* error;
};

class PackageSourceErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(PackageSourceErrors, NamesTheLine)
{
    pkgbuild::PackageBuilder p;
    std::string error;
    EXPECT_FALSE(pkgbuild::Source_Parse(GetParam().text, p, &error));
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PackageSourceErrors,
    ::testing::Values(BadSource{"unknown_directive", "header project=x\nsprite spr\n", "line 2: unknown directive 'sprite'"},
                      BadSource{"unterminated_quote", "string \"abc\n", "line 1: unterminated quote"},
                      BadSource{"code_without_end", "code c\n  exit.i\n", "line 1: code block c (line 1) is not closed by 'end'"},
                      // The next block's line names the block left open, not an instruction.
                      BadSource{"code_closed_by_next_block", "code a\n  exit.i\ncode b\n  exit.i\nend\n",
                                "line 3: code block a (line 1) is not closed by 'end'"},
                      BadSource{"code_closed_by_object", "# x\ncode a\n  exit.i\n\nobject o\n",
                                "line 5: code block a (line 2) is not closed by 'end'"},
                      BadSource{"unknown_room_code", "room r code=nothing\n", "line 1: room 'r' names unknown code 'nothing'"},
                      BadSource{"unknown_parent", "object o parent=p\n", "line 1: object 'o' names unknown parent 'p'"},
                      BadSource{"unknown_order_room", "header order=a\n", "line 1: room order names unknown room 'a'"},
                      BadSource{"bad_number", "header version=abc\n", "line 1: 'version' needs a number"},
                      BadSource{"bad_window", "header window=12\n", "line 1: window needs WIDTHxHEIGHT"},
                      BadSource{"code_twice", "code c\nexit.i\nend\ncode c\nexit.i\nend\n", "line 4: code 'c' is defined twice"},
                      BadSource{"assembler_error_line", "# x\ncode c\n  exit.i\n  frobnicate\nend\n", "line 4"},
                      BadSource{"bad_chunk_hex", "chunk ABCD 0g\n", "line 1: bad hex byte '0g'"},
                      BadSource{"background_tile_not_a_number", "background b tile=x\n",
                                "line 1: 'tile' needs a number, got 'x'"},
                      BadSource{"room_background_unknown_room", "background b\nroombackground r b\n",
                                "line 2: roombackground names unknown room 'r'"},
                      BadSource{"room_background_unknown_background", "room r\nroombackground r b\n",
                                "line 2: roombackground names unknown background 'b'"},
                      BadSource{"room_background_ninth", "background b\nroom r\nroombackground r b\nroombackground r b\n"
                                "roombackground r b\nroombackground r b\nroombackground r b\nroombackground r b\n"
                                "roombackground r b\nroombackground r b\nroombackground r b\n",
                                "line 11: a room has at most 8 backgrounds"},
                      BadSource{"view_unknown_room", "view r\n", "line 1: view names unknown room 'r'"},
                      BadSource{"moment_step_not_a_number", "timeline t\nmoment t x c\n",
                                "line 2: moment step needs a whole number, got 'x'"},
                      BadSource{"bad_physics_circle", "object o physics_circle=big\n", "line 1: 'physics_circle' needs a number"}),
    [](const ::testing::TestParamInfo<BadSource>& i) { return std::string(i.param.name); });

TEST(PackageSource, SplitWords)
{
    std::vector<std::string> words;
    // Quotes may open inside a word and are dropped from it, while the space between them stays; a
    // # outside quotes ends the line.
    ASSERT_TRUE(pkgbuild::Source_SplitWords("room a caption=\"two words\" # note", &words));
    EXPECT_EQ(words, (std::vector<std::string>{"room", "a", "caption=two words"}));
    // Within quotes a backslash keeps the next quote as text and # is an ordinary character. The
    // vector still holds three words from the call before, so the comparison also shows that a
    // call replaces its contents.
    ASSERT_TRUE(pkgbuild::Source_SplitWords("string \"say \\\"hi\\\" #1\"", &words));
    EXPECT_EQ(words, (std::vector<std::string>{"string", "say \"hi\" #1"}));
    EXPECT_FALSE(pkgbuild::Source_SplitWords("x \"open", &words));
}

}  // namespace
