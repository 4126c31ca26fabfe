// CStream buffer management, typed little-endian values, strings,
// sub-streams, the hex text form and whole-file loading.
#include "core/memory_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/file_sandbox.h"
#include "core/memory_manager.h"

namespace {

// Buffers are memory-manager blocks, whose sizes are int32.
constexpr int64_t STREAM_MAX_SIZE = 0x7FFFFFFF;

constexpr char kHexDigits[] = "0123456789ABCDEF";

// A length word read from the stream: negative lengths count as 0.
int64_t BlockLength(int32_t word)
{
    return word < 0 ? 0 : word;
}

}  // namespace

CStream::CStream(int64_t initialSize)
{
    // Sizes are capped at STREAM_MAX_SIZE so the cast to int32_t keeps the value. A zero, negative
    // or larger size allocates nothing, and the first write then creates the buffer through Grow.
    if (initialSize > 0 && initialSize <= STREAM_MAX_SIZE) {
        m_data = static_cast<uint8_t*>(MEM_ALLOC(static_cast<int32_t>(initialSize), true));
        m_size = initialSize;
    }
}

CStream::~CStream()
{
    FreeData();
}

// The block is released only when the stream owns it; a view just forgets the pointer, because the
// source stream still uses that memory. m_position keeps its value.
void CStream::FreeData()
{
    if (!m_external)
        MemoryManager_Free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_external = false;
}

void CStream::Delete()
{
    delete this;
}

// The position is not clamped, so it may end up negative or past the end. HasRead and Grow check
// it when data is next read or written. With a size of 100, origin 2 and offset -4 give 96; an
// unknown origin leaves the position as it is.
int64_t CStream::Seek(int64_t offset, int origin)
{
    switch (origin) {
    case 0:
        m_position = offset;
        break;
    case 1:
        m_position += offset;
        break;
    case 2:
        m_position = m_size + offset;
        break;
    default:
        break;
    }
    return m_position;
}

int Hex_DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool CStream::HasRead(int64_t width) const
{
    // The width is compared with the remaining bytes rather than added to the position, so a
    // position far past the end cannot overflow the sum.
    return m_position >= 0 && m_position < m_size && m_size - m_position >= width;
}

// Makes room for `count` bytes at the position: the buffer grows to the
// larger of twice its size and position + count, zero-filled.
bool CStream::Grow(int64_t count)
{
    // Testing against STREAM_MAX_SIZE - count rejects a total above the limit without computing
    // it, which keeps the int32_t cast below in range.
    if (m_position < 0 || count > STREAM_MAX_SIZE || m_position > STREAM_MAX_SIZE - count)
        return false;
    // This comes before the view check, so a view accepts writes that fit inside it, and they land
    // in the source stream's memory.
    if (m_size - m_position >= count)
        return true;
    if (m_external)
        return false;  // a view never resizes its owner's buffer
    // Size 100, position 90 and count 20 give max(200, 110) = 200. Size 10, position 50 and count
    // 4 give max(20, 54) = 54, so a write after a seek past the end still fits. Doubling keeps
    // many small appends from reallocating each time.
    int64_t newSize = std::max(std::min(m_size * 2, STREAM_MAX_SIZE), m_position + count);
    m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<int32_t>(newSize)));
    if (m_data == nullptr) {
        m_size = 0;
        return false;
    }
    m_size = newSize;
    return true;
}

int64_t CStream::Reserve(int64_t count)
{
    if (count <= 0)
        return 0;
    // m_size may grow here, but m_position stays, so the reserved bytes are written from the
    // current position.
    return Grow(count) ? count : 0;
}

int64_t CStream::ReadBytes(void* destination, int64_t count)
{
    if (destination == nullptr || count <= 0 || !HasRead(1))
        return 0;
    // A request past the end is cut short: with 3 bytes left, asking for 8 copies 3 and returns 3.
    int64_t n = std::min(count, m_size - m_position);
    std::memcpy(destination, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t CStream::WriteBytes(const void* source, int64_t count)
{
    if (source == nullptr || count <= 0 || !Grow(count))
        return 0;
    std::memmove(m_data + m_position, source, static_cast<size_t>(count));
    m_position += count;
    return count;
}

// A little-endian value of its full width, or zero without moving when
// fewer bytes remain.
template <typename T>
static T ReadValue(CStream* stream, bool available)
{
    T v{};
    if (available)
        stream->ReadBytes(&v, sizeof v);
    return v;
}

int32_t CStream::ReadInteger()
{
    return ReadValue<int32_t>(this, HasRead(4));
}

int64_t CStream::ReadInt64()
{
    return ReadValue<int64_t>(this, HasRead(8));
}

double CStream::ReadReal()
{
    return ReadValue<double>(this, HasRead(8));
}

void CStream::WriteInteger(int32_t value)
{
    WriteBytes(&value, 4);
}

void CStream::WriteInt64(int64_t value)
{
    WriteBytes(&value, 8);
}

void CStream::WriteReal(double value)
{
    WriteBytes(&value, 8);
}

bool CStream::ReadBoolean()
{
    return ReadInteger() != 0;
}

void CStream::WriteBoolean(bool value)
{
    WriteInteger(value ? 1 : 0);
}

int32_t CStream::ReadString(char** out)
{
    *out = nullptr;
    // The length word: a partial word at the end gives its low bytes.
    uint32_t word = 0;
    if (HasRead(1))
        ReadBytes(&word, 4);
    int64_t length = BlockLength(static_cast<int32_t>(word));
    if (length == 0)
        return 0;
    // Only what remains can be copied; the block is sized to that, so a
    // hostile length cannot demand a huge allocation.
    int64_t available = HasRead(1) ? m_size - m_position : 0;
    // When the word promises bytes but none remain, n is 0 and the caller gets an allocated empty
    // string, not the null that a zero length gives. The text is a memory-manager block that the
    // caller must free.
    int64_t n = std::min(length, available);
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<int32_t>(n + 1), true));
    ReadBytes(text, n);
    *out = text;
    return static_cast<int32_t>(n);
}

char* CStream::ReadStringAlloc()
{
    char* text;
    ReadString(&text);
    return text;
}

void CStream::WriteString(const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(STREAM_MAX_SIZE))
        length = 0;
    // The length word is written without a terminator after the text, so "abc" takes 7 bytes. Null
    // and empty text both store only a zero length.
    WriteInteger(static_cast<int32_t>(length));
    WriteBytes(text, static_cast<int64_t>(length));
}

int64_t CStream::CopyFrom(CStream* source, int64_t count, bool view)
{
    int64_t remaining = source->HasRead(1) ? source->m_size - source->m_position : 0;
    // A view shares the source's memory, so it is valid only while the source keeps that buffer in
    // place. Its position starts at its end; seek back before reading.
    if (count != 0 && view) {
        FreeData();
        int64_t n = count < 0 ? 0 : std::min(count, remaining);
        m_external = true;
        m_data = n > 0 ? source->m_data + source->m_position : nullptr;
        m_size = n;
        m_position = n;
        source->m_position += n;
        return n;
    }
    if (count != 0) {
        int64_t n = count < 0 ? 0 : std::min(count, remaining);
        int64_t written = n > 0 ? WriteBytes(source->m_data + source->m_position, n) : 0;
        // The source moves on by n even when the write failed and 0 is returned.
        source->m_position += n;
        return written;
    }
    // A count of 0 copies the source from its first byte, whatever its position.
    int64_t written = WriteBytes(source->m_data, source->m_size);
    source->m_position = source->m_size;
    return written;
}

CStream* CStream::ReadStream()
{
    int64_t length = BlockLength(ReadInteger());
    CStream* result = new CStream(0);
    if (length > 0)  // a count of 0 would mean "the whole source"
        result->CopyFrom(this, length, false);
    // Copying left the position after the last byte; the new stream must be read from its start.
    // The caller owns it.
    result->m_position = 0;
    return result;
}

void CStream::SkipBlock()
{
    // The length may carry the position past the end, after which reads return zero or nothing.
    m_position += BlockLength(ReadInteger());
}

int64_t CStream::ToHex(char** out)
{
    *out = nullptr;
    if (m_position <= 0)
        return m_position;
    // Bytes past the buffer (after a seek beyond it) are not there to convert.
    int64_t count = std::min(m_position, m_size);
    // The text needs 2 * count + 1 bytes, which must fit in int32_t: the largest count,
    // 1073741823, needs exactly 2147483647.
    if (count > (STREAM_MAX_SIZE - 1) / 2)
        return 0;
    char* text = static_cast<char*>(MEM_ALLOC(static_cast<int32_t>(2 * count + 1), false));
    for (int64_t i = 0; i < count; ++i) {
        text[2 * i] = kHexDigits[m_data[i] >> 4];
        text[2 * i + 1] = kHexDigits[m_data[i] & 15];
    }
    text[2 * count] = 0;
    *out = text;
    return count;
}

void CStream::FromHex(const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    // Only pairs of two hex digits become bytes; any other pair is skipped.
    size_t length = std::strlen(text);
    int64_t pairs = 0;
    // Pairs sit at fixed even offsets, so "4G41" skips "4G" and yields the single byte 0x41; an
    // odd last character is ignored. Counting first gives the exact size for one allocation, and
    // the second loop must accept the same pairs.
    for (size_t i = 0; i + 1 < length; i += 2)
        if (Hex_DigitValue(text[i]) >= 0 && Hex_DigitValue(text[i + 1]) >= 0)
            ++pairs;
    if (pairs > STREAM_MAX_SIZE)
        return;
    // A view lets go of the borrowed memory first, since reallocating it would resize or free the
    // source's block.
    if (m_external) {
        m_data = nullptr;
        m_external = false;
    }
    if (pairs > 0)
        m_data = static_cast<uint8_t*>(MEM_REALLOC(m_data, static_cast<int32_t>(pairs)));
    m_size = pairs;
    m_position = 0;
    int64_t at = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        int hi = Hex_DigitValue(text[i]);
        int lo = Hex_DigitValue(text[i + 1]);
        if (hi >= 0 && lo >= 0)
            m_data[at++] = static_cast<uint8_t>(hi << 4 | lo);
    }
}

void CStream::LoadFromFile(const char* name, int64_t skip)
{
    FreeData();
    if (name == nullptr)
        return;
    int32_t size = 0;
    uint8_t* bytes = nullptr;
    if (LoadSave_SaveFileExists(name))
        bytes = LoadSave_ReadSaveFile(name, &size);
    else if (LoadSave_BundleFileExists(name))
        bytes = LoadSave_ReadBundleFile(name, &size);
    if (bytes == nullptr)
        return;
    if (skip < 0)
        skip = 0;
    // Nothing would remain after the skip, so the block is freed here and the stream stays empty.
    if (skip >= size) {
        MemoryManager_Free(bytes);
        return;
    }
    // The bytes are moved down instead of pointing m_data into the block, because
    // MemoryManager_Free needs the block's own start address.
    if (skip > 0)
        std::memmove(bytes, bytes + skip, static_cast<size_t>(size - skip));
    m_data = bytes;
    m_size = size - skip;
}

bool CStream::SaveToFile(const char* name)
{
    if (name == nullptr)
        return false;
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        return false;
    // Bytes from the start up to the position are saved, not the whole buffer, so seeking back to
    // 0 first would write an empty file.
    int64_t count = std::clamp<int64_t>(m_position, 0, m_size);
    bool ok = std::fwrite(m_data, 1, static_cast<size_t>(count), f) == static_cast<size_t>(count);
    // fclose runs first, so the file is closed even after a short write, and its result counts
    // because buffered data may fail only when flushed.
    return std::fclose(f) == 0 && ok;
}
