// A sync group plays several compressed sounds in lockstep: one thread per
// group decodes every member block by block, mixes the blocks with a
// per-block gain ramp that follows each member sound's gain, and feeds the
// mix to one source of the group's own.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/ogg_audio.h"

class CSyncGroup {
public:
    ~CSyncGroup();
    bool Create(int32_t index, int32_t capacity, bool loop);
    void Shutdown();

    /// Member index, -1 when the group is full.
    int32_t AddSound(CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask);
    SOggChannel* FindMember(int32_t source);
    void Start();
    void Stop();
    void Pause();
    void Resume();
    bool Playing();
    float TrackPos();
    int32_t MemberCount() const { return m_memberCount; }
    int32_t Underruns() const { return m_underruns; }
    uint32_t Source() const { return m_source; }
    int64_t SubmittedSamples() const { return m_submitted; }
    SOggChannel* Member(int32_t i) { return i >= 0 && i < m_memberCount ? m_members[i].get() : nullptr; }

    /// Adds `n` samples of `decoded` into `mix`, the gain ramping linearly
    /// from `g0` to `g1` over the block, clamped to +-32767.
    static void MixBlock(const int16_t* decoded, int32_t n, float g0, float g1, int16_t* mix);

private:
    void ThreadProc();
    void OpenMembers(int32_t processed);
    void DecodeNext(int32_t processed, uint8_t* mixHalf);
    int32_t DecodeMember(SOggChannel& c, uint8_t* mixHalf);
    void CloseMember(SOggChannel& c);
    void Log(const std::string& text);

    std::vector<std::unique_ptr<SOggChannel>> m_members;
    std::vector<uint8_t> m_snapshot;
    std::mutex m_lock;
    std::thread m_thread;
    std::string m_log;
    int32_t m_capacity = 0;
    int32_t m_memberCount = 0;
    int32_t m_index = -1;
    int64_t m_base = 0;
    int64_t m_submitted = 0;
    int32_t m_underruns = 0;
    bool m_exit = false, m_created = false;
    bool m_stopRequest = false, m_startRequest = false, m_pauseRequest = false, m_resumeRequest = false;
    bool m_loop = false, m_playing = false;
    std::vector<uint8_t> m_mix;
    int32_t m_half = 0;
    uint32_t m_buffers[2] = {0, 0};
    uint32_t m_source = 0;
    int32_t m_channels = 2;
    int32_t m_rate = 44100;
};

int32_t Audio_CreateSyncGroup(bool loop);
int32_t Audio_PlayInSyncGroup(int32_t groupIndex, int32_t soundId);
void Audio_StartSyncGroup(int32_t index);
void Audio_StopSyncGroup(int32_t index);
void Audio_PauseSyncGroup(int32_t index);
void Audio_ResumeSyncGroup(int32_t index);
bool Audio_SyncGroupIsPlaying(int32_t index);
float Audio_SyncGroupGetTrackPos(int32_t index);
void Audio_DestroySyncGroup(int32_t index);
/// The live group of an index, or null.
CSyncGroup* Audio_SyncGroup(int32_t index);
