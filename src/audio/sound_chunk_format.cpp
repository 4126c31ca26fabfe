// The SOND and AUDO entry layouts, read alike by the audio engine and the legacy layer.
#include "audio/sound_chunk_format.h"

namespace {
// Reads sound tables made of a count followed by 32-bit offsets, and the entries these point to.
// SoundChunk_ReadTable checks that the table fits, and SoundChunk_ReadSond builds on it to fill
// one SondEntry per offset. SoundChunk_Sample looks up a single sample with a count the caller
// already has. The table lies in the chunk, but its offsets count from the start of the file.
constexpr uint32_t kEntrySize = 36;
}

bool SoundChunk_ReadTable(const ByteView& chunk, uint32_t* count, std::string* error, const char* tag)
{
    // The product is made in 64 bits: a count of 0x40000000 would wrap to 0 in 32 bits and pass.
    if (!chunk.ReadU32(0, count) || !chunk.Has(4, uint64_t{*count} * 4)) {
        *error = std::string(tag) + ": the entry table runs past the end of the chunk";
        return false;
    }
    return true;
}

bool SoundChunk_ReadSond(const ByteView& file, const ByteView& chunk, std::vector<SondEntry>* out, std::string* error)
{
    uint32_t count = 0;
    if (!SoundChunk_ReadTable(chunk, &count, error, "SOND"))
        return false;
    out->assign(count, SondEntry{});
    ByteReader r{file};
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = chunk.U32(4 + 4 * uint64_t{i});
        // The slot stays in the list with present false, so later entries keep their index.
        if (at == 0)
            continue;
        if (!file.Has(at, kEntrySize)) {
            *error = "SOND: entry " + std::to_string(i) + " lies outside the package";
            return false;
        }
        SondEntry& e = (*out)[i];
        e.present = true;
        e.name = r.Text(r.U32(at));
        e.kind = r.I32(at + 4);
        e.extension = r.Text(r.U32(at + 8));
        e.fileName = r.Text(r.U32(at + 12));
        e.effects = r.I32(at + 16);
        e.volume = r.F32(at + 20);
        e.pan = r.F32(at + 24);
        e.groupOrPreload = r.I32(at + 28);
        e.sampleIndex = r.I32(at + 32);
        if (!r.ok) {
            *error = "SOND: a text of entry " + std::to_string(i) + " runs past the end of the package";
            return false;
        }
    }
    return true;
}

bool SoundChunk_Sample(const ByteView& file, const ByteView& chunk, uint32_t count, int32_t index, const uint8_t** data,
                       uint32_t* length, std::string* error)
{
    *data = nullptr;
    *length = 0;
    if (index < 0 || static_cast<uint32_t>(index) >= count)
        return true;
    uint32_t at = chunk.U32(4 + 4 * uint64_t(index));
    if (at == 0)
        return true;
    uint32_t size = 0;
    // A 32-bit length precedes the bytes: with at 100 and size 50, bytes 104 to 153 must exist.
    // The pointer given back leads into the file's own memory, which must outlive it.
    if (!file.ReadU32(at, &size) || !file.Has(uint64_t{at} + 4, size)) {
        *error = "AUDO: entry " + std::to_string(index) + " lies outside the file";
        return false;
    }
    *data = file.data + at + 4;
    *length = size;
    return true;
}
