// Input and gamepads as modules: start-up steps, families, variables and the update phase.
#include "input/input_wiring.h"

#include "input/builtins/input_builtins.h"
#include "input/builtins/interaction_builtins.h"
#include "input/gamepad.h"
#include "input/gamepad_backend.h"
#include "input/input_module.h"
#include "input/input_backend.h"
#include "input/input_state.h"
#include "input/input_variables.h"
#include "input/virtual_buttons.h"
#include "base/async_queue.h"
#include "base/command_line.h"
#include "base/frame_phases.h"
#include "base/game_header.h"
#include "base/tick_hooks.h"
#include "script/startup_registry.h"

namespace {


// ---- Keyboard, mouse, record and playback, virtual buttons ----------------------

void InputUpdate()
{
    // The copy comes first so that the update works on current touch points. It is also needed
    // every frame: the virtual-button pass clears the active flags on the frame side, and only a
    // new copy makes a finger that is still down count again.
    IO_CopyTouches();
    IO_Update();
}

bool StepInit()
{
    // The run options are handed over before Input_Start and IO_Init, so both already run with the
    // recording, playback and file settings of the command line.
    const CommandLineOptions& cmd = CommandLine_Options();
    InputRunOptions options;
    options.recording = cmd.recording;
    options.playback = cmd.playback;
    options.file = cmd.inputFile;
    IO_SetRunOptions(options);
    Input_Start();
    IO_Init();
    return true;
}

void InstallInputHooks()
{
    Hooks_Set(Run_TickHooks(), &TickHooks::drawVirtualButtons, IO_DrawVirtualButtons, "input", "tick: virtual buttons");
    Hooks_Fill(Run_FramePhases(), "input", "frame phase: input").inputUpdate = InputUpdate;
}

// Each row ties a function to a named start-up or shutdown step. AlwaysStep adapts functions that
// return nothing, while StepInit supplies its own result.
const ModuleStep kInputSteps[] = {
    // Of the platform's early start-up (common controls, GDI+, the touch
    // table) only the touch table exists here.
    {StartupStep::GdiPlus_Startup, AlwaysStep<IO_ClearTouches>},
    {StartupStep::IO_Init, StepInit},
    {StartupStep::IO_ResetVirtualButtons, AlwaysStep<IO_ResetVirtualButtons>},
    {StartupStep::IO_Clear, AlwaysStep<IO_Clear>},
    {StartupStep::IO_Shutdown, AlwaysStep<IO_Shutdown>},
};

// ---- Gamepads ---------------------------------------------------------------------

void PostEvent(int32_t map) { Async_PostEvent(map, ASYNC_EVENT_SYSTEM); }

void InstallGamepadHooks()
{
    Hooks_Set(g_GamepadHooks, &GamepadHooks::postEvent, PostEvent, "gamepad");
    // Only the two gamepad members are set; the others keep the defaults of InputFrameHooks when
    // the row is installed.
    InputFrameHooks frame;
    frame.gamepadUpdate = Gamepad_Update;
    frame.gamepadShutdown = Gamepad_CloseDevices;
    Hooks_Install(IO_FrameHooks(), frame, "gamepad");
    Hooks_Set(Run_TickHooks(), &TickHooks::gameRestarting, Gamepad_ReportConnected, "gamepad", "tick: game restart");
}

}  // namespace

// The accessors are fetched while this global is being initialised, so Input_VariableAccessors
// must not depend on anything set up by a later start-up step.
const KinetModule g_InputModule = MakeModule("input", InstallInputHooks, kInputSteps, Input_VariableAccessors());
const KinetModule g_GamepadModule = KinetModule{"gamepad", InstallGamepadHooks};
