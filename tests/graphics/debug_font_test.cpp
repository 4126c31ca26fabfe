// The built-in bitmap font's quads and printers, with the recording device.
#include <cstring>
#include <string>
#include <vector>

#include "graphics/text/debug_font.h"
#include "graphics_fixture.h"

namespace {

class DebugFontTest : public RecordingFixture {
protected:
    void TearDown() override
    {
        DebugFont_Free();
        RecordingFixture::TearDown();
    }
    // Every vertex drawn since the last call, in order.
    std::vector<VertexPosColourUV> Drawn()
    {
        FlushBatch();
        std::vector<VertexPosColourUV> all;
        for (const RecordedDraw& d : device.draws) {
            EXPECT_EQ(d.type, PRIM_TRIANGLELIST);
            EXPECT_EQ(d.format, VF_POS_COLOUR_UV);
            const auto* v = reinterpret_cast<const VertexPosColourUV*>(d.bytes.data());
            all.insert(all.end(), v, v + d.count);
        }
        device.draws.clear();
        return all;
    }
    // Left edges of the quads drawn, one per glyph.
    static std::vector<float> QuadLefts(const std::vector<VertexPosColourUV>& v)
    {
        std::vector<float> x;
        for (size_t i = 0; i + 5 < v.size(); i += 6)
            x.push_back(v[i].x);
        return x;
    }
};

int FontGlyphWidth(char c) { return DebugFont_Glyph(static_cast<unsigned char>(c))->width; }

TEST_F(DebugFontTest, GlyphTableCoversCharacters32To136)
{
    EXPECT_EQ(DebugFont_Glyph(31), nullptr);
    EXPECT_EQ(DebugFont_Glyph(137), nullptr);
    ASSERT_NE(DebugFont_Glyph(136), nullptr);
    EXPECT_EQ(DebugFont_LineHeight(), DebugFont_Glyph(64)->height + 2);
    // Every glyph lies inside the 256 x 128 texture, and the image has its pixels.
    for (uint32_t c = kDebugFontFirst; c <= kDebugFontLast; ++c) {
        const DebugFontGlyph* g = DebugFont_Glyph(c);
        EXPECT_LE(g->u + g->width, kDebugFontTextureWidth) << c;
        EXPECT_LE(g->v + g->height, kDebugFontTextureHeight) << c;
    }
    std::vector<uint32_t> pixels = DebugFont_Pixels();
    ASSERT_EQ(pixels.size(), static_cast<size_t>(kDebugFontTextureWidth * kDebugFontTextureHeight));
    const DebugFontGlyph* bar = DebugFont_Glyph('|');
    EXPECT_EQ(pixels[static_cast<size_t>(bar->v + 3) * kDebugFontTextureWidth + bar->u + 2], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[static_cast<size_t>(bar->v + 3) * kDebugFontTextureWidth + bar->u], 0x00FFFFFFu);
}

TEST_F(DebugFontTest, QuadsCoverEachGlyphWithItsTexelsAndTheDeviceColour)
{
    // The position is truncated; the colour goes from 0xAABBGGRR to 0xAARRGGBB.
    int advance = DebugFont_DrawGlyphs(3.75f, 5.5f, 1.0f, 1.0f, 0x80112233u, "A", 10);
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    const DebugFontGlyph* g = DebugFont_Glyph('A');
    float x1 = 3.0f + g->width, y1 = 5.0f + g->height;
    const float corners[6][2] = {{3, 5}, {x1, 5}, {x1, y1}, {x1, y1}, {3, y1}, {3, 5}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, corners[i][0]) << i;
        EXPECT_EQ(v[i].y, corners[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.7f);
        EXPECT_EQ(v[i].colour, 0x80332211u);
    }
    EXPECT_FLOAT_EQ(v[0].u, g->u / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, g->v / 128.0f);
    EXPECT_FLOAT_EQ(v[2].u, (g->u + g->width) / 256.0f);
    EXPECT_FLOAT_EQ(v[2].v, (g->v + g->height) / 128.0f);
    // The advance is measured from the untruncated x.
    EXPECT_EQ(advance, static_cast<int>(3.0f + g->width - 3.75f));

    // Scaled quads.
    DebugFont_DrawGlyphs(0.0f, 0.0f, 2.0f, 3.0f, 0xFFFFFFFFu, "A", 1);
    v = Drawn();
    EXPECT_EQ(v[2].x, 2.0f * g->width);
    EXPECT_EQ(v[2].y, 3.0f * g->height);
}

TEST_F(DebugFontTest, TabsBlanksAndTheCharacterLimit)
{
    int w = FontGlyphWidth('A');
    const struct {
        const char* text;
        int maxChars;
        std::vector<float> lefts;  // of the quads drawn
        int advance;
    } cases[] = {
        {"A\tB", 10, {0.0f, 64.0f}, 64 + FontGlyphWidth('B')},
        // A tab at a multiple of 64 stays there.
        {"\tA\tB", 10, {0.0f, 64.0f}, 64 + FontGlyphWidth('B')},
        // A blank draws nothing and advances.
        {"A B", 10, {0.0f, static_cast<float>(w + FontGlyphWidth(' '))}, w + FontGlyphWidth(' ') + FontGlyphWidth('B')},
        // Only the first maxChars characters.
        {"ABCDEF", 2, {0.0f, static_cast<float>(w)}, w + FontGlyphWidth('B')},
        {"AB", 0, {}, 0},
    };
    for (const auto& c : cases) {
        int advance = DebugFont_DrawGlyphs(0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, c.text, c.maxChars);
        std::vector<VertexPosColourUV> v = Drawn();
        EXPECT_EQ(QuadLefts(v), c.lefts) << c.text;
        EXPECT_EQ(v.size(), c.lefts.size() * 6) << c.text;
        EXPECT_EQ(advance, c.advance) << c.text;
    }
    // A tab at pen 64 exactly leaves the pen there.
    DebugFont_DrawGlyphs(64.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu, "\tA", 2);
    EXPECT_EQ(QuadLefts(Drawn()), std::vector<float>{64.0f});
}

TEST_F(DebugFontTest, OutlinedAndCentredPrinting)
{
    int plain = DebugFont_Print(10.0f, 20.0f, 0xFFFFFFFFu, "%s%d", "A", 7);
    EXPECT_EQ(plain, FontGlyphWidth('A') + FontGlyphWidth('7'));
    Drawn();

    // Four copies in the outline colour one pixel off diagonally, then the text.
    int outlined = DebugFont_PrintOutlined(10.0f, 20.0f, 0xFF000000u, 0xFF0000FFu, "A");
    EXPECT_EQ(outlined, FontGlyphWidth('A') + 2);
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 30u);
    const struct {
        float x, y;
        uint32_t colour;
    } copies[] = {{9, 19, 0xFF000000u}, {11, 19, 0xFF000000u}, {9, 21, 0xFF000000u}, {11, 21, 0xFF000000u}, {10, 20, 0xFFFF0000u}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i * 6].x, copies[i].x) << i;
        EXPECT_EQ(v[i * 6].y, copies[i].y) << i;
        EXPECT_EQ(v[i * 6].colour, copies[i].colour) << i;
    }
    EXPECT_EQ(DebugFont_PrintOutlined(0.0f, 0.0f, 0, 0, nullptr), 0);
    EXPECT_TRUE(Drawn().empty());

    // Centred over a width: x = (width + 1 - text width) / 2.
    DebugFont_PrintCentred(40.0f, 100.0f, 0xFFFFFFFFu, "AB");
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    float expected = static_cast<float>(static_cast<int>((100.0f + 1.0f - (FontGlyphWidth('A') + FontGlyphWidth('B'))) * 0.5f));
    EXPECT_EQ(v[0].x, expected);
    EXPECT_EQ(v[0].y, 40.0f);

    // Centred on the back buffer (640 wide) in integer arithmetic.
    DebugFont_PrintCentredOutlined(7.0f, 0xFF000000u, 0xFFFFFFFFu, "ABC");
    v = Drawn();
    ASSERT_EQ(v.size(), 5u * 18u);
    EXPECT_EQ(v[4 * 18].x, static_cast<float>((640 - 3 * FontGlyphWidth('A') + 1) / 2));
    EXPECT_EQ(v[4 * 18].y, 7.0f);
}

TEST_F(DebugFontTest, WrappedPrintingBreaksAtBlanksWithinTheBackBuffer)
{
    device.width = 4 + 10 * FontGlyphWidth('A');  // ten glyphs per line
    int w = FontGlyphWidth('A');
    const struct {
        const char* text;
        int x;
        std::vector<std::pair<float, float>> lines;  // left and top of each line's first quad
        int result;
    } cases[] = {
        {" \n  \n", 5, {}, 0},
        {"AAAA", 5, {{5, 0}}, 4 * w},
        // "AAAA AAAA AAAA": the third word would pass the width; cut after the second.
        {"AAAA AAAA AAAA", 5, {{5, 0}, {5, 0 + static_cast<float>(DebugFont_LineHeight())}}, 4 * w},
        // A newline ends a line; leading blanks of the next are skipped.
        {"AA\n  AAA", 5, {{5, 0}, {5, static_cast<float>(DebugFont_LineHeight())}}, 3 * w},
        // A word longer than the line is broken where it stops fitting.
        {"AAAAAAAAAAAA", 5, {{5, 0}, {5, static_cast<float>(DebugFont_LineHeight())}}, 2 * w},
        // Centred lines: (maximum - line width) / 2.
        {"AA", kDebugFontCentre, {{static_cast<float>((10 * w - 2 * w) / 2), 0}}, 2 * w},
    };
    for (const auto& c : cases) {
        int result = DebugFont_PrintWrapped(c.x, 0, 0, 0xFFFFFFFFu, "%s", c.text);
        std::vector<VertexPosColourUV> v = Drawn();
        EXPECT_EQ(result, c.result) << c.text;
        std::vector<std::pair<float, float>> lines;
        float lastTop = -1.0f;
        for (size_t i = 0; i < v.size(); i += 6)
            if (v[i].y != lastTop) {
                lines.emplace_back(v[i].x, v[i].y);
                lastTop = v[i].y;
            }
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // With an outline: left, right, up, and two pixels down, then the text.
    DebugFont_PrintWrapped(20, 30, 0xFF000000u, 0xFFFFFFFFu, "A");
    std::vector<VertexPosColourUV> v = Drawn();
    ASSERT_EQ(v.size(), 30u);
    const float offsets[5][2] = {{19, 30}, {21, 30}, {20, 29}, {20, 32}, {20, 30}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(v[i * 6].x, offsets[i][0]) << i;
        EXPECT_EQ(v[i * 6].y, offsets[i][1]) << i;
    }
    EXPECT_EQ(v[24].colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[0].colour, 0xFF000000u);
}

}  // namespace
