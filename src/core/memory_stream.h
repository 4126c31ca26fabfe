// CStream: the growable little-endian byte stream in memory behind the
// system's own serialisation (data-structure text forms, compressed blocks,
// length-prefixed records), with a hex text form and zlib blocks.
#pragma once

#include <cstdint>

class CStream {
public:
    /// A non-zero size allocates a zeroed buffer of that size.
    explicit CStream(int64_t initialSize = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    uint8_t* GetData() const { return m_data; }
    int64_t GetSize() const { return m_size; }
    /// Low 32 bits of the position.
    int32_t GetPosition() const { return static_cast<int32_t>(m_position); }
    void SetPosition(int64_t position) { m_position = position; }
    bool IsExternal() const { return m_external; }
    /// Origin 0 start, 1 current, 2 end; any other origin leaves the position.
    int64_t Seek(int64_t offset, int origin);
    /// Frees an owned buffer; the size becomes 0.
    void FreeData();
    /// FreeData, then deletes the object.
    void Delete();

    /// Copies up to `count` bytes from the position; returns how many.
    int64_t ReadBytes(void* destination, int64_t count);
    int64_t Read(void* destination, int64_t count) { return ReadBytes(destination, count); }
    /// Writes at the position, growing the buffer; returns `count` or 0.
    int64_t WriteBytes(const void* source, int64_t count);
    int64_t Write(const void* source, int64_t count) { return WriteBytes(source, count); }
    /// Only the growth step of a write of `count` bytes; returns count or 0.
    int64_t Reserve(int64_t count);

    int32_t ReadInteger();
    void WriteInteger(int32_t value);
    int64_t ReadInt64();
    void WriteInt64(int64_t value);
    double ReadReal();
    void WriteReal(double value);
    bool ReadBoolean();
    void WriteBoolean(bool value);
    /// Length-prefixed text as a new memory-manager block in *out (null for
    /// length 0 or at the end); returns the number of bytes copied.
    int32_t ReadString(char** out);
    char* ReadStringAlloc();
    /// int32 byte length, then the bytes; null writes length 0.
    void WriteString(const char* text);

    /// Appends `count` bytes of `source` (0: its whole buffer), or with
    /// `view` makes this stream a view of them; returns the bytes taken.
    int64_t CopyFrom(CStream* source, int64_t count, bool view);
    int64_t CopyFromSource(CStream* source, int64_t count) { return CopyFrom(source, count, false); }
    /// Reads an int32 length and returns a new stream with a copy of the block.
    CStream* ReadStream();
    /// Reads an int32 length and moves past that many bytes.
    void SkipBlock();

    /// Bytes before the position as upper-case hex in a new block; null and
    /// the position itself for an empty stream. Returns the bytes converted.
    int64_t ToHex(char** out);
    /// Replaces the buffer by the bytes of the hex text; position 0.
    void FromHex(const char* text);
    /// Replaces the buffer by the file (save area first, then the game
    /// bundle) without its first `skip` bytes; empty when neither has it.
    void LoadFromFile(const char* name, int64_t skip);
    /// Writes the bytes before the position to `name` ("wb", no sandbox).
    bool SaveToFile(const char* name);

    /// Compresses the whole of `source` and writes its int32 size and bytes;
    /// returns the source's position (restored).
    int64_t ZCompressStream(CStream* source);
    /// Reads a block written by ZCompressStream; null on an inflate error.
    CStream* ZDecompressStream();

    /// Replaces each byte of the range by its preimage under the seed's table
    /// (count 0 or below: up to the size).
    void Unscramble(uint32_t seed, int64_t start, int64_t count);

private:
    bool Grow(int64_t count);
    bool HasRead(int64_t width) const;

    bool m_external = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    uint8_t* m_data = nullptr;
};

/// Inflates `source` from its position into `destination` at its position:
/// 0, -1 when the destination cannot take the output, or a zlib error code.
int CStream_Inflate(CStream* source, CStream* destination);
/// Deflates `source` from its position at `level`: 0, or -1 as above.
int CStream_Deflate(CStream* source, CStream* destination, int level);

/// The program's byte permutation for a seed and its inverse.
struct ScrambleTable {
    uint8_t forward[256];
    uint8_t inverse[256];
};
void Scramble_BuildTable(uint32_t seed, ScrambleTable* table);
/// As CStream::Unscramble, each result further reduced by its offset (mod 256).
void Scramble_ApplyIndexed(CStream* stream, uint32_t seed, int64_t start, int64_t count);

/// Value of a hexadecimal digit (either case), or -1.
int Hex_DigitValue(char c);

inline int64_t FilePos_FromInt(int32_t value)
{
    return value;
}
inline int32_t FilePos_ToInt(int64_t position)
{
    return static_cast<int32_t>(static_cast<uint64_t>(position) & 0xFFFFFFFFu);
}
