// The legacy sound layer: slot table, four round-robin sources per sound, its chunk readers.
#include "audio/legacy_sound.h"

#include <algorithm>
#include <memory>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_prepare.h"
#include "audio/legacy_music.h"
#include "audio/sound_chunk_format.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "core/process_dir.h"

namespace {

// A sound's number is its index here, and s_names runs parallel with the same length. Entries are
// set to null but not erased, so later indexes hold; a null entry is a sound that was absent or
// deleted.
std::vector<std::unique_ptr<CLegacySound>> s_sounds;
std::vector<std::string> s_names;
// Records refer to slots by index, not by pointer, so the table may grow while sounds hold slots.
std::vector<SoundSlot> s_slots;
float s_master = 1;

// The first four bytes choose the decoder: "OggS" means Ogg, and anything else, shorter data
// included, is read as WAVE. The one decoded buffer is attached to four sources, so a sound can
// overlap itself without a second copy of its samples.
HardwareSound* LoadHardware(const uint8_t* bytes, uint32_t length, const std::string& name)
{
    IAudioDevice* d = Audio_Device();
    bool ogg = length >= 4 && std::char_traits<char>::compare(reinterpret_cast<const char*>(bytes), "OggS", 4) == 0;
    uint32_t buffer = d == nullptr ? 0
                      : ogg        ? Audio_BufferFromOgg(bytes, length, name.c_str())
                                   : Audio_BufferFromWave(bytes, length);
    // Buffer 0 covers both a failed decode and a missing device, so d is not null from here on.
    if (buffer == 0) {
        Audio_Log("AL error on load %08x(%d)\n", 0u, 0);
        return nullptr;
    }
    auto* h = new HardwareSound();
    h->buffer = buffer;
    d->GenSources(4, h->sources);
    for (uint32_t s : h->sources)
        d->SetBuffer(s, buffer);
    return h;
}

void FreeHardware(HardwareSound* h)
{
    if (h == nullptr)
        return;
    // The sources go first because they still hold the buffer.
    if (IAudioDevice* d = Audio_Device()) {
        d->DeleteSources(4, h->sources);
        d->DeleteBuffer(h->buffer);
    }
    delete h;
}

// Takes the lowest free slot and grows the table only when none is free: with slots 0 and 2 used
// it returns 1, with 0 to 2 all used it returns 3. Kind 3 is stored as 1, the kind that
// Sound_SetVolume checks for music.
int32_t AllocSlot(int32_t kind)
{
    size_t i = 0;
    while (i < s_slots.size() && s_slots[i].used)
        ++i;
    if (i == s_slots.size())
        s_slots.emplace_back();
    s_slots[i] = SoundSlot{true, false, kind == 3 ? 1 : kind, nullptr};
    return static_cast<int32_t>(i);
}

// Null for -1, an index past the table, a free slot, and a used slot without hardware, such as a
// music one, so callers need only the one test.
HardwareSound* SlotSound(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(s_slots.size()) && s_slots[slot].used ? s_slots[slot].sound : nullptr;
}

}  // namespace

bool Sound_Init(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error)
{
    Audio_Log("Sound_Init()\n");
    std::vector<SondEntry> entries;
    // The chunk is parsed into a local list before anything is cleared, so a chunk that fails to
    // parse leaves the current sounds as they were.
    if (!SoundChunk_ReadSond(ByteView{image, imageSize}, ByteView{payload, length}, &entries, error))
        return false;
    Sound_Clear();
    s_sounds.resize(entries.size());
    s_names.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const SondEntry& e = entries[i];
        // An absent entry keeps its index with a null record and an empty name.
        if (!e.present)
            continue;
        auto s = std::make_unique<CLegacySound>();
        s_names[i] = e.name;
        s->kind = e.kind;
        s->extension = e.extension;
        s->fileName = e.fileName;
        s->effects = e.effects;
        s->volume = e.volume;
        s->pan = e.pan;
        s->preload = e.groupOrPreload != 0;
        s->sampleIndex = e.sampleIndex;
        s_sounds[i] = std::move(s);
    }
    return true;
}

// Fills in the sample pointers of records that Sound_Init has already made, so it must run after
// it. The records do not own those bytes and never free them. The first sample that cannot be
// found ends the loop with false; records before it keep theirs.
bool Wave_Init(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error)
{
    Audio_Log("Wave_Init()\n");
    ByteView chunk{payload, length};
    ByteView file{image, imageSize};
    uint32_t count = 0;
    if (!SoundChunk_ReadTable(chunk, &count, error, "AUDO"))
        return false;
    for (auto& s : s_sounds)
        if (s != nullptr && !SoundChunk_Sample(file, chunk, count, s->sampleIndex, &s->sampleData, &s->sampleLength, error))
            return false;
    return true;
}

// Besides dropping the records this goes through SoundHardware_Quit, so it also stops the music
// and puts the master volume back to 1.
void Sound_Clear()
{
    SoundHardware_Quit();
    s_sounds.clear();
    s_names.clear();
}

// Sounds without preload are left out and load on first play through Legacy_GetSlot. A sound that
// fails to load does not change the result.
bool Sound_RestoreAll()
{
    for (auto& s : s_sounds)
        if (s != nullptr && s->preload)
            Legacy_Restore(s.get());
    return true;
}

int32_t Sound_GetCount() { return static_cast<int32_t>(s_sounds.size()); }

CLegacySound* Sound_Get(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(s_sounds.size()) ? s_sounds[index].get() : nullptr;
}

// A deleted index reads as "<undefined>", while one taken by a failed Sound_Add still has a record
// and so gives its path.
const char* Sound_GetName(int32_t index) { return Sound_Get(index) != nullptr ? s_names[index].c_str() : "<undefined>"; }

const std::vector<SoundSlot>& Sound_Slots() { return s_slots; }

// Gives a record its slot and, unless it is music, its hardware sound. Returns -1 without audio or
// when there are no bytes to load. A slot can also come back with a null sound when the bytes do
// not decode; SlotSound then makes playing it do nothing.
int32_t Legacy_Restore(CLegacySound* s)
{
    if (Audio_Host().noAudio)
        return -1;
    // rfind at position 0 is a test for a prefix, so the extension only has to begin with ".mp3".
    if (s->kind != 0 && s->extension.rfind(".mp3", 0) == 0) {
        s->slot = AllocSlot(s->kind);
    } else if (s->kind >= 0 && s->kind <= 2) {
        bool fromFile = s->sampleData == nullptr;
        if (fromFile && (s->fileData == nullptr || s->fileData->empty()))
            return -1;
        s->slot = AllocSlot(s->kind);
        // A sound from a file gets hardware whatever its kind, but a packaged sample of kind 1
        // gets a slot alone, which Sound_SetVolume then treats as music.
        if (fromFile)
            s_slots[s->slot].sound =
                LoadHardware(s->fileData->data(), static_cast<uint32_t>(s->fileData->size()), s->fileName);
        else if (s_slots[s->slot].kind == 0 || s_slots[s->slot].kind == 2)
            s_slots[s->slot].sound = LoadHardware(s->sampleData, s->sampleLength, s->fileName);
    } else if (s->kind == 3) {
        s->slot = AllocSlot(s->kind);
    }
    if (s->slot >= 0)
        Sound_SetVolume(s->slot, static_cast<float>(s->volume), 0);
    return s->slot;
}

namespace {

// A record filled from a sound file; false when the file cannot be read.
bool LoadFromFile(CLegacySound* s, const char* path, int32_t kind, bool preload)
{
    int32_t size = 0;
    uint8_t* data = path != nullptr ? LoadSave_ReadExistingFile(path, &size) : nullptr;
    if (data == nullptr)
        return false;
    // The bytes are shared so that the music channel can go on playing them after the record is
    // replaced or deleted.
    s->fileData = std::make_shared<const std::vector<uint8_t>>(data, data + (size > 0 ? size : 0));
    MemoryManager_Free(data);
    std::string name = path;
    // Both separators count, so "a/b\c.ogg" gives "c.ogg".
    size_t slash = name.find_last_of("/\\");
    s->fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    s->extension = Filename_Ext(path);
    s->kind = kind;
    s->preload = preload;
    if (preload)
        Legacy_Restore(s);
    return true;
}

}  // namespace

int32_t Sound_Add(const char* path, int32_t kind, bool preload)
{
    // A file that cannot be read still takes its index, as an empty silent
    // record named by the path, so the sounds added after it keep the
    // indexes a game counts on.
    auto s = std::make_unique<CLegacySound>();
    bool loaded = LoadFromFile(s.get(), path, kind, preload);
    if (!loaded)
        *s = CLegacySound{};
    s_sounds.push_back(std::move(s));
    s_names.emplace_back(path != nullptr ? path : "");
    return loaded ? static_cast<int32_t>(s_sounds.size()) - 1 : -1;
}

// The new record is loaded in full before the old one is touched, which is what keeps the old
// sound on failure. Both hold slots for a moment, so the slot number can change.
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload)
{
    CLegacySound* old = Sound_Get(index);
    if (old == nullptr)
        return false;
    auto s = std::make_unique<CLegacySound>();
    if (!LoadFromFile(s.get(), path, kind, preload))
        return false;
    Sound_Stop(old);
    Legacy_Discard(old);
    s_sounds[index] = std::move(s);
    return true;
}

bool Sound_Delete(int32_t index)
{
    CLegacySound* s = Sound_Get(index);
    if (s == nullptr)
        return false;
    Sound_Stop(s);
    Legacy_Discard(s);
    s_sounds[index].reset();
    s_names[index].clear();
    return true;
}

// Loads on first use; the result can still be -1 when the load fails.
int32_t Legacy_GetSlot(CLegacySound* s)
{
    if (s->slot == -1)
        Legacy_Restore(s);
    return s->slot;
}

void Legacy_Discard(CLegacySound* s)
{
    // The slot is freed with its sources so that a later use reuses it
    // instead of taking sources until the device refuses more.
    if (s->slot >= 0 && s->slot < static_cast<int32_t>(s_slots.size())) {
        FreeHardware(s_slots[s->slot].sound);
        s_slots[s->slot] = SoundSlot{};
    }
    s->slot = -1;
}

void Sound_Play(CLegacySound* s, bool loop)
{
    if (Audio_Host().noAudio)
        return;
    // Music is told by file name before any slot is looked up, so it never takes one here. Empty
    // file data is passed as null, which makes the music channel read the file itself.
    if (Music_IsMusicFile(s->fileName)) {
        Music_Play(s->fileName, s->fileData != nullptr && !s->fileData->empty() ? s->fileData : nullptr, loop);
        return;
    }
    HardwareSound* h = SlotSound(Legacy_GetSlot(s));
    if (h == nullptr)
        return;
    IAudioDevice* d = Audio_Device();
    // Plays take sources 0, 1, 2, 3 and then 0 again, so a fifth overlapping play cuts off the
    // first.
    uint32_t src = h->sources[h->next];
    h->next = (h->next + 1) % 4;
    d->SetGain(src, h->volume * s_master);
    d->SetLooping(src, loop);
    d->Play(src);
}

// Reads the slot directly rather than through Legacy_GetSlot, so stopping a sound that was never
// loaded does not load it.
void Sound_Stop(CLegacySound* s)
{
    if (Music_IsCurrent(s->fileName)) {
        Music_Stop();
        return;
    }
    if (HardwareSound* h = SlotSound(s->slot))
        for (uint32_t src : h->sources)
            Audio_Device()->Stop(src);
}

void Sound_StopAll()
{
    for (SoundSlot& slot : s_slots)
        if (slot.used && slot.sound != nullptr)
            for (uint32_t src : slot.sound->sources)
                Audio_Device()->Stop(src);
    Music_Stop();
}

bool Sound_IsPlaying(CLegacySound* s)
{
    if (Music_IsCurrent(s->fileName))
        return Music_IsPlaying();
    HardwareSound* h = SlotSound(s->slot);
    if (h == nullptr)
        return false;
    for (uint32_t src : h->sources)
        if (Audio_Device()->State(src) == SourceState::Playing)
            return true;
    return false;
}

// Sets up a fade that SoundHardware_Tick carries out; nothing changes until then. Going from 1 to
// 0.4 over 30 frames gives a step of -0.02.
void Sound_SetVolume(int32_t slot, float volume, int32_t milliseconds)
{
    // Music slots (stored kind 1) carry the music's volume.
    if (slot >= 0 && slot < static_cast<int32_t>(s_slots.size()) && s_slots[slot].used && s_slots[slot].kind == 1 &&
        s_slots[slot].sound == nullptr) {
        Music_SetVolume(volume, milliseconds);
        return;
    }
    HardwareSound* h = SlotSound(slot);
    if (h == nullptr)
        return;
    h->fadeFrames = Audio_FadeFrames(milliseconds);
    h->step = (volume - h->volume) / static_cast<float>(h->fadeFrames);
}

// Only stored here; a source picks it up at its next Sound_Play or fade step.
void SoundHardware_SetMasterVolume(float volume) { s_master = volume; }

void SoundHardware_Tick()
{
    IAudioDevice* d = Audio_Device();
    if (Audio_Host().noAudio || d == nullptr)
        return;
    Music_Tick();
    for (SoundSlot& slot : s_slots) {
        HardwareSound* h = slot.used ? slot.sound : nullptr;
        if (h == nullptr || h->fadeFrames <= 0)
            continue;
        // The clamp takes up rounding in the summed steps and holds targets outside 0 to 1 at the
        // limit.
        h->volume = std::clamp(h->volume + h->step, 0.0f, 1.0f);
        --h->fadeFrames;
        // Idle sources are skipped because Sound_Play sets the gain before each start.
        for (uint32_t src : h->sources)
            if (d->State(src) == SourceState::Playing)
                d->SetGain(src, h->volume * s_master);
    }
}

void SoundHardware_Quit()
{
    Music_Quit();
    for (SoundSlot& slot : s_slots)
        FreeHardware(slot.sound);
    s_slots.clear();
    // The records outlive the slot table here, so their slots must go back to -1; an old index
    // would otherwise point into an emptied or refilled table, and Legacy_GetSlot would not load
    // again.
    for (auto& s : s_sounds)
        if (s != nullptr)
            s->slot = -1;
    s_master = 1;
}
