// The entry table at the start of a resource chunk: a count, then one file
// offset per index (0 = no resource at that index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"

/// Reads the table; false with *error ("the path list runs past the end of
/// its chunk" for what = "path") when it does not fit the chunk.
inline bool ChunkTable_Read(const uint8_t* payload, uint64_t length, const char* what, std::vector<uint32_t>* offsets,
                            std::string* error)
{
    ByteView chunk{payload, length};
    uint32_t count = 0;
    if (!chunk.ReadU32(0, &count) || !chunk.Has(4, uint64_t(count) * 4)) {
        *error = std::string("the ") + what + " list runs past the end of its chunk";
        return false;
    }
    offsets->resize(count);
    for (uint32_t k = 0; k < count; ++k)
        (*offsets)[k] = chunk.U32(4 + 4 * uint64_t(k));
    return true;
}
