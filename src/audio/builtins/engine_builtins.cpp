// The audio_* built-ins: thin adapters over the engine's operations. Every
// one returns at once with "-noaudio", leaving the preset result.
#include "audio/audio_emitter.h"
#include "audio/audio_group.h"
#include "audio/audio_host.h"
#include "audio/audio_queue.h"
#include "audio/audio_recorder.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "audio/builtins/engine_builtins.h"
#include "audio/audio_debug_views.h"
#include "audio/sync_group.h"
#include "script/builtin_args.h"

namespace {

// Without audio the built-ins do nothing and leave their result 0.
bool NoAudio() { return Audio_Host().noAudio; }

float F(RValue* a, int i) { return static_cast<float>(QVGetReal(a, i)); }
int32_t I(RValue* a, int i) { return QVGetInt32(a, i); }
bool Loop(RValue* a, int i) { return QVGetReal(a, i) > 0; }

}  // namespace

// ---- Listener and emitters ---------------------------------------------------------

BUILTIN(F_AudioListenerPosition)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetPosition(0, F(a.get(), 0), F(a.get(), 1), F(a.get(), 2));
}

BUILTIN(F_AudioListenerVelocity)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetVelocity(0, F(a.get(), 0), F(a.get(), 1), F(a.get(), 2));
}

BUILTIN(F_AudioListenerOrientation)
{
    BuiltinArgs<6> a(argc, args);
    if (NoAudio())
        return;
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = F(a.get(), i);
    Audio_ListenerSetOrientation(0, v);
}

BUILTIN(F_AudioEmitterPosition)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetPosition(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioEmitterVelocity)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetVelocity(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioSystem)
{
    if (NoAudio())
        return;
    result->val = Audio_Host().newAudio ? 1 : 0;
}

BUILTIN(F_AudioEmitterCreate)
{
    if (NoAudio())
        return;
    result->val = Audio_EmitterCreate();
}

BUILTIN(F_AudioEmitterFree)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterFree(I(a.get(), 0));
}

// ---- Playing --------------------------------------------------------------------

BUILTIN(F_AudioPlaySound)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_PlaySimpleSound(I(a.get(), 0), F(a.get(), 1), Loop(a.get(), 2));
}

BUILTIN(F_AudioPlaySoundOn)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_PlaySound(I(a.get(), 0), I(a.get(), 1), Loop(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioPlaySoundAt)
{
    BuiltinArgs<9> a(argc, args);
    if (NoAudio())
        return;
    RValue* v = a.get();
    result->val = Audio_PlaySoundAt(I(v, 0), F(v, 1), F(v, 2), F(v, 3), F(v, 4), F(v, 5), F(v, 6), Loop(v, 7), F(v, 8));
}

BUILTIN(F_AudioFalloffSetModel)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetFalloffModel(I(a.get(), 0));
}

namespace {

// An operation on the sound, voice or emitter id of the first argument.
template <typename Op>
void IdAction(int argc, RValue* args, Op op)
{
    BuiltinArgs<1> a(argc, args);
    if (!NoAudio())
        op(I(a.get(), 0));
}

template <typename Op>
void IdQuery(RValue* result, int argc, RValue* args, Op op)
{
    BuiltinArgs<1> a(argc, args);
    if (!NoAudio())
        result->val = op(I(a.get(), 0));
}

}  // namespace

BUILTIN(F_AudioStopSound) { IdAction(argc, args, Audio_StopSound); }
BUILTIN(F_AudioPauseSound) { IdAction(argc, args, Audio_PauseSound); }
BUILTIN(F_AudioResumeSound) { IdAction(argc, args, Audio_ResumeSound); }
BUILTIN(F_AudioPauseAll) { if (!NoAudio()) Audio_PauseAll(); }
BUILTIN(F_AudioResumeAll) { if (!NoAudio()) Audio_ResumeAll(); }
BUILTIN(F_AudioIsPlaying) { IdQuery(result, argc, args, Audio_IsPlaying); }
BUILTIN(F_AudioIsPaused) { IdQuery(result, argc, args, Audio_IsPaused); }
BUILTIN(F_AudioExists) { IdQuery(result, argc, args, Audio_Exists); }

BUILTIN(F_AudioMasterGain)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetMasterGain(0, F(a.get(), 0));
}

BUILTIN(F_AudioEmitterExists) { IdQuery(result, argc, args, Audio_EmitterExists); }
BUILTIN(F_AudioGetType) { IdQuery(result, argc, args, Audio_GetType); }

BUILTIN(F_AudioEmitterGain)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetGain(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioEmitterPitch)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetPitch(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioEmitterFalloff)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetFalloff(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioChannelNum) { IdAction(argc, args, Audio_SetChannelCount); }

// ---- Deprecated music built-ins -------------------------------------------------

namespace {

void Deprecated(const char* text)
{
    if (!NoAudio())
        Audio_Log(text);
}

}  // namespace

BUILTIN(F_AudioPlayMusic) { Deprecated("audio_play_music :: deprecated function\n"); }
BUILTIN(F_AudioStopMusic) { Deprecated("audio_stop_music :: deprecated function\n"); }
BUILTIN(F_AudioPauseMusic) { Deprecated("audio_pause_music :: deprecated function\n"); }
BUILTIN(F_AudioResumeMusic) { Deprecated("audio_resume_music :: deprecated function\n"); }
BUILTIN(F_AudioMusicGain) { Deprecated("audio_music_gain :: deprecated function\n"); }

BUILTIN(F_AudioMusicIsPlaying)
{
    if (NoAudio())
        return;
    Audio_Log("audio_music_is_playing :: deprecated function\n");
    result->val = 0;
}

// ---- Gains, pitch, position -----------------------------------------------------

BUILTIN(F_AudioSoundGain)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetGain(I(a.get(), 0), F(a.get(), 1), I(a.get(), 2));
}

BUILTIN(F_AudioSoundPitch)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetPitch(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioStopAll) { if (!NoAudio()) Audio_StopAll(false); }
BUILTIN(F_AudioSoundLength) { IdQuery(result, argc, args, Audio_SoundLength); }
BUILTIN(F_AudioEmitterGetGain) { IdQuery(result, argc, args, Audio_EmitterGetGain); }
BUILTIN(F_AudioEmitterGetPitch) { IdQuery(result, argc, args, Audio_EmitterGetPitch); }

namespace {

// One component of an emitter's position or velocity; 0 for a missing emitter.
template <typename Component>
void EmitterComponent(RValue* result, int argc, RValue* args, Component component)
{
    IdQuery(result, argc, args, [component](int32_t id) {
        CAudioEmitter* e = Audio_Emitter(id);
        return e != nullptr ? component(*e) : 0.0;
    });
}

}  // namespace

BUILTIN(F_AudioEmitterGetX)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.position[0]); });
}
BUILTIN(F_AudioEmitterGetY)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.position[1]); });
}
BUILTIN(F_AudioEmitterGetZ)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.position[2]); });
}
BUILTIN(F_AudioEmitterGetVX)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.velocity[0]); });
}
BUILTIN(F_AudioEmitterGetVY)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.velocity[1]); });
}
BUILTIN(F_AudioEmitterGetVZ)
{
    EmitterComponent(result, argc, args, [](const CAudioEmitter& e) { return static_cast<double>(e.velocity[2]); });
}

BUILTIN(F_AudioListenerSetPosition)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetPosition(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioListenerSetVelocity)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetVelocity(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioListenerSetOrientation)
{
    BuiltinArgs<7> a(argc, args);
    if (NoAudio())
        return;
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = F(a.get(), i + 1);
    Audio_ListenerSetOrientation(I(a.get(), 0), v);
}

BUILTIN(F_AudioListenerGetData) { IdQuery(result, argc, args, Audio_ListenerGetData); }

BUILTIN(F_AudioSetMasterGain)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetMasterGain(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioGetMasterGain) { IdQuery(result, argc, args, Audio_GetMasterGain); }
BUILTIN(F_AudioSoundGetGain) { IdQuery(result, argc, args, Audio_SoundGetGain); }
BUILTIN(F_AudioSoundGetPitch) { IdQuery(result, argc, args, Audio_SoundGetPitch); }

BUILTIN(F_AudioGetName)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    RValue_SetString(result, Audio_GetName(I(a.get(), 0)));
}

BUILTIN(F_AudioSoundSetTrackPosition)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetTrackPosition(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioSoundGetTrackPosition) { IdQuery(result, argc, args, Audio_GetTrackPos); }

// ---- Groups, buffers, queues, recording -----------------------------------------

BUILTIN(F_AudioGroupLoad) { IdQuery(result, argc, args, AudioGroup_LoadGroup); }
BUILTIN(F_AudioGroupUnload) { IdQuery(result, argc, args, AudioGroup_Unload); }
BUILTIN(F_AudioGroupIsLoaded) { IdQuery(result, argc, args, AudioGroup_IsLoaded); }
BUILTIN(F_AudioGroupLoadProgress) { IdQuery(result, argc, args, AudioGroup_GetProgress); }

BUILTIN(F_AudioGroupName)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    RValue_SetString(result, AudioGroup_GetName(I(a.get(), 0)));
}

BUILTIN(F_AudioGroupStopAll) { IdAction(argc, args, Audio_StopGroup); }

BUILTIN(F_AudioGroupSetGain)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    Audio_GroupSetGain(I(a.get(), 0), F(a.get(), 1), I(a.get(), 2));
}

BUILTIN(F_AudioCreateBufferSound)
{
    BuiltinArgs<6> a(argc, args);
    if (NoAudio())
        return;
    RValue* v = a.get();
    result->val = Audio_CreateBufferSound(I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5));
}

BUILTIN(F_AudioFreeBufferSound) { IdQuery(result, argc, args, Audio_FreeBufferSound); }

BUILTIN(F_AudioCreatePlayQueue)
{
    BuiltinArgs<3> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_CreatePlayQueue(I(a.get(), 0), I(a.get(), 1), I(a.get(), 2));
}

BUILTIN(F_AudioFreePlayQueue) { IdQuery(result, argc, args, Audio_FreePlayQueue); }

BUILTIN(F_AudioQueueSound)
{
    BuiltinArgs<4> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_QueueSound(I(a.get(), 0), I(a.get(), 1), I(a.get(), 2), I(a.get(), 3));
}

BUILTIN(F_AudioStartRecording) { IdQuery(result, argc, args, Audio_StartRecording); }

BUILTIN(F_AudioStopRecording)
{
    BuiltinArgs<1> a(argc, args);
    result->val = Audio_StopRecording(I(a.get(), 0));
}

BUILTIN(F_AudioGetRecorderCount)
{
    if (NoAudio())
        return;
    result->val = Audio_GetRecorderCount();
}

BUILTIN(F_AudioGetRecorderInfo) { IdQuery(result, argc, args, Audio_GetRecorderInfo); }

// ---- Listener masks -------------------------------------------------------------

BUILTIN(F_AudioSoundGetListenerMask) { IdQuery(result, argc, args, Audio_SoundGetListenerMask); }

BUILTIN(F_AudioSoundSetListenerMask)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetListenerMask(I(a.get(), 0), static_cast<int32_t>(QVGetUint32(a.get(), 1)));
}

BUILTIN(F_AudioEmitterGetListenerMask) { IdQuery(result, argc, args, Audio_EmitterGetListenerMask); }

BUILTIN(F_AudioEmitterSetListenerMask)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetListenerMask(I(a.get(), 0), static_cast<int32_t>(QVGetUint32(a.get(), 1)));
}

BUILTIN(F_AudioGetListenerMask)
{
    if (NoAudio())
        return;
    result->val = Audio_GetListenerMask();
}

BUILTIN(F_AudioSetListenerMask)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetListenerMask(static_cast<int32_t>(QVGetUint32(a.get(), 0)));
}

BUILTIN(F_AudioGetListenerInfo) { IdQuery(result, argc, args, Audio_GetListenerInfo); }

BUILTIN(F_AudioGetListenerCount)
{
    if (NoAudio())
        return;
    result->val = 1;
}

// ---- Sync groups, streams, overlays ---------------------------------------------

BUILTIN(F_AudioCreateSyncGroup)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_CreateSyncGroup(Loop(a.get(), 0));
}

BUILTIN(F_AudioDestroySyncGroup) { IdAction(argc, args, Audio_DestroySyncGroup); }

BUILTIN(F_AudioPlayInSyncGroup)
{
    BuiltinArgs<2> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_PlayInSyncGroup(I(a.get(), 0), I(a.get(), 1));
}

BUILTIN(F_AudioStartSyncGroup) { IdAction(argc, args, Audio_StartSyncGroup); }
BUILTIN(F_AudioPauseSyncGroup) { IdAction(argc, args, Audio_PauseSyncGroup); }
BUILTIN(F_AudioResumeSyncGroup) { IdAction(argc, args, Audio_ResumeSyncGroup); }
BUILTIN(F_AudioStopSyncGroup) { IdAction(argc, args, Audio_StopSyncGroup); }
BUILTIN(F_AudioSyncGroupGetTrackPos) { IdQuery(result, argc, args, Audio_SyncGroupGetTrackPos); }
BUILTIN(F_AudioSyncGroupDebug) { IdAction(argc, args, Audio_SetSyncGroupDebug); }
BUILTIN(F_AudioSyncGroupIsPlaying) { IdQuery(result, argc, args, Audio_SyncGroupIsPlaying); }

BUILTIN(F_AudioCreateStream)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    const char* name = a.S(0);
    result->val = name != nullptr ? Audio_CreateStream(name) : -1;
}

BUILTIN(F_AudioDestroyStream) { IdQuery(result, argc, args, Audio_DestroyStream); }

BUILTIN(F_AudioDebug)
{
    BuiltinArgs<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetDebug(Loop(a.get(), 0));
}
