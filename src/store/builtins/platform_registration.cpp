/*
 * Registers the platform family of built-ins in one fixed sequence and holds the three points
 * where the frame and the shutdown enter the store. The tick serves the achievement cache and then
 * the pause events, the asynchronous phase handles purchase answers and then the queued script
 * calls, and the exit hook saves the cache. No state is kept here; the order of the calls is what
 * matters.
 */
#include "store/builtins/platform_registration.h"

#include "js/js_builtins.h"
#include "input/builtins/device_input_builtins.h"
#include "services/builtins/gui_application_builtins.h"
#include "services/builtins/hash_builtins.h"
#include "input/builtins/virtual_key_builtins.h"
#include "store/achievement_cache.h"
#include "store/builtins/achievement_builtins.h"
#include "store/builtins/console_stub_builtins.h"
#include "store/builtins/iap_builtins.h"
#include "store/builtins/script_callbacks.h"
#include "store/builtins/service_stub_builtins.h"
#include "store/builtins/system_builtins.h"
#include "store/builtins/url_cloud_builtins.h"
#include "store/iap/iap_store.h"

void InitQuovaFunctions()
{
    InitIAPFunctions();
    // This platform has no achievement service to log in to.
    AchievementCache_SetLoggedIn(false);
    VirtualKey_RegisterFunctions();
    Achievement_RegisterFunctions();
    Cloud_RegisterFunctions();
    Url_RegisterFunctions();
    Ads_RegisterFunctions();
    SystemQueries_RegisterFunctions();
    GuiSize_RegisterFunctions();
    Pictures_RegisterFunctions();
    OpenFeint_RegisterFunctions();
    DeviceInput_RegisterFunctions();
    Facebook_RegisterFunctions();
    PauseFocus_RegisterFunctions();
    Hash_RegisterFunctions();
    OsServices_RegisterFunctions();
    ServiceStubs_RegisterTail();
    ApplicationSurface_RegisterFunctions();
    PlayerLaunch_RegisterFunctions();
    ExtensionStubs_RegisterFunctions();
    ConsoleStubs_RegisterFunctions();
    JS_RegisterBuiltins();
}

void Platform_Tick()
{
    AchievementCache_Tick();
    Platform_PauseEventTick();
}

void Platform_OnExit() { AchievementCache_Save(); }

void Platform_AsyncPhase()
{
    // Purchase answers come first, so a script call queued while they are handled is picked up by
    // the drain below in this same frame.
    IAP_ProcessResponses();
    ScriptCallbacks_Process();
}
