// Voices: one playing instance of a sound on one source of the pool. The
// pool, the voice list, the choice of a voice for a new sound (reuse, growth,
// priority stealing), the three ways of starting a sound, stopping, pausing,
// pitch, track position and the queries.
#pragma once

#include <cstdint>
#include <vector>

struct CAudioSound;
struct CAudioEmitter;

struct CAudioVoice {
    bool loop = false;
    bool active = false;
    /// 0 none; 1 a fade-out stop was asked (gain 0); 2 the source was stopped.
    int32_t stopCountdown = 0;
    bool streamed = false;
    bool stopPending = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1;
    float pitch = 1;
    float gain = 1;
    float gainStep = 0;
    int32_t fadeFrames = 0;
    int32_t channelGroup = -1;
    int32_t listenerMask = 1;
    CAudioEmitter* emitter = nullptr;

    void Stop(bool immediate);
    void Finish();
    void Pause();
    void Resume();
    void SetPaused(bool paused);
    bool IsPlaying() const;
    bool IsPaused() const;
    void SetGain(float gain, int32_t milliseconds);
    void ApplyGain();
    /// The device source name of this voice.
    uint32_t Source() const;
};

struct AudioVoices {
    std::vector<uint32_t> sources;
    int32_t voiceLimit = 127;
    int32_t nextVoiceId = 400001;
    std::vector<CAudioVoice*> voices;
};
AudioVoices& Audio_Voices();

/// True when the engine should act: a device, the new system and no "-noaudio".
bool Audio_Active();

void Audio_CreateSources(int32_t count);
void Audio_SetChannelCount(int32_t n);
/// Frees the sources and the voices.
void Audio_DestroySources();
CAudioVoice* Audio_AllocVoice(int32_t soundId, float priority);
int32_t Audio_PlaySimpleSound(int32_t soundId, float priority, bool loop);
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor, bool loop,
                          float priority);
int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, bool loop, float priority);
CAudioVoice* Audio_StartVoice(CAudioSound* sound, CAudioVoice* voice);

void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();

CAudioVoice* Audio_FindVoice(int32_t voiceId);
CAudioVoice* Audio_FindVoiceBySound(int32_t soundId);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);
int32_t Audio_GetType(int32_t id);

void Audio_SoundSetPitch(int32_t id, float pitch);
float Audio_SoundGetPitch(int32_t id);
void Audio_SoundSetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);
uint32_t Audio_SoundGetListenerMask(int32_t id);
void Audio_SoundSetListenerMask(int32_t id, int32_t mask);

/// Gains (tick and fades).
void Audio_SoundSetGain(int32_t id, float gain, int32_t milliseconds);
float Audio_SoundGetGain(int32_t id);
float Audio_GetSoundGain(int32_t id);
void Audio_ApplySoundGain(int32_t soundId);
/// Logs and returns the device's pending error (0 for none).
int32_t Audio_CheckALError(const char* context);
