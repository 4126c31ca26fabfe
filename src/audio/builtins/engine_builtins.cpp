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

#define NOAUDIO_RETURN              \
    if (Audio_Host().noAudio)       \
        return;

namespace {

float F(RValue* a, int i) { return static_cast<float>(QVGetReal(a, i)); }
int32_t I(RValue* a, int i) { return QVGetInt32(a, i); }
bool Loop(RValue* a, int i) { return QVGetReal(a, i) > 0; }

}  // namespace

// ---- Listener and emitters ---------------------------------------------------------

BUILTIN(F_AudioListenerPosition)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    Audio_ListenerSetPosition(0, F(a.get(), 0), F(a.get(), 1), F(a.get(), 2));
}

BUILTIN(F_AudioListenerVelocity)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    Audio_ListenerSetVelocity(0, F(a.get(), 0), F(a.get(), 1), F(a.get(), 2));
}

BUILTIN(F_AudioListenerOrientation)
{
    BuiltinArgs<6> a(argc, args);
    NOAUDIO_RETURN
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = F(a.get(), i);
    Audio_ListenerSetOrientation(0, v);
}

BUILTIN(F_AudioEmitterPosition)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetPosition(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioEmitterVelocity)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetVelocity(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioSystem)
{
    NOAUDIO_RETURN
    result->val = Audio_Host().newAudio ? 1 : 0;
}

BUILTIN(F_AudioEmitterCreate)
{
    NOAUDIO_RETURN
    result->val = Audio_EmitterCreate();
}

BUILTIN(F_AudioEmitterFree)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterFree(I(a.get(), 0));
}

// ---- Playing --------------------------------------------------------------------

BUILTIN(F_AudioPlaySound)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_PlaySimpleSound(I(a.get(), 0), F(a.get(), 1), Loop(a.get(), 2));
}

BUILTIN(F_AudioPlaySoundOn)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_PlaySound(I(a.get(), 0), I(a.get(), 1), Loop(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioPlaySoundAt)
{
    BuiltinArgs<9> a(argc, args);
    NOAUDIO_RETURN
    RValue* v = a.get();
    result->val = Audio_PlaySoundAt(I(v, 0), F(v, 1), F(v, 2), F(v, 3), F(v, 4), F(v, 5), F(v, 6), Loop(v, 7), F(v, 8));
}

BUILTIN(F_AudioFalloffSetModel)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    Audio_SetFalloffModel(I(a.get(), 0));
}

#define AUDIO_ID_ACTION(fn, op)         \
    BUILTIN(fn)                   \
    {                                   \
        BuiltinArgs<1> a(argc, args);   \
        NOAUDIO_RETURN                  \
        op(I(a.get(), 0));              \
    }
#define AUDIO_ID_QUERY(fn, op)                 \
    BUILTIN(fn)                          \
    {                                          \
        BuiltinArgs<1> a(argc, args);          \
        NOAUDIO_RETURN                         \
        result->val = op(I(a.get(), 0));       \
    }
#define AUDIO_ACTION0(fn, op) \
    BUILTIN(fn)         \
    {                         \
        NOAUDIO_RETURN        \
        op;                   \
    }

AUDIO_ID_ACTION(F_AudioStopSound, Audio_StopSound)
AUDIO_ID_ACTION(F_AudioPauseSound, Audio_PauseSound)
AUDIO_ID_ACTION(F_AudioResumeSound, Audio_ResumeSound)
AUDIO_ACTION0(F_AudioPauseAll, Audio_PauseAll())
AUDIO_ACTION0(F_AudioResumeAll, Audio_ResumeAll())
AUDIO_ID_QUERY(F_AudioIsPlaying, Audio_IsPlaying)
AUDIO_ID_QUERY(F_AudioIsPaused, Audio_IsPaused)
AUDIO_ID_QUERY(F_AudioExists, Audio_Exists)

BUILTIN(F_AudioMasterGain)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    Audio_SetMasterGain(0, F(a.get(), 0));
}

AUDIO_ID_QUERY(F_AudioEmitterExists, Audio_EmitterExists)
AUDIO_ID_QUERY(F_AudioGetType, Audio_GetType)

BUILTIN(F_AudioEmitterGain)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetGain(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioEmitterPitch)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetPitch(I(a.get(), 0), F(a.get(), 1));
}

BUILTIN(F_AudioEmitterFalloff)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetFalloff(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

AUDIO_ID_ACTION(F_AudioChannelNum, Audio_SetChannelCount)

// ---- Deprecated music built-ins -------------------------------------------------

#define AUDIO_DEPRECATED(fn, text) \
    BUILTIN(fn)              \
    {                              \
        NOAUDIO_RETURN             \
        Audio_Log(text);           \
    }
AUDIO_DEPRECATED(F_AudioPlayMusic, "audio_play_music :: deprecated function\n")
AUDIO_DEPRECATED(F_AudioStopMusic, "audio_stop_music :: deprecated function\n")
AUDIO_DEPRECATED(F_AudioPauseMusic, "audio_pause_music :: deprecated function\n")
AUDIO_DEPRECATED(F_AudioResumeMusic, "audio_resume_music :: deprecated function\n")
AUDIO_DEPRECATED(F_AudioMusicGain, "audio_music_gain :: deprecated function\n")

BUILTIN(F_AudioMusicIsPlaying)
{
    NOAUDIO_RETURN
    Audio_Log("audio_music_is_playing :: deprecated function\n");
    result->val = 0;
}

// ---- Gains, pitch, position -----------------------------------------------------

BUILTIN(F_AudioSoundGain)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    Audio_SoundSetGain(I(a.get(), 0), F(a.get(), 1), I(a.get(), 2));
}

BUILTIN(F_AudioSoundPitch)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_SoundSetPitch(I(a.get(), 0), F(a.get(), 1));
}

AUDIO_ACTION0(F_AudioStopAll, Audio_StopAll(false))
AUDIO_ID_QUERY(F_AudioSoundLength, Audio_SoundLength)
AUDIO_ID_QUERY(F_AudioEmitterGetGain, Audio_EmitterGetGain)
AUDIO_ID_QUERY(F_AudioEmitterGetPitch, Audio_EmitterGetPitch)

#define AUDIO_EMITTER_COMPONENT(fn, field, i)              \
    BUILTIN(fn)                                      \
    {                                                      \
        BuiltinArgs<1> a(argc, args);                      \
        NOAUDIO_RETURN                                     \
        CAudioEmitter* e = Audio_Emitter(I(a.get(), 0));   \
        result->val = e != nullptr ? e->field[i] : 0.0;    \
    }
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetX, position, 0)
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetY, position, 1)
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetZ, position, 2)
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetVX, velocity, 0)
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetVY, velocity, 1)
AUDIO_EMITTER_COMPONENT(F_AudioEmitterGetVZ, velocity, 2)

BUILTIN(F_AudioListenerSetPosition)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    Audio_ListenerSetPosition(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioListenerSetVelocity)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    Audio_ListenerSetVelocity(I(a.get(), 0), F(a.get(), 1), F(a.get(), 2), F(a.get(), 3));
}

BUILTIN(F_AudioListenerSetOrientation)
{
    BuiltinArgs<7> a(argc, args);
    NOAUDIO_RETURN
    float v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = F(a.get(), i + 1);
    Audio_ListenerSetOrientation(I(a.get(), 0), v);
}

AUDIO_ID_QUERY(F_AudioListenerGetData, Audio_ListenerGetData)

BUILTIN(F_AudioSetMasterGain)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_SetMasterGain(I(a.get(), 0), F(a.get(), 1));
}

AUDIO_ID_QUERY(F_AudioGetMasterGain, Audio_GetMasterGain)
AUDIO_ID_QUERY(F_AudioSoundGetGain, Audio_SoundGetGain)
AUDIO_ID_QUERY(F_AudioSoundGetPitch, Audio_SoundGetPitch)

BUILTIN(F_AudioGetName)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    RValue_SetString(result, Audio_GetName(I(a.get(), 0)));
}

BUILTIN(F_AudioSoundSetTrackPosition)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_SoundSetTrackPosition(I(a.get(), 0), F(a.get(), 1));
}

AUDIO_ID_QUERY(F_AudioSoundGetTrackPosition, Audio_GetTrackPos)

// ---- Groups, buffers, queues, recording -----------------------------------------

AUDIO_ID_QUERY(F_AudioGroupLoad, AudioGroup_LoadGroup)
AUDIO_ID_QUERY(F_AudioGroupUnload, AudioGroup_Unload)
AUDIO_ID_QUERY(F_AudioGroupIsLoaded, AudioGroup_IsLoaded)
AUDIO_ID_QUERY(F_AudioGroupLoadProgress, AudioGroup_GetProgress)

BUILTIN(F_AudioGroupName)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    RValue_SetString(result, AudioGroup_GetName(I(a.get(), 0)));
}

AUDIO_ID_ACTION(F_AudioGroupStopAll, Audio_StopGroup)

BUILTIN(F_AudioGroupSetGain)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    Audio_GroupSetGain(I(a.get(), 0), F(a.get(), 1), I(a.get(), 2));
}

BUILTIN(F_AudioCreateBufferSound)
{
    BuiltinArgs<6> a(argc, args);
    NOAUDIO_RETURN
    RValue* v = a.get();
    result->val = Audio_CreateBufferSound(I(v, 0), I(v, 1), I(v, 2), I(v, 3), I(v, 4), I(v, 5));
}

AUDIO_ID_QUERY(F_AudioFreeBufferSound, Audio_FreeBufferSound)

BUILTIN(F_AudioCreatePlayQueue)
{
    BuiltinArgs<3> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_CreatePlayQueue(I(a.get(), 0), I(a.get(), 1), I(a.get(), 2));
}

AUDIO_ID_QUERY(F_AudioFreePlayQueue, Audio_FreePlayQueue)

BUILTIN(F_AudioQueueSound)
{
    BuiltinArgs<4> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_QueueSound(I(a.get(), 0), I(a.get(), 1), I(a.get(), 2), I(a.get(), 3));
}

AUDIO_ID_QUERY(F_AudioStartRecording, Audio_StartRecording)

BUILTIN(F_AudioStopRecording)
{
    BuiltinArgs<1> a(argc, args);
    result->val = Audio_StopRecording(I(a.get(), 0));
}

BUILTIN(F_AudioGetRecorderCount)
{
    NOAUDIO_RETURN
    result->val = Audio_GetRecorderCount();
}

AUDIO_ID_QUERY(F_AudioGetRecorderInfo, Audio_GetRecorderInfo)

// ---- Listener masks -------------------------------------------------------------

AUDIO_ID_QUERY(F_AudioSoundGetListenerMask, Audio_SoundGetListenerMask)

BUILTIN(F_AudioSoundSetListenerMask)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_SoundSetListenerMask(I(a.get(), 0), static_cast<int32_t>(QVGetUint32(a.get(), 1)));
}

AUDIO_ID_QUERY(F_AudioEmitterGetListenerMask, Audio_EmitterGetListenerMask)

BUILTIN(F_AudioEmitterSetListenerMask)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    Audio_EmitterSetListenerMask(I(a.get(), 0), static_cast<int32_t>(QVGetUint32(a.get(), 1)));
}

BUILTIN(F_AudioGetListenerMask)
{
    NOAUDIO_RETURN
    result->val = Audio_GetListenerMask();
}

BUILTIN(F_AudioSetListenerMask)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    Audio_SetListenerMask(static_cast<int32_t>(QVGetUint32(a.get(), 0)));
}

AUDIO_ID_QUERY(F_AudioGetListenerInfo, Audio_GetListenerInfo)

BUILTIN(F_AudioGetListenerCount)
{
    NOAUDIO_RETURN
    result->val = 1;
}

// ---- Sync groups, streams, overlays ---------------------------------------------

BUILTIN(F_AudioCreateSyncGroup)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_CreateSyncGroup(Loop(a.get(), 0));
}

AUDIO_ID_ACTION(F_AudioDestroySyncGroup, Audio_DestroySyncGroup)

BUILTIN(F_AudioPlayInSyncGroup)
{
    BuiltinArgs<2> a(argc, args);
    NOAUDIO_RETURN
    result->val = Audio_PlayInSyncGroup(I(a.get(), 0), I(a.get(), 1));
}

AUDIO_ID_ACTION(F_AudioStartSyncGroup, Audio_StartSyncGroup)
AUDIO_ID_ACTION(F_AudioPauseSyncGroup, Audio_PauseSyncGroup)
AUDIO_ID_ACTION(F_AudioResumeSyncGroup, Audio_ResumeSyncGroup)
AUDIO_ID_ACTION(F_AudioStopSyncGroup, Audio_StopSyncGroup)
AUDIO_ID_QUERY(F_AudioSyncGroupGetTrackPos, Audio_SyncGroupGetTrackPos)
AUDIO_ID_ACTION(F_AudioSyncGroupDebug, Audio_SetSyncGroupDebug)
AUDIO_ID_QUERY(F_AudioSyncGroupIsPlaying, Audio_SyncGroupIsPlaying)

BUILTIN(F_AudioCreateStream)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    const char* name = QVGetString(a.get(), 0);
    result->val = name != nullptr ? Audio_CreateStream(name) : -1;
}

AUDIO_ID_QUERY(F_AudioDestroyStream, Audio_DestroyStream)

BUILTIN(F_AudioDebug)
{
    BuiltinArgs<1> a(argc, args);
    NOAUDIO_RETURN
    Audio_SetDebug(Loop(a.get(), 0));
}
