// The audio device the engine plays through: sources, sample buffers, the
// listener and the distance model, in the terms of a source-based mixer. The
// OpenAL back end (platform/openal) plays for real; the null back end
// (platform/null) keeps the same state in tables and advances it by the frame
// time, for runs without a sound card and for tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class SourceState : int32_t { Initial = 0, Playing = 1, Paused = 2, Stopped = 3 };

/// PCM layouts a buffer can hold.
enum class SampleFormat : int32_t { Mono8, Mono16, Stereo8, Stereo16 };

int32_t SampleFormat_Channels(SampleFormat f);
int32_t SampleFormat_Bytes(SampleFormat f);

/// What a filled buffer holds.
struct AudioBufferInfo {
    int32_t size = 0;  ///< bytes
    int32_t bits = 0;
    int32_t channels = 0;
    int32_t frequency = 0;
};

/// A capture stream opened on a recording device: 16-bit mono samples.
class ICaptureStream {
public:
    virtual ~ICaptureStream() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    /// Samples ready to be read.
    virtual int32_t Available() = 0;
    /// Copies `count` samples; false (nothing copied) when fewer are ready.
    virtual bool Read(int16_t* dest, int32_t count) = 0;
};

class IAudioDevice {
public:
    virtual ~IAudioDevice() = default;
    virtual const char* Name() const = 0;

    /// Creates `count` sources; false when the device refuses.
    virtual bool GenSources(int32_t count, uint32_t* out) = 0;
    virtual void DeleteSources(int32_t count, const uint32_t* sources) = 0;
    /// A new empty buffer, 0 when none can be made.
    virtual uint32_t GenBuffer() = 0;
    virtual void DeleteBuffer(uint32_t buffer) = 0;
    virtual bool IsBuffer(uint32_t buffer) = 0;
    virtual bool BufferData(uint32_t buffer, SampleFormat format, const void* data, int32_t bytes, int32_t rate) = 0;
    virtual bool BufferInfo(uint32_t buffer, AudioBufferInfo* out) = 0;

    virtual void SetBuffer(uint32_t source, uint32_t buffer) = 0;
    /// The buffer the source plays from now: the one set, or the current one
    /// of its queue; 0 when none.
    virtual uint32_t AttachedBuffer(uint32_t source) = 0;
    virtual void SetLooping(uint32_t source, bool loop) = 0;
    virtual void SetGain(uint32_t source, float gain) = 0;
    virtual float GetGain(uint32_t source) = 0;
    virtual void SetPitch(uint32_t source, float pitch) = 0;
    virtual float GetPitch(uint32_t source) = 0;
    virtual void SetRelative(uint32_t source, bool relative) = 0;
    virtual void SetPosition(uint32_t source, float x, float y, float z) = 0;
    virtual void SetVelocity(uint32_t source, float x, float y, float z) = 0;
    virtual void SetFalloff(uint32_t source, float reference, float maximum, float rolloff) = 0;
    virtual void SetMaxDistance(uint32_t source, float maximum) = 0;
    virtual void Play(uint32_t source) = 0;
    virtual void Stop(uint32_t source) = 0;
    virtual void Pause(uint32_t source) = 0;
    virtual SourceState State(uint32_t source) = 0;
    virtual void SetSecOffset(uint32_t source, float seconds) = 0;
    virtual float SecOffset(uint32_t source) = 0;
    virtual int32_t SampleOffset(uint32_t source) = 0;
    virtual bool Queue(uint32_t source, uint32_t buffer) = 0;
    virtual int32_t QueuedCount(uint32_t source) = 0;
    virtual int32_t ProcessedCount(uint32_t source) = 0;
    /// Removes the oldest processed buffer; 0 when none.
    virtual uint32_t Unqueue(uint32_t source) = 0;

    virtual void SetListenerPosition(const float position[3]) = 0;
    virtual void SetListenerVelocity(const float velocity[3]) = 0;
    /// Look-at x, y, z, then up x, y, z.
    virtual void SetListenerOrientation(const float orientation[6]) = 0;
    virtual void SetListenerGain(float gain) = 0;
    /// 0 none, 1 inverse, 2 inverse clamped, 3 linear, 4 linear clamped,
    /// 5 exponent, 6 exponent clamped.
    virtual void SetDistanceModel(int32_t model) = 0;

    /// The pending error (0 for none), cleared by the read.
    virtual int32_t TakeError() = 0;
    /// Lets a device without a clock of its own move its sources on.
    virtual void FrameElapsed(double /*seconds*/) {}

    /// Recording devices by name, in index order.
    virtual std::vector<std::string> CaptureDevices() = 0;
    /// Opens a device at `rate` Hz, 16-bit mono, holding `samples` samples;
    /// null when it cannot be opened.
    virtual std::unique_ptr<ICaptureStream> OpenCapture(const std::string& name, int32_t rate, int32_t samples) = 0;
};

/// The device the engine uses; null until one is installed.
IAudioDevice* Audio_Device();
/// Installs the device (ownership passes); null removes it.
void Audio_SetDevice(std::unique_ptr<IAudioDevice> device);
