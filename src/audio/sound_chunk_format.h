// The layout of the SOND and AUDO chunks, read the same way by the audio
// engine and by the legacy layer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/byte_view.h"

/// One SOND entry.
struct SondEntry {
    bool present = false;  ///< false for a 0 offset
    std::string name;
    int32_t kind = 0;
    std::string extension;
    std::string fileName;
    int32_t effects = 0;
    float volume = 1;
    float pan = 0;
    int32_t groupOrPreload = 0;
    int32_t sampleIndex = -1;
};

/// The count and offset table at the start of a chunk body; false (with
/// `error`) when the table does not fit in the chunk.
bool SoundChunk_ReadTable(const ByteView& chunk, uint32_t* count, std::string* error, const char* tag);
/// Every entry of a SOND body; texts and entries are checked against `file`.
bool SoundChunk_ReadSond(const ByteView& file, const ByteView& chunk, std::vector<SondEntry>* out, std::string* error);
/// The sample of an AUDO index (`data` null for no sample); false when the
/// entry lies outside `file`.
bool SoundChunk_Sample(const ByteView& file, const ByteView& chunk, uint32_t count, int32_t index, const uint8_t** data,
                       uint32_t* length, std::string* error);
