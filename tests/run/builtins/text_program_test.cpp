// Text built-ins in a running game with the built-in font (6 pixels per
// character, lines 11 high): measuring follows the line rules, leaves the
// script's string alone, and drawing without a device does nothing harmful.
// Fonts whose glyphs advance backwards measure below 0.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "run/package_test_util.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class TextProgram : public ProgramTest {};

TEST_F(TextProgram, MeasuringWithTheBuiltInFont)
{
    std::string body = ShowCall("string_width", {"\"Hello\""}) +
                       ShowCall("string_height", {"\"A#B\""}) +
                       ShowCall("string_height", {"\"A#\""}) +
                       ShowCall("string_height", {"\"\""}) +
                       ShowCall("string_width", {"\"A\\\\#B\""}) +
                       ShowCall("string_width_ext", {"\"AB CD\"", "-1", "20"}) +
                       ShowCall("string_height_ext", {"\"AB CD\"", "-1", "20"}) +
                       ShowCall("string_height_ext", {"\"A#B\"", "20", "-1"}) +
                       ShowCall("string_width_ext", {"\"AB\"", "-1", "0"}) +
                       // A character outside the 16-bit range is one character.
                       ShowCall("string_width", {"\"a\xF0\x9F\x98\x80" "b\""}) +
                       Do("draw_set_font", {"12"}) + Do("draw_set_halign", {"1"}) +
                       Do("draw_text", {"10", "10", "2.5"}) +
                       Do("draw_text_ext_transformed_colour", {"0", "0", "\"x#y\"", "-1", "50", "2", "2", "30", "255",
                                                               "255", "0", "0", "1"}) +
                       "    push.s \"still running\"\n    conv.s.v\n" + Show();
    WriteGame(RoomCodeGame("Text", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "30\n22\n11\n0\n18\n12\n22\n31\n0\n12\nstill running\n");
}

TEST_F(TextProgram, MeasuringLeavesTheScriptStringUnchanged)
{
    std::string body = "    push.s \"A#B\"\n    conv.s.v\n    pop.v.v self.s\n"
                       "    push.i 100\n    conv.i.v\n    push.i -1\n    conv.i.v\n    push.v self.s\n"
                       "    call.i string_width_ext 3\n" + Show() +
                       "    push.v self.s\n" + Show();
    WriteGame(RoomCodeGame("TextCopy", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "6\nA#B\n");
}

// Upper and lower case go one character at a time: sharp s stays.
TEST_F(TextProgram, CaseMappingKeepsSharpS)
{
    WriteGame(RoomCodeGame("TextCase", ShowCall("string_upper", {"\"stra\xC3\x9F" "e \xC3\xA9\""}) +
                                           ShowCall("string_lower", {"\"\xE1\xBA\x9E\""})));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "STRA\xC3\x9F" "E \xC3\x89\n\xC3\x9F\n");
}

// A FONT chunk payload for file offset `at`: font 0, without a texture,
// whose glyph A advances 6 and glyph B advances -5 (both 10 high).
std::vector<uint8_t> BackwardsFontChunk(uint32_t at)
{
    std::vector<uint8_t> c;
    auto u32 = [&c](uint32_t v) {
        c.resize(c.size() + 4);
        std::memcpy(&c[c.size() - 4], &v, 4);
    };
    auto here = [&c, at] { return at + static_cast<uint32_t>(c.size()); };
    const uint16_t glyphs[2][8] = {{'A', 0, 0, 6, 10, 6, 0, 0}, {'B', 0, 0, 6, 10, static_cast<uint16_t>(-5), 0, 0}};
    const uint32_t entry = at + 8, glyphAt = entry + 52, nameAt = glyphAt + sizeof glyphs;
    u32(1);
    u32(entry);
    for (uint32_t v : {nameAt, nameAt, 10u, 0u, 0u, uint32_t('A'), uint32_t('B'), 0u})
        u32(v);  // names, size, bold, italic, first, last, no texture page entry
    float one = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &one, 4);
    for (uint32_t v : {bits, bits, 2u, glyphAt, glyphAt + 16})
        u32(v);  // scales, glyph count, glyph records
    c.insert(c.end(), reinterpret_cast<const uint8_t*>(glyphs), reinterpret_cast<const uint8_t*>(glyphs) + sizeof glyphs);
    EXPECT_EQ(here(), nameAt);
    for (char ch : std::string("fnt_back", 9))
        c.push_back(static_cast<uint8_t>(ch));
    c.resize(c.size() + 512, 0);  // the character map
    return c;
}

// The widest line is the largest line width, below 0 when every line
// advances backwards; no lines measure 0. A sprite font made from "" holds
// only its added space, which advances -999.
TEST_F(TextProgram, WidthsBelowZero)
{
    struct Case {
        const char* fn;
        std::vector<std::string> args;
        const char* want;
    } cases[] = {
        {"string_width", {"\"B\""}, "-5"},
        {"string_width", {"\"BB\""}, "-10"},
        {"string_width", {"\"B#BB\""}, "-5"},
        {"string_width", {"\"BB#A\""}, "6"},
        {"string_width", {"\"#B\""}, "0"},  // the empty first line measures 0
        {"string_width", {"\"\""}, "0"},
        {"string_width_ext", {"\"BB\"", "-1", "100"}, "-10"},
        {"string_width_ext", {"\"B#BB\"", "20", "-1"}, "-5"},
        {"string_width_ext", {"\"BB\"", "-1", "0"}, "0"},  // nothing fits: no lines
        {"string_height", {"\"B#BB\""}, "20"},
    };
    std::string body = Do("draw_set_font", {"0"});
    std::string want;
    for (const Case& c : cases) {
        body += ShowCall(c.fn, c.args);
        want += std::string(c.want) + "\n";
    }
    body += Call("surface_create", {"4", "4"}) + "    pop.v.v self.surf\n" +
            Call("sprite_create_from_surface", {"self.surf", "0", "0", "4", "4", "0", "0", "0", "0"}) +
            "    pop.v.v self.spr\n" + ShowCall("font_add_sprite_ext", {"self.spr", "\"\"", "1", "0"}) +
            Do("draw_set_font", {"1"}) + ShowCall("string_width", {"\" \""}) +
            ShowCall("string_width", {"\"  \""}) + ShowCall("string_width", {"\"\""});
    want += "1\n-999\n-1998\n0\n";

    auto build = [&](uint32_t fontAt) {
        pkgbuild::PackageBuilder package;
        std::string error;
        EXPECT_TRUE(pkgbuild::Source_Parse(RoomCodeGame("BackwardsText", body), package, &error)) << error;
        package.AddRawChunk("FONT", BackwardsFontChunk(fontAt));
        return package.Build();
    };
    const uint32_t fontAt = TestChunk(build(0), "FONT");
    std::vector<uint8_t> bytes = build(fontAt);
    ASSERT_EQ(TestChunk(bytes, "FONT"), fontAt);
    std::ofstream(dir + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, want);
}

}  // namespace
