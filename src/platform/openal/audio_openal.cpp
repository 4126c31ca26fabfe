// The OpenAL Soft audio device, opened at run time, with capture devices for recording.
#include "platform/openal/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <string>

#include "core/console.h"
#include "core/shared_library.h"
#include "platform/posix/stderr_capture.h"

namespace {

// OpenAL is opened when the first audio device is made: a run without sound
// (headless) never loads it nor the sound-server libraries it brings.
#define KINET_OPENAL_FUNCTIONS(X) \
    X(alBufferData) \
    X(alDeleteBuffers) \
    X(alDeleteSources) \
    X(alDistanceModel) \
    X(alGenBuffers) \
    X(alGenSources) \
    X(alGetBufferi) \
    X(alGetError) \
    X(alGetSourcef) \
    X(alGetSourcei) \
    X(alIsBuffer) \
    X(alListener3f) \
    X(alListenerf) \
    X(alListenerfv) \
    X(alSource3f) \
    X(alSourcePause) \
    X(alSourcePlay) \
    X(alSourceQueueBuffers) \
    X(alSourceStop) \
    X(alSourceUnqueueBuffers) \
    X(alSourcef) \
    X(alSourcei) \
    X(alcCaptureCloseDevice) \
    X(alcCaptureOpenDevice) \
    X(alcCaptureSamples) \
    X(alcCaptureStart) \
    X(alcCaptureStop) \
    X(alcCloseDevice) \
    X(alcCreateContext) \
    X(alcDestroyContext) \
    X(alcGetIntegerv) \
    X(alcGetString) \
    X(alcMakeContextCurrent) \
    X(alcOpenDevice)

// Table of function pointers, one member per name in the list above, typed from the prototypes in
// the OpenAL headers. The entries are null until LoadOpenAL succeeds, so a call through the table
// before that is a null call.
struct OpenALApi {
// The :: makes decltype look up the global prototype, not the member being declared under the same
// name. X(alGetError) becomes "decltype(&::alGetError) alGetError = nullptr;".
#define KINET_OPENAL_MEMBER(name) decltype(&::name) name = nullptr;
    KINET_OPENAL_FUNCTIONS(KINET_OPENAL_MEMBER)
#undef KINET_OPENAL_MEMBER
};
// Shared by ALCapture and OpenALDevice. Neither checks its entries, as objects of both come into
// being after a successful load.
OpenALApi s_al;

// Fills s_al from the shared library and tells whether it is ready. AudioOpenAL_Create has to call
// this before it touches the table.
bool LoadOpenAL()
{
    // Remembers success alone: after a failed attempt the flag is still false, so the next call
    // tries the library again.
    static bool loaded = false;
    if (loaded)
        return true;
// Pairs the symbol's spelling with the address of its table entry. The comma at the end of the
// last pair is legal in a braced list, so the name list needs no special last element.
#define KINET_OPENAL_SLOT(name) SharedLibrary_Slot(#name, &s_al.name),
    loaded = SharedLibrary_OpenAll("libopenal.so.1", {KINET_OPENAL_FUNCTIONS(KINET_OPENAL_SLOT)});
#undef KINET_OPENAL_SLOT
    return loaded;
}


// Gives the AL constant for a sample format. The return after the switch covers a value outside
// the four enumerators, which is then treated as 16-bit mono.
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

// Owns one capture device, from the OpenCapture call that made it until the destructor closes it.
// It is separate from the playback device, so no AL context is involved in recording.
class ALCapture : public ICaptureStream {
public:
    explicit ALCapture(ALCdevice* device) : m_device(device) {}
    ~ALCapture() override { s_al.alcCaptureCloseDevice(m_device); }
    void Start() override { s_al.alcCaptureStart(m_device); }
    void Stop() override { s_al.alcCaptureStop(m_device); }
    int32_t Available() override
    {
        // Starts at zero so that a query that writes nothing reads as no samples waiting.
        ALCint n = 0;
        s_al.alcGetIntegerv(m_device, ALC_CAPTURE_SAMPLES, 1, &n);
        return n;
    }
    bool Read(int16_t* dest, int32_t count) override
    {
        // All or nothing: with 300 samples waiting, a request for 441 returns false, leaves dest
        // untouched and keeps the 300 for a later call, while a request for 300 takes them. OpenAL
        // treats asking for more than is waiting as an error.
        if (count > Available())
            return false;
        // The count is in sample frames. OpenCapture opens the device as 16-bit mono, so one frame
        // fills exactly one int16_t of dest; another format there would change the size dest
        // needs.
        s_al.alcCaptureSamples(m_device, dest, count);
        return true;
    }

private:
    ALCdevice* m_device;
};

// Owns the playback device and its context. The al* calls name no context and act on the current
// one, so AudioOpenAL_Create makes the context current before it builds this object.
class OpenALDevice : public IAudioDevice {
public:
    OpenALDevice(ALCdevice* device, ALCcontext* context) : m_device(device), m_context(context) {}
    ~OpenALDevice() override
    {
        // The order matters: a context should not be current when it is destroyed, and a device
        // cannot be closed while it still has a context.
        s_al.alcMakeContextCurrent(nullptr);
        s_al.alcDestroyContext(m_context);
        s_al.alcCloseDevice(m_device);
    }
    const char* Name() const override { return "openal"; }

    bool GenSources(int32_t count, uint32_t* out) override
    {
        // AL keeps an error until it is read. This read drops an older one, so the check below
        // reports on alGenSources alone; the dropped error is also lost to TakeError.
        s_al.alGetError();
        s_al.alGenSources(count, out);
        return s_al.alGetError() == AL_NO_ERROR;
    }
    void DeleteSources(int32_t count, const uint32_t* sources) override { s_al.alDeleteSources(count, sources); }
    uint32_t GenBuffer() override
    {
        // Zero is no valid buffer name, so a failed alGenBuffers comes back to the caller as 0.
        ALuint b = 0;
        s_al.alGenBuffers(1, &b);
        return b;
    }
    void DeleteBuffer(uint32_t buffer) override { s_al.alDeleteBuffers(1, &buffer); }
    // The test for 0 is needed because alIsBuffer accepts 0, the "no buffer" name, as valid.
    bool IsBuffer(uint32_t buffer) override { return buffer != 0 && s_al.alIsBuffer(buffer) == AL_TRUE; }
    bool BufferData(uint32_t buffer, SampleFormat format, const void* data, int32_t bytes, int32_t rate) override
    {
        s_al.alBufferData(buffer, ToAL(format), data, bytes, rate);
        return true;
    }
    bool BufferInfo(uint32_t buffer, AudioBufferInfo* out) override
    {
        // One check after the four queries is enough: AL holds the first error until it is read,
        // so a failure in an earlier query still shows at the end. On false, the fields of out may
        // not have been written.
        s_al.alGetError();
        s_al.alGetBufferi(buffer, AL_SIZE, &out->size);
        s_al.alGetBufferi(buffer, AL_BITS, &out->bits);
        s_al.alGetBufferi(buffer, AL_CHANNELS, &out->channels);
        s_al.alGetBufferi(buffer, AL_FREQUENCY, &out->frequency);
        return s_al.alGetError() == AL_NO_ERROR;
    }

    // Buffer 0 detaches whatever the source holds, its queue included. AL refuses a change of
    // buffer while the source is playing or paused.
    void SetBuffer(uint32_t source, uint32_t buffer) override { s_al.alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer)); }
    uint32_t AttachedBuffer(uint32_t source) override
    {
        ALint v = 0;
        s_al.alGetSourcei(source, AL_BUFFER, &v);
        return static_cast<uint32_t>(v);
    }
    void SetLooping(uint32_t source, bool loop) override { s_al.alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE); }
    void SetGain(uint32_t source, float gain) override { s_al.alSourcef(source, AL_GAIN, gain); }
    float GetGain(uint32_t source) override
    {
        ALfloat v = 0;
        s_al.alGetSourcef(source, AL_GAIN, &v);
        return v;
    }
    void SetPitch(uint32_t source, float pitch) override { s_al.alSourcef(source, AL_PITCH, pitch); }
    float GetPitch(uint32_t source) override
    {
        // Starts at 1, the neutral pitch, where the other getters start at 0; a failed query then
        // reads as unchanged speed.
        ALfloat v = 1;
        s_al.alGetSourcef(source, AL_PITCH, &v);
        return v;
    }
    // When relative is on, the position given to SetPosition counts as an offset from the
    // listener, so (0, 0, 0) is at the listener.
    void SetRelative(uint32_t source, bool relative) override { s_al.alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE); }
    void SetPosition(uint32_t source, float x, float y, float z) override { s_al.alSource3f(source, AL_POSITION, x, y, z); }
    void SetVelocity(uint32_t source, float x, float y, float z) override { s_al.alSource3f(source, AL_VELOCITY, x, y, z); }
    void SetFalloff(uint32_t source, float reference, float maximum, float rolloff) override
    {
        s_al.alSourcef(source, AL_MAX_DISTANCE, maximum);
        s_al.alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        s_al.alSourcef(source, AL_ROLLOFF_FACTOR, rolloff);
    }
    void SetMaxDistance(uint32_t source, float maximum) override { s_al.alSourcef(source, AL_MAX_DISTANCE, maximum); }
    void Play(uint32_t source) override { s_al.alSourcePlay(source); }
    void Stop(uint32_t source) override { s_al.alSourceStop(source); }
    void Pause(uint32_t source) override { s_al.alSourcePause(source); }
    SourceState State(uint32_t source) override
    {
        // A failed query leaves AL_INITIAL in place and falls to the default case below.
        ALint s = AL_INITIAL;
        s_al.alGetSourcei(source, AL_SOURCE_STATE, &s);
        switch (s) {
        case AL_PLAYING: return SourceState::Playing;
        case AL_PAUSED: return SourceState::Paused;
        case AL_STOPPED: return SourceState::Stopped;
        default: return SourceState::Initial;
        }
    }
    void SetSecOffset(uint32_t source, float seconds) override { s_al.alSourcef(source, AL_SEC_OFFSET, seconds); }
    float SecOffset(uint32_t source) override
    {
        ALfloat v = 0;
        s_al.alGetSourcef(source, AL_SEC_OFFSET, &v);
        return v;
    }
    int32_t SampleOffset(uint32_t source) override
    {
        ALint v = 0;
        s_al.alGetSourcei(source, AL_SAMPLE_OFFSET, &v);
        return v;
    }
    bool Queue(uint32_t source, uint32_t buffer) override
    {
        // Clears an older error first, as in GenSources, so that the result speaks for this one
        // buffer.
        s_al.alGetError();
        s_al.alSourceQueueBuffers(source, 1, &buffer);
        return s_al.alGetError() == AL_NO_ERROR;
    }
    int32_t QueuedCount(uint32_t source) override
    {
        ALint v = 0;
        s_al.alGetSourcei(source, AL_BUFFERS_QUEUED, &v);
        return v;
    }
    int32_t ProcessedCount(uint32_t source) override
    {
        ALint v = 0;
        s_al.alGetSourcei(source, AL_BUFFERS_PROCESSED, &v);
        return v;
    }
    // Takes the oldest processed buffer off the queue and returns its name. With none processed AL
    // writes nothing and 0 comes back, with the error left for TakeError; ProcessedCount tells
    // beforehand how many can be taken.
    uint32_t Unqueue(uint32_t source) override
    {
        ALuint b = 0;
        s_al.alSourceUnqueueBuffers(source, 1, &b);
        return b;
    }

    void SetListenerPosition(const float position[3]) override
    {
        s_al.alListener3f(AL_POSITION, position[0], position[1], position[2]);
    }
    void SetListenerVelocity(const float velocity[3]) override
    {
        s_al.alListener3f(AL_VELOCITY, velocity[0], velocity[1], velocity[2]);
    }
    // Six floats: the forward vector first, then the up vector.
    void SetListenerOrientation(const float orientation[6]) override { s_al.alListenerfv(AL_ORIENTATION, orientation); }
    void SetListenerGain(float gain) override { s_al.alListenerf(AL_GAIN, gain); }
    void SetDistanceModel(int32_t model) override
    {
        // The index is the model number callers pass, so the order of the entries is part of the
        // interface: 0 turns attenuation off and 2 selects the clamped inverse model. A number
        // outside 0 to 6 leaves the current model as it is.
        static const ALenum models[] = {AL_NONE,
                                        AL_INVERSE_DISTANCE,
                                        AL_INVERSE_DISTANCE_CLAMPED,
                                        AL_LINEAR_DISTANCE,
                                        AL_LINEAR_DISTANCE_CLAMPED,
                                        AL_EXPONENT_DISTANCE,
                                        AL_EXPONENT_DISTANCE_CLAMPED};
        if (model >= 0 && model < 7)
            s_al.alDistanceModel(models[model]);
    }
    // Reading the error also clears it, so a second call straight after returns AL_NO_ERROR unless
    // something failed in between.
    int32_t TakeError() override { return s_al.alGetError(); }

    std::vector<std::string> CaptureDevices() override
    {
        std::vector<std::string> names;
        // The names come back as one block, each ended by a zero, with an empty name closing the
        // list. For "Mic\0Line\0\0" the first step is 3 + 1 characters, to the L, the next 4 + 1,
        // to the final zero, which ends the loop.
        const ALCchar* list = s_al.alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
        while (list != nullptr && *list != '\0') {
            names.emplace_back(list);
            list += std::strlen(list) + 1;
        }
        return names;
    }
    std::unique_ptr<ICaptureStream> OpenCapture(const std::string& name, int32_t rate, int32_t samples) override
    {
        // The last argument is the capacity of the capture buffer in sample frames: 11025 at a
        // rate of 22050 holds half a second.
        ALCdevice* d = s_al.alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(rate), AL_FORMAT_MONO16, samples);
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
    if (!LoadOpenAL())
        return nullptr;
    // Probing the sound back ends (ALSA among them) prints its failures on
    // standard error; they belong in the engine log, not the terminal.
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // The lambda captures by reference because both handles are needed after the captured stretch
    // ends. A context is attempted only if the device opened.
    std::string chatter = StderrCapture_Run([&device, &context] {
        device = s_al.alcOpenDevice(nullptr);
        if (device != nullptr)
            context = s_al.alcCreateContext(device, nullptr);
    });
    // Logged before the null checks, so the messages reach the log on failure too. The "%s" keeps
    // a percent sign in the text from being read as a format.
    if (!chatter.empty())
        DebugConsole->Output("%s", chatter.c_str());
    if (device == nullptr)
        return nullptr;
    // Two failures meet here. Without a context just the device is closed; with one that cannot be
    // made current, the context is destroyed first, then the device closed.
    if (context == nullptr || s_al.alcMakeContextCurrent(context) != ALC_TRUE) {
        if (context != nullptr)
            s_al.alcDestroyContext(context);
        s_al.alcCloseDevice(device);
        return nullptr;
    }
    // From here the handles belong to the OpenALDevice, whose destructor releases them.
    return std::make_unique<OpenALDevice>(device, context);
}
