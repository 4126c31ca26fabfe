// Start-up, per-frame tick with fades, and shutdown of the audio engine.
#include "audio/audio_engine.h"

#include <algorithm>

#include "audio/audio_device.h"
#include "audio/audio_emitter.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_queue.h"
#include "audio/audio_recorder.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/legacy_sound.h"
#include "audio/ogg_audio.h"

namespace {

// Starts the engine, moves it on once per frame, shuts it down and works out gains. Audio_Init
// makes the listener and sources the tick relies on; Sound_Tick advances the device and then runs
// Audio_Tick. Voice, sound and emitter gains are kept apart and multiplied in VoiceGain whenever a
// source is set. While s_suspended is set, Audio_Tick does nothing.
bool s_suspended = false;

// A sound that cannot be found counts as 1, leaving the voice's own gain unchanged.
float SoundFactor(int32_t soundId)
{
    if (Audio_Host().noAudio)
        return 1;
    CAudioSound* s = Audio_GetSound(soundId);
    return s != nullptr ? s->gain : 1.0f;
}

// For example, voice 0.5, sound 0.8 and emitter 0.5 give 0.2.
float VoiceGain(const CAudioVoice* v)
{
    float g = v->gain * SoundFactor(v->soundId);
    if (v->emitter != nullptr)
        g *= v->emitter->gain;
    return g;
}

// Each step is held within 0 to 1, so a fade towards 2 levels off at 1.
void StepFade(float* gain, float step, int32_t* frames)
{
    *gain = std::clamp(*gain + step, 0.0f, 1.0f);
    --*frames;
}

void FadeSounds(std::vector<CAudioSound*>& list)
{
    for (CAudioSound* s : list)
        if (s != nullptr && s->fadeFrames > 0)
            StepFade(&s->gain, s->gainStep, &s->fadeFrames);
}

}  // namespace

void Audio_Init()
{
    if (Audio_Host().noAudio) {
        Audio_Host().newAudio = false;
        return;
    }
    if (!Audio_Host().newAudio || Audio_Device() == nullptr)
        return;
    Audio_CreateListener();
    // A game prepared again (a restart) keeps the pool it already has.
    if (Audio_Voices().sources.empty())
        Audio_CreateSources(Audio_Voices().voiceLimit + 1);
    Audio_Device()->SetDistanceModel(1);
    Audio_Listener()->Apply();
    Audio_CheckALError("Audio_Init");
}

void Audio_Shutdown()
{
    // The assets and groups were read from the package whether or not a
    // device was ever opened; only the playing side needs the device.
    if (Audio_Device() != nullptr) {
        // Playback ends first, while the sources and sounds it uses still exist.
        Audio_StopAll(true);
        Ogg_Audio().Shutdown();
    }
    AudioGroup_Free();
    if (Audio_Device() != nullptr) {
        Audio_StopAllRecorders();
        Audio_DestroySources();
    }
    Audio_FreeEmitters();
    Audio_FreeSounds();
    // Back to the default, so the next Audio_Init asks for 128 sources.
    Audio_Voices().voiceLimit = 127;
    Audio_Voices().nextVoiceId = AudioIdRange::FirstVoiceId;
}

void Sound_Tick()
{
    if (Audio_Host().noAudio)
        return;
    // A device without a clock of its own moves on by one frame.
    if (IAudioDevice* d = Audio_Device()) {
        // Comes before the ticks so they see this frame's source states; at 60 frames a second it
        // adds about 0.0167 seconds.
        d->FrameElapsed(1.0 / Audio_FrameRate());
    }
    SoundHardware_Tick();
    Audio_Tick();
}

void Audio_Tick()
{
    if (!Audio_Active() || s_suspended)
        return;
    IAudioDevice* d = Audio_Device();
    AudioGroup_Update();
    if (CAudioListener* l = Audio_Listener())
        l->Apply();
    Audio_CheckALError("Audio_Tick Start");
    AudioVoices& p = Audio_Voices();
    Ogg_Audio().Update(p.voices);
    AudioSounds& s = Audio_Sounds();
    // Sound fades step before the voice loop, which then sends the new gains in the same frame.
    FadeSounds(s.assets);
    FadeSounds(s.bufferSounds);
    FadeSounds(s.queues);
    for (CAudioVoice* v : p.voices) {
        if (!v->active)
            continue;
        if (v->stopCountdown != 0) {
            // From 1, this tick raises the count to 2 and calls Stop(true); the next reaches 3 and
            // resets it to 0. Meanwhile the voice gets no fade or gain.
            int32_t old = v->stopCountdown++;
            if (v->stopCountdown > 2)
                v->stopCountdown = 0;
            else if (old == 1)
                v->Stop(true);
            continue;
        }
        if (v->fadeFrames > 0)
            StepFade(&v->gain, v->gainStep, &v->fadeFrames);
        // Sent every frame, fading or not, because the sound's or emitter's gain may have changed.
        if (v->sourceIndex >= 0)
            d->SetGain(v->Source(), VoiceGain(v));
    }
    Audio_UpdateEmitters();
    Audio_DeliverRecordings();
    Audio_UpdateQueues();
    Audio_CheckALError("Audio_Tick End");
}

void Audio_Suspend()
{
    Audio_Log("Suspending Audio...\n");
    s_suspended = true;
    Ogg_Audio().SuspendThreads();
    Audio_Log("Audio Suspended\n");
}

void Audio_Resume()
{
    // A resume without a suspend must not touch the decoder threads.
    if (!s_suspended)
        return;
    s_suspended = false;
    Ogg_Audio().ResumeThreads();
}

// ---- Gains --------------------------------------------------------------------

void CAudioVoice::ApplyGain()
{
    if (!active || stopCountdown != 0 || sourceIndex < 0)
        return;
    Audio_Device()->SetGain(Source(), VoiceGain(this));
}

void CAudioVoice::SetGain(float target, int32_t milliseconds)
{
    if (Audio_Host().noAudio)
        return;
    if (target < 0)
        target = 0;
    if (milliseconds != 0) {
        fadeFrames = Audio_FadeFrames(milliseconds);
        // Going from 1 to 0 in 20 frames gives a step of -0.05, which Audio_Tick applies.
        gainStep = (target - gain) / static_cast<float>(fadeFrames);
        return;
    }
    // An unchanged target still matters during a fade, which has to be cancelled.
    if (target != gain || fadeFrames > 0) {
        gain = target;
        fadeFrames = 0;
        ApplyGain();
    }
}

void Audio_ApplySoundGain(int32_t soundId)
{
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->active && v->soundId == soundId && v->stopCountdown == 0 && v->sourceIndex >= 0)
            Audio_Device()->SetGain(v->Source(), VoiceGain(v));
}

void Audio_SoundSetGain(int32_t id, float gain, int32_t milliseconds)
{
    if (!Audio_Active())
        return;
    // Ids from Voices upwards name a single voice, lower ones a sound and thus all its voices.
    if (id >= AudioIdRange::Voices) {
        if (CAudioVoice* v = Audio_FindVoice(id))
            v->SetGain(gain, milliseconds);
        return;
    }
    CAudioSound* s = Audio_GetSound(id);
    if (s == nullptr)
        return;
    if (gain < 0)
        gain = 0;
    if (milliseconds != 0) {
        s->fadeFrames = Audio_FadeFrames(milliseconds);
        s->gainStep = (gain - s->gain) / static_cast<float>(s->fadeFrames);
        return;
    }
    if (gain != s->gain || s->fadeFrames > 0) {
        s->gain = gain;
        s->fadeFrames = 0;
        // VoiceGain reads the sound's gain, so it must be stored before this call.
        Audio_ApplySoundGain(id);
    }
}

float Audio_SoundGetGain(int32_t id)
{
    if (!Audio_Active())
        return 0;
    if (id >= AudioIdRange::Voices) {
        CAudioVoice* v = Audio_FindVoice(id);
        return v != nullptr ? v->gain : 0.0f;
    }
    CAudioSound* s = Audio_GetSound(id);
    return s != nullptr ? s->gain : 0.0f;
}

// Unlike Audio_SoundGetGain, this gives the neutral factor 1 when there is no sound or no audio,
// and it does not look up voices.
float Audio_GetSoundGain(int32_t id)
{
    if (Audio_Host().noAudio)
        return 1;
    CAudioSound* s = Audio_GetSound(id);
    return s != nullptr ? s->gain : 1.0f;
}
