#include "platform/openal/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <string>

#include "core/console.h"
#include "platform/posix/stderr_capture.h"

namespace {

ALenum ToAL(SampleFormat f)
{
    switch (f) {
    case SampleFormat::Mono8: return AL_FORMAT_MONO8;
    case SampleFormat::Mono16: return AL_FORMAT_MONO16;
    case SampleFormat::Stereo8: return AL_FORMAT_STEREO8;
    case SampleFormat::Stereo16: return AL_FORMAT_STEREO16;
    }
    return AL_FORMAT_MONO16;
}

class ALCapture : public ICaptureStream {
public:
    explicit ALCapture(ALCdevice* device) : m_device(device) {}
    ~ALCapture() override { alcCaptureCloseDevice(m_device); }
    void Start() override { alcCaptureStart(m_device); }
    void Stop() override { alcCaptureStop(m_device); }
    int32_t Available() override
    {
        ALCint n = 0;
        alcGetIntegerv(m_device, ALC_CAPTURE_SAMPLES, 1, &n);
        return n;
    }
    bool Read(int16_t* dest, int32_t count) override
    {
        if (count > Available())
            return false;
        alcCaptureSamples(m_device, dest, count);
        return true;
    }

private:
    ALCdevice* m_device;
};

class OpenALDevice : public IAudioDevice {
public:
    OpenALDevice(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}
    ~OpenALDevice() override
    {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }
    const char* Name() const override { return "openal"; }

    bool GenSources(int32_t count, uint32_t* out) override
    {
        alGetError();
        alGenSources(count, out);
        return alGetError() == AL_NO_ERROR;
    }
    void DeleteSources(int32_t count, const uint32_t* sources) override { alDeleteSources(count, sources); }
    uint32_t GenBuffer() override
    {
        ALuint b = 0;
        alGenBuffers(1, &b);
        return b;
    }
    void DeleteBuffer(uint32_t buffer) override { alDeleteBuffers(1, &buffer); }
    bool IsBuffer(uint32_t buffer) override { return buffer != 0 && alIsBuffer(buffer) == AL_TRUE; }
    bool BufferData(uint32_t buffer, SampleFormat format, const void* data, int32_t bytes, int32_t rate) override
    {
        alBufferData(buffer, ToAL(format), data, bytes, rate);
        return true;
    }
    bool BufferInfo(uint32_t buffer, AudioBufferInfo* out) override
    {
        alGetError();
        alGetBufferi(buffer, AL_SIZE, &out->size);
        alGetBufferi(buffer, AL_BITS, &out->bits);
        alGetBufferi(buffer, AL_CHANNELS, &out->channels);
        alGetBufferi(buffer, AL_FREQUENCY, &out->frequency);
        return alGetError() == AL_NO_ERROR;
    }

    void SetBuffer(uint32_t source, uint32_t buffer) override { alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer)); }
    void SetLooping(uint32_t source, bool loop) override { alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }
    void SetGain(uint32_t source, float gain) override { alSourcef(source, AL_GAIN, gain); }
    float GetGain(uint32_t source) override
    {
        ALfloat v = 0;
        alGetSourcef(source, AL_GAIN, &v);
        return v;
    }
    void SetPitch(uint32_t source, float pitch) override { alSourcef(source, AL_PITCH, pitch); }
    float GetPitch(uint32_t source) override
    {
        ALfloat v = 1;
        alGetSourcef(source, AL_PITCH, &v);
        return v;
    }
    void SetRelative(uint32_t source, bool relative) override { alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE); }
    void SetPosition(uint32_t source, float x, float y, float z) override { alSource3f(source, AL_POSITION, x, y, z); }
    void SetVelocity(uint32_t source, float x, float y, float z) override { alSource3f(source, AL_VELOCITY, x, y, z); }
    void SetFalloff(uint32_t source, float reference, float maximum, float rolloff) override
    {
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    }
    void SetMaxDistance(uint32_t source, float maximum) override { alSourcef(source, AL_MAX_DISTANCE, maximum); }
    void Play(uint32_t source) override { alSourcePlay(source); }
    void Stop(uint32_t source) override { alSourceStop(source); }
    void Pause(uint32_t source) override { alSourcePause(source); }
    SourceState State(uint32_t source) override
    {
        ALint s = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &s);
        switch (s) {
        case AL_PLAYING: return SourceState::Playing;
        case AL_PAUSED: return SourceState::Paused;
        case AL_STOPPED: return SourceState::Stopped;
        default: return SourceState::Initial;
        }
    }
    void SetSecOffset(uint32_t source, float seconds) override { alSourcef(source, AL_SEC_OFFSET, seconds); }
    float SecOffset(uint32_t source) override
    {
        ALfloat v = 0;
        alGetSourcef(source, AL_SEC_OFFSET, &v);
        return v;
    }
    int32_t SampleOffset(uint32_t source) override
    {
        ALint v = 0;
        alGetSourcei(source, AL_SAMPLE_OFFSET, &v);
        return v;
    }
    bool Queue(uint32_t source, uint32_t buffer) override
    {
        alGetError();
        alSourceQueueBuffers(source, 1, &buffer);
        return alGetError() == AL_NO_ERROR;
    }
    int32_t QueuedCount(uint32_t source) override
    {
        ALint v = 0;
        alGetSourcei(source, AL_BUFFERS_QUEUED, &v);
        return v;
    }
    int32_t ProcessedCount(uint32_t source) override
    {
        ALint v = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &v);
        return v;
    }
    uint32_t Unqueue(uint32_t source) override
    {
        ALuint b = 0;
        alSourceUnqueueBuffers(source, 1, &b);
        return b;
    }

    void SetListener(const float position[3], const float velocity[3], const float orientation[6]) override
    {
        alListener3f(AL_POSITION, position[0], position[1], position[2]);
        alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
        alListenerfv(AL_ORIENTATION, orientation);
    }
    void SetListenerGain(float gain) override { alListenerf(AL_GAIN, gain); }
    void SetDistanceModel(int32_t model) override
    {
        static const ALenum models[] = {AL_NONE,
                                        AL_INVERSE_DISTANCE,
                                        AL_INVERSE_DISTANCE_CLAMPED,
                                        AL_LINEAR_DISTANCE,
                                        AL_LINEAR_DISTANCE_CLAMPED,
                                        AL_EXPONENT_DISTANCE,
                                        AL_EXPONENT_DISTANCE_CLAMPED};
        if (model >= 0 && model < 7)
            alDistanceModel(models[model]);
    }
    int32_t TakeError() override { return alGetError(); }

    std::vector<std::string> CaptureDevices() override
    {
        std::vector<std::string> names;
        const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        while (list != nullptr && *list != '\0') {
            names.emplace_back(list);
            list += std::strlen(list) + 1;
        }
        return names;
    }
    std::unique_ptr<ICaptureStream> OpenCapture(const std::string& name, int32_t rate, int32_t samples) override
    {
        ALCdevice* d = alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16, samples);
        if (d == nullptr)
            return nullptr;
        return std::make_unique<ALCapture>(d);
    }

private:
    ALCdevice* m_device;
    ALCcontext* m_context;
};

}  // namespace

std::unique_ptr<IAudioDevice> AudioOpenAL_Create()
{
    // Probing the sound back ends (ALSA among them) prints its failures on
    // standard error; they belong in the engine log, not the terminal.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::string chatter = StderrCapture_Run([&device, &context] {
        device = alcOpenDevice(nullptr);
        if (device != nullptr)
            context = alcCreateContext(device, nullptr);
    });
    if (!chatter.empty())
        DebugConsole->Output("%s", chatter.c_str());
    if (device == nullptr)
        return nullptr;
    if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr)
            alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenALDevice>(device, context);
}
