// Colour integers, HSV triples and mixing, against Python's colorsys.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/colour.h"
#include "core/stream_python_oracle.h"

namespace {

// Reads whitespace-separated integers until extraction fails. A script that prints nothing gives
// an empty vector, which callers catch by checking the size before they index it.
std::vector<int> RunPythonInts(const char* code)
{
    std::istringstream in(RunPythonOracle(code));
    std::vector<int> out;
    int v;
    while (in >> v)
        out.push_back(v);
    return out;
}

TEST(Colour, KnownConversions)
{
    struct HsvCase {
        const char* name;
        uint32_t colour;
        uint8_t h, s, v;
    };
    // Red sits in the low byte and blue in bits 16 to 23, so 0x0000FF is red. The hue circle is
    // spread over 0 to 255: green at 120 degrees is 120 / 360 * 255 = 85, and magenta at 300
    // degrees is 212.5, rounded up to 213.
    const HsvCase toHsv[] = {
        {"red", 0x0000FF, 0, 255, 255},   {"blue", 0xFF0000, 170, 255, 255}, {"black", 0x000000, 0, 0, 0},
        {"white", 0xFFFFFF, 0, 0, 255},   {"green", 0x00FF00, 85, 255, 255}, {"grey", 0x808080, 0, 0, 128},
        {"magenta", 0xFF00FF, 213, 255, 255},
    };
    for (const HsvCase& c : toHsv) {
        uint8_t hsv[3];
        Colour_IntToHSV(hsv, c.colour);
        EXPECT_EQ(hsv[0], c.h) << c.name;
        EXPECT_EQ(hsv[1], c.s) << c.name;
        EXPECT_EQ(hsv[2], c.v) << c.name;
    }
    struct IntCase {
        uint8_t h, s, v;
        uint32_t colour;
    };
    // Hue 255 is a full turn, so it must give the same red as hue 0. With saturation 0 the value
    // alone sets all three channels.
    const IntCase toInt[] = {
        {0, 255, 255, 0x0000FF}, {85, 255, 255, 0x00FF00}, {170, 255, 255, 0xFF0000},
        {0, 0, 128, 0x808080},   {255, 255, 255, 0x0000FF},  // hue 360 counts as 0
    };
    for (const IntCase& c : toInt) {
        const uint8_t hsv[3] = {c.h, c.s, c.v};
        EXPECT_EQ(Colour_HSVToInt(hsv), c.colour) << int(c.h) << "," << int(c.s) << "," << int(c.v);
    }
    uint8_t t[3];
    Colour_SetRGB(t, 0x11, 0x22, 0x33);
    // The first byte of a triple lands in the low byte of the integer: 0x11, 0x22, 0x33 packs to
    // 0x332211.
    EXPECT_EQ(Colour_PackTriple(t), 0x332211u);
    Colour_SetHSV(t, 1, 2, 3);
    EXPECT_EQ(t[0], 1);
    EXPECT_EQ(t[2], 3);
}

// One Python run (interpreter start-up is slow): first, for each colour of a
// 16-level grid, the hue, saturation and value bytes by colorsys.rgb_to_hsv;
// then, for a grid of HSV bytes, the red, green and blue bytes by
// colorsys.hsv_to_rgb; all rounded half up.
constexpr size_t kToHsvCount = 16u * 16 * 16 * 3;
// Hues 0 to 240 in steps of 15 make 17, and 0 to 255 in steps of 51 make 6, each giving three
// numbers: 1836 in all, stored after the 12288 of the first grid.
constexpr size_t kFromHsvCount = 17u * 6 * 6 * 3;

const std::vector<int>& ColorsysOracle()
{
    // The static is filled on the first call only, so both grid tests share one interpreter run,
    // whichever of them goes first. A failed run is kept too, and then both size checks fail.
    static std::vector<int> values = RunPythonInts(
        "import colorsys\n"
        "for r in range(0, 256, 17):\n"
        " for g in range(0, 256, 17):\n"
        "  for b in range(0, 256, 17):\n"
        "   h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)\n"
        "   print(int(h * 255 + 0.5), int(s * 255 + 0.5), int(v * 255 + 0.5))\n"
        "for h in range(0, 255, 15):\n"
        " for s in range(0, 256, 51):\n"
        "  for v in range(0, 256, 51):\n"
        "   r, g, b = colorsys.hsv_to_rgb(h / 255, s / 255, v / 255)\n"
        "   print(int(r * 255 + 0.5), int(g * 255 + 0.5), int(b * 255 + 0.5))\n");
    return values;
}

TEST(Colour, HsvMatchesColorsysOverAGrid)
{
    const std::vector<int>& expected = ColorsysOracle();
    ASSERT_EQ(expected.size(), kToHsvCount + kFromHsvCount) << "python3 oracle did not run";
    size_t k = 0;
    // The list is flat, so these loops must nest and step exactly as in the script; k moves on
    // three numbers per colour.
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17, k += 3) {
                uint8_t hsv[3];
                Colour_IntToHSV(hsv, static_cast<uint32_t>(b << 16 | g << 8 | r));
                // A difference of one is allowed because the two sides may round a borderline
                // value differently.
                EXPECT_NEAR(hsv[0], expected[k], 1) << r << "," << g << "," << b;
                EXPECT_NEAR(hsv[1], expected[k + 1], 1);
                EXPECT_NEAR(hsv[2], expected[k + 2], 1);
            }
}

TEST(Colour, FromHsvMatchesColorsysOverAGrid)
{
    const std::vector<int>& expected = ColorsysOracle();
    ASSERT_EQ(expected.size(), kToHsvCount + kFromHsvCount) << "python3 oracle did not run";
    // Skips the RGB to HSV block; the loops below then follow the second half of the script.
    size_t k = kToHsvCount;
    for (int h = 0; h < 255; h += 15)
        for (int s = 0; s < 256; s += 51)
            for (int v = 0; v < 256; v += 51, k += 3) {
                const uint8_t hsv[3] = {static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v)};
                uint32_t c = Colour_HSVToInt(hsv);
                // The channels are unpacked from the low byte up, matching the script's red,
                // green, blue order.
                EXPECT_NEAR(int(c & 0xFF), expected[k], 1) << h << "," << s << "," << v;
                EXPECT_NEAR(int((c >> 8) & 0xFF), expected[k + 1], 1);
                EXPECT_NEAR(int((c >> 16) & 0xFF), expected[k + 2], 1);
            }
}

TEST(Colour, MergeRoundsHalfToEvenAndWraps)
{
    struct MergeCase {
        const char* name;
        uint32_t a, b;
        float t;
        uint32_t expected;
    };
    // Each channel is a + (b - a) * t, rounded to nearest with ties to even, then cut to its low
    // eight bits. In the per-channel case red goes from 255 to 191.25, giving 0xBF, and blue from
    // 0 to 63.75, giving 0x40. For t = 2, 510 is 0x1FE and keeps 0xFE, with no carry into the next
    // channel.
    const MergeCase cases[] = {
        {"black/white half: 127.5 -> 128", 0x000000, 0xFFFFFF, 0.5f, 0x808080},
        {"1 and 2 half: 1.5 -> 2", 0x010101, 0x020202, 0.5f, 0x020202},
        {"3 and 4 half: 3.5 -> 4", 0x030303, 0x040404, 0.5f, 0x040404},
        {"2 and 3 half: 2.5 -> 2", 0x020202, 0x030303, 0.5f, 0x020202},
        {"255 x 0.3f is just above 76.5 -> 77", 0x000000, 0xFFFFFF, 0.3f, 0x4D4D4D},
        {"t 0 keeps a", 0x123456, 0xABCDEF, 0.0f, 0x123456},
        {"t 1 gives b", 0x123456, 0xABCDEF, 1.0f, 0xABCDEF},
        {"per channel", 0x0000FF, 0xFF0000, 0.25f, 0x4000BF},
        {"t 2 wraps: 2*255-0 = 510 -> 0xFE", 0x000000, 0x0000FF, 2.0f, 0x0000FE},
        {"t -1 wraps: -255 -> 0x01", 0x000000, 0x0000FF, -1.0f, 0x000001},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(Colour_Merge(c.a, c.b, c.t), c.expected) << c.name;
    uint8_t triple[3];
    Colour_MergeTriple(triple, 0x000000, 0x0000FF, 0.25f);
    // 255 * 0.25 = 63.75 rounds to 64, and red comes first in the triple.
    EXPECT_EQ(triple[0], 64);
    EXPECT_EQ(triple[1], 0);
    EXPECT_EQ(triple[2], 0);
    // Non-finite mixes do not crash.
    EXPECT_EQ(Colour_Merge(0, 0xFFFFFF, 1e30f), Colour_Merge(0, 0xFFFFFF, 1e30f));
}

}  // namespace
