// The debugger's encodings and the checks on what the peer sends: reads
// never pass the request's end, counts are checked against the bytes left,
// page arithmetic and the token comparison.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "debug/debug_dumps.h"
#include "debug/debug_handles.h"
#include "debug/debug_token.h"
#include "debug/debug_wire.h"

namespace {

// Feeds hand-made byte arrays to DebugReader and compares what DebugWriter produces with the
// expected bytes. A reader keeps its failed state, so the tests build a new one for each input
// that may fail. The value tests also follow an array through the handle table: writing it enters
// it there, and sweeps keep it while something else still holds it. The last tests run tables of
// edge cases through the page functions and try altered tokens against the right one.
TEST(DebugReaderTest, ShortReadsFailAndStayFailed)
{
    const uint8_t bytes[6] = {1, 0, 0, 0, 2, 0};
    DebugReader r(bytes, sizeof bytes);
    uint32_t a = 0, b = 0;
    EXPECT_TRUE(r.U32(&a));
    EXPECT_EQ(a, 1u);
    // Two bytes are left where four are needed. The failure also makes Left() report 0, so the two
    // unread bytes are not offered to later reads.
    EXPECT_FALSE(r.U32(&b));
    EXPECT_FALSE(r.Ok());
    int32_t c = 0;
    EXPECT_FALSE(r.S32(&c));
    EXPECT_EQ(r.Left(), 0u);
}

// A count fits when count x each is at most the bytes left: 2 x 12 = 24 does not go into 23, while
// 256 x 4 fills 1024 exactly. 2^30 x 4 is 2^32, which would wrap to 0 in 32-bit arithmetic and
// seem to fit.
TEST(DebugReaderTest, CountsAreCheckedAgainstTheBytesLeft)
{
    struct Case {
        uint64_t count;
        size_t each, left;
        bool fits;
    } cases[] = {
        {0, 12, 0, true},     {1, 12, 12, true},     {2, 12, 23, false}, {0xFFFFFFFFu, 4, 16, false},
        {1u << 30, 4, 1024, false}, {256, 4, 1024, true}, {1, 8, 7, false},
    };
    for (const Case& c : cases) {
        std::string buffer(c.left, '\0');
        DebugReader r(reinterpret_cast<const uint8_t*>(buffer.data()), buffer.size());
        EXPECT_EQ(r.Fits(c.count, c.each), c.fits) << c.count << " x " << c.each << " in " << c.left;
        // A count that does not fit fails the reader itself, not just this one check.
        EXPECT_EQ(r.Ok(), c.fits);
    }
}

TEST(DebugReaderTest, ByteArrayLengthBeyondTheRequestFails)
{
    // The length word says 10, but 4 bytes follow it.
    const uint8_t bytes[] = {10, 0, 0, 0, 'a', 'b', 0, 'c'};
    DebugReader r(bytes, sizeof bytes);
    std::vector<uint8_t> out;
    EXPECT_FALSE(r.Bytes(&out));
    const uint8_t text[] = {4, 0, 0, 0, 'a', 'b', 0, 'c'};
    DebugReader t(text, sizeof text);
    std::string s;
    ASSERT_TRUE(t.Text(&s));
    EXPECT_EQ(s, "ab");  // ends at its first NUL
}

// The length of a text counts its NUL (6 + 1 = 7) and no padding follows, while a byte array's
// length leaves out its zero bytes. Those bring the 5 data bytes to 8 and do not align the output,
// which is 11 + 12 = 23 bytes long at the placeholder and 27 at the end.
TEST(DebugWriterTest, TextsByteArraysAndPlaceholders)
{
    DebugWriter w;
    w.Text(nullptr);
    w.ByteArray(reinterpret_cast<const uint8_t*>("12345"), 5);
    size_t at = w.Placeholder();
    w.Patch(at, 9);
    const uint8_t expected[] = {7, 0, 0, 0, '<', 'n', 'u', 'l', 'l', '>', 0,   // "<null>" with its NUL
                                5, 0, 0, 0, '1', '2', '3', '4', '5', 0, 0, 0,  // 5 bytes, 3 zero bytes
                                9, 0, 0, 0};
    ASSERT_EQ(w.Size(), sizeof expected);
    EXPECT_EQ(std::memcmp(w.Bytes().data(), expected, sizeof expected), 0);
}

TEST(DebugWriterTest, UndefinedValueIsItsKindWordAlone)
{
    DebugWriter w;
    VMDebug_WriteRValue(w, RValue_Undefined());
    EXPECT_EQ(w.Size(), 4u);
    // An array goes out as a handle of the table, never its address; once
    // only the table holds it, a sweep drops it and the handle finds nothing.
    DebugWriter arrays;
    RValue a = RValue_Undefined();
    a.kind = VALUE_ARRAY;
    a.pRefArray = RefArray_Create(&a);
    VMDebug_WriteRValue(arrays, a);
    VMDebug_WriteRValue(arrays, a);
    // Each array value takes 12 bytes, a 4-byte kind and an 8-byte handle, so the handles lie at
    // offsets 4 and 16. Writing the same array twice must give the same handle.
    ASSERT_EQ(arrays.Size(), 24u);
    uint64_t handle = 0, second = 1;
    std::memcpy(&handle, arrays.Bytes().data() + 4, 8);
    std::memcpy(&second, arrays.Bytes().data() + 16, 8);
    EXPECT_EQ(handle, second);
    EXPECT_NE(handle, reinterpret_cast<uint64_t>(a.pRefArray));
    ASSERT_NE(Debug_FindArray(handle), nullptr);
    EXPECT_EQ(Debug_FindArray(handle)->pRefArray, a.pRefArray);
    // A handle changed in either its low or its high 32 bits must find nothing.
    EXPECT_EQ(Debug_FindArray(handle + 1), nullptr);
    EXPECT_EQ(Debug_FindArray(handle ^ (uint64_t(1) << 32)), nullptr);
    // `a` still holds the array, so this sweep must keep the entry; the one after RValue_Clear
    // must drop it.
    Debug_SweepHandles();
    EXPECT_NE(Debug_FindArray(handle), nullptr);
    RValue_Clear(&a);
    Debug_SweepHandles();
    EXPECT_EQ(Debug_FindArray(handle), nullptr);
    // Empties the table so that nothing from this test stays in it for later ones.
    Debug_ClearHandles();
    RValue ptr = RValue_Ptr(&arrays);
    DebugWriter pointers;
    VMDebug_WriteRValue(pointers, ptr);
    // Starts at 1 so that the 0 expected below has to come from the written bytes.
    uint64_t sent = 1;
    std::memcpy(&sent, pointers.Bytes().data() + 4, 8);
    EXPECT_EQ(sent, 0u);  // pointers are never sent
}

TEST(DebugPagesTest, RangeOfAPage)
{
    // From 100 of 120 there are 20 left, and from 0 a page stops at 50. Start -1 gives all of 50
    // entries but none of 120, and a start past the end gives none.
    struct Case {
        int32_t total, start, count;
    } cases[] = {{120, 100, 20}, {120, -1, 0}, {50, -1, 50}, {120, 0, 50}, {10, 12, 0}, {0, 0, 0}};
    for (const Case& c : cases) {
        DebugWriter w;
        EXPECT_EQ(VMDebug_WriteRange(w, c.total, c.start), c.count) << c.total << " from " << c.start;
    }
}

TEST(DebugPagesTest, BufferPages)
{
    // Pages are 1024 bytes long, and a page past the end becomes the last one: page 5 of 3000
    // bytes starts at 2048 and holds 952. A size that is an exact multiple has no empty last page,
    // so page 1 of 1024 bytes is page 0 again.
    struct Case {
        int64_t size;
        uint32_t page;
        int64_t offset, length;
    } cases[] = {{3000, 5, 2048, 952}, {3000, 0, 0, 1024}, {3000, 2, 2048, 952}, {0, 0, 0, 0},
                 {0, 7, 0, 0},         {1024, 1, 0, 1024},  {1025, 1, 1024, 1}, {4096, 0xFFFFFFFFu, 3072, 1024}};
    for (const Case& c : cases) {
        int64_t offset = -1, length = -1;
        Debug_BufferPage(c.size, c.page, &offset, &length);
        EXPECT_EQ(offset, c.offset) << c.size << " page " << c.page;
        EXPECT_EQ(length, c.length) << c.size << " page " << c.page;
    }
}

TEST(DebugTokenTest, MatchesOnlyTheWholeToken)
{
    const std::string token = "0123456789abcdef0123456789abcdef";
    auto bytes = [](const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); };
    EXPECT_TRUE(DebugToken_Matches(token, bytes(token), token.size()));
    std::string last = token;
    // Only the final character differs, f against 0, so a comparison that stopped early would miss
    // it.
    last.back() = '0';
    EXPECT_FALSE(DebugToken_Matches(token, bytes(last), last.size()));
    // The first 31 characters are right, but a shorter token must not match as a prefix.
    EXPECT_FALSE(DebugToken_Matches(token, bytes(token), token.size() - 1));
    EXPECT_FALSE(DebugToken_Matches(token, bytes(std::string(32, '\0')), 32));
}

}  // namespace
