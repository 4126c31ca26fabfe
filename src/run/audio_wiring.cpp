// Connects the audio engine to the run: frame rate, events, buffers, switches and device.
#include "run/audio_wiring.h"

#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_host.h"
#include "core/clock.h"
#include "base/async_queue.h"
#include "base/command_line.h"
#include "base/game_options.h"
#include "base/package_image.h"
#include "base/tick_hooks.h"
#include "core/hook_table.h"
#include "run/audio_overlay.h"
#include "run/main_loop.h"
#include "run/platform_backend.h"
#include "script/startup_registry.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

void AudioPostEvent(int32_t map, int32_t buffer, int32_t subType) { Async_PostEventEx(map, buffer, subType); }

// Copies the current switches into the host on each call. The command line says whether audio is
// wanted and the host whether it is off, hence the negation.
void AudioRefresh(AudioHost& h)
{
    h.noAudio = !CommandLine_Options().audio;
    h.newAudio = Game_Options().newAudio;
}

void InstallHooks()
{
    AudioOverlay_Install();
    AudioHostHooks hooks;
    hooks.postEvent = AudioPostEvent;
    hooks.refresh = AudioRefresh;
    // The back end is looked up when a device is made, not when the hook is installed.
    hooks.makeDevice = [] { return Platform_Current().createAudioDevice(); };
    Hooks_Install(g_AudioHostHooks, hooks, "audio host");
    const char* sandbox = "the engine reads the game and save folders through the file sandbox itself";
    // These three fields keep their defaults in the installed hooks, and the reason is recorded
    // with each.
    Hooks_LeaveUnset(g_AudioHostHooks, &AudioHostHooks::gameFile, sandbox);
    Hooks_LeaveUnset(g_AudioHostHooks, &AudioHostHooks::readGameFile, sandbox);
    Hooks_LeaveUnset(g_AudioHostHooks, &AudioHostHooks::saveFile, sandbox);
    Hooks_Set(Run_TickHooks(), &TickHooks::soundTick, Sound_Tick, "audio host", "tick: sound");
}


}  // namespace

// A namespace-scope const is local to its source by default; the extern declaration in the header
// is what lets other code link to it.
const KinetModule g_AudioHostModule = KinetModule{"audio host", InstallHooks};
