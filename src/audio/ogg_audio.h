// Compressed and streamed sounds are decoded while they play, 16 KB at a
// time, by four worker threads. Each source of the pool has one decode
// channel owned by one worker (source s: worker s mod 4, slot s / 4); the
// main thread talks to a channel only through command bits under the worker's
// lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ogg_decoder.h"

struct CAudioSound;
struct CAudioVoice;
class CSyncGroup;

/// Command bits of a channel.
enum OggCommand : uint8_t { OGG_PLAY = 1, OGG_LOOP = 2, OGG_PAUSED = 4, OGG_STOP = 8, OGG_SEEK = 0x10 };

constexpr int32_t kOggHalf = 16384;

struct SOggChannel {
    OggStream stream;
    std::vector<uint8_t> block;  // two halves
    int32_t half = 0;
    uint32_t buffers[2] = {0, 0};
    uint32_t source = 0;
    int32_t sourceIndex = -1;
    CAudioSound* current = nullptr;
    int32_t state = 0;  // 0 idle, 1 playing, 2 looping, 3 decoding ended
    bool busy = false;
    uint8_t command = 0;
    CAudioSound* pending = nullptr;
    int32_t listenerMask = 1;
    int32_t buffersPlayed = 0;
    int32_t positionMs = 0;
    float startPosition = 0;
    float gain = 1;
    int64_t totalSamples = 0;

    /// Makes the two device buffers and the decode block.
    void Setup(uint32_t sourceName, int32_t index);
    void Release();
    /// Opens the current sound; false (logged through `log`) on failure.
    bool Open(std::string* log);
    void Stop();
    /// Decodes one half into `buffer`; returns the bytes decoded.
    int32_t FillBuffer(uint32_t buffer, bool loop, std::string* log);
};

class COggThread {
public:
    ~COggThread();
    bool Create(int32_t workerIndex, int32_t workerCount, int32_t channelCount);
    void Shutdown();
    bool Created() const { return m_created; }

    void Play(int32_t slot, CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask);
    void Stop(int32_t slot);
    void Seek(int32_t slot, float seconds);
    void SetPaused(int32_t slot, bool paused);
    bool Busy(int32_t slot);
    /// Takes the pending log text.
    std::string TakeLog();
    bool UsesSound(const CAudioSound* sound);
    SOggChannel* Channel(int32_t slot);
    int32_t ChannelCount() const { return static_cast<int32_t>(m_channels.size()); }
    bool Suspended() const { return m_suspended.load(); }

private:
    void ThreadProc();
    void Start(SOggChannel& c, bool loop, int32_t milliseconds, bool paused);
    void SeekChannel(SOggChannel& c, int32_t milliseconds);
    void Refill(SOggChannel& c, bool loop);
    void FillAndQueue(SOggChannel& c, bool loop);
    void Log(const std::string& text);
    void ClearBusy(SOggChannel& c);

    std::vector<std::unique_ptr<SOggChannel>> m_channels;
    std::vector<uint8_t> m_snapshot;
    std::mutex m_lock;
    std::thread m_thread;
    std::string m_log;
    bool m_exit = false;
    bool m_created = false;
    int32_t m_index = -1;
    std::atomic<bool> m_suspended{false};
};

/// The manager of the workers and the sync groups.
class COggAudio {
public:
    void Init(int32_t workerCount, int32_t sourceCount);
    COggThread* GetThread(int32_t source, int32_t* slot);
    /// Slot (or sync-group member index) played, -1 on failure.
    int32_t PlaySound(int32_t source, CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask, int32_t syncGroup);
    void StopSound(int32_t source);
    void SetPosition(int32_t source, float seconds);
    void PauseSound(int32_t source);
    void ResumeSound(int32_t source);
    void SetPaused(int32_t source, bool paused);
    void Update(std::vector<CAudioVoice*>& voices);
    /// Fills rate, channels, total samples and length of a compressed sound.
    void ReadInfo(CAudioSound* sound);
    SOggChannel* FindChannel(int32_t source, int32_t syncGroup);
    void SuspendThreads();
    void ResumeThreads();
    void Shutdown();
    /// True while a busy channel decodes `sound`.
    bool SoundInUse(const CAudioSound* sound);

    std::vector<std::unique_ptr<CSyncGroup>>& SyncGroups() { return m_groups; }
    int32_t ChannelsPerWorker() const { return m_workerCount > 0 ? m_channelCount / m_workerCount : 0; }
    int32_t syncDebugGroup = -1;

private:
    std::vector<std::unique_ptr<COggThread>> m_workers;
    std::vector<std::unique_ptr<CSyncGroup>> m_groups;
    int32_t m_workerCount = 4;
    int32_t m_channelCount = 0;
};

COggAudio& Ogg_Audio();
/// The global suspend flag the workers read each round.
extern std::atomic<bool> g_OggSuspend;
/// Maps a streamed sound's file into the game folder when its path is unknown.
void Ogg_ResolvePath(CAudioSound* sound);
