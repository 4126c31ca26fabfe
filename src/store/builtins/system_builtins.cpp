// Platform queries: timer, platform and configuration, OS language and
// region, adapters, DPI, focus and the pause event, network state and the
// power-save and orientation services (nothing to do on a desktop).
#include "store/builtins/system_builtins.h"

#include <cstdio>

#include "core/clock.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "base/game_header.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"
#include "store/builtins/platform_checks.h"
#include "store/store_platform.h"

namespace {

// Screens the system reports no DPI for are taken at the usual 96.
constexpr double kDefaultDpi = 96;

struct PauseState {
    bool wasActive = true;
    bool pending = false;
    bool registered = false;
};
PauseState s_pause;

BUILTIN(F_GetTimer) { *result = RValue_Real(static_cast<double>(Timing_Time())); }
BUILTIN(F_QuovaGetPlatform) { *result = RValue_Real(0); }
BUILTIN(F_QuovaGetDevice) { *result = RValue_Real(-1); }
BUILTIN(F_QuovaGetCpuDetails) { *result = RValue_Real(0); }
BUILTIN(F_OsGetConfig) { *result = RValue_String(Game_Header().configName.c_str()); }
// The adapter that draws, as its drawing context names it; an empty map
// when there is no context. The context gives no identifier: it reads as
// the empty one.
BUILTIN(F_OsGetInfo)
{
    int32_t map = DsMap_Create();
    const DisplayPlatform& platform = GR_GetDisplayPlatform();
    DisplayAdapterInfo adapter;
    if (!Render_IsNullDevice() && platform.adapterInfo(&adapter)) {
        const int index = 0;
        char key[256];
        std::snprintf(key, sizeof key, "video_adapter_%d_name", index);
        DsMap_AddString(map, key, adapter.name.c_str());
        std::snprintf(key, sizeof key, "video_adapter_%d_device_name", index);
        DsMap_AddString(map, key, adapter.deviceName.c_str());
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_high", index);
        DsMap_AddReal(map, key, static_cast<int32_t>(adapter.driverVersionHigh));
        std::snprintf(key, sizeof key, "video_adapter_%d_driver_version_low", index);
        DsMap_AddReal(map, key, adapter.driverVersionLow);
        std::snprintf(key, sizeof key, "video_adapter_%d_device_identifier", index);
        DsMap_AddString(map, key, "{00000000-0000-0000-0000-000000000000}");
    }
    *result = RValue_Real(map);
}
BUILTIN(F_OsGetLanguage) { *result = RValue_String(Store_Platform().language().c_str()); }
BUILTIN(F_OsGetRegion) { *result = RValue_String(Store_Platform().region().c_str()); }
BUILTIN(F_CodeIsCompiled) { *result = RValue_Real(0); }
// The screen's own DPI where the system reports one (a window on a display).
double ScreenDpi(bool vertical)
{
    double dpi = kDefaultDpi;
    const DisplayPlatform& platform = GR_GetDisplayPlatform();
    if (!platform.screenDpi(vertical, &dpi))
        return kDefaultDpi;
    return dpi;
}
BUILTIN(F_DisplayGetDpiX) { *result = RValue_Real(ScreenDpi(false)); }
BUILTIN(F_DisplayGetDpiY) { *result = RValue_Real(ScreenDpi(true)); }

BUILTIN(F_OsIsPaused) { *result = RValue_Real(s_pause.registered ? 1 : 0); }
BUILTIN(F_WindowHasFocus) { *result = RValue_Real(GR_Display().windowActive ? 1 : 0); }

BUILTIN(F_OsIsNetworkConnected) { *result = RValue_Real(Store_Platform().networkConnected() ? 1 : 0); }
BUILTIN(F_OsNothing) {}

const BuiltinRegistration kSystemQueries[] = {
    {"Quova_GetTimer", F_GetTimer, 0, 0},
    {"get_timer", F_GetTimer, 0, 0},
    {"Quova_GetPlatform", F_QuovaGetPlatform, 0, 0},
    {"Quova_GetDevice", F_QuovaGetDevice, 0, 0},
    {"Quova_GetCPUDetails", F_QuovaGetCpuDetails, 0, 0},
    {"Quova_GetConfig", F_OsGetConfig, 0, 0},
    {"os_get_config", F_OsGetConfig, 0, 0},
    {"os_get_info", F_OsGetInfo, 0, 0},
    {"os_get_language", F_OsGetLanguage, 0, 0},
    {"os_get_region", F_OsGetRegion, 0, 0},
    {"code_is_compiled", F_CodeIsCompiled, 0, 0},
    {"display_get_dpi_x", F_DisplayGetDpiX, 0, 0},
    {"display_get_dpi_y", F_DisplayGetDpiY, 0, 0},
};

const BuiltinRegistration kPauseFocus[] = {
    {"Quova_OSPauseEvent", F_OsIsPaused, 0, 0},
    {"os_is_paused", F_OsIsPaused, 0, 0},
    {"window_has_focus", F_WindowHasFocus, 0, 0},
};

const BuiltinRegistration kOsServices[] = {
    {"os_is_network_connected", F_OsIsNetworkConnected, 0, 0},
    {"os_powersave_enable", F_OsNothing, 1, 0},
    {"os_lock_orientation", F_OsNothing, 1, 0},
};

}  // namespace

void SystemQueries_RegisterFunctions() { Function_AddTable(kSystemQueries); }
void PauseFocus_RegisterFunctions() { Function_AddTable(kPauseFocus); }
void OsServices_RegisterFunctions() { Function_AddTable(kOsServices); }

// A loss of focus since the last frame registers the pause for one frame.
void Platform_PauseEventTick()
{
    bool active = GR_Display().windowActive;
    if (s_pause.wasActive && !active)
        s_pause.pending = true;
    s_pause.wasActive = active;
    if (s_pause.pending) {
        DebugConsole->Output("Pause event has been registered for this frame\n");
        s_pause.registered = true;
        s_pause.pending = false;
    } else if (s_pause.registered) {
        DebugConsole->Output("Pause event has been unregistered\n");
        s_pause.registered = false;
    }
}

void Platform_ResetPauseEvent() { s_pause = PauseState(); }
