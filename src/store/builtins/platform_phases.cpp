// The store's per-frame platform tick, exit save and asynchronous phase.
#include "store/builtins/platform_phases.h"

#include "store/achievement_cache.h"
#include "store/builtins/script_callbacks.h"
#include "store/builtins/system_builtins.h"
#include "store/iap/iap_store.h"

void Platform_Tick()
{
    AchievementCache_Tick();
    Platform_PauseEventTick();
}

void Platform_OnExit() { AchievementCache_Save(); }

void Platform_AsyncPhase()
{
    IAP_ProcessResponses();
    ScriptCallbacks_Process();
}
