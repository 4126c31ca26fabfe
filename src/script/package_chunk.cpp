// What readers and checks of package chunks share: the one wording of a
// malformed chunk and the check of an entry offset list.
#include <cstdarg>
#include <cstdio>

#include "script/module.h"

bool Chunk_Fail(std::string* error, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (error != nullptr)
        *error = text;
    return false;
}

bool Chunk_CheckOffsetList(const PackageChunk& chunk, uint32_t entrySize, bool allowZero, uint32_t* count, std::string* error)
{
    ByteView view = chunk.View();
    if (chunk.length < 4)
        return Chunk_Fail(error, "payload too short for its count");
    *count = view.U32(chunk.offset);
    if (4ull + 4ull * *count > chunk.length)
        return Chunk_Fail(error, "count %u does not fit in the payload", *count);
    for (uint32_t i = 0; i < *count; ++i) {
        uint32_t off = view.U32(chunk.offset + 4 + 4ull * i);
        if (off == 0 && allowZero)
            continue;
        if (off == 0 || !view.Has(off, entrySize == 0 ? 1 : entrySize))
            return Chunk_Fail(error, "entry %u lies outside the file", i);
    }
    return true;
}
