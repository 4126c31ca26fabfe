// Sync groups: compressed sounds decoded, mixed and fed in lockstep by one thread.
#include "audio/sync_group.h"

#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/audio_device.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"

namespace {

// Plays several compressed sounds through one device source, so that they cannot drift apart. The
// control methods only record members and set request flags under m_lock; the group's thread
// collects them about every 16 ms, decodes a block of each member, mixes the blocks and keeps two
// device buffers queued. Once the thread runs, it alone starts, stops, pauses and feeds the
// source, and Shutdown joins it before anything is released. The Audio_ functions at the end turn
// a script's group index into a group and call these methods.
bool Audible(float g) { return g >= 0.01f; }

}  // namespace

CSyncGroup::~CSyncGroup() { Shutdown(); }

bool CSyncGroup::Create(int32_t index, int32_t capacity, bool loop)
{
    IAudioDevice* d = Audio_Device();
    if (d == nullptr)
        return false;
    m_index = index;
    m_capacity = capacity;
    m_loop = loop;
    for (int32_t i = 0; i < capacity; ++i) {
        auto c = std::make_unique<SOggChannel>();
        // Members get no device source of their own, since only the mix is played.
        c->Setup(0, -1);
        m_members.push_back(std::move(c));
    }
    m_mix.assign(2 * kOggHalf, 0);
    d->GenSources(1, &m_source);
    // The source stays silent until the thread has queued its first blocks and raises the gain to
    // 1.
    d->SetGain(m_source, 0);
    m_buffers[0] = d->GenBuffer();
    m_buffers[1] = d->GenBuffer();
    // The thread writes one entry per member here, so this must have its size before the thread
    // starts.
    m_snapshot.assign(capacity, 0);
    try {
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (const std::exception&) {
        Audio_Log("Error %d creating ogg thread\n", 0);
        return false;
    }
    // Set only once the thread exists, so Shutdown never joins a thread that failed to start.
    // After a failure Shutdown still frees the members, source and buffers.
    m_created = true;
    return true;
}

void CSyncGroup::Shutdown()
{
    if (m_created) {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_exit = true;
        }
        // The thread uses the members and the device objects without the lock, so they may be
        // released only after this join.
        m_thread.join();
        m_created = false;
    }
    if (!m_log.empty())
        Audio_Log("%s", m_log.c_str());
    m_log.clear();
    for (auto& c : m_members)
        c->Release();
    m_members.clear();
    if (IAudioDevice* d = Audio_Device()) {
        if (m_source != 0)
            d->DeleteSources(1, &m_source);
        for (uint32_t b : m_buffers)
            if (b != 0)
                d->DeleteBuffer(b);
    }
    // Zeroed names make a second Shutdown, such as the destructor's, skip the deletes.
    m_source = 0;
    m_buffers[0] = m_buffers[1] = 0;
}

int32_t CSyncGroup::AddSound(CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_memberCount >= m_capacity) {
        Audio_Log("Too many sounds added to sync group, not adding this one.\n");
        return -1;
    }
    // Slots are handed out in order, and the slot is the member index returned. The thread counts
    // the members it decodes only when it handles a start, so a sound added during playback is
    // first heard after the next Start.
    int32_t i = m_memberCount++;
    SOggChannel& c = *m_members[i];
    c.command = loop ? OGG_PLAY | OGG_LOOP : OGG_PLAY;
    if (startOffset > 0)
        c.command |= OGG_SEEK;
    c.listenerMask = listenerMask;
    c.startPosition = startOffset;
    c.pending = sound;
    c.busy = true;
    c.buffersPlayed = 0;
    return i;
}

SOggChannel* CSyncGroup::FindMember(int32_t source)
{
    for (int32_t i = 0; i < m_memberCount; ++i)
        if (m_members[i]->sourceIndex == source)
            return m_members[i].get();
    return nullptr;
}

void CSyncGroup::Start()
{
    std::lock_guard<std::mutex> g(m_lock);
    // An empty group ignores the request, so Playing does not turn true with nothing to play.
    if (m_memberCount > 0) {
        m_startRequest = true;
        m_playing = true;
    }
}

void CSyncGroup::Stop()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_stopRequest = true;
    m_playing = false;
}

void CSyncGroup::Pause()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_pauseRequest = true;
}

void CSyncGroup::Resume()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_resumeRequest = true;
}

// Tells what was last requested rather than what the device does: Start sets the flag and Stop
// clears it at once, before the thread has acted, and Pause leaves it as it is.
bool CSyncGroup::Playing()
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_playing;
}

float CSyncGroup::TrackPos()
{
    int32_t rate = 44100;
    if (m_memberCount > 0) {
        CAudioSound* s = m_members[0]->pending;
        if (s != nullptr) {
            // Sound info is read on first need. If the rate is still unknown afterwards, 44100
            // stays in place, so the division below never sees zero.
            if (s->sampleRate <= 0)
                Ogg_Audio().ReadInfo(s);
            if (s->sampleRate > 0)
                rate = s->sampleRate;
        }
    }
    int64_t offset = Audio_Device()->SampleOffset(m_source);
    std::lock_guard<std::mutex> g(m_lock);
    return static_cast<float>(static_cast<double>(offset + m_base) / rate);
}

// Adds n 16-bit values to the mix while the gain moves in a line from g0 towards g1. With n 8192,
// g0 0 and g1 1, value 4096 gets gain 0.5, so a decoded 10000 adds 5000. The last value stops just
// short of g1, where the next block begins, so volume changes make no step. With n 0 the loop does
// not run and nothing is divided.
void CSyncGroup::MixBlock(const int16_t* decoded, int32_t n, float g0, float g1, int16_t* mix)
{
    for (int32_t i = 0; i < n; ++i) {
        float g = static_cast<float>(static_cast<double>(i) / n * (g1 - g0) + g0);
        int32_t v = static_cast<int32_t>(g * decoded[i] + mix[i]);
        // Loud members can add up past 16 bits: 30000 plus 10000 is held at 32767 instead of
        // wrapping to a negative value.
        if (v > 32767)
            v = 32767;
        if (v < -32767)
            v = -32767;
        mix[i] = static_cast<int16_t>(v);
    }
}

// Takes m_lock itself, so callers must not hold it; the mutex is not recursive. Text past 2047
// characters is dropped.
void CSyncGroup::Log(const std::string& text)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (m_log.size() < 2047)
        m_log += text.substr(0, 2047 - m_log.size());
}

void CSyncGroup::CloseMember(SOggChannel& c)
{
    c.stream.Close();
    c.state = 0;
    c.buffersPlayed = 0;
    std::lock_guard<std::mutex> g(m_lock);
    // Cleared last and under the lock, so whoever sees busy false there finds the stream already
    // closed.
    c.busy = false;
}

// Decodes one block of a member into its own half and mixes it in.
int32_t CSyncGroup::DecodeMember(SOggChannel& c, uint8_t* mixHalf)
{
    uint8_t* own = c.block.data();
    int32_t count = 0;
    std::string log;
    while (count < kOggHalf) {
        long n = c.stream.Read(own + count, kOggHalf - count);
        if (n < 0) {
            log += "ov_read error: " + std::to_string(n) + "\n";
            break;
        }
        if (n == 0) {
            // The group's loop flag decides this, not the member's OGG_LOOP bit. A looping member
            // wraps inside the block: with 6000 bytes left, the other 10384 come from its
            // beginning and no gap is heard.
            if (!m_loop)
                break;
            int32_t r = c.stream.RawSeek(0);
            if (r != 0) {
                log += "ov_raw_seek error " + std::to_string(r) + "\n";
                break;
            }
            continue;
        }
        count += static_cast<int32_t>(n);
    }
    if (!log.empty())
        Log(log);
    float g1 = c.current != nullptr ? c.current->gain : 0.0f;
    // Only the decoded part is mixed, so after a short read the rest of the half keeps what other
    // members put there. Saving g1 afterwards lets the next ramp start where this one ended.
    MixBlock(reinterpret_cast<const int16_t*>(own), count / 2, c.gain, g1, reinterpret_cast<int16_t*>(mixHalf));
    c.gain = g1;
    return count;
}

void CSyncGroup::OpenMembers(int32_t processed)
{
    std::string log;
    for (int32_t i = 0; i < processed; ++i) {
        SOggChannel& c = *m_members[i];
        if (c.current == nullptr)
            continue;
        // Starting at the sound's present gain keeps the first block from fading in.
        c.gain = c.current->gain;
        if (!c.Open(&log))
            continue;
        c.state = 2;
        c.buffersPlayed = 0;
        c.totalSamples = c.stream.TotalSamples();
        // A silent member stays open in state 2 without being decoded; DecodeNext moves it to the
        // right place once it can be heard.
        if (!Audible(c.current->gain))
            continue;
        if (DecodeMember(c, m_mix.data()) == 0)
            CloseMember(c);
    }
}

// Mixes the next block of each active member into mixHalf. The caller must have zeroed that half,
// and m_submitted must still be the first sample of the block.
void CSyncGroup::DecodeNext(int32_t processed, uint8_t* mixHalf)
{
    for (int32_t i = 0; i < processed; ++i) {
        SOggChannel& c = *m_members[i];
        if (c.state == 0 || c.current == nullptr)
            continue;
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!c.busy)
                continue;
        }
        // Both gains must be low to skip the work, so a member that was just turned down still
        // gets one block to fade out.
        if (!Audible(c.gain) && !Audible(c.current->gain))
            continue;
        // All members follow the group's sample count, each wrapped at its own length: 100000
        // submitted samples in a sound of 44100 give 11800. A member that was skipped while silent
        // is off this position and is moved by the seek below.
        int64_t target = c.totalSamples > 0 ? m_submitted % c.totalSamples : 0;
        ++c.buffersPlayed;
        if (c.stream.PcmTell() != target)
            c.stream.PcmSeek(target);
        if (DecodeMember(c, mixHalf) == 0)
            CloseMember(c);
    }
}

void CSyncGroup::ThreadProc()
{
    using Clock = std::chrono::steady_clock;
    IAudioDevice* d = Audio_Device();
    int32_t processedMembers = 0;
    int32_t samplesPerBlock = kOggHalf / 4;
    for (;;) {
        auto begin = Clock::now();
        // While suspended a round only sleeps, and requests stay set until the first round after
        // it.
        if (!g_OggSuspend.load()) {
            bool exit, start, stop, pause, resume;
            {
                std::lock_guard<std::mutex> g(m_lock);
                exit = m_exit;
                start = m_startRequest;
                stop = m_stopRequest;
                pause = m_pauseRequest;
                resume = m_resumeRequest;
                // Reading and clearing the flags under one lock means a request made meanwhile is
                // kept for the next round.
                m_startRequest = m_stopRequest = m_pauseRequest = m_resumeRequest = false;
                for (int32_t i = 0; i < m_memberCount; ++i) {
                    SOggChannel& c = *m_members[i];
                    m_snapshot[i] = c.command;
                    c.current = c.pending;
                    c.positionMs = static_cast<int32_t>(c.startPosition * 1000);
                    c.command = 0;
                }
            }
            if (exit)
                break;
            SourceState state = d->State(m_source);
            if (start) {
                std::memset(m_mix.data(), 0, m_mix.size());
                m_submitted = 0;
                processedMembers = 0;
                // Counts up to the last member that has a sound; empty ones in between are skipped
                // later by their null current.
                for (int32_t i = 0; i < m_memberCount; ++i)
                    if (m_members[i]->pending != nullptr)
                        processedMembers = i + 1;
                // A new start reopens every member from its beginning.
                for (int32_t i = 0; i < processedMembers; ++i) {
                    SOggChannel& c = *m_members[i];
                    c.stream.Close();
                    c.state = 0;
                    std::lock_guard<std::mutex> g(m_lock);
                    c.busy = c.current != nullptr;
                }
                m_half = 0;
                OpenMembers(processedMembers);
                SOggChannel& first = *m_members[0];
                // Member 0 sets the format of the whole mix. MixBlock converts nothing, so the
                // other members need the same rate and channel count.
                m_channels = first.stream.IsOpen() && first.stream.Channels() == 1 ? 1 : 2;
                m_rate = first.stream.IsOpen() ? first.stream.Rate() : 44100;
                SampleFormat f = m_channels == 1 ? SampleFormat::Mono16 : SampleFormat::Stereo16;
                // A block of 16384 bytes holds 4096 stereo or 8192 mono samples.
                samplesPerBlock = kOggHalf / (m_channels * 2);
                // As in OpenAL, only processed buffers can be unqueued, and stopping marks them
                // all as processed. They must leave the queue before they are filled again.
                d->Stop(m_source);
                int32_t queued = d->QueuedCount(m_source);
                for (int32_t i = 0; i < queued; ++i)
                    d->Unqueue(m_source);
                d->BufferData(m_buffers[0], f, m_mix.data(), kOggHalf, m_rate);
                // Moved on before DecodeNext, which takes its position from it and must decode the
                // second block here.
                m_submitted += samplesPerBlock;
                DecodeNext(processedMembers, m_mix.data() + kOggHalf);
                d->BufferData(m_buffers[1], f, m_mix.data() + kOggHalf, kOggHalf, m_rate);
                m_submitted += samplesPerBlock;
                d->Queue(m_source, m_buffers[0]);
                d->Queue(m_source, m_buffers[1]);
                m_base = m_submitted;
                d->Play(m_source);
                d->SetGain(m_source, 1);
                m_half = 0;
            } else if (stop) {
                d->Stop(m_source);
                int32_t queued = d->QueuedCount(m_source);
                for (int32_t i = 0; i < queued; ++i)
                    d->Unqueue(m_source);
                processedMembers = 0;
            } else if ((processedMembers > 0 && state == SourceState::Stopped) || state == SourceState::Playing) {
                SampleFormat f = m_channels == 1 ? SampleFormat::Mono16 : SampleFormat::Stereo16;
                int32_t processed = d->ProcessedCount(m_source);
                for (int32_t i = 0; i < processed; ++i) {
                    uint32_t b = d->Unqueue(m_source);
                    if (b == 0)
                        break;
                    m_base = m_submitted + samplesPerBlock;
                    uint8_t* half = m_mix.data() + m_half * kOggHalf;
                    // MixBlock adds to what is there, so the old block must be wiped first.
                    std::memset(half, 0, kOggHalf);
                    DecodeNext(processedMembers, half);
                    d->BufferData(b, f, half, kOggHalf, m_rate);
                    // Moved on only after decoding: in stereo the first refill decodes from 8192
                    // and leaves 12288 for the next.
                    m_submitted = m_base;
                    m_half ^= 1;
                    d->Queue(m_source, b);
                }
                if (state == SourceState::Stopped && processedMembers > 0) {
                    // The device does not start again by itself after running dry, even with the
                    // buffers refilled.
                    d->Play(m_source);
                    ++m_underruns;
                }
            }
            if (pause && state == SourceState::Playing)
                d->Pause(m_source);
            if (resume && state == SourceState::Paused)
                d->Play(m_source);
        }
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
        // A stereo block lasts about 93 ms at 44100 Hz, so several rounds pass between refills.
        if (spent < 16)
            std::this_thread::sleep_for(std::chrono::milliseconds(16 - spent));
    }
    d->Stop(m_source);
    for (auto& c : m_members)
        if (c->state != 0)
            CloseMember(*c);
}

// ---- Script-facing operations -------------------------------------------------

CSyncGroup* Audio_SyncGroup(int32_t index)
{
    auto& groups = Ogg_Audio().SyncGroups();
    return index >= 0 && index < static_cast<int32_t>(groups.size()) ? groups[index].get() : nullptr;
}

int32_t Audio_CreateSyncGroup(bool loop)
{
    if (!Audio_Active())
        return -1;
    auto& groups = Ogg_Audio().SyncGroups();
    size_t slot = 0;
    // Takes the first free slot, so indices of destroyed groups are used again. With 8 slots all
    // taken, the list grows to 16 and the new group gets index 8.
    while (slot < groups.size() && groups[slot] != nullptr)
        ++slot;
    if (slot == groups.size())
        groups.resize(groups.size() + 8);
    auto g = std::make_unique<CSyncGroup>();
    int32_t capacity = Ogg_Audio().ChannelsPerWorker();
    if (!g->Create(static_cast<int32_t>(slot), capacity > 0 ? capacity : 32, loop))
        return -1;
    groups[slot] = std::move(g);
    Audio_CheckALError("Audio_CreateSyncGroup");
    return static_cast<int32_t>(slot);
}

int32_t Audio_PlayInSyncGroup(int32_t groupIndex, int32_t soundId)
{
    if (!Audio_Active())
        return -1;
    CAudioSound* s = Audio_GetSound(soundId);
    if (s == nullptr) {
        Audio_Log("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    // Members are read through the Ogg decoder, so plain PCM sounds cannot join.
    if (!s->compressed && !s->streamed) {
        Audio_Log("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(s->audioGroup)) {
        Audio_Log("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), s->audioGroup);
        return -1;
    }
    Ogg_ResolvePath(s);
    return Ogg_Audio().PlaySound(-1, s, false, 0, 1, groupIndex);
}

void Audio_StartSyncGroup(int32_t index)
{
    if (CSyncGroup* g = Audio_SyncGroup(index))
        g->Start();
}

void Audio_StopSyncGroup(int32_t index)
{
    if (CSyncGroup* g = Audio_SyncGroup(index))
        g->Stop();
}

void Audio_PauseSyncGroup(int32_t index)
{
    if (CSyncGroup* g = Audio_SyncGroup(index))
        g->Pause();
}

void Audio_ResumeSyncGroup(int32_t index)
{
    if (CSyncGroup* g = Audio_SyncGroup(index))
        g->Resume();
}

bool Audio_SyncGroupIsPlaying(int32_t index)
{
    CSyncGroup* g = Audio_Active() ? Audio_SyncGroup(index) : nullptr;
    return g != nullptr && g->Playing();
}

float Audio_SyncGroupGetTrackPos(int32_t index)
{
    CSyncGroup* g = Audio_SyncGroup(index);
    return g != nullptr ? g->TrackPos() : -1.0f;
}

void Audio_DestroySyncGroup(int32_t index)
{
    auto& groups = Ogg_Audio().SyncGroups();
    // Destroying the group waits for its thread to end. The slot is left empty rather than
    // removed, so other groups keep their index.
    if (index >= 0 && index < static_cast<int32_t>(groups.size()))
        groups[index].reset();
}
