// The store module: client-layer start and shutdown, its families' steps, frame and async phases.
#include "store/store_module.h"

#include "base/async_queue.h"
#include "base/frame_phases.h"
#include "script/startup_registry.h"
#include "store/builtins/steam_builtins.h"
#include "store/builtins/win8_push_builtins.h"
#include "store/achievement_cache.h"
#include "store/builtins/platform_phases.h"
#include "store/builtins/script_callbacks.h"
#include "store/steam/steam_layer.h"

namespace {

void InstallHooks()
{
    Hooks_Fill(Run_FramePhases(), "store", "frame phase: platform").platformTick = Platform_Tick;
    Hooks_Fill(Run_FramePhases(), "store", "frame phase: store").steamTick = Steam_Tick;
    Hooks_Set(g_AsyncHooks, &AsyncHooks::services, Platform_AsyncPhase, "store", "asynchronous services");
    Hooks_LeaveUnset(g_ScriptCallbackHooks, &ScriptCallbackHooks::run,
                     "queued calls run their script with no instance, as the null row does");
}

const ModuleStep kSteps[] = {
    // Pending achievement posts are read once the save folder is known.
    {StartupStep::AchievementCache_Load, AlwaysStep<AchievementCache_Load>},
    {StartupStep::Platform_OnExit, AlwaysStep<Platform_OnExit>},
    {StartupStep::Steam_Shutdown, AlwaysStep<Steam_Shutdown>},
};

}  // namespace

const KinetModule g_StoreModule = MakeModule("store", InstallHooks, kSteps);
