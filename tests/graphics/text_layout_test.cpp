// Text layout: line breaks, wrapping, measuring and where each line goes,
// with a font whose advances are known.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hook_table.h"
#include "graphics/draw_state.h"
#include "graphics/text/text_draw.h"
#include "graphics/text/text_font.h"
#include "graphics/text/text_layout.h"

namespace {

// Advance 10 for every character but 'i' (4) and the space (5); line height
// 12. Lines drawn are recorded.
class FakeFont : public ITextFont {
public:
    struct Drawn {
        std::u32string text;
        float x, y;
    };
    std::vector<Drawn> drawn;

    int CharShift(uint32_t c) override { return c == 'i' ? 4 : c == ' ' ? 5 : 10; }
    // Plain sum with no kerning, so expected widths can be added by hand: "i i" is 4 + 5 + 4 = 13.
    int TextWidth(const uint32_t* t, int n) override
    {
        int w = 0;
        for (int i = 0; i < n; ++i)
            w += CharShift(t[i]);
        return w;
    }
    int LineHeight() const override { return 12; }
    // Copies the characters, so a record stays valid after the caller's line buffer is gone.
    void Record(float x, float y, const uint32_t* t, int n)
    {
        drawn.push_back({std::u32string(reinterpret_cast<const char32_t*>(t), n), x, y});
    }
    // This and the three other draw calls record position and text alone. Colour, scale and angle
    // are ignored, so a test sees their effect only through where a line starts.
    void DrawText(float x, float y, const uint32_t* t, int n, int, float) override { Record(x, y, t, n); }
    void DrawTextTransformed(float x, float y, const uint32_t* t, int n, float, float, float, int, float) override
    {
        Record(x, y, t, n);
    }
    void DrawTextColour(float x, float y, const uint32_t* t, int n, int, int, int, int, float) override
    {
        Record(x, y, t, n);
    }
    void DrawTextTransformedColour(float x, float y, const uint32_t* t, int n, float, float, float, int, int, int, int,
                                   float) override
    {
        Record(x, y, t, n);
    }
};

// Shared by the tests below, so its record has to be cleared before lines are counted.
FakeFont s_font;

// Copies each line out of the list, which is local and goes away on return. Only the font's
// measures are used, and nothing is drawn.
std::vector<std::u32string> Split(const std::string& text, int width)
{
    TextLineList list;
    GR_Text_SplitLines(text.c_str(), width, &s_font, list);
    std::vector<std::u32string> lines;
    for (size_t i = 0; i < list.lines.size(); ++i)
        lines.emplace_back(reinterpret_cast<const char32_t*>(list.Line(i)), list.lines[i].length);
    return lines;
}

struct SplitCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::u32string> lines;
};

TEST(TextLayout, SplitTable)
{
    // Widths are sums of the fake advances. "AAA AAA" is 6 * 10 + 5 = 65, so it fits 65 exactly;
    // at 45 the fifth A would reach 55, and the cut goes back to the space. "AAAAAA" at 35 has no
    // space to go back to and breaks after three letters, 30 wide. In "AA    BB" the cut uses up
    // one of the four spaces, which leaves three on the next line. In "i#AB" at 5 the i fits with
    // 4, but A does not, so splitting stops there and keeps what it has.
    const SplitCase cases[] = {
        {"hash breaks", "A#B", -1, {U"A", U"B"}},
        {"escaped hash", "A\\#B", -1, {U"A#B"}},
        {"escaped then plain", "A\\##B", -1, {U"A#", U"B"}},
        {"CR LF one break", "A\r\nB", -1, {U"A", U"B"}},
        {"LF CR one break", "A\n\rB", -1, {U"A", U"B"}},
        {"CR CR two breaks", "A\r\rB", -1, {U"A", U"", U"B"}},
        {"LF LF two breaks", "A\n\nB", -1, {U"A", U"", U"B"}},
        {"CR LF LF one break", "A\r\n\nB", -1, {U"A", U"B"}},
        {"trailing CR adds no line", "A#", -1, {U"A"}},
        {"leading break keeps an empty line", "#A", -1, {U"", U"A"}},
        {"empty", "", -1, {}},
        {"width 10000000 does not wrap", "AAAA AAAA", 10000000, {U"AAAA AAAA"}},
        // Wrapping: only CR ends a line; LF is measured as a character.
        {"LF does not break when wrapping", "A\nB", 100, {U"A\nB"}},
        {"CR breaks when wrapping", "A#B", 100, {U"A", U"B"}},
        {"wrap at the last space", "AAA AAA", 45, {U"AAA", U"AAA"}},
        {"exact fit stays", "AAA AAA", 65, {U"AAA AAA"}},
        // The next line starts after the cut, so the rest of the spaces lead it.
        {"trailing spaces dropped", "AA    BB", 30, {U"AA", U"   BB"}},
        {"over-long word is broken", "AAAAAA", 35, {U"AAA", U"AAA"}},
        {"leading spaces kept, not measured", "  AAA", 30, {U"  AAA"}},
        {"width 0 gives no lines", "AB", 0, {}},
        {"too narrow for the first character", "AB", 9, {}},
        {"narrow after a line keeps that line", "i#AB", 5, {U"i"}},
        {"emoji is one character", "\xF0\x9F\x98\x80#x", -1, {U"\U0001F600", U"x"}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Split(c.text, c.width), c.lines) << c.name;
}

class TextState : public ::testing::Test {
protected:
    // Knows index 3 alone. The null for other indexes is what drives the fallback to the default
    // font.
    static ITextFont* Get(int index) { return index == 3 ? &s_font : nullptr; }
    static ITextFont* Default() { return &s_font; }
    void SetUp() override
    {
        // The hooks go in before the state reset, so font lookups in the tests reach the fake
        // font.
        TextFontHooks hooks;
        hooks.get = Get;
        hooks.defaultFont = Default;
        Hooks_Install(GR_Text_FontHooks(), hooks, "fonts");
        GR_ResetDrawState();
        s_font.drawn.clear();
    }
    void TearDown() override
    {
        // Takes the fake font out again so that it does not leak into tests that run later.
        Hooks_Reset(GR_Text_FontHooks());
        GR_ResetDrawState();
    }
};

TEST_F(TextState, MeasuringAgreesWithTheLines)
{
    // A sep of -1 means the line height, 12. Width is that of the widest line. Height is sep for
    // each line but the last, plus one line height: "A#B#C" with sep 5 gives 2 * 5 + 12 = 22, and
    // empty text gives 0.
    struct Case {
        const char* text;
        int sep, width, w, h;
    } cases[] = {
        {"AB", -1, -1, 20, 12},
        {"A#", -1, -1, 10, 12},
        {"", -1, -1, 0, 0},
        {"A#BBB", 20, -1, 30, 32},
        {"A#B#C", 5, -1, 10, 22},
        {"AAA AAA", -1, 45, 30, 24},
        {"i i", -1, -1, 13, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GR_Text_GetWidth(c.text, c.sep, c.width), c.w) << c.text;
        EXPECT_EQ(GR_Text_GetHeight(c.text, c.sep, c.width), c.h) << c.text;
    }
}

TEST_F(TextState, SetFontFallsBackToTheDefault)
{
    GR_Text_SetFont(3);
    EXPECT_EQ(GR_Text_GetFont(), 3);
    // The lookup returns null for 7, so the stored index becomes -1 and the earlier 3 is not kept.
    GR_Text_SetFont(7);
    EXPECT_EQ(GR_Text_GetFont(), -1);
    GR_Text_SetHAlign(2);
    // 5 is no vertical alignment and reads back as 0, while the horizontal 2 above is taken.
    GR_Text_SetVAlign(5);
    EXPECT_EQ(GR_Text_GetHAlign(), 2);
    EXPECT_EQ(GR_Text_GetVAlign(), 0);
    GR_Text_SetFont(3);
    // The reset must clear a font and an alignment that are really set, which is why font 3 is
    // chosen again just before.
    GR_ResetDrawState();
    EXPECT_EQ(GR_Text_GetFont(), -1);
    EXPECT_EQ(GR_Text_GetHAlign(), 0);
}

// The list holds drawn lines only, so an empty line has no entry of its own.
struct PlaceCase {
    int halign, valign, sep;
    const char* text;
    std::vector<std::pair<float, float>> at;  // line origins from (100, 50)
};

TEST_F(TextState, AlignmentPlacesEachLine)
{
    // Middle alignment for three lines of 15 moves up by 45 / 2 = 22, from 50 to 28. It uses sep *
    // count, not the measured height of 42, which would give 29. Right alignment subtracts each
    // line's own width: 100 - 10 = 90 and 100 - 30 = 70. In "A##B" the second drawn line is the
    // third in the text, at 50 + 2 * 12 = 74.
    const PlaceCase cases[] = {
        {0, 0, -1, "A#BBB", {{100, 50}, {100, 62}}},
        // Centred: -(width / 2) with integer division; odd widths round up.
        {1, 0, -1, "i#BBB", {{98, 50}, {85, 62}}},
        {2, 0, -1, "A#BBB", {{90, 50}, {70, 62}}},
        // Vertical: middle moves up by (sep * count) / 2, bottom by sep * count.
        {0, 1, 15, "A#B#C", {{100, 28}, {100, 43}, {100, 58}}},
        {0, 2, -1, "A#B", {{100, 26}, {100, 38}}},
        // Empty lines are not drawn but still take their step.
        {0, 0, -1, "A##B", {{100, 50}, {100, 74}}},
    };
    for (const PlaceCase& c : cases) {
        s_font.drawn.clear();
        GR_Text_SetHAlign(c.halign);
        GR_Text_SetVAlign(c.valign);
        GR_Text_Draw(100, 50, c.text, c.sep, -1);
        // Stops before the loop reads a line that was not recorded.
        ASSERT_EQ(s_font.drawn.size(), c.at.size()) << c.text;
        for (size_t i = 0; i < c.at.size(); ++i) {
            EXPECT_FLOAT_EQ(s_font.drawn[i].x, c.at[i].first) << c.text << " line " << i;
            EXPECT_FLOAT_EQ(s_font.drawn[i].y, c.at[i].second) << c.text << " line " << i;
        }
    }
}

TEST_F(TextState, TransformedLinesStepAlongTheTurnedDownDirection)
{
    GR_Text_SetHAlign(2);
    // "AB" is 20 * 2 = 40 wide, so it starts at 50 + 40 = 90, and "A" at 50 + 20 = 70. The step of
    // 12 is scaled by yscale 1, which puts the second line at x = 112.
    GR_Text_DrawTransformed(100, 50, "AB#A", -1, -1, 2.0f, 1.0f, 90.0f);
    ASSERT_EQ(s_font.drawn.size(), 2u);
    // At 90 degrees the baseline runs up the screen: right alignment moves
    // the start down by width * xscale; the next line is one step right.
    EXPECT_NEAR(s_font.drawn[0].x, 100.0f, 1e-3);
    EXPECT_NEAR(s_font.drawn[0].y, 90.0f, 1e-3);
    EXPECT_NEAR(s_font.drawn[1].x, 112.0f, 1e-3);
    EXPECT_NEAR(s_font.drawn[1].y, 70.0f, 1e-3);
}

TEST_F(TextState, WidthZeroDrawsNothing)
{
    // Width 0 splits into no lines, so both the plain and the coloured call have nothing to place.
    // A negative width would turn wrapping off instead.
    GR_Text_Draw(0, 0, "AB", -1, 0);
    GR_Text_DrawColour(0, 0, "AB", -1, 0, 0, 0, 0, 0, 1.0f);
    EXPECT_TRUE(s_font.drawn.empty());
}

}  // namespace

namespace {

TEST(TextLayout, ValuesDrawAsTheirTextForms)
{
    // A whole real prints without decimals, another with two: -0.126 is rounded to -0.13, not cut
    // to -0.12.
    struct Case {
        RValue value;
        const char* text;
    } cases[] = {
        {RValue_Real(5), "5"},
        {RValue_Real(2.5), "2.50"},
        {RValue_Real(-0.126), "-0.13"},
        {RValue_Int32(7), "7"},
    };
    for (const Case& c : cases) {
        char* text = GR_Text_FromValue(&c.value);
        EXPECT_STREQ(text, c.text);
        // The caller owns the returned text and gives it back through VM_Free, after the
        // comparison has read it.
        VM_Free(text);
    }
}

}  // namespace
