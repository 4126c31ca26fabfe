// Bounds-checked reading of one CODE chunk entry (old and new layouts).
// Every entry keeps its record and its bytecode inside the CODE chunk.
#pragma once

#include <cstdint>
#include <string>

#include "core/byte_view.h"
#include "script/code.h"

struct CodeEntryView {
    const char* name = nullptr;
    const uint8_t* bytecode = nullptr;
    uint32_t length = 0;
    uint32_t entryOffset = 0;
    uint16_t localsCount = 0;
    uint16_t argumentsCount = 0;
};

/// Reads entry `index`; false (with a message when error is given) when any
/// offset, length or name lies outside the image.
bool CodeEntry_Read(const CodePackageInfo& pkg, int32_t index, CodeEntryView* out, std::string* error);

/// Where one code entry of a CODE payload keeps its bytes.
struct CodeEntrySpan {
    uint64_t record = 0;      // file offset of the entry record
    uint64_t recordSize = 0;  // 8 in the older layout, 20 in the newer
    uint64_t bytecode = 0;    // file offset of the bytecode
    uint64_t length = 0;      // bytecode length in bytes
};
/// Finds entry `index` of the CODE payload at `payload` (`length` bytes).
/// False, with `why` naming the fault, unless the entry record and its
/// bytecode both lie inside the payload behind its offset list.
bool Code_EntrySpan(const ByteView& image, uint32_t payload, uint32_t length, uint32_t index, bool newLayout,
                    CodeEntrySpan* out, const char** why = nullptr);
