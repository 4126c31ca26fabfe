// ETC1 blocks against values worked out from the format by hand, PVRTC
// images against an independent decoder, and the block layout helpers.
#include <gtest/gtest.h>
#include "test_dirs.h"
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "command_output.h"
#include "graphics/images/compressed_texture.h"

namespace {

TEST(CompressedTexture, Etc1IndividualAndDifferentialBlocks)
{
    // Individual mode, no flip: left half base 0x88 (8 * 17) grey, right half
    // 0x44; table 0 for both (+2, +8, -2, -8); all indices 0 except pixel
    // (3, 0) with index 3 (-8).
    const uint8_t individual[8] = {0x84, 0x84, 0x84, 0x00, 0x10, 0x00, 0x10, 0x00};
    uint8_t out[16 * 4] = {};
    ASSERT_EQ(DecodeEtc1Image(individual, sizeof individual, 4, 4, out), 8u);
    EXPECT_EQ(out[0], 0x8A);              // (0, 0): 0x88 + 2
    EXPECT_EQ(out[3], 0xFF);
    EXPECT_EQ(out[(0 * 4 + 2) * 4], 0x46);  // (2, 0): right half, 0x44 + 2
    EXPECT_EQ(out[(0 * 4 + 3) * 4], 0x3C);  // (3, 0): 0x44 - 8
    // Differential mode, flipped: base red 31 (255), delta -1 -> 30 (247)
    // for the bottom half; table 7 (+47, +183...) on top, table 0 (+2, +8...)
    // below, index 1 everywhere.
    const uint8_t diff[8] = {0xFF, 0x00, 0x00, 0xE3, 0x00, 0x00, 0xFF, 0xFF};
    ASSERT_EQ(DecodeEtc1Image(diff, sizeof diff, 4, 4, out), 8u);
    EXPECT_EQ(out[0], 255);                 // clamped
    EXPECT_EQ(out[1], 183);                 // green 0 + 183
    EXPECT_EQ(out[(3 * 4 + 0) * 4 + 1], 8);
    EXPECT_EQ(out[(3 * 4 + 0) * 4 + 0], 255);  // 247 + 8, clamped
}

TEST(CompressedTexture, SmallImagesReadOneBlockAndShortDataStops)
{
    const uint8_t block[8] = {0x84, 0x84, 0x84, 0, 0, 0, 0, 0};
    uint8_t out[5 * 4];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(DecodeEtc1Image(block, 8, 2, 2, out), 8u);
    EXPECT_EQ(out[4 * 4], 0xEE);  // exactly 4 pixels written
    uint8_t big[8 * 4 * 4];
    EXPECT_EQ(DecodeEtc1Image(block, 8, 8, 4, big), 8u);  // the second block is not there
    EXPECT_EQ(DecodeEtc1Image(block, 8, 0, 4, big), 0u);
}

TEST(CompressedTexture, PowersOfTwoHeaderAndMortonCopy)
{
    EXPECT_FALSE(IsPowerOfTwo(0));
    EXPECT_TRUE(IsPowerOfTwo(1));
    EXPECT_TRUE(IsPowerOfTwo(4096));
    EXPECT_FALSE(IsPowerOfTwo(12));
    std::vector<uint8_t> pvr = AllocPvrHeader(8, 8, 8, 8, 4, true);
    ASSERT_EQ(pvr.size(), 52u + 128u);
    uint32_t field;
    std::memcpy(&field, pvr.data() + 20, 4);
    EXPECT_EQ(field, 128u);
    std::memcpy(&field, pvr.data() + 48, 4);
    EXPECT_EQ(field, 1u);
    EXPECT_EQ(AllocPvrHeader(8, 8, 1, 1, 4, false).size(), 52u + 32u);

    const uint8_t src[4] = {10, 11, 12, 13};  // 2 x 2, Morton order: (0,0) (0,1) (1,0) (1,1) by (x, y)
    uint8_t dst[16];
    CopyBlocksMorton(dst, 4, 4, src, 2, 2, 1, false);
    EXPECT_EQ(dst[0], 10);
    EXPECT_EQ(dst[3], 11);   // x 3 -> 1
    EXPECT_EQ(dst[6], 12);   // (2, 1) -> (0, 1) row-major = 2
    CopyBlocksMorton(dst, 2, 2, src, 2, 2, 1, true);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{10, 11, 12, 13}));
}

}  // namespace

namespace {

// PVRTC images of pseudo-random blocks (every colour form, both modulation
// modes, punch-through and the three interpolated 2-bit modes turn up)
// against the independent decoder in pvrtc_oracle.py.
TEST(CompressedTexture, PvrtcAgainstTheReferenceDecoder)
{
    std::string oracle = TestSourceDir() +
                         "/tests/graphics/images/pvrtc_oracle.py";
    struct Case {
        bool twoBit;
        int width, height;
    };
    uint32_t seed = 12345;
    std::vector<std::vector<uint8_t>> decoded;
    std::string args;
    int n = 0;
    for (const Case& c : {Case{false, 8, 8}, Case{false, 16, 8}, Case{false, 8, 32}, Case{true, 16, 8},
                          Case{true, 32, 16}, Case{true, 16, 16}}) {
        int blocks = std::max(c.width / (c.twoBit ? 8 : 4), 2) * std::max(c.height / 4, 2);
        std::vector<uint8_t> data(static_cast<size_t>(blocks) * 8);
        for (uint8_t& b : data) {
            seed = seed * 1103515245u + 12345u;
            b = static_cast<uint8_t>(seed >> 16);
        }
        std::string path = ::testing::TempDir() + "/pvrtc_fixture" + std::to_string(getpid()) + "_" + std::to_string(n++) + ".bin";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
        args += " '" + path + "' " + (c.twoBit ? "2 " : "4 ") + std::to_string(c.width) + " " + std::to_string(c.height);
        std::vector<uint8_t> out(static_cast<size_t>(c.width) * c.height * 4, 0xEE);
        ASSERT_EQ(DecodePvrtcImage(data.data(), data.size(), c.twoBit, c.width, c.height, out.data()),
                  static_cast<size_t>(c.width) * 4);
        decoded.push_back(out);
        // Short data decodes nothing.
        std::vector<uint8_t> untouched(out.size(), 0xEE);
        EXPECT_EQ(DecodePvrtcImage(data.data(), data.size() - 1, c.twoBit, c.width, c.height, untouched.data()), 0u);
        EXPECT_EQ(untouched, std::vector<uint8_t>(out.size(), 0xEE));
    }
    std::string expected = CommandOutput("python3 '" + oracle + "'" + args);
    std::string hex;
    char two[3];
    for (const auto& out : decoded) {
        for (uint8_t b : out) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
        hex += "\n";
    }
    EXPECT_EQ(hex, expected);
}

}  // namespace

namespace {

// An 8 x 8 4-bit image of 2 x 2 blocks: the top-left block red, the others
// blue. Its corner pixel mixes in the blocks across the edges when they
// wrap, and is the top-left block's own colour when they are clamped.
TEST(CompressedTexture, PvrtcEdgeNeighboursWrapOrClamp)
{
    const uint32_t red = 0xFC00FC00u, blue = 0x801F801Eu;  // opaque colours A and B
    std::vector<uint8_t> data(4 * 8, 0);
    for (int block = 0; block < 4; ++block) {  // Morton index 0 is block (0, 0)
        uint32_t colour = block == 0 ? red : blue;
        std::memcpy(&data[static_cast<size_t>(block) * 8 + 4], &colour, 4);
    }
    struct Case {
        bool wrap;
        int x, y;
        uint8_t rgba[4];
    };
    const Case cases[] = {
        {false, 0, 0, {255, 0, 0, 255}},
        {false, 7, 7, {0, 0, 255, 255}},
        {true, 0, 0, {63, 0, 191, 255}},  // a quarter of it from the top-left block
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> out(8 * 8 * 4, 0);
        ASSERT_EQ(DecodePvrtcImage(data.data(), data.size(), false, 8, 8, out.data(), c.wrap), 32u);
        const uint8_t* p = &out[static_cast<size_t>(c.y * 8 + c.x) * 4];
        EXPECT_EQ(std::vector<uint8_t>(p, p + 4), std::vector<uint8_t>(c.rgba, c.rgba + 4))
            << (c.wrap ? "wrap" : "clamp") << " at " << c.x << "," << c.y;
    }
    // The short form wraps.
    std::vector<uint8_t> wrapped(8 * 8 * 4, 0), shortForm(8 * 8 * 4, 0);
    DecodePvrtcImage(data.data(), data.size(), false, 8, 8, wrapped.data(), true);
    DecodePvrtcImage(data.data(), data.size(), false, 8, 8, shortForm.data());
    EXPECT_EQ(wrapped, shortForm);
}

}  // namespace
