// The legacy sound layer for packages that do not select the audio engine:
// sound records over a table of slots, each slot's hardware sound holding one
// buffer on four sources played round robin. Music files (MP3, and MIDI
// through the MP3 of the same name) play on the music channel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct HardwareSound {
    uint32_t buffer = 0;
    uint32_t sources[4] = {0, 0, 0, 0};
    int32_t next = 0;
    float volume = 1;
    float step = 0;
    int32_t fadeFrames = 0;
};

struct SoundSlot {
    bool used = false;
    bool paused = false;
    int32_t kind = 0;
    HardwareSound* sound = nullptr;
};

struct CLegacySound {
    int32_t kind = 0;
    std::string extension;
    std::string fileName;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1;
    double pan = 0;
    int32_t slot = -1;
    const uint8_t* sampleData = nullptr;
    uint32_t sampleLength = 0;
    int32_t sampleIndex = -1;
    /// The whole sound file of a sound loaded at run time (WAVE, Ogg or MP3),
    /// shared with the music channel while it plays.
    std::shared_ptr<const std::vector<uint8_t>> fileData;
};

bool Sound_Init(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error);
bool Wave_Init(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize, std::string* error);
void Sound_Clear();
bool Sound_RestoreAll();

int32_t Sound_GetCount();
CLegacySound* Sound_Get(int32_t index);
const char* Sound_GetName(int32_t index);
/// sound_add: a new record named by the path, loaded from the file (save
/// area first, then the game folder); its index, or -1 when the file cannot
/// be read (the index is then taken by an empty, silent record).
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
/// sound_replace: the record of an existing index loaded again from a file
/// (its name kept); false, the old sound kept, when the file cannot be read.
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
/// sound_delete: stops and frees the sound, leaving its slot empty.
bool Sound_Delete(int32_t index);
int32_t Legacy_Restore(CLegacySound* sound);
int32_t Legacy_GetSlot(CLegacySound* sound);
/// Forgets the sound's slot and frees it (device sources and buffer) for reuse.
void Legacy_Discard(CLegacySound* sound);
const std::vector<SoundSlot>& Sound_Slots();

void Sound_Play(CLegacySound* sound, bool loop);
void Sound_Stop(CLegacySound* sound);
void Sound_StopAll();
bool Sound_IsPlaying(CLegacySound* sound);
void Sound_SetVolume(int32_t slot, float volume, int32_t milliseconds);
void SoundHardware_SetMasterVolume(float volume);
void SoundHardware_Tick();
/// Frees every slot and record (end of a run).
void SoundHardware_Quit();
