// The save-game module: its built-ins and the queued load applied each frame step.
#include "savegame/save_game_module.h"

#include "base/frame_phases.h"
#include "savegame/save_game.h"
#include "savegame/save_game_builtins.h"
#include "script/startup_registry.h"

namespace {

void ApplyQueuedLoad() { Game_ApplyQueuedLoad(); }

void InstallHooks()
{
    SaveGameBuiltins_Install();
    Hooks_Fill(Run_FramePhases(), "save games", "frame phase: queued load").applyQueuedLoad = ApplyQueuedLoad;
}

}  // namespace

const KinetModule g_SaveGameModule = KinetModule{"save games", InstallHooks, nullptr, 0, nullptr, 0, nullptr, 0};
