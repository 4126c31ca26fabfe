// Display built-ins: desktop queries and mode changes, cursor position,
// presentation settings for the next reset, and vector antialiasing.
#include "graphics/batch.h"
#include "graphics/builtins/draw_builtins.h"
#include "graphics/display.h"
#include "graphics/display_modes.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Integer argument i of a built-in that reads N; a missing one is reported
// by the getter like any argument of the wrong kind.
template <int N>
int Arg(int argc, RValue* args, int i)
{
    // The reader is a temporary built anew for each argument. N has to be the same in all reads of
    // one built-in and larger than i.
    return BuiltinReader<N>(argc, args).I(i);
}

BUILTIN(F_DisplayGetWidth) { (void)argc; (void)args; result->val = Display_GetWidth(); }
BUILTIN(F_DisplayGetHeight) { (void)argc; (void)args; result->val = Display_GetHeight(); }
BUILTIN(F_DisplayGetColourDepth) { (void)argc; (void)args; result->val = Display_GetColourDepth(); }
BUILTIN(F_DisplayGetFrequency) { (void)argc; (void)args; result->val = Display_GetFrequency(); }
// The orientation is a constant; no display query stands behind it.
BUILTIN(F_DisplayGetOrientation) { (void)argc; (void)args; result->val = 0; }
BUILTIN(F_DisplaySetSize)
{
    // Display_SetMode takes width, height, frequency and colour depth in that order, and 0 goes
    // into the two slots this call has no value for.
    result->val = Display_SetMode(Arg<2>(argc, args, 0), Arg<2>(argc, args, 1), 0, 0) ? 1 : 0;
    // The device is reset whether or not the mode change succeeded; the script learns the outcome
    // only from the result.
    GR_ResetDevice();
}
BUILTIN(F_DisplaySetColourDepth)
{
    // Colour depth is the fourth slot; the size and the frequency are passed as 0.
    result->val = Display_SetMode(0, 0, 0, Arg<1>(argc, args, 0)) ? 1 : 0;
    GR_ResetDevice();
}
BUILTIN(F_DisplaySetFrequency)
{
    // Frequency is the third slot, so it must not trade places with the depth above.
    result->val = Display_SetMode(0, 0, Arg<1>(argc, args, 0), 0) ? 1 : 0;
    GR_ResetDevice();
}
BUILTIN(F_DisplaySetAll)
{
    // The script's order is already the order of Display_SetMode, so the four arguments go through
    // unchanged: width, height, frequency, depth.
    result->val = Display_SetMode(Arg<4>(argc, args, 0), Arg<4>(argc, args, 1), Arg<4>(argc, args, 2), Arg<4>(argc, args, 3)) ? 1 : 0;
    GR_ResetDevice();
}
BUILTIN(F_DisplayTestAll)
{
    // Takes the same four values as display_set_all but only asks about the mode, so no device
    // reset follows.
    result->val = Display_TestMode(Arg<4>(argc, args, 0), Arg<4>(argc, args, 1), Arg<4>(argc, args, 2), Arg<4>(argc, args, 3)) ? 1 : 0;
}
BUILTIN(F_DisplayReset)
{
    BuiltinReader<2> a(argc, args);
    (void)result;
    // Only the low byte is kept: 4 stays 4, 256 becomes 0 and -1 becomes 255.
    Render_SetMultisample(Arg<1>(argc, args, 0) & 0xFF);
    // The second argument is optional, and leaving it out turns vsync off rather than keeping the
    // current setting.
    Render_SetVsync(a.OptB(1, false));
    // Unlike the mode changes above, this does not reset the device here. It sets the shared
    // countdown to 1, after both settings are stored.
    GR_Display().resizeCountdown = 1;
}
BUILTIN(F_DisplayMouseGetX) { (void)argc; (void)args; result->val = Display_GetCursorX(); }
BUILTIN(F_DisplayMouseGetY) { (void)argc; (void)args; result->val = Display_GetCursorY(); }
BUILTIN(F_DisplayMouseSet) { (void)result; Display_SetCursorPos(Arg<2>(argc, args, 0), Arg<2>(argc, args, 1)); }
BUILTIN(F_DrawEnableDrawEvent) { BuiltinReader<1> a(argc, args); (void)result; GR_Display().drawEventEnabled = a.OptB(0, false); }
BUILTIN(F_DisplayGetVertexBufferMethod) { (void)argc; (void)args; result->val = Batch_GetMethod(); }
BUILTIN(F_DisplayGetAlternateSync) { (void)argc; (void)args; result->val = GR_Display().alternateSync ? 1 : 0; }
BUILTIN(F_DisplaySetVertexBufferMethod)
{
    // Flushing comes first so that what is already batched is submitted under the old method and
    // not under the new one.
    FlushBatch();
    Batch_SetMethod(Arg<1>(argc, args, 0));
    result->val = 0;
}
BUILTIN(F_DisplaySetAlternateSync)
{
    BuiltinReader<1> a(argc, args);
    GR_Display().alternateSync = a.OptB(0, false);
    // Uses the same countdown as display_reset, so the new sync setting is also left for later
    // handling instead of a reset inside this call.
    GR_Display().resizeCountdown = 1;
    result->val = 0;
}
BUILTIN(F_DrawEnableSwfAA) { BuiltinReader<1> a(argc, args); (void)result; Display_SetVectorAA(a.OptB(0, false)); }
BUILTIN(F_DrawSetSwfAALevel) { BuiltinReader<1> a(argc, args); (void)result; Display_SetVectorAALevel(a.OptR(0, 0.0)); }
BUILTIN(F_DrawGetSwfAALevel) { (void)argc; (void)args; result->val = Display_GetVectorAALevel(); }

// The table has no closing row and is handed over as an array, so a new built-in needs just its
// function above and a row here.
const BuiltinRegistration kEntries[] = {
    {"display_get_width", F_DisplayGetWidth, 0, 0},
    {"display_get_height", F_DisplayGetHeight, 0, 0},
    {"display_get_colordepth", F_DisplayGetColourDepth, 0, 0},
    {"display_get_frequency", F_DisplayGetFrequency, 0, 0},
    {"display_get_orientation", F_DisplayGetOrientation, 0, 0},
    {"display_set_size", F_DisplaySetSize, 2, 1},
    {"display_set_colordepth", F_DisplaySetColourDepth, 1, 1},
    {"display_set_frequency", F_DisplaySetFrequency, 1, 1},
    {"display_set_all", F_DisplaySetAll, 4, 1},
    {"display_test_all", F_DisplayTestAll, 4, 1},
    {"display_reset", F_DisplayReset, 1, 1},
    {"display_mouse_get_x", F_DisplayMouseGetX, 0, 0},
    {"display_mouse_get_y", F_DisplayMouseGetY, 0, 0},
    {"display_mouse_set", F_DisplayMouseSet, 2, 0},
    {"draw_enable_drawevent", F_DrawEnableDrawEvent, 1, 0},
    {"display_get_windows_vertex_buffer_method", F_DisplayGetVertexBufferMethod, 0, 0},
    {"display_get_windows_alternate_sync", F_DisplayGetAlternateSync, 0, 0},
    {"display_set_windows_vertex_buffer_method", F_DisplaySetVertexBufferMethod, 1, 0},
    {"display_set_windows_alternate_sync", F_DisplaySetAlternateSync, 1, 0},
};

// Registered last in the family, after every drawing built-in.
const BuiltinRegistration kVectorAAEntries[] = {
    {"draw_enable_swf_aa", F_DrawEnableSwfAA, 1, 1},
    {"draw_set_swf_aa_level", F_DrawSetSwfAALevel, 1, 1},
    {"draw_get_swf_aa_level", F_DrawGetSwfAALevel, 0, 1},
};

}  // namespace

// InitGraphicFunctions calls this first, as it fills the first slot of the family table in
// graphic_functions.cpp.
void Display_RegisterFunctions()
{
    Function_AddTable(kEntries);
}

// Kept apart from Display_RegisterFunctions because the family table calls it from its last slot,
// after the text, texture and surface groups.
void Display_RegisterVectorAAFunctions()
{
    Function_AddTable(kVectorAAEntries);
}
