// Whole-range operations of buffers: files, base64, digests and surface
// pixels.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/file_sandbox.h"
#include "core/ibuffer.h"
#include "core/digest.h"
#include "core/memory_manager.h"

namespace {

// Walks `size` bytes from `offset` (negative size: the whole buffer): a wrap
// buffer goes round as often as the size asks, others clamp and clip.
template <typename Feed>
bool WalkRange(const uint8_t* data, int32_t bufferSize, bool wraps, int32_t offset, int32_t size, Feed feed)
{
    // False means there was no data to walk, and feed was not called. A size of 0 on a non-empty
    // buffer still returns true.
    if (bufferSize <= 0)
        return false;
    int64_t left = size < 0 ? bufferSize : size;
    if (wraps) {
        offset %= bufferSize;
        if (offset < 0)
            offset += bufferSize;
        // In a wrapping buffer of 10, offset 8 and size 5 feed 2 bytes from 8 and then 3 from 0;
        // every piece after the first starts at 0.
        while (left > 0) {
            int64_t piece = bufferSize - offset < left ? bufferSize - offset : left;
            feed(data + offset, static_cast<size_t>(piece));
            left -= piece;
            offset = 0;
        }
        return true;
    }
    if (offset < 0)
        offset = 0;
    if (offset >= bufferSize)
        offset = bufferSize - 1;
    if (left > bufferSize - offset)
        left = bufferSize - offset;
    feed(data + offset, static_cast<size_t>(left));
    return true;
}

}  // namespace

// Feeding the pieces one after another gives the digest of the joined range without copying it. An
// empty buffer leaves the output value untouched, while a size of 0 gives the digest of no bytes.
template <typename Digest>
void IBuffer::DigestRange(RValue* out, int32_t offset, int32_t size)
{
    Digest digest;
    if (!WalkRange(m_data, m_size, m_type == eBuffer_Wrap, offset, size,
                   [&](const uint8_t* p, size_t n) { digest.Update(p, n); }))
        return;
    RValue_Clear(out);
    RValue_InitString(out, digest.Hex().c_str());
}

bool IBuffer::Save(const char* name, int32_t offset, int32_t size)
{
    int32_t length = 0;
    uint8_t* range = ExtractRange(offset, size, &length);
    // An empty range still reaches the writer, as a null pointer with length 0, so the writer
    // decides the result.
    bool written = LoadSave_WriteGameFile(name, range, length);
    if (range != nullptr)
        MemoryManager_Free(range);
    return written;
}

bool IBuffer::Load(const char* name, int32_t sourceOffset, int32_t count, int32_t destOffset)
{
    // Web addresses are refused by a case-sensitive prefix test before any file access.
    if (name == nullptr || std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0)
        return false;
    int32_t length = 0;
    uint8_t* bytes = LoadSave_ReadExistingFile(name, &length);
    if (bytes == nullptr)
        return false;
    // The copy result is not passed on: true means that the file was read, not that bytes landed
    // in the buffer.
    LoadBytes(bytes, length, sourceOffset, count, destOffset);
    MemoryManager_Free(bytes);
    return true;
}

void IBuffer::Base64Encode(RValue* out, int32_t offset, int32_t size)
{
    int32_t length = 0;
    uint8_t* range = ExtractRange(offset, size, &length);
    // The extra zero byte terminates the text and makes an empty range come out as an empty
    // string.
    std::vector<char> text(Base64_EncodedSize(static_cast<size_t>(length)) + 1, 0);
    if (range != nullptr)
        Base64_Encode(range, static_cast<size_t>(length), text.data());
    RValue_Clear(out);
    RValue_InitString(out, text.data());
    if (range != nullptr)
        MemoryManager_Free(range);
}

bool IBuffer::Base64Decode(const char* text, int32_t destOffset, int32_t count)
{
    if (text == nullptr)
        return false;
    // Four characters carry at most three bytes, and 4 bytes are added as slack: 8 characters give
    // a block of 10. The decoded length is later capped at one less than the block.
    size_t blockSize = std::strlen(text) * 3 / 4 + 4;
    std::vector<uint8_t> block(blockSize, 0);
    Base64_Decode(text, blockSize, block.data(), false);
    size_t decoded = Base64_DecodedLength(text);
    if (decoded > blockSize - 1)
        decoded = blockSize - 1;
    if (decoded > 0)
        LoadBytes(block.data(), static_cast<int32_t>(decoded), 0, count, destOffset);
    return true;
}

void IBuffer::Md5(RValue* out, int32_t offset, int32_t size) { DigestRange<Md5Digest>(out, offset, size); }

void IBuffer::Sha1(RValue* out, int32_t offset, int32_t size) { DigestRange<Sha1Digest>(out, offset, size); }

// Copies the surface into the buffer at 4 bytes a pixel, leaving rowGap bytes between rows. The
// buffer is not grown; a picture that does not fit is dropped whole.
void IBuffer::GetSurface(int32_t surface, int32_t offset, int32_t rowGap)
{
    const BufferSurfaceHooks& hooks = g_BufferSurfaceHooks;
    int32_t w = 0, h = 0;
    if (!hooks.size(surface, &w, &h) || w <= 0 || h <= 0)
        return;
    int64_t row = static_cast<int64_t>(w) * 4;
    // No gap follows the last row, hence the subtraction: 2 by 3 pixels with a gap of 4 need 3 *
    // 12 - 4 = 32 bytes.
    if (offset < 0 || offset + h * (row + rowGap) - rowGap > m_size)
        return;
    // Pixels go through a temporary block, so a failed read leaves the buffer unchanged.
    std::vector<uint8_t> pixels(static_cast<size_t>(row * h));
    if (!hooks.read(surface, pixels.data()))
        return;
    // Rows are packed in the temporary block but spaced in the buffer; with a positive gap, the
    // bytes between them keep their old contents.
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(m_data + offset + y * (row + rowGap), pixels.data() + y * row, static_cast<size_t>(row));
    RaiseUsed(static_cast<int32_t>(offset + h * (row + rowGap) - rowGap));
}

// Expects tightly packed rows, so pixels stored by GetSurface with a nonzero gap do not fit this
// layout. A surface of 2 by 3 needs 24 bytes from the offset on.
void IBuffer::SetSurface(int32_t surface, int32_t offset)
{
    const BufferSurfaceHooks& hooks = g_BufferSurfaceHooks;
    int32_t w = 0, h = 0;
    if (!hooks.size(surface, &w, &h) || w <= 0 || h <= 0)
        return;
    int64_t bytes = static_cast<int64_t>(w) * h * 4;
    if (offset < 0 || offset + bytes > m_size)
        return;
    hooks.write(surface, m_data + offset);
}
