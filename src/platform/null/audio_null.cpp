// The null audio device: sources, buffers and queues in tables, moved on by frame time.
#include "platform/null/audio_null.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace {

// Keeps only the description of the sound. The samples themselves are not stored, since playback
// here needs nothing but lengths.
struct NullBuffer {
    AudioBufferInfo info;
    double Seconds() const
    {
        // A frame is one sample for every channel: 2 channels of 16 bits make 4 bytes, so 176400
        // bytes at 44100 Hz last 1.0 second. A trailing partial frame is dropped by the integer
        // division, and a zero frame size or rate gives 0 instead of a division by zero.
        int32_t frame = info.channels * info.bits / 8;
        return frame > 0 && info.frequency > 0 ? static_cast<double>(info.size / frame) / info.frequency : 0.0;
    }
};

// The first `processed` entries of `queue` have been played and wait to be unqueued; the entry at
// index `processed` is the current one. When `processed` equals the queue's size, nothing is left
// to play. A nonzero `view.buffer` means one buffer attached by SetBuffer, and 0 means a source
// fed through Queue.
struct NullSource {
    NullSourceView view;
    float velocity[3] = {0, 0, 0};
    double offset = 0;  // seconds into the current buffer
    std::deque<uint32_t> queue;
    int32_t processed = 0;
};

// A capture stream keeps at most its ring's worth of the newest samples.
struct NullCapture : ICaptureStream {
    std::string device;
    size_t capacity = 0;
    bool running = false;
    std::deque<int16_t> ring;
    // Points at s_captureLock, set by OpenCapture. Feed changes the ring under the same mutex.
    std::mutex* lock = nullptr;
    void Start() override { running = true; }
    void Stop() override { running = false; }
    int32_t Available() override
    {
        std::lock_guard<std::mutex> g(*lock);
        return static_cast<int32_t>(ring.size());
    }
    bool Read(int16_t* dest, int32_t count) override
    {
        std::lock_guard<std::mutex> g(*lock);
        // All or nothing: asking for 5 values when 4 are there returns false and leaves both
        // `dest` and the ring as they were.
        if (count < 0 || static_cast<size_t>(count) > ring.size())
            return false;
        std::copy_n(ring.begin(), count, dest);
        ring.erase(ring.begin(), ring.begin() + count);
        return true;
    }
    ~NullCapture() override;
};

class NullAudioDevice;
// The most recently created device that still exists as such, used by the AudioNull_ functions to
// reach it without a pointer from the caller.
NullAudioDevice* s_null = nullptr;
std::vector<std::string> s_captureNames;
// Not owned: the callers of OpenCapture hold the streams, and each stream takes itself out of this
// list when destroyed.
std::vector<NullCapture*> s_captures;
std::mutex s_captureLock;

NullCapture::~NullCapture()
{
    // Feed holds this lock for its whole walk, so a stream cannot go away while samples are being
    // added to it.
    std::lock_guard<std::mutex> g(s_captureLock);
    s_captures.erase(std::remove(s_captures.begin(), s_captures.end(), this), s_captures.end());
}

class NullAudioDevice : public IAudioDevice {
public:
    NullAudioDevice() { s_null = this; }
    ~NullAudioDevice() override
    {
        // If a newer device has taken over s_null, destroying the older one must not clear it.
        if (s_null == this)
            s_null = nullptr;
    }
    const char* Name() const override { return "null"; }

    bool GenSources(int32_t count, uint32_t* out) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (int32_t i = 0; i < count; ++i) {
            // Sources and buffers draw from one counter, so a source and a buffer do not share a
            // number. It starts at 1 because 0 stands for no buffer.
            out[i] = m_next++;
            m_sources[out[i]] = NullSource{};
        }
        return true;
    }
    void DeleteSources(int32_t count, const uint32_t* sources) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (int32_t i = 0; i < count; ++i)
            m_sources.erase(sources[i]);
    }
    uint32_t GenBuffer() override
    {
        std::lock_guard<std::mutex> g(m_lock);
        uint32_t id = m_next++;
        m_buffers[id] = NullBuffer{};
        return id;
    }
    void DeleteBuffer(uint32_t buffer) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Sources that still queue this buffer keep its number. Later lookups find nothing and
        // count it as having no length.
        m_buffers.erase(buffer);
    }
    bool IsBuffer(uint32_t buffer) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_buffers.count(buffer) != 0;
    }
    bool BufferData(uint32_t buffer, SampleFormat format, const void*, int32_t bytes, int32_t rate) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_buffers.find(buffer);
        // A refused call leaves the buffer's earlier description in place. Zero bytes are accepted
        // and give a buffer of length 0.
        if (it == m_buffers.end() || bytes < 0 || rate <= 0)
            return Fail();
        it->second.info = {bytes, SampleFormat_Bytes(format) * 8, SampleFormat_Channels(format), rate};
        return true;
    }
    bool BufferInfo(uint32_t buffer, AudioBufferInfo* out) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_buffers.find(buffer);
        if (it == m_buffers.end())
            return Fail();
        *out = it->second.info;
        return true;
    }

    void SetBuffer(uint32_t source, uint32_t buffer) override
    {
        // Replaces the whole queue with this one buffer, or empties it for 0, and starts from the
        // beginning. The play state stays as it is.
        With(source, [&](NullSource& s) {
            s.view.buffer = buffer;
            s.queue.clear();
            s.processed = 0;
            s.offset = 0;
            if (buffer != 0)
                s.queue.push_back(buffer);
        });
    }
    uint32_t AttachedBuffer(uint32_t source) override
    {
        uint32_t v = 0;
        With(source, [&](NullSource& s) {
            // The buffer now playing; once all are played, the last one in the queue; 0 for an
            // empty queue.
            if (s.processed < static_cast<int32_t>(s.queue.size()))
                v = s.queue[static_cast<size_t>(s.processed)];
            else if (!s.queue.empty())
                v = s.queue.back();
        });
        return v;
    }
    void SetLooping(uint32_t source, bool loop) override { With(source, [&](NullSource& s) { s.view.looping = loop; }); }
    void SetGain(uint32_t source, float gain) override
    {
        With(source, [&](NullSource& s) {
            s.view.gain = gain;
            // Counts every call, including one that sets the gain it already had.
            ++s.view.gainSets;
        });
    }
    float GetGain(uint32_t source) override
    {
        float v = 0;
        With(source, [&](NullSource& s) { v = s.view.gain; });
        return v;
    }
    void SetPitch(uint32_t source, float pitch) override { With(source, [&](NullSource& s) { s.view.pitch = pitch; }); }
    float GetPitch(uint32_t source) override
    {
        float v = 1;
        With(source, [&](NullSource& s) { v = s.view.pitch; });
        return v;
    }
    void SetRelative(uint32_t source, bool relative) override { With(source, [&](NullSource& s) { s.view.relative = relative; }); }
    void SetPosition(uint32_t source, float x, float y, float z) override
    {
        With(source, [&](NullSource& s) {
            s.view.position[0] = x;
            s.view.position[1] = y;
            s.view.position[2] = z;
        });
    }
    void SetVelocity(uint32_t source, float x, float y, float z) override
    {
        With(source, [&](NullSource& s) {
            s.velocity[0] = x;
            s.velocity[1] = y;
            s.velocity[2] = z;
        });
    }
    void SetFalloff(uint32_t source, float reference, float maximum, float rolloff) override
    {
        With(source, [&](NullSource& s) {
            s.view.reference = reference;
            s.view.maximum = maximum;
            s.view.rolloff = rolloff;
        });
    }
    void SetMaxDistance(uint32_t source, float maximum) override { With(source, [&](NullSource& s) { s.view.maximum = maximum; }); }
    void Play(uint32_t source) override
    {
        With(source, [&](NullSource& s) {
            // Only a stopped source is rewound. A paused one resumes where it was, and a new one
            // keeps an offset set before its first Play.
            if (s.view.state == SourceState::Stopped) {
                // A replay starts the queue again from its first buffer.
                s.processed = 0;
                s.offset = 0;
            }
            s.view.state = SourceState::Playing;
        });
    }
    void Stop(uint32_t source) override
    {
        With(source, [&](NullSource& s) {
            // A source that was never played and has nothing queued stays Initial. Otherwise every
            // buffer is marked as processed, so the caller can unqueue them all after a stop.
            if (s.view.state != SourceState::Initial || !s.queue.empty()) {
                s.view.state = SourceState::Stopped;
                s.processed = static_cast<int32_t>(s.queue.size());
                s.offset = 0;
            }
        });
    }
    void Pause(uint32_t source) override
    {
        With(source, [&](NullSource& s) {
            // Pausing a source that is not playing changes nothing, so a stopped one stays
            // stopped.
            if (s.view.state == SourceState::Playing)
                s.view.state = SourceState::Paused;
        });
    }
    SourceState State(uint32_t source) override
    {
        SourceState v = SourceState::Initial;
        With(source, [&](NullSource& s) { v = s.view.state; });
        return v;
    }
    void SetSecOffset(uint32_t source, float seconds) override { With(source, [&](NullSource& s) { s.offset = seconds; }); }
    // Offsets count from the start of the queue, as a mixer's do: buffers
    // played but not yet unqueued are part of the position.
    float SecOffset(uint32_t source) override
    {
        float v = 0;
        With(source, [&](NullSource& s) {
            // With every buffer played there is no current one, and the position reads as 0.
            if (s.processed >= static_cast<int32_t>(s.queue.size()))
                return;
            // Two played buffers of 0.5 seconds each and an offset of 0.25 into the third give
            // 1.25. After one Unqueue the same moment reads 0.75.
            double played = 0;
            for (int32_t i = 0; i < s.processed && i < static_cast<int32_t>(s.queue.size()); ++i)
                played += BufferSeconds(s.queue[static_cast<size_t>(i)]);
            v = static_cast<float>(played + s.offset);
        });
        return v;
    }
    int32_t SampleOffset(uint32_t source) override
    {
        int32_t v = 0;
        With(source, [&](NullSource& s) {
            if (s.processed >= static_cast<int32_t>(s.queue.size()))
                return;
            auto it = m_buffers.find(s.queue[static_cast<size_t>(s.processed)]);
            if (it == m_buffers.end())
                return;
            // The offset is converted at the current buffer's rate, so 0.5 seconds at 22050 Hz is
            // 11025 frames. Frames of the buffers played before it are then added, summed in 64
            // bits before the result is narrowed.
            int64_t frames = static_cast<int64_t>(s.offset * it->second.info.frequency);
            for (int32_t i = 0; i < s.processed; ++i)
                frames += BufferFrames(s.queue[static_cast<size_t>(i)]);
            v = static_cast<int32_t>(frames);
        });
        return v;
    }
    bool Queue(uint32_t source, uint32_t buffer) override
    {
        bool ok = false;
        With(source, [&](NullSource& s) {
            if (m_buffers.count(buffer) == 0)
                return;
            // Turns the source into a queued one: FrameElapsed then steps through the buffers and
            // no longer loops, whatever the looping flag says.
            s.view.buffer = 0;
            s.queue.push_back(buffer);
            ok = true;
        });
        return ok || Fail();
    }
    int32_t QueuedCount(uint32_t source) override
    {
        int32_t v = 0;
        With(source, [&](NullSource& s) { v = static_cast<int32_t>(s.queue.size()); });
        return v;
    }
    int32_t ProcessedCount(uint32_t source) override
    {
        int32_t v = 0;
        // An attached buffer that loops is never reported as processed, even after Stop has set
        // the count to the queue's size.
        With(source, [&](NullSource& s) { v = s.view.looping && s.view.buffer != 0 ? 0 : s.processed; });
        return v;
    }
    uint32_t Unqueue(uint32_t source) override
    {
        uint32_t v = 0;
        With(source, [&](NullSource& s) {
            // Only played buffers come off; otherwise the result is 0 and no error is recorded.
            // Lowering `processed` with the removal keeps it at the same current buffer: 3 queued
            // with 2 played become 2 queued with 1 played.
            if (s.processed > 0 && !s.queue.empty()) {
                v = s.queue.front();
                s.queue.pop_front();
                --s.processed;
            }
        });
        return v;
    }

    // Nothing is mixed, so the listener and the distance model have no effect and are not kept.
    void SetListenerPosition(const float*) override {}
    void SetListenerVelocity(const float*) override {}
    void SetListenerOrientation(const float*) override {}
    void SetListenerGain(float) override {}
    void SetDistanceModel(int32_t) override {}
    int32_t TakeError() override
    {
        std::lock_guard<std::mutex> g(m_lock);
        // Holds one error only: a later failure replaces an earlier one, and reading it clears it.
        int32_t e = m_error;
        m_error = 0;
        return e;
    }

    // Moves every playing source on by `seconds` of its pitch-scaled time.
    void FrameElapsed(double seconds) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (auto& [id, s] : m_sources) {
            if (s.view.state != SourceState::Playing)
                continue;
            // At pitch 2, half a second of frame time uses up one second of sound.
            double left = seconds * s.view.pitch;
            while (left > 0 && s.processed < static_cast<int32_t>(s.queue.size())) {
                auto it = m_buffers.find(s.queue[s.processed]);
                double length = it == m_buffers.end() ? 0.0 : it->second.Seconds();
                // Strictly less, so a buffer that is reached exactly to its end counts as finished
                // in this frame.
                if (s.offset + left < length) {
                    s.offset += left;
                    left = 0;
                    break;
                }
                // What remains of the frame carries into the next buffer: at 0.8 of a 1.0 second
                // buffer, a step of 0.5 leaves 0.3 for the one after it.
                left -= length - s.offset;
                s.offset = 0;
                if (s.view.looping && s.view.buffer != 0) {
                    // A looping buffer without length would never use up `left`, and the loop
                    // would not end. The source stays in the Playing state.
                    if (length <= 0)
                        break;
                    continue;
                }
                ++s.processed;
            }
            // Tested outside the loop, so a source played with an empty queue stops at the next
            // frame. The played buffers stay queued until Unqueue takes them.
            if (s.processed >= static_cast<int32_t>(s.queue.size()))
                s.view.state = SourceState::Stopped;
        }
    }

    std::vector<std::string> CaptureDevices() override { return s_captureNames; }
    std::unique_ptr<ICaptureStream> OpenCapture(const std::string& name, int32_t, int32_t samples) override
    {
        // Only names registered through AudioNull_AddCaptureDevice open. A refusal returns null
        // and sets no error.
        if (std::find(s_captureNames.begin(), s_captureNames.end(), name) == s_captureNames.end() || samples <= 0)
            return nullptr;
        auto c = std::make_unique<NullCapture>();
        c->device = name;
        c->capacity = static_cast<size_t>(samples);
        c->lock = &s_captureLock;
        // Declared after `c`, so if push_back throws, the lock is released before the stream's
        // destructor takes it again.
        std::lock_guard<std::mutex> g(s_captureLock);
        s_captures.push_back(c.get());
        return c;
    }

    bool View(uint32_t source, NullSourceView* out)
    {
        bool found = false;
        With(source, [&](NullSource& s) {
            *out = s.view;
            found = true;
        });
        return found;
    }
    void Finish(uint32_t source)
    {
        // Ends playback as if the sound had run out, from any state. Stop, by contrast, leaves an
        // Initial source with an empty queue alone.
        With(source, [&](NullSource& s) {
            s.view.state = SourceState::Stopped;
            s.processed = static_cast<int32_t>(s.queue.size());
        });
    }

private:
    // Finds the source and runs `f` on it with m_lock held. The mutex is not recursive, so `f`
    // must not call a method that locks it; BufferSeconds and BufferFrames take no lock for that
    // reason. For an unknown source `f` does not run, and the caller returns its preset default.
    template <class F>
    void With(uint32_t source, F f)
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_sources.find(source);
        if (it == m_sources.end()) {
            m_error = 0xA001;  // invalid name
            return;
        }
        f(it->second);
    }
    bool Fail()
    {
        m_error = 0xA003;  // invalid value
        // Returning false lets a caller record the error and fail in one statement.
        return false;
    }

    std::mutex m_lock;
    std::map<uint32_t, NullSource> m_sources;
    // Call with m_lock held. A deleted buffer counts as 0 seconds.
    double BufferSeconds(uint32_t buffer) const
    {
        auto it = m_buffers.find(buffer);
        return it == m_buffers.end() ? 0.0 : it->second.Seconds();
    }
    // Also needs m_lock held. Counts whole frames, and 0 for a deleted buffer or one with no frame
    // size.
    int64_t BufferFrames(uint32_t buffer) const
    {
        auto it = m_buffers.find(buffer);
        int32_t frame = it == m_buffers.end() ? 0 : it->second.info.channels * it->second.info.bits / 8;
        return frame > 0 ? it->second.info.size / frame : 0;
    }
    std::map<uint32_t, NullBuffer> m_buffers;
    uint32_t m_next = 1;
    int32_t m_error = 0;
};

}  // namespace

// The constructor also registers the device in s_null, so the functions below act on it from then
// on.
std::unique_ptr<IAudioDevice> AudioNull_Create() { return std::make_unique<NullAudioDevice>(); }

// False when there is no device or no such source; `out` is then left unchanged.
bool AudioNull_Source(uint32_t source, NullSourceView* out) { return s_null != nullptr && s_null->View(source, out); }

void AudioNull_Finish(uint32_t source)
{
    if (s_null != nullptr)
        s_null->Finish(source);
}

// The names belong to the program, not to a device, so they outlast one. A name added twice is
// listed twice.
void AudioNull_AddCaptureDevice(const std::string& name) { s_captureNames.push_back(name); }

// Streams already open keep their own copy of the name and still receive samples from Feed.
void AudioNull_ClearCaptureDevices() { s_captureNames.clear(); }

void AudioNull_Feed(const std::string& name, const std::vector<int16_t>& samples)
{
    std::lock_guard<std::mutex> g(s_captureLock);
    for (NullCapture* c : s_captures) {
        // Samples fed while a stream is stopped are lost to it, not held back until Start.
        if (c->device != name || !c->running)
            continue;
        // Each running stream on this name gets its own copy, so one reader does not take samples
        // from another.
        c->ring.insert(c->ring.end(), samples.begin(), samples.end());
        // The oldest values go first: with a capacity of 4 and 3 held, feeding 2 drops one.
        while (c->ring.size() > c->capacity)
            c->ring.pop_front();
    }
}
