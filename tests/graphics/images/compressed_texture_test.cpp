// ETC1 blocks against values worked out from the format by hand, and the
// block layout helpers.
#include <gtest/gtest.h>

#include <cstring>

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
