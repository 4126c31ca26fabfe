/*
 * Registers the save-game built-ins and points the frame phase for queued loads at
 * Game_ApplyQueuedLoad, both from the module's install hook.
 */
#include "run/savegame/save_game_module.h"

#include "run/frame_step.h"
#include "run/savegame/save_game.h"
#include "run/savegame/save_game_builtins.h"

namespace {

void ApplyQueuedLoad() { Game_ApplyQueuedLoad(); }

void InstallHooks()
{
    SaveGameBuiltins_Install();
    Run_FramePhases().applyQueuedLoad = ApplyQueuedLoad;
}

}  // namespace

const KinetModule g_SaveGameModule = KinetModule{"save games", InstallHooks, nullptr, 0, nullptr, 0, nullptr, 0};
