// The legacy sound_* built-ins, and the CD and MCI built-ins, which answer as
// for a machine without a CD drive or a media player.
#include "audio/audio_host.h"
#include "audio/builtins/audio_builtins.h"
#include "audio/builtins/legacy_builtins.h"
#include "audio/legacy_sound.h"
#include "script/builtin_args.h"
#include "script/error_report.h"

namespace {

bool LegacyOff() { return Audio_Host().newAudio || Audio_Host().noAudio; }

// The record of argument 0, or null after "Sound does not exist.".
CLegacySound* Checked(const ArgReader& args)
{
    CLegacySound* s = Sound_Get(args.I(0));
    if (s == nullptr)
        Error_Report("Sound does not exist.", false);
    return s;
}

// Volume changes reach the sound's slot, which a sound not yet loaded (an
// MP3 or MIDI added without preloading) takes here, at its first use.
void SetVolume(CLegacySound* s, double volume, int32_t milliseconds)
{
    Sound_SetVolume(Legacy_GetSlot(s), static_cast<float>(volume), milliseconds);
}

}  // namespace

BUILTIN(F_SoundPlay)
{
    BuiltinReader<1> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a)) {
        Sound_Play(s, false);
        SetVolume(s, s->volume, 1);
    }
}

BUILTIN(F_SoundLoop)
{
    BuiltinReader<1> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a)) {
        Sound_Play(s, true);
        SetVolume(s, s->volume, 1);
    }
}

BUILTIN(F_SoundStop)
{
    BuiltinReader<1> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a))
        Sound_Stop(s);
}

BUILTIN(F_SoundStopAll)
{
    if (!LegacyOff())
        Sound_StopAll();
}

BUILTIN(F_SoundIsPlaying)
{
    BuiltinReader<1> a(argc, args);
    result->val = 0;
    if (LegacyOff())
        return;
    CLegacySound* s = Sound_Get(a.I(0));
    result->val = s != nullptr && Sound_IsPlaying(s) ? 1 : 0;
}

BUILTIN(F_SoundVolume)
{
    BuiltinReader<2> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a)) {
        s->volume = a.R(1);
        SetVolume(s, s->volume, 1);
    }
}

BUILTIN(F_SoundFade)
{
    BuiltinReader<3> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a))
        SetVolume(s, a.R(1), a.I(2));
}

BUILTIN(F_SoundGlobalVolume)
{
    BuiltinReader<1> a(argc, args);
    if (!LegacyOff())
        SoundHardware_SetMasterVolume(static_cast<float>(a.R(0)));
}

// Effects, panning and 3D settings have no effect: the sound is loaded.
BUILTIN(F_SoundLoadOnly)
{
    BuiltinReader<1> a(argc, args);
    if (LegacyOff())
        return;
    if (CLegacySound* s = Checked(a))
        Legacy_GetSlot(s);
}

BUILTIN(F_SoundNoEffect) {}

// ---- CD and MCI -------------------------------------------------------------------

BUILTIN(F_CDZero) { result->val = 0; }

BUILTIN(F_CDNoDrive) {}

// No command string is ever built from script text: there is no media
// command interface here and the reply is empty.
BUILTIN(F_MCI_command)
{
    BuiltinReader<1> a(argc, args);
    a.S(0);
    RValue_SetString(result, "");
}
