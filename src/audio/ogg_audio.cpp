// Compressed and streamed sounds decoded while they play by four worker threads.
#include "audio/ogg_audio.h"

#include <chrono>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/sync_group.h"

// Read by each worker at the start of its pass; SuspendThreads sets it and ResumeThreads clears
// it.
std::atomic<bool> g_OggSuspend{false};

namespace {

SampleFormat Format16(int32_t channels) { return channels == 1 ? SampleFormat::Mono16 : SampleFormat::Stereo16; }

}  // namespace

COggAudio& Ogg_Audio()
{
    static COggAudio audio;
    return audio;
}

// When the file is not found the path stays empty, and PlaySound refuses such a sound.
void Ogg_ResolvePath(CAudioSound* sound)
{
    if (!sound->streamed || !sound->resolvedPath.empty())
        return;
    std::string path;
    if (g_AudioHostHooks.gameFile(sound->fileName.c_str(), &path))
        sound->resolvedPath = path;
}

// ---- Channel ------------------------------------------------------------------

void SOggChannel::Setup(uint32_t sourceName, int32_t index)
{
    IAudioDevice* d = Audio_Device();
    source = sourceName;
    sourceIndex = index;
    for (uint32_t& b : buffers)
        b = d != nullptr ? d->GenBuffer() : 0;
    // One block holds two halves, so the two buffers are decoded into separate areas.
    block.assign(2 * kOggHalf, 0);
}

void SOggChannel::Release()
{
    stream.Close();
    if (IAudioDevice* d = Audio_Device())
        for (uint32_t& b : buffers)
            if (b != 0)
                d->DeleteBuffer(b);
    buffers[0] = buffers[1] = 0;
}

// Opens from the file or from memory according to current, which the worker sets before calling
// Start. Messages are appended to log instead of printed, because this runs on a worker and the
// main thread does the printing.
bool SOggChannel::Open(std::string* log)
{
    if (current == nullptr)
        return false;
    if (current->streamed) {
        int32_t r = stream.OpenFile(current->resolvedPath);
        if (r == -1) {
            *log += "Could not open Ogg file " + current->resolvedPath + "\n";
            return false;
        }
        if (r != 0) {
            *log += "ov_open error " + std::to_string(r) + "\n";
            return false;
        }
        return true;
    }
    int32_t r = stream.OpenMemory(current->sampleData, current->sampleLength);
    if (r != 0) {
        *log += "ov_open_callbacks error " + std::to_string(r) + "\n";
        return false;
    }
    return true;
}

void SOggChannel::Stop()
{
    if (state == 0)
        return;
    if (IAudioDevice* d = Audio_Device()) {
        // The source is stopped before its queue is emptied, since OpenAL-style queues let go only
        // of processed buffers and stopping marks them all as processed.
        d->Stop(source);
        int32_t queued = d->QueuedCount(source);
        for (int32_t i = 0; i < queued; ++i)
            d->Unqueue(source);
    }
    stream.Close();
    state = 0;
    buffersPlayed = 0;
}

// Decodes one half of the block into a device buffer and switches halves for the next call.
// Returns the bytes decoded; 0 means there is nothing to queue, and callers treat it as the end. A
// read error also returns 0, dropping what this call had already decoded.
int32_t SOggChannel::FillBuffer(uint32_t buffer, bool loop, std::string* log)
{
    uint8_t* target = block.data() + half * kOggHalf;
    int32_t count = 0;
    while (count < kOggHalf) {
        long n = stream.Read(target + count, kOggHalf - count);
        if (n < 0) {
            *log += "ov_read error: " + std::to_string(n) + "\n";
            half ^= 1;
            return 0;
        }
        // A looping sound goes back to its start in the middle of the buffer, so there is no gap:
        // if it ends 1000 bytes short, its first 1000 bytes fill the rest. A failed seek keeps
        // what was read.
        if (n == 0) {
            if (!loop)
                break;
            int32_t r = stream.RawSeek(0);
            if (r != 0) {
                *log += "ov_raw_seek error " + std::to_string(r) + "\n";
                break;
            }
            continue;
        }
        count += static_cast<int32_t>(n);
    }
    if (count > 0)
        if (IAudioDevice* d = Audio_Device())
            d->BufferData(buffer, Format16(stream.Channels()), target, count, stream.Rate());
    half ^= 1;
    return count;
}

// ---- Worker -------------------------------------------------------------------

COggThread::~COggThread() { Shutdown(); }

// Worker w takes sources w, w + workerCount and so on, the layout GetThread assumes. With 4
// workers of 8 channels, worker 1 holds 1, 5, up to 29; that last one must exist or nothing is
// created.
bool COggThread::Create(int32_t workerIndex, int32_t workerCount, int32_t channelCount)
{
    const std::vector<uint32_t>& sources = Audio_Voices().sources;
    int32_t last = workerIndex + workerCount * (channelCount - 1);
    if (channelCount <= 0 || last >= static_cast<int32_t>(sources.size()))
        return false;
    m_channels.clear();
    for (int32_t k = 0; k < channelCount; ++k) {
        auto c = std::make_unique<SOggChannel>();
        int32_t s = workerIndex + workerCount * k;
        c->Setup(sources[s], s);
        m_channels.push_back(std::move(c));
    }
    m_snapshot.assign(channelCount, 0);
    m_log.clear();
    m_exit = false;
    m_index = workerIndex;
    try {
        // The thread starts last because ThreadProc reads the channels, the snapshot and m_exit at
        // once.
        m_thread = std::thread([this] { ThreadProc(); });
    } catch (const std::exception&) {
        Audio_Log("Error %d creating ogg thread\n", 0);
        // The device buffers already made are released, and m_created stays false, so a later
        // GetThread tries again.
        for (auto& c : m_channels)
            c->Release();
        m_channels.clear();
        return false;
    }
    m_created = true;
    return true;
}

void COggThread::Shutdown()
{
    if (!m_created)
        return;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_exit = true;
    }
    // The worker must have ended before its channels are released, since it uses them without the
    // lock while decoding.
    m_thread.join();
    for (auto& c : m_channels)
        c->Release();
    m_channels.clear();
    m_created = false;
}

// Takes no lock: Play, Stop and others call it while holding m_lock, which cannot be taken twice.
SOggChannel* COggThread::Channel(int32_t slot)
{
    return slot >= 0 && slot < static_cast<int32_t>(m_channels.size()) ? m_channels[slot].get() : nullptr;
}

// Only leaves a command; the worker carries it out on its next pass. A plain assignment replaces
// any command still waiting, and a start offset of 0 or less means from the beginning.
void COggThread::Play(int32_t slot, CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask)
{
    std::lock_guard<std::mutex> g(m_lock);
    SOggChannel* c = Channel(slot);
    if (c == nullptr)
        return;
    c->command = loop ? OGG_PLAY | OGG_LOOP : OGG_PLAY;
    if (startOffset > 0)
        c->command |= OGG_SEEK;
    else
        startOffset = 0;
    c->startPosition = startOffset;
    // The sound goes to pending because the worker may still be decoding current.
    c->pending = sound;
    c->listenerMask = listenerMask;
    // Set here and not by the worker, so that Update does not take a voice still waiting to start
    // for a finished one.
    c->busy = true;
    c->buffersPlayed = 0;
}

// Replaces a play not yet taken, so that sound never starts. The channel stays busy until the
// worker handles the stop.
void COggThread::Stop(int32_t slot)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (SOggChannel* c = Channel(slot))
        c->command = OGG_STOP;
}

void COggThread::Seek(int32_t slot, float seconds)
{
    std::lock_guard<std::mutex> g(m_lock);
    if (SOggChannel* c = Channel(slot)) {
        // Added to the waiting command, so a seek right after a play starts the sound at that
        // position.
        c->command |= OGG_SEEK;
        c->startPosition = seconds;
    }
}

void COggThread::SetPaused(int32_t slot, bool paused)
{
    std::lock_guard<std::mutex> g(m_lock);
    SOggChannel* c = Channel(slot);
    // Only a play still waiting can carry the paused flag; a source already started is paused on
    // the device by COggAudio::SetPaused.
    if (c == nullptr || (c->command & OGG_PLAY) == 0)
        return;
    if (paused)
        c->command |= OGG_PAUSED;
    else
        c->command &= static_cast<uint8_t>(~OGG_PAUSED);
}

bool COggThread::Busy(int32_t slot)
{
    std::lock_guard<std::mutex> g(m_lock);
    SOggChannel* c = Channel(slot);
    return c != nullptr && c->busy;
}

std::string COggThread::TakeLog()
{
    std::lock_guard<std::mutex> g(m_lock);
    std::string t;
    t.swap(m_log);
    return t;
}

// A pending sound counts as used too, since the worker will read it on its next pass.
bool COggThread::UsesSound(const CAudioSound* sound)
{
    std::lock_guard<std::mutex> g(m_lock);
    for (auto& c : m_channels)
        if (c->busy && (c->current == sound || c->pending == sound))
            return true;
    return false;
}

// Takes m_lock itself, so it must not be called while the lock is held. Text past the limit is cut
// off.
void COggThread::Log(const std::string& text)
{
    if (text.empty())
        return;
    std::lock_guard<std::mutex> g(m_lock);
    // The log keeps at most 2047 characters until the main thread prints it.
    if (m_log.size() < 2047)
        m_log += text.substr(0, 2047 - m_log.size());
}

// The signal that a channel is done: Update finishes the voice of a channel that is no longer
// busy.
void COggThread::ClearBusy(SOggChannel& c)
{
    std::lock_guard<std::mutex> g(m_lock);
    c.busy = false;
}

// Decodes both buffers before playing, so the second is ready when the first runs out. A sound
// that fits in one buffer queues just that one, and one that yields nothing is closed and its
// channel freed.
void COggThread::FillAndQueue(SOggChannel& c, bool loop)
{
    std::string log;
    IAudioDevice* d = Audio_Device();
    c.half = 0;
    if (c.FillBuffer(c.buffers[0], loop, &log) == 0) {
        Log(log);
        c.Stop();
        ClearBusy(c);
        return;
    }
    bool second = c.FillBuffer(c.buffers[1], loop, &log) > 0;
    Log(log);
    d->Queue(c.source, c.buffers[0]);
    if (second)
        d->Queue(c.source, c.buffers[1]);
    d->Play(c.source);
}

void COggThread::Start(SOggChannel& c, bool loop, int32_t milliseconds, bool paused)
{
    std::string log;
    if (!c.Open(&log)) {
        // A channel that cannot open its sound is free again.
        Log(log);
        ClearBusy(c);
        return;
    }
    IAudioDevice* d = Audio_Device();
    // State 1 plays once, 2 loops, 3 has no more to decode but may still be sounding, and 0 is
    // idle.
    c.state = loop ? 2 : 1;
    c.buffersPlayed = 0;
    // A directly attached buffer is removed before queueing. Device looping is off because
    // FillBuffer does the looping; the device would repeat only the queued pieces.
    d->SetBuffer(c.source, 0);
    d->SetLooping(c.source, false);
    if (milliseconds > 0)
        c.stream.TimeSeek(milliseconds);
    FillAndQueue(c, loop);
    // A pause asked before the worker took the play command holds.
    if (paused && c.state != 0)
        d->Pause(c.source);
}

void COggThread::SeekChannel(SOggChannel& c, int32_t milliseconds)
{
    if (c.state == 0)
        return;
    IAudioDevice* d = Audio_Device();
    // Noted before the stop, which loses it, so that a paused sound is still paused after the
    // seek.
    bool paused = d->State(c.source) == SourceState::Paused;
    d->Stop(c.source);
    int32_t queued = d->QueuedCount(c.source);
    for (int32_t i = 0; i < queued; ++i)
        d->Unqueue(c.source);
    c.buffersPlayed = 0;
    c.stream.TimeSeek(milliseconds);
    FillAndQueue(c, c.state == 2);
    if (c.state != 0 && paused)
        d->Pause(c.source);
}

// Decodes each played buffer again and queues it behind the other. Once a fill gives 0 the state
// becomes 3 and nothing more is decoded, but the channel is kept until the last queued buffer has
// sounded.
void COggThread::Refill(SOggChannel& c, bool loop)
{
    IAudioDevice* d = Audio_Device();
    std::string log;
    int32_t processed = d->ProcessedCount(c.source);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t b = d->Unqueue(c.source);
        if (b == 0)
            break;
        ++c.buffersPlayed;
        if (c.state == 3 || c.FillBuffer(b, loop, &log) == 0)
            c.state = 3;
        else
            d->Queue(c.source, b);
    }
    Log(log);
    // A stopped source is either finished, in state 3, or ran dry before this pass came round; in
    // that case it is started again on the new buffers.
    if (d->State(c.source) == SourceState::Stopped) {
        if (c.state == 3) {
            c.Stop();
            ClearBusy(c);
        } else {
            d->Play(c.source);
        }
    }
}

// Each pass takes the waiting commands under the lock, then carries them out and refills the
// playing channels without it, so slow decoding does not hold up callers. After the exit flag ends
// the loop, channels still playing are stopped.
void COggThread::ThreadProc()
{
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> pausedBits(m_channels.size(), 0);
    for (;;) {
        auto begin = Clock::now();
        // Published each pass so that SuspendThreads can see the worker has reached the flag.
        // Commands given while suspended wait in their channels.
        m_suspended = g_OggSuspend.load();
        if (!m_suspended) {
            bool exit;
            {
                std::lock_guard<std::mutex> g(m_lock);
                exit = m_exit;
                for (size_t i = 0; i < m_channels.size(); ++i) {
                    SOggChannel& c = *m_channels[i];
                    m_snapshot[i] = c.command;
                    // Only a play changes the current sound; a seek goes on with the one already
                    // open.
                    if (c.command & OGG_PLAY)
                        c.current = c.pending;
                    // Seconds become whole milliseconds: 1.5 gives 1500.
                    c.positionMs = static_cast<int32_t>(c.startPosition * 1000);
                    c.command = 0;
                }
            }
            if (exit)
                break;
            for (size_t i = 0; i < m_channels.size(); ++i) {
                SOggChannel& c = *m_channels[i];
                uint8_t cmd = m_snapshot[i];
                if (cmd == 0 && c.state == 0)
                    continue;
                // A play on an active channel must first stop the old sound, or its buffers would
                // still be queued and its stream open.
                if (((cmd & OGG_PLAY) || cmd == OGG_STOP) && c.state != 0)
                    c.Stop();
                if (cmd == OGG_STOP) {
                    // A stop also frees a channel that had not started.
                    ClearBusy(c);
                    continue;
                }
                if (cmd & OGG_PLAY)
                    Start(c, (cmd & OGG_LOOP) != 0, (cmd & OGG_SEEK) ? c.positionMs : 0, (cmd & OGG_PAUSED) != 0);
                else if (cmd & OGG_SEEK)
                    SeekChannel(c, c.positionMs);
                // Reached in the pass that starts a sound as well as in later ones.
                if (c.state != 0)
                    Refill(c, c.state == 2);
            }
        }
        auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
        // Keeps passes about 16 ms apart: one that took 5 ms sleeps 11, a longer one goes straight
        // on.
        if (spent < 16)
            std::this_thread::sleep_for(std::chrono::milliseconds(16 - spent));
    }
    for (auto& c : m_channels)
        if (c->state != 0) {
            c->Stop();
            ClearBusy(*c);
        }
}

// ---- Manager ------------------------------------------------------------------

void COggAudio::Init(int32_t workerCount, int32_t sourceCount)
{
    m_workerCount = workerCount;
    // Rounded down so that every worker has the same number of channels: 30 sources over 4 workers
    // give 28, 7 each. Threads are not started here but by GetThread.
    m_channelCount = workerCount * (sourceCount / workerCount);
    m_workers.clear();
    for (int32_t i = 0; i < workerCount; ++i)
        m_workers.push_back(std::make_unique<COggThread>());
}

// Maps a source to its worker by remainder and to its slot by division: with 4 workers, source 9
// is slot 2 of worker 1. The worker's thread is created on first use, and null means a source out
// of range or a failed creation.
COggThread* COggAudio::GetThread(int32_t source, int32_t* slot)
{
    if (m_workerCount <= 0 || source < 0 || source >= m_channelCount)
        return nullptr;
    *slot = source / m_workerCount;
    COggThread* w = m_workers[source % m_workerCount].get();
    if (!w->Created() && !w->Create(source % m_workerCount, m_workerCount, m_channelCount / m_workerCount))
        return nullptr;
    return w;
}

// Without a sync group the result is the slot within the worker, not the source, or -1 on failure.
// With a group, the group's own result is returned, or 0 when there is no such group.
int32_t COggAudio::PlaySound(int32_t source, CAudioSound* sound, bool loop, float startOffset, int32_t listenerMask,
                             int32_t syncGroup)
{
    if (sound->streamed && sound->resolvedPath.empty()) {
        Audio_Log("COggAudio::PlaySound- could not find audio file for sound %s\n", sound->fileName.c_str());
        return -1;
    }
    if (syncGroup == -1) {
        int32_t slot = 0;
        COggThread* w = GetThread(source, &slot);
        if (w == nullptr)
            return -1;
        w->Play(slot, sound, loop, startOffset, listenerMask);
        return slot;
    }
    if (syncGroup < 0 || syncGroup >= static_cast<int32_t>(m_groups.size()) || m_groups[syncGroup] == nullptr)
        return 0;
    return m_groups[syncGroup]->AddSound(sound, loop, startOffset, listenerMask);
}

void COggAudio::StopSound(int32_t source)
{
    int32_t slot = 0;
    if (COggThread* w = GetThread(source, &slot))
        w->Stop(slot);
}

void COggAudio::SetPosition(int32_t source, float seconds)
{
    int32_t slot = 0;
    if (COggThread* w = GetThread(source, &slot))
        w->Seek(slot, seconds);
}

// Pausing or resuming acts on a source that plays (or is paused); before the
// worker has started it, the paused bit of the pending play command is set.
void COggAudio::SetPaused(int32_t source, bool paused)
{
    IAudioDevice* d = Audio_Device();
    int32_t slot = 0;
    COggThread* w = GetThread(source, &slot);
    if (w == nullptr || d == nullptr)
        return;
    uint32_t name = w->Channel(slot)->source;
    SourceState s = d->State(name);
    // The device is asked first: a source already started is paused or resumed at once, without
    // waiting for the worker.
    if (s == SourceState::Playing || s == SourceState::Paused) {
        if (paused && s == SourceState::Playing)
            d->Pause(name);
        else if (!paused && s == SourceState::Paused)
            d->Play(name);
        return;
    }
    w->SetPaused(slot, paused);
}

void COggAudio::PauseSound(int32_t source) { SetPaused(source, true); }

void COggAudio::ResumeSound(int32_t source) { SetPaused(source, false); }

// The main thread's part of the work: prints what the workers logged, finishes voices whose
// channel is done, and frees destroyed sounds.
void COggAudio::Update(std::vector<CAudioVoice*>& voices)
{
    for (size_t wi = 0; wi < m_workers.size(); ++wi) {
        COggThread* w = m_workers[wi].get();
        if (!w->Created())
            continue;
        std::string log = w->TakeLog();
        if (!log.empty())
            Audio_Log("(%d): %s", static_cast<int32_t>(wi), log.c_str());
        for (int32_t slot = 0; slot < w->ChannelCount(); ++slot) {
            int32_t s = w->Channel(slot)->sourceIndex;
            // Source numbers rise with the slot, so the later slots are out of range too.
            if (s >= static_cast<int32_t>(voices.size()))
                break;
            CAudioVoice* v = voices[s];
            if (v != nullptr && v->active && v->streamed && !w->Busy(slot))
                v->Finish();
        }
    }
    std::vector<CAudioSound*>& streams = Audio_Sounds().streams;
    for (size_t i = streams.size(); i-- > 0;) {
        CAudioSound* s = streams[i];
        // A destroyed sound is kept until no worker has it as current or pending, because the
        // workers read its data. Its entry becomes null rather than being erased, which keeps the
        // other indexes.
        if (s != nullptr && s->destroyed && !SoundInUse(s)) {
            s->Free();
            delete s;
            streams[i] = nullptr;
        }
    }
}

bool COggAudio::SoundInUse(const CAudioSound* sound)
{
    for (auto& w : m_workers)
        if (w->Created() && w->UsesSound(sound))
            return true;
    return false;
}

void COggAudio::ReadInfo(CAudioSound* sound)
{
    if (sound->streamed && sound->resolvedPath.empty()) {
        std::string mapped;
        if (!g_AudioHostHooks.gameFile(sound->fileName.c_str(), &mapped) || mapped.empty()) {
            // the name and where it was looked for in the game folder
            Audio_Log("can't find file for %s at %s\n", sound->fileName.c_str(), mapped.c_str());
            return;
        }
        sound->resolvedPath = mapped;
    }
    OggStream s;
    int32_t r = sound->streamed ? s.OpenFile(sound->resolvedPath) : s.OpenMemory(sound->sampleData, sound->sampleLength);
    if (r != 0)
        return;
    int64_t total = s.TotalSamples();
    sound->sampleRate = s.Rate();
    sound->channels = s.Channels();
    // A negative total means the length is unknown and is stored as 0. Otherwise 88200 samples at
    // 44100 per second give a length of 2 seconds.
    sound->totalSamples = total < 0 ? 0 : total;
    sound->length = total < 0 || sound->sampleRate <= 0 ? 0.0f : static_cast<float>(total) / static_cast<float>(sound->sampleRate);
}

// Unlike GetThread this never starts a worker; a source whose worker has not been created gives
// null.
SOggChannel* COggAudio::FindChannel(int32_t source, int32_t syncGroup)
{
    if (syncGroup == -1) {
        if (m_workerCount <= 0 || source < 0 || source >= m_channelCount)
            return nullptr;
        COggThread* w = m_workers[source % m_workerCount].get();
        return w->Created() ? w->Channel(source / m_workerCount) : nullptr;
    }
    if (syncGroup < 0 || syncGroup >= static_cast<int32_t>(m_groups.size()) || m_groups[syncGroup] == nullptr)
        return nullptr;
    return m_groups[syncGroup]->FindMember(source);
}

// Returns only once each created worker has reported the flag, which it does between passes, so
// none is in the middle of decoding or using the device.
void COggAudio::SuspendThreads()
{
    g_OggSuspend = true;
    for (size_t i = 0; i < m_workers.size(); ++i) {
        if (!m_workers[i]->Created())
            continue;
        while (!m_workers[i]->Suspended())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Audio_Log("Ogg thread %d suspended\n", static_cast<int32_t>(i));
    }
}

void COggAudio::ResumeThreads() { g_OggSuspend = false; }

// Each worker is joined before it is destroyed, and zeroing the counts makes GetThread refuse
// every source until Init runs again.
void COggAudio::Shutdown()
{
    for (auto& w : m_workers)
        w->Shutdown();
    m_workers.clear();
    m_workerCount = 0;
    m_channelCount = 0;
    for (auto& g : m_groups)
        if (g != nullptr)
            g->Shutdown();
    m_groups.clear();
}
