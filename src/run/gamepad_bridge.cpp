// Connects the pad table to the SDL devices, the async queue and start-up.
#include "run/gamepad_bridge.h"

#include "input/builtins/input_builtins.h"
#include "input/gamepad.h"
#include "input/gamepad_backend.h"
#include "input/input_module.h"
#include "platform/sdl2/gamepad_sdl.h"
#include "run/async_queue.h"
#include "run/command_line.h"
#include "run/game_header.h"
#include "run/main_loop.h"
#include "run/startup_hooks.h"

namespace {

constexpr int32_t ASYNC_SYSTEM_EVENT = 75;
constexpr uint64_t FEATURE_CONTROLLERS = 4;

void PostEvent(int32_t map) { Async_PostEvent(map, ASYNC_SYSTEM_EVENT); }

void Shutdown()
{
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
    Gamepad_SetDevices(devices, started && (Game_Header().platformFlags & FEATURE_CONTROLLERS) != 0);
    Gamepad_Init(!CommandLine_Options().noDirectInput);
}

void GamepadBridge_Install()
{
    g_GamepadPostEvent = PostEvent;
    Startup_SetStep("InitGamepadFunctions", [] {
        Input_RegisterGamepadFunctions();
        return true;
    });
    InputFrameHooks& frame = IO_FrameHooks();
    frame.gamepadUpdate = Gamepad_Update;
    frame.gamepadShutdown = Shutdown;
    Run_TickHooks().gameRestarting = Gamepad_ReportConnected;
}
