// Sound, CD and window actions: playing, stopping and asking about a sound
// (the audio engine's calls, or the legacy layer's with its own messages),
// CD audio (no drive here), the cursor, web pages, full screen and screen
// snapshots.
#include <string>

#include "audio/audio_host.h"
#include "audio/builtins/engine_builtins.h"
#include "audio/builtins/legacy_builtins.h"
#include "audio/legacy_sound.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/window_state.h"
#include "input/host/open_url.h"
#include "base/game_options.h"
#include "base/run_globals.h"
#include "script/error_report.h"
#include "world/builtins/action_builtins.h"

namespace {

constexpr double kActionSoundPriority = 1;

bool NewAudio() { return Audio_Host().newAudio; }

}  // namespace

BUILTIN(F_ActionSound)
{
    BuiltinReader<2> a(argc, args);
    int32_t sound = a.I(0);
    bool loop = a.B(1);
    RValue forward[3] = {RValue_Real(sound), RValue_Real(kActionSoundPriority), RValue_Real(loop ? 1 : 0)};
    RValue ignored = RValue_Real(0.0);
    if (NewAudio()) {
        F_AudioPlaySound(&ignored, self, other, 3, forward);
    } else if (Sound_Get(sound) == nullptr) {
        Error_Report("Trying to play non-existing sound.", false);
    } else if (loop) {
        F_SoundLoop(&ignored, self, other, 1, forward);
    } else {
        F_SoundPlay(&ignored, self, other, 1, forward);
    }
    RValue_Clear(&ignored);
}

BUILTIN(F_ActionEndSound)
{
    BuiltinReader<1> a(argc, args);
    int32_t sound = a.I(0);
    RValue ignored = RValue_Real(0.0);
    if (NewAudio())
        F_AudioStopSound(&ignored, self, other, 1, a.Value(0));
    else if (Sound_Get(sound) == nullptr)
        Error_Report("Trying to stop non-existing sound.", false);
    else
        F_SoundStop(&ignored, self, other, 1, a.Value(0));
    RValue_Clear(&ignored);
}

BUILTIN(F_ActionIfSound)
{
    BuiltinReader<1> a(argc, args);
    RValue answer = RValue_Real(0.0);
    if (NewAudio())
        F_AudioIsPlaying(&answer, self, other, 1, a.Value(0));
    else
        F_SoundIsPlaying(&answer, self, other, 1, a.Value(0));
    Action_SetAnswer(result, RValue_ToReal(&answer) > 0.5);
    RValue_Clear(&answer);
}

// No CD drive: playing, stopping, pausing and resuming do nothing, and the
// drive is neither present nor playing.
BUILTIN(F_ActionCdNothing) {}
BUILTIN(F_ActionCdQuestion) { Action_SetAnswer(result, false); }

BUILTIN(F_ActionSetCursor)
{
    BuiltinReader<2> a(argc, args);
    int32_t sprite = a.I(0);
    double show = a.R(1);
    Action_SetGameVariable("cursor_sprite", sprite);
    // The show flag is the game option that shows the system cursor.
    Game_Options().showCursor = show > 0;
    GR_Window_SetCursor(show > 0 ? 0 : -1);
}

// The address opens as url_open opens it: web and mail addresses, and a
// file of the game or save folder by its name, handed to the desktop's
// opener as one argument of a new process (no shell reads it).
BUILTIN(F_ActionWebpage)
{
    BuiltinReader<1> a(argc, args);
    const char* text = RValue_Kind((*a.Value(0))) == VALUE_STRING ? RValue_GetString(a.Value(0)) : nullptr;
    std::string address;
    if (text == nullptr || OpenURL_Target(text, &address) != OPENURL_ADDRESS || !OpenURL_Open(address.c_str()))
        Error_Report("Failed to open the webpage.", false);
}

BUILTIN(F_ActionFullscreen)
{
    BuiltinReader<1> a(argc, args);
    int32_t kind = a.I(0);
    GR_Window_SetFullscreen(kind == 1 ? false : kind == 2 ? true : !GR_Window_GetFullscreen());
}

BUILTIN(F_ActionSnapshot)
{
    BuiltinReader<1> a(argc, args);
    Screen_Save(a.S(0));
}
