#include "audio/audio_chunks.h"

#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "core/byte_view.h"

namespace {

constexpr uint32_t kEntrySize = 36;

// The count and offset table at the start of a chunk body; false when the
// table does not fit in the chunk.
bool ReadTable(const ByteView& chunk, uint32_t* count, std::string* error, const char* tag)
{
    if (!chunk.ReadU32(0, count) || !chunk.Has(4, uint64_t{*count} * 4)) {
        *error = std::string(tag) + ": the entry table runs past the end of the chunk";
        return false;
    }
    return true;
}

}  // namespace

bool Audio_Load(const uint8_t* image, uint64_t imageSize, const uint8_t* payload, uint32_t length, std::string* error)
{
    Audio_Log("Audio_Load()\n");
    ByteView chunk{payload, length};
    ByteReader file{ByteView{image, imageSize}};
    uint32_t count = 0;
    if (!ReadTable(chunk, &count, error, "SOND"))
        return false;
    AudioSounds& s = Audio_Sounds();
    for (CAudioSound* old : s.assets)
        delete old;
    s.assets.assign(count, nullptr);
    s.names.assign(count, std::string());
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = chunk.U32(4 + 4 * uint64_t{i});
        if (at == 0)
            continue;
        if (!file.view.Has(at, kEntrySize)) {
            *error = "SOND: entry " + std::to_string(i) + " lies outside the package";
            return false;
        }
        auto* sound = new CAudioSound();
        std::string name = file.Text(file.U32(at));
        sound->fileName = file.Text(file.U32(at + 12));
        sound->SetKind(file.I32(at + 4));
        sound->gain = file.F32(at + 20);
        sound->audioGroup = file.I32(at + 28);
        sound->sampleIndex = file.I32(at + 32);
        s.assets[i] = sound;
        s.names[i] = name;
        if (!file.ok) {
            *error = "SOND: a text of entry " + std::to_string(i) + " runs past the end of the package";
            return false;
        }
    }
    return true;
}

bool Audio_WAVs(const uint8_t* fileBase, uint64_t fileSize, const uint8_t* payload, uint32_t length, int32_t group,
                std::string* error)
{
    Audio_Log("Audio_WAVs()\n");
    ByteView chunk{payload, length};
    ByteView file{fileBase, fileSize};
    uint32_t count = 0;
    if (!ReadTable(chunk, &count, error, "AUDO"))
        return false;
    bool groups = AudioGroup_HasGroups();
    for (CAudioSound* s : Audio_Sounds().assets) {
        if (s == nullptr)
            continue;
        if (!groups)
            s->audioGroup = 0;
        if (s->audioGroup != group)
            continue;
        s->sampleData = nullptr;
        s->sampleLength = 0;
        if (s->sampleIndex < 0 || static_cast<uint32_t>(s->sampleIndex) >= count)
            continue;
        uint32_t at = chunk.U32(4 + 4 * uint64_t(s->sampleIndex));
        if (at == 0)
            continue;
        uint32_t size = 0;
        if (!file.ReadU32(at, &size) || !file.Has(uint64_t{at} + 4, size)) {
            *error = "AUDO: entry " + std::to_string(s->sampleIndex) + " lies outside the file";
            return false;
        }
        s->sampleData = fileBase + at + 4;
        s->sampleLength = size;
    }
    return true;
}

bool AudioGroup_Load(const uint8_t* image, uint64_t imageSize, const uint8_t* payload, uint32_t length, std::string* error)
{
    Audio_Log("AudioGroup_Load()\n");
    ByteView chunk{payload, length};
    ByteReader file{ByteView{image, imageSize}};
    uint32_t count = 0;
    if (!ReadTable(chunk, &count, error, "AGRP"))
        return false;
    AudioGroup_Free();
    std::vector<CAudioGroup*>& list = AudioGroup_List();
    for (uint32_t i = 0; i < count; ++i) {
        auto* g = new CAudioGroup();
        g->index = static_cast<int32_t>(i);
        uint32_t at = chunk.U32(4 + 4 * uint64_t{i});
        if (at != 0)
            g->name = file.Text(file.U32(at));
        if (i == 0)
            g->state = AudioGroupState::Loaded;
        list.push_back(g);
        if (!file.ok) {
            *error = "AGRP: entry " + std::to_string(i) + " lies outside the package";
            return false;
        }
    }
    return true;
}
