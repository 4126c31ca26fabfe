// The bounds-checked byte view: reads and writes at the very edge of a block
// succeed, one byte further they give nothing and touch nothing.
#include <gtest/gtest.h>

#include <vector>

#include "core/byte_view.h"

namespace {

TEST(ByteView, ReadsInsideTheBlockAndZeroOutside)
{
    const uint8_t bytes[] = {1, 0, 0, 0, 'h', 'i', 0, 7};
    ByteView v{bytes, sizeof bytes};
    EXPECT_EQ(v.U32(0), 1u);
    EXPECT_EQ(v.U16(6), 0x0700u);
    EXPECT_EQ(v.U32(5), 0u);                  // would end one byte past the block
    EXPECT_EQ(v.U32(0xFFFFFFFFFFFFFFFEull), 0u);  // offset + length wraps around
    uint32_t out = 99;
    EXPECT_FALSE(v.ReadU32(6, &out));
    EXPECT_EQ(out, 99u);
    EXPECT_STREQ(v.Text(4), "hi");
    EXPECT_EQ(v.Text(7), nullptr);            // no terminator before the end
    EXPECT_EQ(v.Text(0), nullptr);            // offset 0 is "no text"
    EXPECT_TRUE(v.TextOk(0));
    EXPECT_FALSE(v.TextOk(8));
}

TEST(ByteView, WritesOnlyInsideTheBlock)
{
    std::vector<uint8_t> block(8, 0);
    EXPECT_TRUE(Bytes_PutU32(block.data(), block.size(), 4, 0x04030201u));
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4}));
    EXPECT_FALSE(Bytes_PutU32(block.data(), block.size(), 5, 0xFFFFFFFFu));
    EXPECT_FALSE(Bytes_PutU32(block.data(), block.size(), 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu));
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 0, 0, 0, 1, 2, 3, 4}));
}

TEST(ByteView, ReaderRemembersTheFirstMiss)
{
    const uint8_t bytes[] = {5, 0, 0, 0, 'a', 'b'};
    ByteReader r{ByteView{bytes, sizeof bytes}};
    EXPECT_EQ(r.U32(0), 5u);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.Text(4), "");                 // runs off the end
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.U32(0), 5u);                  // later reads still work
    EXPECT_FALSE(r.ok);                       // but the miss is kept
}

}  // namespace
