// zlib blocks of CStream: inflate and deflate in 16 KB chunks, and the
// length-prefixed compressed block form.
#include <zlib.h>

#include <cstring>

#include "core/console.h"
#include "core/memory_manager.h"
#include "core/memory_stream.h"

namespace {

// Turns stream bytes into zlib data and back, one chunk at a time through two stack buffers. The
// inflate and deflate loops read at the source's position and write at the destination's, so
// callers set both beforehand. The block methods wrap them: writing deflates into a temporary
// stream first, because the size has to precede the bytes, and reading inflates from a view of
// that many bytes. Inflation takes its working memory from the memory manager through the
// callbacks, while deflation leaves them null and gets zlib's default allocator.
constexpr int ZCHUNK = 0x4000;

voidpf ZAlloc(voidpf, uInt items, uInt size)
{
    // The product is taken in 64 bits because two 32-bit factors can overflow uInt; a size that
    // int32_t cannot hold is refused with Z_NULL, which zlib reports as Z_MEM_ERROR.
    uint64_t bytes = static_cast<uint64_t>(items) * size;
    if (bytes == 0 || bytes > 0x7FFFFFFF)
        return Z_NULL;
    return MEM_ALLOC(static_cast<int32_t>(bytes), true);
}

void ZFree(voidpf, voidpf block)
{
    MemoryManager_Free(block);
}

}  // namespace

int CStream_Inflate(CStream* source, CStream* destination)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    zs.zalloc = ZAlloc;
    zs.zfree = ZFree;
    int ret = inflateInit(&zs);
    if (ret != Z_OK)
        return ret;
    unsigned char in[ZCHUNK];
    unsigned char out[ZCHUNK];
    do {
        std::memset(in, 0, sizeof in);
        std::memset(out, 0, sizeof out);
        int64_t got = source->ReadBytes(in, ZCHUNK);
        // Input that runs out before the stream's end leaves ret short of Z_STREAM_END, which the
        // final return turns into Z_DATA_ERROR; an empty source ends the same way.
        if (got == 0)
            break;
        zs.avail_in = static_cast<uInt>(got);
        zs.next_in = in;
        do {
            zs.avail_out = ZCHUNK;
            zs.next_out = out;
            ret = inflate(&zs, Z_NO_FLUSH);
            if (ret == Z_NEED_DICT)
                ret = Z_DATA_ERROR;
            // Z_BUF_ERROR is not fatal: it comes back when the pass before filled the output
            // exactly and nothing was left to give.
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                inflateEnd(&zs);
                return ret;
            }
            int64_t have = ZCHUNK - static_cast<int64_t>(zs.avail_out);
            if (have > 0 && destination->WriteBytes(out, have) != have) {
                inflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0);
    } while (ret != Z_STREAM_END);
    inflateEnd(&zs);
    return ret == Z_STREAM_END ? 0 : Z_DATA_ERROR;
}

int CStream_Deflate(CStream* source, CStream* destination, int level)
{
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (deflateInit(&zs, level) != Z_OK)
        return Z_STREAM_ERROR;
    unsigned char in[ZCHUNK];
    unsigned char out[ZCHUNK];
    // At least one pass, so that an empty source still gives a complete
    // (empty) compressed stream that inflates again.
    bool more;
    do {
        int64_t got = source->ReadBytes(in, ZCHUNK);
        // Z_FINISH has to go with the last chunk. For 40000 bytes the reads give 16384, 16384 and
        // 7232, and only the third finishes the stream.
        more = source->GetPosition() < source->GetSize() && got > 0;
        int flush = more ? Z_NO_FLUSH : Z_FINISH;
        zs.avail_in = static_cast<uInt>(got);
        zs.next_in = in;
        do {
            zs.avail_out = ZCHUNK;
            zs.next_out = out;
            deflate(&zs, flush);
            int64_t have = ZCHUNK - static_cast<int64_t>(zs.avail_out);
            if (have > 0 && destination->WriteBytes(out, have) != have) {
                deflateEnd(&zs);
                return -1;
            }
        } while (zs.avail_out == 0);
    } while (more);
    deflateEnd(&zs);
    return 0;
}

int64_t CStream::ZCompressStream(CStream* source)
{
    int64_t saved = source->m_position;
    source->m_position = 0;
    CStream compressed(0);
    CStream_Deflate(source, &compressed, Z_DEFAULT_COMPRESSION);
    source->m_position = saved;
    WriteInteger(static_cast<int32_t>(compressed.GetSize()));
    WriteBytes(compressed.GetData(), compressed.GetSize());
    return saved;
}

CStream* CStream::ZDecompressStream()
{
    int32_t length = ReadInteger();
    CStream view(0);
    // A length of 0 or below leaves the view empty, so inflating fails and the result is null.
    if (length > 0)
        view.CopyFrom(this, length, true);
    view.SetPosition(0);
    DebugConsole->Output("ZDecompressStream %d\n", length);
    CStream* result = new CStream(0);
    if (CStream_Inflate(&view, result) != 0) {
        delete result;
        return nullptr;
    }
    DebugConsole->Output("Done ZDecompressStream\n");
    result->SetPosition(0);
    return result;
}
