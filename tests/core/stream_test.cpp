// CStream: growth, typed values, strings, sub-streams, hex form, zlib blocks
// (checked against Python's zlib), file loading and the scrambler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "core/memory_stream.h"
#include "core/stream_python_oracle.h"

namespace {

// Drives CStream and its helpers with known bytes and checks size, position and content
// afterwards. Reads and writes share one position, so the tests rewind before reading back, and
// the buffer can be longer than what was written, so several tests keep the position as the end of
// the real data or cut a view of exact size. Compressed blocks are compared with Python's zlib,
// files are loaded from a temporary game and save folder, and the last test feeds pseudo-random
// bytes to the length-prefixed readers. Strings and streams that the readers return belong to the
// caller.
std::string HexOf(CStream& s)
{
    char* text = nullptr;
    // ToHex covers the bytes before the position, not the whole buffer, so callers first place the
    // position behind what they want to see.
    s.ToHex(&text);
    std::string out = text != nullptr ? text : "";
    MemoryManager_Free(text);
    return out;
}

TEST(Stream, GrowthRuleAndHex)
{
    CStream s(0);
    s.WriteInteger(0x01020304);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(s.GetPosition(), 4);
    s.WriteInt64(-2);
    // Twice the old size would be 8, too small for 4 + 8 bytes, so the buffer takes exactly the 12
    // it needs.
    EXPECT_EQ(s.GetSize(), 12);
    EXPECT_EQ(s.GetPosition(), 12);
    // The integers are stored with the lowest byte first: 0x01020304 gives 04030201, and -2 gives
    // FE followed by seven FF.
    EXPECT_EQ(HexOf(s), "04030201FEFFFFFFFFFFFFFF");
    // Doubling: one more byte takes the buffer to 24, zero-filled.
    uint8_t one = 0xAB;
    s.WriteBytes(&one, 1);
    EXPECT_EQ(s.GetSize(), 24);
    EXPECT_EQ(s.GetData()[23], 0);

    CStream empty(0);
    // A pointer that is not null beforehand shows that ToHex itself stores null when there is
    // nothing to convert.
    char* text = reinterpret_cast<char*>(1);
    EXPECT_EQ(empty.ToHex(&text), 0);
    EXPECT_EQ(text, nullptr);

    CStream sized(16);
    EXPECT_EQ(sized.GetSize(), 16);
    // A stream made with a size starts at position 0 and filled with zeros, so eight bytes can be
    // read at once.
    EXPECT_EQ(sized.ReadInt64(), 0);
    EXPECT_EQ(sized.GetPosition(), 8);
}

TEST(Stream, FromHexAndBack)
{
    struct HexCase {
        const char* in;
        std::vector<uint8_t> bytes;
        const char* back;
    };
    const HexCase cases[] = {
        {"0aFF", {0x0A, 0xFF}, "0AFF"},
        {"00", {0x00}, "00"},
        {"abc", {0xAB}, "AB"},           // a lone last digit is not a pair
        {"zz10", {0x10}, "10"},          // pairs that are not hex are skipped
        {"DEADBEEF", {0xDE, 0xAD, 0xBE, 0xEF}, "DEADBEEF"},
    };
    for (const HexCase& c : cases) {
        CStream s(0);
        // Leaves a size of 4 and a position of 4, so the checks below show that FromHex replaces
        // the content and rewinds.
        s.WriteInteger(77);
        s.FromHex(c.in);
        ASSERT_EQ(s.GetSize(), static_cast<int64_t>(c.bytes.size())) << c.in;
        EXPECT_EQ(s.GetPosition(), 0);
        EXPECT_EQ(std::memcmp(s.GetData(), c.bytes.data(), c.bytes.size()), 0) << c.in;
        // FromHex leaves the position at 0, where ToHex would find nothing before it, so the
        // position moves to the end first.
        s.Seek(0, 2);
        EXPECT_EQ(HexOf(s), c.back);
    }
    CStream keep(0);
    keep.WriteInteger(5);
    keep.FromHex("");
    EXPECT_EQ(keep.GetSize(), 4);
    EXPECT_EQ(keep.GetPosition(), 4);
}

TEST(Stream, TypedRoundTripAndShortReads)
{
    CStream s(0);
    s.WriteInteger(-7);
    s.WriteInt64(0x123456789ABCDEF0LL);
    s.WriteReal(3.25);
    s.WriteBoolean(true);
    s.WriteBoolean(false);
    s.WriteString("h\xC3\xA9llo");
    s.WriteString(nullptr);
    s.WriteString("");
    // Remembered because the buffer may have grown past the last value, which makes GetSize
    // useless as the end of the data.
    int64_t end = s.GetPosition();
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInteger(), -7);
    EXPECT_EQ(s.ReadInt64(), 0x123456789ABCDEF0LL);
    EXPECT_EQ(s.ReadReal(), 3.25);
    EXPECT_TRUE(s.ReadBoolean());
    EXPECT_FALSE(s.ReadBoolean());
    char* text = s.ReadStringAlloc();
    EXPECT_STREQ(text, "h\xC3\xA9llo");
    MemoryManager_Free(text);
    // A null string and one without characters are stored alike, and both come back as null.
    EXPECT_EQ(s.ReadStringAlloc(), nullptr);
    EXPECT_EQ(s.ReadStringAlloc(), nullptr);
    // Reaching the same position shows that each read consumed exactly what its write produced,
    // the two null results included.
    EXPECT_EQ(s.GetPosition(), end);

    // The bytes of a boolean and of a double are fixed.
    CStream b(0);
    b.WriteBoolean(true);
    b.WriteReal(1.0);
    // A boolean takes four bytes, 01000000, and the remaining eight are the double 1.0 with its
    // lowest byte first.
    EXPECT_EQ(HexOf(b), "01000000000000000000F03F");

    // Short reads give zero and leave the position.
    CStream shortStream(0);
    shortStream.WriteInteger(0x11223344);
    shortStream.SetPosition(2);
    EXPECT_EQ(shortStream.ReadInteger(), 0);
    EXPECT_EQ(shortStream.GetPosition(), 2);
    shortStream.SetPosition(0);
    EXPECT_EQ(shortStream.ReadInt64(), 0);
    EXPECT_EQ(shortStream.ReadReal(), 0.0);
    shortStream.SetPosition(4);
    EXPECT_EQ(shortStream.ReadInteger(), 0);
    EXPECT_EQ(shortStream.GetPosition(), 4);
    // Negative positions read nothing.
    shortStream.SetPosition(-3);
    EXPECT_EQ(shortStream.ReadInteger(), 0);
    uint8_t buf[4];
    EXPECT_EQ(shortStream.ReadBytes(buf, 4), 0);
    EXPECT_EQ(shortStream.WriteBytes(buf, 4), 0);
}

TEST(Stream, StringLengthWordEdgeCases)
{
    struct StringCase {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* text;  // null: null result
        int32_t copied;
    };
    // A length larger than the data is cut to what is there, so 0x7FFFFFFF followed by abc yields
    // three characters. A negative length, here -2, and a stream at its end yield null, while a
    // length word cut short yields an empty string.
    const StringCase cases[] = {
        {"partial length word, nothing left", {0x03, 0x00}, "", 0},
        {"length beyond the data", {0xFF, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c'}, "abc", 3},
        {"negative length", {0xFE, 0xFF, 0xFF, 0xFF, 'a'}, nullptr, 0},
        {"at the end", {}, nullptr, 0},
        {"exact", {0x02, 0, 0, 0, 'o', 'k'}, "ok", 2},
    };
    for (const StringCase& c : cases) {
        CStream s(0);
        if (!c.bytes.empty())
            s.WriteBytes(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
        // Only the written bytes count: trim the doubled buffer.
        CStream exact(0);
        // CopyFrom reads from the source's position, which the write above left at the end.
        s.SetPosition(0);
        exact.CopyFrom(&s, static_cast<int64_t>(c.bytes.size()), false);
        CStream view(0);
        exact.SetPosition(0);
        // A count of 0 would mean the whole source to CopyFrom, so a row without bytes skips the
        // call and keeps its empty view.
        if (!c.bytes.empty())
            view.CopyFrom(&exact, static_cast<int64_t>(c.bytes.size()), true);
        view.SetPosition(0);
        char* out = nullptr;
        EXPECT_EQ(view.ReadString(&out), c.copied) << c.name;
        if (c.text == nullptr)
            EXPECT_EQ(out, nullptr) << c.name;
        else
            EXPECT_STREQ(out, c.text) << c.name;
        MemoryManager_Free(out);
    }
}

TEST(Stream, SubStreams)
{
    CStream source(0);
    source.WriteInteger(0);  // empty block
    source.WriteInteger(3);
    source.WriteBytes("xyz", 3);
    source.WriteInteger(100);  // longer than what remains
    source.WriteBytes("ab", 2);
    // The blocks start at offsets 0, 4 and 11, and the last two bytes lie at 15 and 16, so this is
    // 17.
    int64_t written = source.GetPosition();
    source.SetPosition(0);

    CStream* empty = source.ReadStream();
    EXPECT_EQ(empty->GetSize(), 0);
    EXPECT_EQ(source.GetPosition(), 4);
    empty->Delete();

    CStream* block = source.ReadStream();
    EXPECT_EQ(block->GetSize(), 3);
    EXPECT_EQ(block->GetPosition(), 0);
    EXPECT_EQ(std::memcmp(block->GetData(), "xyz", 3), 0);
    delete block;

    CStream* clipped = source.ReadStream();
    // The block asks for 100 bytes but gets those from offset 15 to the end of the buffer, which
    // includes whatever zero tail the growth left behind ab.
    EXPECT_EQ(clipped->GetSize(), source.GetSize() - (written - 2));
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    delete clipped;

    // A view shares the source's bytes and moves the source past them.
    source.SetPosition(8);
    CStream view(0);
    view.WriteInteger(1);  // owned data is released when it becomes a view
    EXPECT_EQ(view.CopyFrom(&source, 3, true), 3);
    EXPECT_TRUE(view.IsExternal());
    // Offset 8 is where xyz starts, behind the two length words, and the equal pointers show that
    // nothing was copied. The view is therefore usable only as long as the source keeps this
    // buffer.
    EXPECT_EQ(view.GetData(), source.GetData() + 8);
    EXPECT_EQ(view.GetSize(), 3);
    EXPECT_EQ(source.GetPosition(), 11);
    uint8_t more = 1;
    // Position 3 is the end of the view, so writing one more byte would need it to grow.
    view.SetPosition(3);
    EXPECT_EQ(view.WriteBytes(&more, 1), 0);  // a view never grows

    // Count 0 appends the whole source from its start.
    CStream whole(0);
    // A position in the middle shows that a count of 0 ignores it and copies from the start.
    source.SetPosition(5);
    EXPECT_EQ(whole.CopyFrom(&source, 0, false), source.GetSize());
    EXPECT_EQ(source.GetPosition(), source.GetSize());
    EXPECT_EQ(std::memcmp(whole.GetData(), source.GetData(), static_cast<size_t>(source.GetSize())), 0);

    // The length word at 4 says 3, so skipping goes to 4 + 4 + 3 = 11, the start of the next
    // block.
    source.SetPosition(4);
    source.SkipBlock();
    EXPECT_EQ(source.GetPosition(), 11);
}

TEST(Stream, SeekOrigins)
{
    CStream s(10);
    // The second argument picks the origin: 0 the start, 1 the current position, 2 the end. The
    // steps give 4, then 4 + 3 = 7, then 10 - 2 = 8, and the unknown origin 7 leaves the position
    // at 8.
    EXPECT_EQ(s.Seek(4, 0), 4);
    EXPECT_EQ(s.Seek(3, 1), 7);
    EXPECT_EQ(s.Seek(-2, 2), 8);
    EXPECT_EQ(s.Seek(100, 7), 8);
    // Past the end: the hex form takes only the bytes that exist.
    s.Seek(50, 0);
    // Ten existing bytes make 20 digits, although the position stands at 50.
    EXPECT_EQ(HexOf(s).size(), 20u);
}

TEST(Stream, CompressedBlocksRoundTripAndMatchPythonZlib)
{
    CStream source(0);
    for (int i = 0; i < 10000; ++i)
        source.WriteInteger(i % 97);
    // The position is put in the middle of the data to show that the whole buffer is compressed
    // regardless; the call returns this position and leaves it unchanged.
    source.SetPosition(12345);
    CStream packed(0);
    packed.WriteInteger(99);  // something before the block
    EXPECT_EQ(packed.ZCompressStream(&source), 12345);
    EXPECT_EQ(source.GetPosition(), 12345);

    // Python's zlib inflates the block to the whole source buffer.
    const int32_t length = *reinterpret_cast<int32_t*>(packed.GetData() + 4);
    std::string blockHex;
    {
        CStream block(0);
        block.WriteBytes(packed.GetData() + 8, length);
        blockHex = HexOf(block);
    }
    // One Python run: inflate the block, and build the expected bytes (the
    // written integers, then zeros up to the buffer size); print both digests.
    std::string line = RunPythonOracle("import sys, zlib, hashlib, struct;"
                                       " got = zlib.decompressobj().decompress(bytes.fromhex(sys.argv[1]));"
                                       " want = b\"\".join(struct.pack(\"<i\", i % 97) for i in range(10000))"
                                       " + bytes(int(sys.argv[2]));"
                                       " print(len(got), hashlib.md5(got).hexdigest(), len(want), hashlib.md5(want).hexdigest())",
                                       blockHex + " " + std::to_string(source.GetSize() - 40000));
    ASSERT_FALSE(line.empty()) << "python3 oracle did not run";
    std::istringstream fields(line);
    // The fields are kept as text, since they are only compared with each other and with a
    // formatted number.
    std::string gotLength, gotDigest, wantLength, wantDigest;
    fields >> gotLength >> gotDigest >> wantLength >> wantDigest;
    EXPECT_EQ(gotLength, wantLength);
    EXPECT_EQ(gotDigest, wantDigest);
    EXPECT_EQ(gotLength, std::to_string(source.GetSize()));

    // Back to the block's length word, which ZDecompressStream reads first; the 99 before it is
    // not part of the block.
    packed.SetPosition(4);
    CStream* back = packed.ZDecompressStream();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetPosition(), 0);
    // Decompressed into a doubling buffer: the bytes match, the rest is zero.
    ASSERT_GE(back->GetSize(), source.GetSize());
    EXPECT_EQ(std::memcmp(back->GetData(), source.GetData(), static_cast<size_t>(source.GetSize())), 0);
    delete back;
}

TEST(Stream, InflatesPythonDataAndRejectsCorruptBlocks)
{
    // zlib.compress(b"hello hello hello hello, stream!") in Python.
    const char* pythonBlock = "789CCB48CDC9C957C8402775148A4B8A5213731501C4910BAA";
    CStream compressed(0);
    compressed.FromHex(pythonBlock);
    CStream out(0);
    // CStream_Inflate takes bare zlib data without a length word and returns 0 on success. FromHex
    // has left the input at position 0, ready to be read.
    EXPECT_EQ(CStream_Inflate(&compressed, &out), 0);
    // The output's position marks the end of the inflated text; its size may include unused room.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.GetData()), static_cast<size_t>(out.GetPosition())),
              "hello hello hello hello, stream!");

    struct BadCase {
        const char* name;
        const char* hex;
    };
    // The hex starts with the length word, lowest byte first. The garbage row has all 10 bytes it
    // announces but they are not zlib data, the truncated row announces 12 and has 10, and
    // F6FFFFFF is -10.
    const BadCase cases[] = {
        {"garbage", "0A000000DEADBEEFDEADBEEFDEAD"},
        {"truncated", "0C000000789CCB48CDC9C957C840"},
        {"empty block", "00000000"},
        {"negative length", "F6FFFFFF789CCB48"},
    };
    for (const BadCase& c : cases) {
        CStream s(0);
        s.FromHex(c.hex);
        EXPECT_EQ(s.ZDecompressStream(), nullptr) << c.name;
    }

    // An empty source still makes a block that inflates to nothing.
    CStream emptySource(0);
    CStream packed(0);
    // zlib writes a header and a checksum even for no input, so this block has a length above zero
    // and differs from the empty block rejected above.
    packed.ZCompressStream(&emptySource);
    packed.SetPosition(0);
    CStream* back = packed.ZDecompressStream();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSize(), 0);
    delete back;
}

class StreamFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folders.
        root = std::filesystem::temp_directory_path() / ("kinet_stream_" + std::to_string(getpid()));
        std::filesystem::create_directories(root / "game");
        std::filesystem::create_directories(root / "save");
        LoadSave_SetFolders((root / "game").c_str(), (root / "save").c_str(), (root / "game/").c_str());
    }
    void TearDown() override
    {
        // The folders are set for the whole process, so they are cleared before the tree they
        // point to is removed.
        LoadSave_SetFolders("", "", "");
        std::filesystem::remove_all(root);
    }
    void Put(const char* folder, const char* name, const std::string& bytes)
    {
        // The temporary stream is destroyed at the end of the statement, which closes the file, so
        // the bytes can be loaded as soon as Put returns.
        std::ofstream(root / folder / name, std::ios::binary) << bytes;
    }
    std::filesystem::path root;
};

TEST_F(StreamFiles, LoadPrefersSaveAreaAndSkips)
{
    Put("game", "a.bin", "GAMEDATA");
    CStream s(0);
    s.SetPosition(3);
    // The second argument is the number of bytes to skip: 4 of the 8 in GAMEDATA leave DATA.
    s.LoadFromFile("a.bin", 4);
    EXPECT_EQ(s.GetSize(), 4);
    EXPECT_EQ(std::memcmp(s.GetData(), "DATA", 4), 0);
    EXPECT_EQ(s.GetPosition(), 3);  // the position is not changed

    // The same name now exists in both folders, and the save copy has to win.
    Put("save", "a.bin", "SAVED");
    s.LoadFromFile("a.bin", 0);
    EXPECT_EQ(s.GetSize(), 5);
    EXPECT_EQ(std::memcmp(s.GetData(), "SAVED", 5), 0);

    // Skipping 99 bytes of a file of 5 leaves an empty stream and not the earlier content.
    s.LoadFromFile("a.bin", 99);
    EXPECT_EQ(s.GetSize(), 0);
    s.LoadFromFile("missing.bin", 0);
    EXPECT_EQ(s.GetSize(), 0);
    // A failed load also drops the old data, so no stale pointer to it remains in the stream.
    EXPECT_EQ(s.GetData(), nullptr);
}

TEST_F(StreamFiles, SaveWritesBytesBeforePosition)
{
    CStream s(0);
    s.WriteBytes("abcdef", 6);
    s.SetPosition(4);
    // This path lies in neither the game nor the save folder, so the test relies on SaveToFile
    // using it as given.
    std::string path = (root / "out.bin").string();
    ASSERT_TRUE(s.SaveToFile(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "abcd");
}

TEST(Stream, ScramblerTablesInvertEachOther)
{
    const uint32_t seeds[] = {0, 1, 249, 250, 0xDEADBEEF};
    for (uint32_t seed : seeds) {
        ScrambleTable t;
        Scramble_BuildTable(seed, &t);
        bool seen[256] = {};
        for (int i = 0; i < 256; ++i) {
            // If all 256 values turn up, the forward table is a permutation, and only then can an
            // inverse table undo it.
            seen[t.forward[i]] = true;
            EXPECT_EQ(t.inverse[t.forward[i]], i);
        }
        EXPECT_EQ(std::count(std::begin(seen), std::end(seen), true), 256);

        // Scramble bytes 2..5 with the forward table, then undo them.
        CStream s(0);
        s.WriteBytes("0123456789", 10);
        // Offsets 2 to 5 match the start 2 and count 4 passed to Unscramble, and the comparison of
        // all ten bytes also shows that the others were left alone.
        for (int i = 2; i < 6; ++i)
            s.GetData()[i] = t.forward[s.GetData()[i]];
        s.Unscramble(seed, 2, 4);
        EXPECT_EQ(std::memcmp(s.GetData(), "0123456789", 10), 0) << seed;

        CStream indexed(0);
        indexed.WriteBytes("0123456789", 10);
        // The offset is added before the lookup and the sum wraps at 256, so undoing it takes the
        // inverse lookup first and then subtracts the offset.
        for (int i = 0; i < 10; ++i)
            indexed.GetData()[i] = t.forward[static_cast<uint8_t>(indexed.GetData()[i] + i)];
        // The closing 0 as count stands for everything up to the end, as all ten bytes have to
        // come back.
        Scramble_ApplyIndexed(&indexed, seed, 0, 0);
        EXPECT_EQ(std::memcmp(indexed.GetData(), "0123456789", 10), 0) << seed;
    }
    // Different seeds give different tables.
    ScrambleTable a, b;
    Scramble_BuildTable(1, &a);
    Scramble_BuildTable(2, &b);
    EXPECT_NE(std::memcmp(a.forward, b.forward, 256), 0);
    EXPECT_EQ(FilePos_FromInt(-1), -1);
    // Only the low 32 bits are kept, so 0x100000005 becomes 5.
    EXPECT_EQ(FilePos_ToInt(0x100000005LL), 5);
}

}  // namespace

namespace {

// Random bytes read through every length-prefixed reader: each call stays
// inside the buffer (checked by the sanitizer build) and the walk ends.
TEST(Stream, HostileBytesAreReadSafely)
{
    // A fixed start value gives the same bytes and the same choice of readers on each run, so a
    // failure can be repeated.
    uint32_t x = 12345;
    auto next = [&x] {
        x = x * 1664525u + 1013904223u;
        return x;
    };
    Console_SetHeadless(true);  // the decompressor's trace lines are noise here
    for (int round = 0; round < 300; ++round) {
        CStream bytes(0);
        int length = static_cast<int>(next() % 64);
        for (int i = 0; i < length; ++i) {
            // The top byte is taken because the low bits of this kind of generator repeat after
            // few steps. Every fourth byte is the highest of a length word at an aligned offset,
            // so forcing it to FF makes that length negative and 00 keeps it below 2 to the 24th.
            uint8_t b = static_cast<uint8_t>(next() >> 24);
            // Favour small and negative lengths.
            if (i % 4 == 3 && (next() & 1))
                b = (next() & 1) ? 0xFF : 0x00;
            bytes.WriteBytes(&b, 1);
        }
        CStream view(0);
        bytes.SetPosition(0);
        if (length > 0)
            view.CopyFrom(&bytes, length, true);  // exact size, no zero tail
        view.SetPosition(0);
        // Bounded twice: by the end of the view and by 200 steps.
        for (int steps = 0; steps < 200 && view.GetPosition() < view.GetSize(); ++steps) {
            int64_t before = view.GetPosition();
            switch (next() % 5) {
            case 0: {
                char* text = nullptr;
                view.ReadString(&text);
                MemoryManager_Free(text);
                break;
            }
            case 1:
                delete view.ReadStream();
                break;
            case 2:
                view.SkipBlock();
                break;
            case 3:
                // The result is null for a bad block, which delete accepts.
                delete view.ZDecompressStream();
                break;
            default:
                view.ReadReal();
                view.ReadInteger();
                break;
            }
            // A reader that refuses its input may leave the position where it was, so the walk
            // moves on by one byte and tries the next offset.
            if (view.GetPosition() == before)
                view.Seek(1, 1);
        }
    }
    // The setting holds for the whole process, so console output is switched back on for later
    // tests.
    Console_SetHeadless(false);
}

}  // namespace
