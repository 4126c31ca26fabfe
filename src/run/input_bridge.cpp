// Wires the input module into start-up, the event pump and the frame step,
// and fires the keyboard and mouse events from the frame-side state.
#include "run/hiscore/high_score_builtins.h"
#include "run/input_bridge.h"

#include "core/clock.h"
#include "core/stop_request.h"
#include "input/builtins/input_builtins.h"
#include "input/gamepad_backend.h"
#include "input/input_module.h"
#include "input/input_platform.h"
#include "input/input_state.h"
#include "input/input_variables.h"
#include "input/virtual_buttons.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/transforms.h"
#include "platform/sdl2/input_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "run/command_line.h"
#include "run/frame_step.h"
#include "run/frame_step_events.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "run/startup_hooks.h"

namespace {

// Event numbers passed to Dispatch_Row; its second argument, the row, tells which key, button or
// wheel direction fired.
constexpr int32_t EVENT_MOUSE = 6, EVENT_KEYBOARD = 5, EVENT_KEY_PRESS = 9, EVENT_KEY_RELEASE = 10;

// ---- Window events --------------------------------------------------------------

void OnKeyDown(int vk, int, bool repeat) { IO_OnKeyDown(vk, repeat); }
void OnKeyUp(int vk, int) { IO_OnKeyUp(vk); }
// Characters are kept as 16-bit units.
void OnCharacter(uint32_t c) { IO_OnChar(static_cast<uint16_t>(c)); }
// The input module's wheel handlers need somewhere to write their handled flag. The window hook
// returns nothing, so the flag is dropped here.
void OnWheel(bool up, int, int, int)
{
    int32_t handled = 0;
    if (up)
        IO_OnWheelUp(&handled);
    else
        IO_OnWheelDown(&handled);
}

// ---- Event phases ----------------------------------------------------------------

void HandleKeyboard()
{
    const InputState& f = IO_Frame();
    bool anyHeld = false, anyPressed = false, anyReleased = false;
    // Keys start at 8, so no key's own row can collide with rows 0 and 1, which carry the summary
    // after the loop.
    for (int32_t k = 8; k < IO_KEY_COUNT; ++k) {
        bool pressed = f.keyPressed[k] != 0;
        // A key whose pressed flag is set counts as held even when keyDown is 0, so each press
        // fires the keyboard row at least once, ahead of its press row.
        if (f.keyDown[k] != 0 || pressed) {
            anyHeld = true;
            Dispatch_Row(EVENT_KEYBOARD, k);
        }
        if (pressed) {
            anyPressed = true;
            Dispatch_Row(EVENT_KEY_PRESS, k);
        }
        if (f.keyReleased[k] != 0) {
            anyReleased = true;
            Dispatch_Row(EVENT_KEY_RELEASE, k);
        }
    }
    // Row 1 means some key and row 0 means none, so each of the three events fires exactly one of
    // them per call. With only key 65 held since an earlier frame, the rows are keyboard 65,
    // keyboard 1, press 0 and release 0.
    Dispatch_Row(EVENT_KEYBOARD, anyHeld ? 1 : 0);
    Dispatch_Row(EVENT_KEY_PRESS, anyPressed ? 1 : 0);
    Dispatch_Row(EVENT_KEY_RELEASE, anyReleased ? 1 : 0);
}

// The rows that fire on every instance; the rows of the instance under the
// mouse need the instance collision test, which this build does not have.
void HandleMouse()
{
    // Button b maps to row 49 + b while held, 52 + b on press and 55 + b on release, so button 1
    // uses 50, 53 and 56. The ranges lie three apart: a fourth button would be held on row 53,
    // which is button 1's press row.
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseDown(b, 0) || IO_MousePressed(b, 0))
            Dispatch_Row(EVENT_MOUSE, 49 + b);
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MousePressed(b, 0)) {
            // Row 12 fires once per pressed button, just before that button's own row, so two
            // presses in one frame fire it twice. Row 13 does the same for releases.
            Dispatch_Row(EVENT_MOUSE, 12);
            Dispatch_Row(EVENT_MOUSE, b + 52);
        }
    for (int32_t b = 1; b <= IO_MOUSE_BUTTONS; ++b)
        if (IO_MouseReleased(b, 0)) {
            Dispatch_Row(EVENT_MOUSE, 13);
            Dispatch_Row(EVENT_MOUSE, b + 55);
        }
    if (IO_MouseWheelUp(0))
        Dispatch_Row(EVENT_MOUSE, 60);
    if (IO_MouseWheelDown(0))
        Dispatch_Row(EVENT_MOUSE, 61);
}

void InputUpdate()
{
    IO_CopyTouches();
    IO_Update();
}

// ---- Virtual buttons: opaque white rectangles over the whole back buffer ----------

struct SavedView {
    // Filled by ButtonsBegin and put back by ButtonsEnd. There is one copy, so the two calls must
    // pair up and must not nest.
    Matrix view, projection;
    int x = 0, y = 0, width = 0, height = 0;
} s_saved;

// Tested separately by the begin, quad and end hooks, so without a window none of them touches the
// renderer.
bool CanDraw() { return Window_GetHandle() != nullptr; }

void ButtonView(int32_t* guiW, int32_t* guiH, int32_t* backW, int32_t* backH, int32_t* offsetX, int32_t* offsetY)
{
    const DisplayState& d = GR_Display();
    *guiW = *guiH = -1;
    *backW = d.backWidth;
    *backH = d.backHeight;
    *offsetX = *offsetY = 0;
}

void ButtonsBegin(int32_t)
{
    if (!CanDraw())
        return;
    // Vertices already queued belong to the old view, so they are drawn before the viewport and
    // matrices change.
    FlushBatch();
    D3D_GetMatrix(MATRIX_VIEW, &s_saved.view);
    D3D_GetMatrix(MATRIX_PROJECTION, &s_saved.projection);
    GR_GetViewport(&s_saved.x, &s_saved.y, &s_saved.width, &s_saved.height);
    const DisplayState& d = GR_Display();
    // Viewport and projection get the same size, so one unit is one back-buffer pixel and button
    // rectangles can be given in pixels.
    GR_SetViewport(0, 0, d.backWidth, d.backHeight);
    GR_SetViewProjection(0, 0, static_cast<float>(d.backWidth), static_cast<float>(d.backHeight), 0);
}

void ButtonQuad(float x0, float y0, float x1, float y1)
{
    if (!CanDraw())
        return;
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR_UV, 6));
    // No vertices means this rectangle is skipped; the others can still be drawn.
    if (v == nullptr)
        return;
    // Two triangles that share the diagonal from (x0, y0) to (x1, y1), hence six vertices for four
    // corners.
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i)
        v[i] = VertexPosColourUV{corners[i][0], corners[i][1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

void ButtonsEnd()
{
    if (!CanDraw())
        return;
    // The queued rectangles must be drawn while the full-buffer view is still set; restoring first
    // would draw them through the game's view.
    FlushBatch();
    GR_SetViewport(s_saved.x, s_saved.y, s_saved.width, s_saved.height);
    D3D_SetMatrix(MATRIX_VIEW, s_saved.view);
    D3D_SetMatrix(MATRIX_PROJECTION, s_saved.projection);
}

// ---- Start-up ----------------------------------------------------------------------

bool StepInit()
{
    const CommandLineOptions& cmd = CommandLine_Options();
    InputRunOptions options;
    options.recording = cmd.recording;
    options.playback = cmd.playback;
    options.file = cmd.inputFile;
    // The record and playback options and the cursor hook are in place before IO_Init runs, so it
    // can already use them.
    IO_SetRunOptions(options);
    InputSDL_Init();
    g_IOCursorHook = InputSDL_CursorPosition;
    IO_Init();
    return true;
}

bool StepInteractionFunctions()
{
    HighScore_RegisterFunctions();
    Input_RegisterKeyboardMouseFunctions();
    Input_RegisterJoystickFunctions();
    Input_RegisterGeneralFunctions();
    return true;
}

// Ends a blocking wait for input on a stop request or once the run is over; without it such a wait
// could hold up the shutdown.
bool StopWaiting() { return StopRequest_Pending() || !Run_Globals().running; }

}  // namespace

void InputBridge_SetWindowHooks(WindowHooks* hooks)
{
    // Move and button events go straight to the input module, while the key, character and wheel
    // events pass through the small adapters above, which drop or narrow arguments.
    hooks->keyDown = OnKeyDown;
    hooks->keyUp = OnKeyUp;
    hooks->character = OnCharacter;
    hooks->mouseMove = IO_OnMouseMove;
    hooks->mouseDown = IO_OnMouseDown;
    hooks->mouseUp = IO_OnMouseUp;
    hooks->wheel = OnWheel;
    hooks->deviceChange = Gamepad_DeviceChange;
}

namespace {

void InstallHooks()
{
    // Only fills hook tables and starts nothing; the devices are set up later by StepInit. The
    // frame step reaches the input phases solely through these pointers.
    Run_TickHooks().drawVirtualButtons = IO_DrawVirtualButtons;
    VirtualButtonDrawHooks& draw = IO_VirtualButtonDrawHooks();
    draw.view = ButtonView;
    draw.begin = ButtonsBegin;
    draw.quad = ButtonQuad;
    draw.end = ButtonsEnd;
    FramePhases& p = Run_FramePhases();
    p.inputUpdate = InputUpdate;
    p.handleKeyboard = HandleKeyboard;
    p.handleMouse = HandleMouse;
    InputPlatformHooks& platform = Input_PlatformHooks();
    platform.pump = PumpMessages;
    platform.pushKey = InputSDL_PushKey;
    platform.keyDirect = InputSDL_KeyDirect;
    platform.numLock = InputSDL_NumLock;
    platform.stopWaiting = StopWaiting;
}

const ModuleStep kSteps[] = {
    {StartupStep::InitInteractionFunctions, StepInteractionFunctions},
    {StartupStep::IO_Init, StepInit},
    {StartupStep::IO_ResetVirtualButtons, AlwaysStep<IO_ResetVirtualButtons>},
    {StartupStep::IO_Clear, AlwaysStep<IO_Clear>},
    {StartupStep::IO_Shutdown, AlwaysStep<IO_Shutdown>},
};

}  // namespace

const KinetModule g_InputModule = MakeModule("input", InstallHooks, kSteps, Input_VariableAccessors());
