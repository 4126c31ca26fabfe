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

}  // namespace

// ---- Listener and emitters ---------------------------------------------------------

BUILTIN(F_AudioListenerPosition)
{
    BuiltinReader<3> a(argc, args);
    // Only the -noaudio switch is tested, not the device or the new system that Audio_Active also
    // asks for, so the call below is reached without them.
    if (NoAudio())
        return;
    // This short form takes no listener index and acts on listener 0; F_AudioListenerSetPosition
    // reads the index from argument 0 and the coordinates one place later.
    Audio_ListenerSetPosition(0, a.RSingle(0), a.RSingle(1), a.RSingle(2));
}

BUILTIN(F_AudioListenerVelocity)
{
    BuiltinReader<3> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetVelocity(0, a.RSingle(0), a.RSingle(1), a.RSingle(2));
}

BUILTIN(F_AudioListenerOrientation)
{
    BuiltinReader<6> a(argc, args);
    if (NoAudio())
        return;
    float v[6];
    // Arguments 0 to 5 fill v in the same order; Audio_ListenerSetOrientation gets a pointer to
    // this local array, which ends with the call.
    for (int i = 0; i < 6; ++i)
        v[i] = a.RSingle(i);
    Audio_ListenerSetOrientation(0, v);
}

BUILTIN(F_AudioEmitterPosition)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetPosition(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3));
}

BUILTIN(F_AudioEmitterVelocity)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetVelocity(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3));
}

BUILTIN(F_AudioSystem)
{
    if (NoAudio())
        return;
    // The answer is 1 for the new system and 0 otherwise; with -noaudio it is also 0, so a script
    // cannot tell those two cases apart by this value.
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
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterFree(a.I(0));
}

// ---- Playing --------------------------------------------------------------------

BUILTIN(F_AudioPlaySound)
{
    BuiltinReader<3> a(argc, args);
    if (NoAudio())
        return;
    // Priority comes before loop in the script's arguments here, as in Audio_PlaySimpleSound;
    // F_AudioPlaySoundOn and F_AudioPlaySoundAt have loop first.
    result->val = Audio_PlaySimpleSound(a.I(0), a.RSingle(1), a.RPositive(2));
}

BUILTIN(F_AudioPlaySoundOn)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    // Argument 0 is the emitter and argument 1 the sound, so the sound id is not first as in the
    // other two ways of playing.
    result->val = Audio_PlaySound(a.I(0), a.I(1), a.RPositive(2), a.RSingle(3));
}

BUILTIN(F_AudioPlaySoundAt)
{
    BuiltinReader<9> a(argc, args);
    if (NoAudio())
        return;
    // The arguments keep the callee's order: sound, x, y, z, reference, maximum, factor, loop,
    // priority. A changed order could still compile, since numbers and bools convert into each
    // other silently.
    result->val = Audio_PlaySoundAt(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3), a.RSingle(4), a.RSingle(5),
                                    a.RSingle(6), a.RPositive(7), a.RSingle(8));
}

BUILTIN(F_AudioFalloffSetModel)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetFalloffModel(a.I(0));
}

namespace {

// An operation on the sound, voice or emitter id of the first argument.
template <typename Op>
void IdAction(int argc, RValue* args, Op op)
{
    BuiltinReader<1> a(argc, args);
    // op gets the argument only when audio is on, and whatever it returns is dropped.
    if (!NoAudio())
        op(a.I(0));
}

// Like IdAction, but the answer of op is stored. op may return bool, an integer or a float, and
// the assignment converts it, so true reads as 1. With -noaudio result->val is not written.
template <typename Op>
void IdQuery(RValue* result, int argc, RValue* args, Op op)
{
    BuiltinReader<1> a(argc, args);
    if (!NoAudio())
        result->val = op(a.I(0));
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
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    // Listener 0 is fixed here; F_AudioSetMasterGain takes the listener as argument 0 and the gain
    // as argument 1.
    Audio_SetMasterGain(0, a.RSingle(0));
}

BUILTIN(F_AudioEmitterExists) { IdQuery(result, argc, args, Audio_EmitterExists); }
BUILTIN(F_AudioGetType) { IdQuery(result, argc, args, Audio_GetType); }

BUILTIN(F_AudioEmitterGain)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetGain(a.I(0), a.RSingle(1));
}

BUILTIN(F_AudioEmitterPitch)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetPitch(a.I(0), a.RSingle(1));
}

BUILTIN(F_AudioEmitterFalloff)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetFalloff(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3));
}

// Argument 0 is the number of channels wanted, not an id; IdAction serves because it simply hands
// over one integer.
BUILTIN(F_AudioChannelNum) { IdAction(argc, args, Audio_SetChannelCount); }

// ---- Deprecated music built-ins -------------------------------------------------

namespace {

// Audio_Log takes a printf-style format, so text must hold no percent sign; the callers pass
// literals without one, each ending in its own newline.
void Deprecated(const char* text)
{
    if (!NoAudio())
        Audio_Log(text);
}

}  // namespace

// These five music built-ins ignore their arguments and do not write the result, so a script that
// still calls them gets the preset value and, with audio on, a log line.
BUILTIN(F_AudioPlayMusic) { Deprecated("audio_play_music :: deprecated function\n"); }
BUILTIN(F_AudioStopMusic) { Deprecated("audio_stop_music :: deprecated function\n"); }
BUILTIN(F_AudioPauseMusic) { Deprecated("audio_pause_music :: deprecated function\n"); }
BUILTIN(F_AudioResumeMusic) { Deprecated("audio_resume_music :: deprecated function\n"); }
BUILTIN(F_AudioMusicGain) { Deprecated("audio_music_gain :: deprecated function\n"); }

// Deprecated like the others, but a query: 0 is written so that a script waiting for the music to
// end does not wait.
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
    BuiltinReader<3> a(argc, args);
    if (NoAudio())
        return;
    // The third argument is the fade time in milliseconds, read as an integer: 0.5 and 1000 ask
    // for gain 0.5 over one second.
    Audio_SoundSetGain(a.I(0), a.RSingle(1), a.I(2));
}

BUILTIN(F_AudioSoundPitch)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetPitch(a.I(0), a.RSingle(1));
}

// Passes false for the immediate flag, so the voices are not asked to cut off at once.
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
        // The 0.0 keeps both branches double. A missing emitter reads the same as one at the
        // origin or at rest, so F_AudioEmitterExists is the way to tell them apart.
        return e != nullptr ? component(*e) : 0.0;
    });
}

}  // namespace

// Elements 0, 1 and 2 of position are x, y and z; the three velocity getters below use the same
// layout.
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
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetPosition(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3));
}

BUILTIN(F_AudioListenerSetVelocity)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    Audio_ListenerSetVelocity(a.I(0), a.RSingle(1), a.RSingle(2), a.RSingle(3));
}

BUILTIN(F_AudioListenerSetOrientation)
{
    BuiltinReader<7> a(argc, args);
    if (NoAudio())
        return;
    float v[6];
    // Argument 0 is the listener, so the six values shift by one: v[0] comes from argument 1 and
    // v[5] from argument 6.
    for (int i = 0; i < 6; ++i)
        v[i] = a.RSingle(i + 1);
    Audio_ListenerSetOrientation(a.I(0), v);
}

BUILTIN(F_AudioListenerGetData) { IdQuery(result, argc, args, Audio_ListenerGetData); }

BUILTIN(F_AudioSetMasterGain)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SetMasterGain(a.I(0), a.RSingle(1));
}

BUILTIN(F_AudioGetMasterGain) { IdQuery(result, argc, args, Audio_GetMasterGain); }
// The engine also declares Audio_GetSoundGain, a separate function with the same signature;
// swapping the two names would still compile.
BUILTIN(F_AudioSoundGetGain) { IdQuery(result, argc, args, Audio_SoundGetGain); }
BUILTIN(F_AudioSoundGetPitch) { IdQuery(result, argc, args, Audio_SoundGetPitch); }

BUILTIN(F_AudioGetName)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    // IdQuery stores a number, so the text result is set through RValue_SetString. With -noaudio
    // the result stays the preset number, not an empty string.
    RValue_SetString(result, Audio_GetName(a.I(0)));
}

BUILTIN(F_AudioSoundSetTrackPosition)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_SoundSetTrackPosition(a.I(0), a.RSingle(1));
}

BUILTIN(F_AudioSoundGetTrackPosition) { IdQuery(result, argc, args, Audio_GetTrackPos); }

// ---- Groups, buffers, queues, recording -----------------------------------------

BUILTIN(F_AudioGroupLoad) { IdQuery(result, argc, args, AudioGroup_LoadGroup); }
BUILTIN(F_AudioGroupUnload) { IdQuery(result, argc, args, AudioGroup_Unload); }
BUILTIN(F_AudioGroupIsLoaded) { IdQuery(result, argc, args, AudioGroup_IsLoaded); }
BUILTIN(F_AudioGroupLoadProgress) { IdQuery(result, argc, args, AudioGroup_GetProgress); }

BUILTIN(F_AudioGroupName)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    RValue_SetString(result, AudioGroup_GetName(a.I(0)));
}

BUILTIN(F_AudioGroupStopAll) { IdAction(argc, args, Audio_StopGroup); }

BUILTIN(F_AudioGroupSetGain)
{
    BuiltinReader<3> a(argc, args);
    if (NoAudio())
        return;
    // Reads the same three kinds of argument as F_AudioSoundGain, but the id is a group's, not a
    // sound's or a voice's.
    Audio_GroupSetGain(a.I(0), a.RSingle(1), a.I(2));
}

BUILTIN(F_AudioCreateBufferSound)
{
    BuiltinReader<6> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_CreateBufferSound(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5));
}

BUILTIN(F_AudioFreeBufferSound) { IdQuery(result, argc, args, Audio_FreeBufferSound); }

BUILTIN(F_AudioCreatePlayQueue)
{
    BuiltinReader<3> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_CreatePlayQueue(a.I(0), a.I(1), a.I(2));
}

BUILTIN(F_AudioFreePlayQueue) { IdQuery(result, argc, args, Audio_FreePlayQueue); }

BUILTIN(F_AudioQueueSound)
{
    BuiltinReader<4> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_QueueSound(a.I(0), a.I(1), a.I(2), a.I(3));
}

BUILTIN(F_AudioStartRecording) { IdQuery(result, argc, args, Audio_StartRecording); }

BUILTIN(F_AudioStopRecording)
{
    BuiltinReader<1> a(argc, args);
    result->val = Audio_StopRecording(a.I(0));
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
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    // The mask is read as unsigned and then cast to the signed type the engine takes; the bits
    // stay the same, so 0x80000000 becomes -2147483648 and still means bit 31 alone.
    Audio_SoundSetListenerMask(a.I(0), static_cast<int32_t>(a.U32(1)));
}

BUILTIN(F_AudioEmitterGetListenerMask) { IdQuery(result, argc, args, Audio_EmitterGetListenerMask); }

BUILTIN(F_AudioEmitterSetListenerMask)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    Audio_EmitterSetListenerMask(a.I(0), static_cast<int32_t>(a.U32(1)));
}

BUILTIN(F_AudioGetListenerMask)
{
    if (NoAudio())
        return;
    result->val = Audio_GetListenerMask();
}

BUILTIN(F_AudioSetListenerMask)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    // No id comes first here, so the mask is argument 0, not argument 1 as in the sound and
    // emitter forms.
    Audio_SetListenerMask(static_cast<int32_t>(a.U32(0)));
}

BUILTIN(F_AudioGetListenerInfo) { IdQuery(result, argc, args, Audio_GetListenerInfo); }

BUILTIN(F_AudioGetListenerCount)
{
    if (NoAudio())
        return;
    // A fixed count with no engine call behind it; with -noaudio the script sees the preset 0
    // instead.
    result->val = 1;
}

// ---- Sync groups, streams, overlays ---------------------------------------------

BUILTIN(F_AudioCreateSyncGroup)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_CreateSyncGroup(a.RPositive(0));
}

BUILTIN(F_AudioDestroySyncGroup) { IdAction(argc, args, Audio_DestroySyncGroup); }

BUILTIN(F_AudioPlayInSyncGroup)
{
    BuiltinReader<2> a(argc, args);
    if (NoAudio())
        return;
    result->val = Audio_PlayInSyncGroup(a.I(0), a.I(1));
}

BUILTIN(F_AudioStartSyncGroup) { IdAction(argc, args, Audio_StartSyncGroup); }
BUILTIN(F_AudioPauseSyncGroup) { IdAction(argc, args, Audio_PauseSyncGroup); }
BUILTIN(F_AudioResumeSyncGroup) { IdAction(argc, args, Audio_ResumeSyncGroup); }
BUILTIN(F_AudioStopSyncGroup) { IdAction(argc, args, Audio_StopSyncGroup); }
BUILTIN(F_AudioSyncGroupGetTrackPos) { IdQuery(result, argc, args, Audio_SyncGroupGetTrackPos); }
// Argument 0 is the group to show, or -1 to clear the overlay switches; choosing a group also
// replaces a source view set with F_AudioDebug.
BUILTIN(F_AudioSyncGroupDebug) { IdAction(argc, args, Audio_SetSyncGroupDebug); }
BUILTIN(F_AudioSyncGroupIsPlaying) { IdQuery(result, argc, args, Audio_SyncGroupIsPlaying); }

BUILTIN(F_AudioCreateStream)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    const char* name = a.S(0);
    // A null name does not reach Audio_CreateStream; the script gets -1, which differs from the 0
    // left by -noaudio.
    result->val = name != nullptr ? Audio_CreateStream(name) : -1;
}

BUILTIN(F_AudioDestroyStream) { IdQuery(result, argc, args, Audio_DestroyStream); }

BUILTIN(F_AudioDebug)
{
    BuiltinReader<1> a(argc, args);
    if (NoAudio())
        return;
    // True shows the source view and false clears the whole switch word, so turning this off also
    // ends the sync-group view.
    Audio_SetDebug(a.RPositive(0));
}
