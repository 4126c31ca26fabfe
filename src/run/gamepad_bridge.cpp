// Connects the pad table and the legacy joysticks to the SDL devices, the async queue and start-up.
#include "run/gamepad_bridge.h"

#include <cstdio>

#include "input/builtins/input_builtins.h"
#include "input/gamepad.h"
#include "input/gamepad_backend.h"
#include "input/input_platform.h"
#include "input/input_module.h"
#include "platform/sdl2/gamepad_sdl.h"
#include "world/object_event_lists.h"
#include "run/base/async_queue.h"
#include "run/base/command_line.h"
#include "run/base/game_header.h"
#include "run/frame_step.h"
#include "run/frame_step_events.h"
#include "run/main_loop.h"
#include "script/startup_registry.h"

namespace {

// Connects controllers and old-style joysticks to the rest of the program by handing over function
// pointers. InstallHooks fills the hooks for async events, frame update, shutdown, restart and
// joystick reading, and GamepadBridge_Start gives the SDL functions to the pad table. During a
// step HandleJoystick reads two joysticks and passes their state on as mouse event rows.
constexpr int32_t ASYNC_SYSTEM_EVENT = 75;
constexpr uint64_t FEATURE_CONTROLLERS = 4;
constexpr int32_t EVENT_MOUSE = 6;

void PostEvent(int32_t map) { Async_PostEvent(map, ASYNC_SYSTEM_EVENT); }

bool ReadJoystick(int32_t which, LegacyJoystickState* out)
{
    LegacyJoystickRecord r{};
    // On failure the output is left untouched, so a caller may use it only after a true result.
    if (!GamepadSDL_ReadLegacyJoystick(which, &r))
        return false;
    // Cuts a long name to the size of the buffer and always ends it with a zero; a missing name
    // becomes empty.
    snprintf(out->name, sizeof out->name, "%s", r.name != nullptr ? r.name : "");
    out->axes = r.axes;
    out->buttons = r.buttons;
    out->hasPov = r.hats > 0;
    out->buttonMask = r.buttonMask;
    for (int i = 0; i < 6; ++i)
        out->position[i] = r.position[i];
    out->pov = r.pov;
    return true;
}

// Joystick events, for objects that have any: the stick's direction and
// buttons 1..8 of joysticks 1 and 2 as mouse rows 16..43.
void HandleJoystick()
{
    // -1 means not counted yet; the first count settles it to 0 or 1, and later calls skip the
    // counting.
    static int used = -1;
    if (CommandLine_Options().noDirectInput)
        return;
    if (used < 0) {
        int32_t count = 0;
        for (int32_t row : {16, 17, 18, 19, 31, 32, 33, 34})
            count += ObjectLists_Row(EVENT_MOUSE, row).count;
        // Covers rows 21 to 28 and 36 to 43, the same rows that the button loop below reaches with
        // base + 4 + k.
        for (int32_t k = 1; k <= 8; ++k)
            count += ObjectLists_Row(EVENT_MOUSE, 20 + k).count + ObjectLists_Row(EVENT_MOUSE, 35 + k).count;
        used = count > 0 ? 1 : 0;
    }
    if (used == 0)
        return;
    for (int32_t which = 0; which < 2; ++which) {
        LegacyJoystickState s;
        if (!Input_ReadJoystick(which, &s))
            continue;
        // The two axes are tested separately, and values from 20000 to 44000 send nothing. On the
        // second joystick, positions 10000 and 50000 dispatch rows 31 and 34.
        int32_t base = which == 0 ? 16 : 31;
        if (s.position[0] < 20000)
            Dispatch_Row(EVENT_MOUSE, base);
        if (s.position[0] > 44000)
            Dispatch_Row(EVENT_MOUSE, base + 1);
        if (s.position[1] < 20000)
            Dispatch_Row(EVENT_MOUSE, base + 2);
        if (s.position[1] > 44000)
            Dispatch_Row(EVENT_MOUSE, base + 3);
        for (int32_t k = 1; k <= 8; ++k)
            if ((s.buttonMask >> (k - 1)) & 1u)
                Dispatch_Row(EVENT_MOUSE, base + 4 + k);
    }
}

void Shutdown()
{
    // The reverse of the start order: the pad table closes first, while the SDL side it was given
    // is still up.
    Gamepad_Shutdown();
    GamepadSDL_Shutdown();
}

}  // namespace

void GamepadBridge_Start()
{
    bool started = GamepadSDL_Init();
    GamepadDevices devices;
    devices.scanControllers = GamepadSDL_ScanControllers;
    devices.readController = GamepadSDL_ReadController;
    devices.rumbleController = GamepadSDL_RumbleController;
    devices.controllerName = GamepadSDL_ControllerName;
    devices.listJoysticks = GamepadSDL_ListJoysticks;
    devices.readJoystick = GamepadSDL_ReadJoystick;
    devices.joystickName = GamepadSDL_JoystickName;
    // The functions are handed over even when SDL did not start or the package lacks the
    // controller flag; the second argument is then false. This comes before Gamepad_Init so that
    // the table is built with its devices in place.
    Gamepad_SetDevices(devices, started && (Game_Header().platformFlags & FEATURE_CONTROLLERS) != 0);
    Gamepad_Init(!CommandLine_Options().noDirectInput);
}

namespace {

void InstallHooks()
{
    g_GamepadPostEvent = PostEvent;
    InputFrameHooks& frame = IO_FrameHooks();
    frame.gamepadUpdate = Gamepad_Update;
    frame.gamepadShutdown = Shutdown;
    Run_TickHooks().gameRestarting = Gamepad_ReportConnected;
    Run_FramePhases().handleJoystick = HandleJoystick;
    Input_PlatformHooks().readJoystick = ReadJoystick;
}

const ModuleStep kSteps[] = {
    {StartupStep::InitGamepadFunctions, AlwaysStep<Input_RegisterGamepadFunctions>},
};

}  // namespace

const KinetModule g_GamepadModule = MakeModule("gamepad", InstallHooks, kSteps);
