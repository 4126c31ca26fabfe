// Buffer behaviour at the edges: alignment requests, positions, growth,
// wrapping phase, resizing (also of caller memory), digests of ranges and
// base64, and the raw byte transfers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ibuffer.h"
#include "core/memory_manager.h"
#include "file_test_support.h"
#include "stream_python_oracle.h"

namespace {

// Drives Buffer_Standard and Buffer_Fast directly, with small sizes picked so that each boundary
// can be worked out by hand. Real and Put wrap a typed read and write of one number, so a test can
// follow position, size and result code from call to call. The order of calls matters, since each
// one moves the position the next one starts from. Range digests are compared with Python's, and
// the file tests use the folders of FileTree.
double Real(IBuffer& b, int32_t type, int32_t* result = nullptr)
{
    RValue v = RValue_Real(0);
    int32_t r = b.Read(type, &v);
    if (result != nullptr)
        *result = r;
    double d = RValue_ToReal(&v);
    RValue_Clear(&v);
    return d;
}

// Hands back the code of Write: 0 when the value was stored, otherwise one of the eBufferIo_
// codes.
int32_t Put(IBuffer& b, int32_t type, double d)
{
    RValue v = RValue_Real(d);
    return b.Write(type, &v);
}

// A value of another kind yields a marker text, so a mismatch appears as a readable failure.
std::string Text(const RValue& v) { return RValue_Kind(v) == VALUE_STRING ? RValue_GetString(&v) : "<not a string>"; }

// Only the low nine bits of a request count; whole multiples of 512 keep the
// largest alignment.
TEST(BufferTest, AlignmentRequestsBecomePowersOfTwoAndMultiplesOf512KeepTheLargest)
{
    // Traced: 600 & 511 = 88, rounded up to 128; 1000 & 511 = 488, rounded up to 512; 520 & 511 =
    // 8 stays. Zero and the negative request give 1, although the low bits of -5 alone would give
    // 512.
    const int32_t cases[][2] = {{0, 1},     {1, 1},     {3, 4},      {8, 8},    {600, 128}, {513, 1},
                                {520, 8},   {1000, 512}, {511, 512}, {512, 512}, {1024, 512}, {-5, 1}};
    for (const auto& c : cases) {
        Buffer_Standard b(16, eBuffer_Fixed, c[0]);
        EXPECT_EQ(b.Alignment(), c[1]) << c[0];
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b.GetData()) % static_cast<uintptr_t>(c[1]), 0u);
    }
}

TEST(BufferTest, FixedBufferAlignsAndRefusesWritesThatDoNotFit)
{
    Buffer_Standard b(8, eBuffer_Fixed, 4);
    EXPECT_EQ(Put(b, eBuffer_U8, 1), 0);
    // The byte moved the position to 1; alignment 4 lifts it to 4, so the value fills bytes 4 to
    // 7, lowest byte first.
    EXPECT_EQ(Put(b, eBuffer_U32, 0x01020304), 0);
    EXPECT_EQ(b.GetData()[4], 0x04);
    EXPECT_EQ(Put(b, eBuffer_U32, 5), eBufferIo_NoRoom);
    // A refused write leaves the position where it was, here exactly at the end.
    EXPECT_EQ(b.Position(), 8);
    EXPECT_EQ(Put(b, eBuffer_F16, 1), eBufferIo_NoRoom);
}

TEST(BufferTest, GrowBufferDoublesAndAnEmptyOneStartsAtOne)
{
    Buffer_Standard b(4, eBuffer_Grow, 1);
    // Eight bytes do not fit in four, so the size doubles to 8; the second value needs 16 and
    // doubles it again.
    EXPECT_EQ(Put(b, eBuffer_F64, 1.5), 0);
    EXPECT_EQ(Put(b, eBuffer_F64, 2.5), 0);
    EXPECT_EQ(b.Size(), 16);
    // A buffer with no bytes at all grows too instead of doubling zero.
    Buffer_Standard empty;
    EXPECT_EQ(Put(empty, eBuffer_U32, 9), 0);
    // Starting from one byte, doubling goes 1, 2, 4 and stops as soon as the four bytes fit.
    EXPECT_EQ(empty.Size(), 4);
    EXPECT_EQ(empty.UsedSize(), 4);
}

TEST(BufferTest, WrapBufferKeepsTheAlignmentPhaseAcrossLaps)
{
    Buffer_Standard b(6, eBuffer_Wrap, 4);
    EXPECT_EQ(Put(b, eBuffer_U32, 0x11111111), 0);
    // Starts at offset 4 and crosses the end: DD and CC go to offsets 4 and 5, BB and AA to 0 and
    // 1, which leaves the position at 2.
    EXPECT_EQ(Put(b, eBuffer_U32, 0xAABBCCDD), 0);
    const uint8_t expected[] = {0xBB, 0xAA, 0x11, 0x11, 0xDD, 0xCC};
    EXPECT_EQ(std::memcmp(b.GetData(), expected, 6), 0);
    EXPECT_EQ(b.Position(), 2);
    EXPECT_EQ(Put(b, eBuffer_U8, 7), 0);
    EXPECT_EQ(b.GetData()[2], 7);  // unrolled position 8 is aligned: offset 2
}

TEST(BufferTest, FailedReadsLeaveMinusThreeAndThePosition)
{
    Buffer_Standard b(10, eBuffer_Fixed, 1);
    // Two bytes remain, too few for a U32, so the read fails with -1 and the value becomes -3.
    b.Seek(eBufferSeek_Start, 8);
    int32_t result = 0;
    EXPECT_EQ(Real(b, eBuffer_U32, &result), -3);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(b.Position(), 8);
}

TEST(BufferTest, StringReadWithoutTerminatorTakesTheRestOfTheUsedBytes)
{
    Buffer_Standard b(4, eBuffer_Fixed, 1);
    std::memcpy(b.GetData(), "abcd", 4);
    RValue v = RValue_Real(0);
    EXPECT_EQ(b.Read(eBuffer_String, &v), 0);
    EXPECT_EQ(Text(v), "abcd");
    // Four characters plus the terminator that is not there: the position ends one past the size,
    // and the ReadString below finds nothing left.
    EXPECT_EQ(b.Position(), 5);
    RValue_Clear(&v);
    EXPECT_EQ(b.ReadString(), nullptr);
}

TEST(BufferTest, SeekCases)
{
    Buffer_Standard b(10, eBuffer_Fixed, 1);
    b.Seek(eBufferSeek_Start, 3);
    // Positions before the start are clamped to 0 on a fixed buffer.
    EXPECT_EQ(b.Seek(eBufferSeek_Relative, -10), 0);
    // Offsets from the end count backwards: 10 - 3 = 7, and 30 back is clamped to 0.
    EXPECT_EQ(b.Seek(eBufferSeek_End, 3), 7);
    EXPECT_EQ(b.Seek(eBufferSeek_End, 30), 0);
    EXPECT_EQ(b.Seek(eBufferSeek_Start, -4), 0);
    EXPECT_EQ(b.Seek(99, 5), 0);
    Buffer_Standard w(10, eBuffer_Wrap, 1);
    // A wrap buffer goes round instead of clamping: -3 becomes 7, then 7 + 25 = 32 becomes 2.
    EXPECT_EQ(w.Seek(eBufferSeek_Relative, -3), 7);
    EXPECT_EQ(w.Seek(eBufferSeek_Relative, 25), 2);
}

TEST(BufferTest, ResizeRefusesNegativeSizesAndEmptiesAtZero)
{
    Buffer_Standard b(8, eBuffer_Fixed, 1);
    // A refused resize leaves the size as it was.
    EXPECT_FALSE(b.Resize(-4));
    EXPECT_EQ(b.Size(), 8);
    EXPECT_TRUE(b.Resize(3));
    EXPECT_EQ(b.Size(), 3);
    // An emptied buffer of every kind takes every operation: only a grow
    // buffer's write makes room again.
    for (uint32_t type : {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_VBuffer}) {
        Buffer_Standard e(8, type, 4);
        // Moves the position away from 0 first, so the check after Resize proves that emptying
        // resets it.
        e.Seek(eBufferSeek_Start, 5);
        ASSERT_TRUE(e.Resize(0));
        EXPECT_EQ(e.Size(), 0);
        EXPECT_EQ(e.Position(), 0);
        RValue v = RValue_Real(7);
        // With size 0 there is no offset to clamp or wrap to, so reducing a position modulo the
        // size would divide by zero. The calls up to Peek must return without touching memory.
        e.Seek(eBufferSeek_Relative, -3);
        e.Poke(1, eBuffer_U8, &v);
        e.Fill(0, -1, eBuffer_U8, &v);
        RValue out = RValue_Real(0);
        e.Peek(2, eBuffer_U8, &out);
        EXPECT_EQ(out.val, 0);
        EXPECT_EQ(e.Write(eBuffer_U8, &v), type == eBuffer_Grow ? eBufferIo_Done : eBufferIo_NoRoom) << type;
        // The grow buffer starts again at one byte, just enough for the U8; the other kinds stay
        // empty.
        EXPECT_EQ(e.Size(), type == eBuffer_Grow ? 1 : 0);
    }
}

TEST(BufferTest, BytesTakenBackByAResizeReadAsZero)
{
    // Shrinking a little keeps the block; growing again must not show the
    // bytes that were cut off, nor those of an earlier growth's spare room.
    Buffer_Standard b(8, eBuffer_Grow, 1);
    std::memset(b.GetData(), 0xAB, 8);
    ASSERT_TRUE(b.Resize(5));
    ASSERT_TRUE(b.Resize(8));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(b.GetData()[i], i < 5 ? 0xAB : 0) << i;
    // Raw writes from position 0 make 3000 bytes in total, and Size reports just that, not a
    // doubled figure.
    for (int i = 0; i < 1000; ++i)
        b.WriteBytes("xyz", 1, 3);
    EXPECT_EQ(b.Size(), 3000);
    ASSERT_TRUE(b.Resize(2000));
    ASSERT_TRUE(b.Resize(3000));
    EXPECT_EQ(b.GetData()[1999], 'y');  // 1999 = 3 * 666 + 1
    // These offsets held text before the shrink to 2000 and must come back as zeros.
    for (int i = 2000; i < 3000; ++i)
        ASSERT_EQ(b.GetData()[i], 0) << i;
}

TEST(BufferTest, GrowingCallerMemoryCopiesAndLeavesTheCallersBlock)
{
    uint8_t caller[4] = {1, 2, 3, 4};
    // The last argument says the buffer does not own the block, so growing may neither resize nor
    // free it; the bytes have to move to a new block that the buffer owns.
    Buffer_Standard b(caller, 4, eBuffer_Grow, 1, false);
    // An offset of 0 from the end puts the position at 4, so the write needs a size of 8.
    b.Seek(eBufferSeek_End, 0);
    EXPECT_EQ(Put(b, eBuffer_U32, 0x05060708), 0);
    EXPECT_NE(b.GetData(), caller);
    EXPECT_TRUE(b.OwnsData());
    EXPECT_EQ(b.Size(), 8);
    const uint8_t expected[] = {1, 2, 3, 4, 8, 7, 6, 5};
    EXPECT_EQ(std::memcmp(b.GetData(), expected, 8), 0);
    EXPECT_EQ(caller[3], 4);  // still the caller's, untouched
}

TEST(BufferTest, FastBufferTakesOnlyBytes)
{
    Buffer_Fast b(2, 8);
    EXPECT_EQ(Put(b, eBuffer_U16, 1), eBufferIo_NotByte);
    // Only the low byte is kept: 258 - 256 = 2, as the read below shows.
    EXPECT_EQ(Put(b, eBuffer_U8, 258), 0);
    EXPECT_EQ(Put(b, eBuffer_U8, 3), 0);
    EXPECT_EQ(Put(b, eBuffer_U8, 4), eBufferIo_NoRoom);
    b.Seek(eBufferSeek_Start, 0);
    EXPECT_EQ(Real(b, eBuffer_U8), 2);
    int32_t result = 0;
    // S8 is one byte wide too but is still refused, because the type itself has to be eBuffer_U8.
    EXPECT_EQ(Real(b, eBuffer_S8, &result), 0);
    EXPECT_EQ(result, eBufferIo_NotByte);
}

TEST(BufferTest, BoolStoresOneAndReadsTheByte)
{
    Buffer_Standard b(2, eBuffer_Fixed, 1);
    EXPECT_EQ(Put(b, eBuffer_Bool, 0.7), 0);
    // Set behind the typed interface to show that a read returns the stored byte and does not
    // reduce it to 0 or 1.
    b.GetData()[1] = 5;
    b.Seek(eBufferSeek_Start, 0);
    EXPECT_EQ(Real(b, eBuffer_Bool), 1);
    EXPECT_EQ(Real(b, eBuffer_Bool), 5);
}

TEST(BufferTest, Base64DecodeIntoAnEmptyGrowBufferTakesTheDecodedBytes)
{
    Buffer_Standard b;
    // AQID stands for the three bytes 1, 2, 3, so the empty buffer has to grow to hold them.
    EXPECT_TRUE(b.Base64Decode("AQID", 0, -1));
    ASSERT_EQ(b.Size(), 3);
    EXPECT_EQ(b.GetData()[2], 3);
    EXPECT_FALSE(b.Base64Decode(nullptr, 0, -1));
}

TEST(BufferTest, RawBytesHonourTheKind)
{
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    // Six bytes are offered and four fit: a fixed buffer stores what it can and returns that
    // count.
    EXPECT_EQ(fixed.WriteBytes(bytes, 1, 6), 4);
    Buffer_Standard grow(2, eBuffer_Grow, 1);
    EXPECT_EQ(grow.WriteBytes(bytes, 2, 3), 6);
    EXPECT_EQ(grow.Size(), 6);
    Buffer_Standard wrap(4, eBuffer_Wrap, 1);
    // The last two bytes go round and overwrite offsets 0 and 1, leaving 5, 6, 3, 4. Reading six
    // from offset 2 therefore gives 3, 4, 5, 6, 3, 4.
    EXPECT_EQ(wrap.WriteBytes(bytes, 1, 6), 6);
    EXPECT_EQ(wrap.GetData()[0], 5);
    uint8_t out[8] = {};
    wrap.Seek(eBufferSeek_Start, 2);
    EXPECT_EQ(wrap.ReadBytes(out, 1, 6), 6);
    const uint8_t expected[] = {3, 4, 5, 6, 3, 4};
    EXPECT_EQ(std::memcmp(out, expected, 6), 0);
}

// Digests and base64 of ranges (plain, clipped and wrapping) against
// Python's hashlib and base64.
TEST(BufferTest, RangeDigestsAndBase64MatchPython)
{
    Buffer_Standard fixed(40, eBuffer_Fixed, 1);
    Buffer_Standard wrap(40, eBuffer_Wrap, 1);
    // The 40 values are all different, so a range that is off by one byte changes the digest. The
    // Python program below builds d with the same formula.
    for (int i = 0; i < 40; ++i)
        fixed.GetData()[i] = wrap.GetData()[i] = static_cast<uint8_t>(i * 13 + 5);
    struct Range {
        IBuffer* buffer;
        int32_t offset, size;
        const char* python;  // the same bytes, as a Python expression over d
    };
    // The fixed buffer clips: offset -7 becomes 0 with the size kept, and 99 becomes the last
    // byte, 39. The wrap buffer goes round: 45 becomes 5, -1 becomes 39, and 90 bytes from offset
    // 2 are 38 + 40 + 12.
    const Range ranges[] = {
        {&fixed, 0, -1, "d"},         {&fixed, 5, 10, "d[5:15]"},        {&fixed, 30, 50, "d[30:]"},
        {&fixed, -7, 3, "d[0:3]"},    {&fixed, 99, 4, "d[39:]"},         {&wrap, 35, 10, "d[35:]+d[:5]"},
        {&wrap, 45, 3, "d[5:8]"},     {&wrap, 2, 90, "(d[2:]+d+d)[:90]"}, {&wrap, -1, 2, "d[39:]+d[:1]"},
    };
    std::string program = "import hashlib, base64\nd = bytes((i*13+5) % 256 for i in range(40))\n";
    std::string mine;
    for (const Range& r : ranges) {
        RValue md5 = RValue_Real(0), sha = RValue_Real(0), b64 = RValue_Real(0);
        r.buffer->Md5(&md5, r.offset, r.size);
        r.buffer->Sha1(&sha, r.offset, r.size);
        mine += Text(md5) + " " + Text(sha);
        // Base64 is compared for the fixed buffer alone; the print built below has its third field
        // under the same condition, or the lines would differ.
        if (r.buffer == &fixed) {
            r.buffer->Base64Encode(&b64, r.offset, r.size);
            mine += " " + Text(b64);
        }
        mine += "\n";
        program += "r = " + std::string(r.python) + "\nprint(hashlib.md5(r).hexdigest(), hashlib.sha1(r).hexdigest()" +
                   (r.buffer == &fixed ? ", base64.b64encode(r).decode())\n" : ")\n");
        RValue_Clear(&md5);
        RValue_Clear(&sha);
        RValue_Clear(&b64);
    }
    // The process id keeps test processes running side by side from using each other's script.
    std::string path = "/tmp/kinet_buffer_digest_" + std::to_string(getpid()) + ".py";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Python opens it.
    std::ofstream(path) << program;
    std::string expected = RunPythonOracle("import runpy; runpy.run_path(\"" + path + "\")");
    std::remove(path.c_str());
    EXPECT_EQ(mine, expected);
}

TEST(BufferTest, DigestOfAnEmptyBufferLeavesTheResult)
{
    Buffer_Standard empty;
    RValue v = RValue_Real(7);
    // An empty buffer yields no digest at all, not the digest of zero bytes, so the 7 has to
    // survive both calls.
    empty.Md5(&v, 0, -1);
    empty.Sha1(&v, 0, -1);
    EXPECT_EQ(v.val, 7);
}

class BufferFileTest : public FileTree {};

TEST_F(BufferFileTest, SaveReportsTheWriteAndLoadRefusesUrlsAndMissingFiles)
{
    Buffer_Standard b(4, eBuffer_Fixed, 1);
    std::memcpy(b.GetData(), "wxyz", 4);
    EXPECT_TRUE(b.Save("out.bin", 1, 2));
    EXPECT_EQ(Read(save + "out.bin"), "xy");
    // No file can be created at this path, so Save has to report the failure.
    EXPECT_FALSE(b.Save("/proc/forbidden/out.bin", 0, -1));
    Buffer_Standard in;
    EXPECT_TRUE(in.Load("out.bin", 0, -1, 0));
    EXPECT_EQ(in.Size(), 2);
    EXPECT_FALSE(in.Load("http://example.invalid/x", 0, -1, 0));
    EXPECT_FALSE(in.Load("missing.bin", 0, -1, 0));
    Write(game + "bundled.bin", "0123456789");
    Buffer_Standard part(4, eBuffer_Fixed, 1);
    // Starts at the digit 3 and writes from offset 1 on: of the ten bytes asked for, only 3, 4 and
    // 5 fit, and byte 0 stays zero.
    EXPECT_TRUE(part.Load("bundled.bin", 3, 10, 1));
    // The literal is split because "\0345" would be read as the octal escape \034 followed by 5;
    // the length is given because the text starts with a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(part.GetData()), 4), std::string("\0" "345", 4));
}

}  // namespace

namespace {

// Far seeks on a small wrap buffer take the position round in one step and
// keep the phase a lap-by-lap walk would give.
TEST(BufferWrapTest, FarSeeksKeepTheLapPhase)
{
    Buffer_Standard b(6, eBuffer_Wrap, 4);
    // 333333333 laps take 1999999998, which leaves offset 5.
    EXPECT_EQ(b.Seek(eBufferSeek_Relative, 2000000003), 2000000003 % 6);
    // 333333333 laps of 6 bytes: the phase moves by 2 per lap, an odd count.
    RValue v = RValue_Real(1);
    // Aligning the bare offset 5 would give 8, which is offset 2; the lap count is what makes the
    // difference.
    EXPECT_EQ(b.Write(eBuffer_U8, &v), 0);
    // Unrolled position 2000000003 + phase 2 aligns up to 2000000004: offset 0.
    EXPECT_EQ(b.Position(), 1);
    b.Seek(eBufferSeek_Start, 0);
    // Backwards past the start: -13 + 3 * 6 = 5.
    EXPECT_EQ(b.Seek(eBufferSeek_Relative, -13), 5);
    Buffer_Standard one(1, eBuffer_Wrap, 1);
    // With one byte, whatever position is asked for lands on offset 0.
    one.Seek(eBufferSeek_Start, 2147483000);
    EXPECT_EQ(one.Write(eBuffer_U8, &v), 0);
    EXPECT_EQ(one.GetData()[0], 1);
}

}  // namespace
