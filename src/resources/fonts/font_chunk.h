// The FONT chunk: a list of font records, each with its glyph records and
// their kerning pairs, followed by the 256-entry character map.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_view.h"

class CFontCV;

struct PackageFontRecord {
    bool present = false;  // false for an empty slot
    std::string resourceName;
    std::unique_ptr<CFontCV> font;
};

/// Reads the chunk whose payload lies at `payload` (`length` bytes) in the
/// package `image`. False, with `error` naming the fault, when a record, a
/// glyph list, a glyph, its kerning pairs or the character map runs outside
/// the chunk, or a name or texture-page entry outside the package.
bool FontChunk_Read(const ByteView& image, uint64_t payload, uint64_t length, std::vector<PackageFontRecord>* fonts,
                    std::vector<uint16_t>* charMap, std::string* error);
