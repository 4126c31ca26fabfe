// The sound record shared by every sound kind (package assets, buffer sounds,
// play queues, streams), the four registries and their id spaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// Id spaces of audio handles.
namespace AudioIdRange {
constexpr int32_t BufferSounds = 100000;
constexpr int32_t Queues = 200000;
constexpr int32_t Streams = 300000;
constexpr int32_t Voices = 400000;
constexpr int32_t FirstVoiceId = 400001;
}  // namespace AudioIdRange

struct CAudioVoice;

struct CAudioSound {
    std::string fileName;
    float gain = 1;
    float pitch = 1;
    /// The sound's data in the package or group file image (not owned).
    const uint8_t* sampleData = nullptr;
    uint32_t sampleLength = 0;
    int32_t bufferId = -1;
    int32_t sampleIndex = -1;
    uint32_t alBuffer = 0;  ///< 0 when none
    float gainStep = 0;
    int32_t fadeFrames = 0;
    bool streamed = false;
    bool compressed = false;
    bool decompressAtLoad = false;
    bool destroyed = false;
    std::string resolvedPath;
    float length = -1;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startOffset = 0;
    int32_t audioGroup = 0;
    int32_t queueFormat = 0;
    int32_t queueLayout = 0;
    CAudioVoice* queueVoice = nullptr;
    bool isPlayQueue = false;

    /// Sets the flags from a package entry's kind.
    void SetKind(int32_t kind);
    /// Deletes the device buffer (when it is one) and forgets the queue voice.
    void Free();
};

/// The registries.
struct AudioSounds {
    std::vector<CAudioSound*> assets;
    std::vector<std::string> names;
    bool nameSet(int32_t i) const { return i >= 0 && i < static_cast<int32_t>(names.size()); }
    std::vector<CAudioSound*> bufferSounds;
    std::vector<CAudioSound*> queues;
    std::vector<CAudioSound*> streams;
};
AudioSounds& Audio_Sounds();

/// The record of a sound id (not a voice id), or null.
CAudioSound* Audio_GetSound(int32_t id);
/// Asset index whose name equals `name` (the last one when repeated), -1.
int32_t Audio_FindSound(const char* name);
/// Name of a sound or voice id; "<undefined>" when none.
const char* Audio_GetName(int32_t id);
/// Length in seconds of a sound or voice id, -1 when unknown.
float Audio_SoundLength(int32_t id);
/// Frees every record of every registry.
void Audio_FreeSounds();

inline bool Audio_IsQueueId(int32_t id) { return id >= AudioIdRange::Queues && id < AudioIdRange::Streams; }
inline bool Audio_IsStreamId(int32_t id) { return id >= AudioIdRange::Streams && id < AudioIdRange::Voices; }
