// SOND, AUDO and AGRP chunk readers of the audio engine, each offset checked against the image.
#include "audio/audio_chunks.h"

#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/sound_chunk_format.h"

// Turns the package's sound chunks into the engine's tables. Audio_Load replaces the sound assets
// and their names, AudioGroup_Load rebuilds the group list, and Audio_WAVs walks the assets
// Audio_Load made and binds the sample data of one group, so it has to run after Audio_Load. A
// reader that fails returns false and stops at that entry.
bool Audio_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error)
{
    Audio_Log("Audio_Load()\n");
    std::vector<SondEntry> entries;
    if (!SoundChunk_ReadSond(ByteView{image, imageSize}, ByteView{payload, length}, &entries, error))
        return false;
    AudioSounds& s = Audio_Sounds();
    // The entries were parsed into a local list first, so a bad chunk leaves the current sounds in
    // place.
    for (CAudioSound* old : s.assets)
        delete old;
    s.assets.assign(entries.size(), nullptr);
    s.names.assign(entries.size(), std::string());
    for (size_t i = 0; i < entries.size(); ++i) {
        const SondEntry& e = entries[i];
        // An absent entry keeps its null slot, so asset indices still match the chunk's entries.
        if (!e.present)
            continue;
        auto* sound = new CAudioSound();
        sound->fileName = e.fileName;
        sound->SetKind(e.kind);
        sound->gain = e.volume;
        sound->audioGroup = e.groupOrPreload;
        sound->sampleIndex = e.sampleIndex;
        s.assets[i] = sound;
        s.names[i] = e.name;
    }
    return true;
}

bool Audio_WAVs(const uint8_t* payload, uint64_t length, const uint8_t* fileBase, uint64_t fileSize, int32_t group,
                std::string* error)
{
    Audio_Log("Audio_WAVs()\n");
    ByteView chunk{payload, length};
    ByteView file{fileBase, fileSize};
    uint32_t count = 0;
    if (!SoundChunk_ReadTable(chunk, &count, error, "AUDO"))
        return false;
    bool groups = AudioGroup_HasGroups();
    for (CAudioSound* s : Audio_Sounds().assets) {
        if (s == nullptr)
            continue;
        // Without groups every sound moves to group 0, and a call for group 0 binds them all.
        if (!groups)
            s->audioGroup = 0;
        if (s->audioGroup != group)
            continue;
        if (!SoundChunk_Sample(file, chunk, count, s->sampleIndex, &s->sampleData, &s->sampleLength, error))
            return false;
    }
    return true;
}

bool AudioGroup_Load(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error)
{
    Audio_Log("AudioGroup_Load()\n");
    ByteView chunk{payload, length};
    ByteReader file{ByteView{image, imageSize}};
    uint32_t count = 0;
    if (!SoundChunk_ReadTable(chunk, &count, error, "AGRP"))
        return false;
    AudioGroup_Free();
    std::vector<CAudioGroup*>& list = AudioGroup_List();
    for (uint32_t i = 0; i < count; ++i) {
        auto* g = new CAudioGroup();
        g->index = static_cast<int32_t>(i);
        // Offsets start after the first four bytes, so entry 2 is read at byte 12; the 64-bit
        // product cannot wrap.
        uint32_t at = chunk.U32(4 + 4 * uint64_t{i});
        if (at != 0)
            g->name = file.Text(file.U32(at));
        if (i == 0)
            g->state = AudioGroupState::Loaded;
        // Listed before the check, so the group is not leaked when its entry fails.
        list.push_back(g);
        if (!file.ok) {
            *error = "AGRP: entry " + std::to_string(i) + " lies outside the package";
            return false;
        }
    }
    return true;
}
