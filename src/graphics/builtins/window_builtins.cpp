// Window built-ins: caption, cursor, colour, size limits, full screen,
// position and size, visible rectangles and the window and view mouse.
#include <vector>

#include "graphics/builtins/graphic_functions.h"
#include "graphics/window_scaling.h"
#include "graphics/window_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// Connects the window script names to the GR_Window functions: a call arrives with its argument
// array, is read through BuiltinReader, and is passed on or answered through result. No state is
// kept here. Some setters have empty bodies and some getters return a constant, so scripts can
// call them without effect. The template argument of Int is the function's argument count, which
// has to equal the count in its kEntries row; Window_RegisterFunctions adds those rows to the
// registry.
template <int N>
int Int(int argc, RValue* args, int i)
{
    return BuiltinReader<N>(argc, args).I(i);
}

// The request is ignored, and the getter below answers 1 whatever was set.
BUILTIN(F_WindowSetVisible) {}
BUILTIN(F_WindowGetVisible) { result->val = 1; }
BUILTIN(F_WindowSetFullscreen)
{
    BuiltinReader<1> a(argc, args);
    GR_Window_SetFullscreen(a.B(0));
}
BUILTIN(F_WindowGetFullscreen) { result->val = GR_Window_GetFullscreen() ? 1 : 0; }
// Shared by the border, icon, stay-on-top and sizeable setters, which ignore their argument.
// F_WindowGetZero answers the matching getters, so a script reads 0 even after setting 1.
BUILTIN(F_WindowSetNothing) {}
BUILTIN(F_WindowGetZero) { result->val = 0; }
BUILTIN(F_WindowSetCaption)
{
    BuiltinReader<1> a(argc, args);
    GR_Window_SetCaption(a.S(0));
}
BUILTIN(F_WindowGetCaption) { RValue_SetString(result, GR_Window_GetCaption().c_str()); }
BUILTIN(F_WindowSetCursor) { GR_Window_SetCursor(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowGetCursor) { result->val = GR_Window_GetCursor(); }
// The colour goes on as the script gave it; no channels are swapped here.
BUILTIN(F_WindowSetColour) { GR_Window_SetColour(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowGetColour) { result->val = GR_Window_GetColour(); }
BUILTIN(F_WindowSetMinWidth) { GR_Window_SetMinWidth(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowSetMaxWidth) { GR_Window_SetMaxWidth(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowSetMinHeight) { GR_Window_SetMinHeight(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowSetMaxHeight) { GR_Window_SetMaxHeight(Int<1>(argc, args, 0)); }
// The 2 in both Int calls is the argument count, while the last parameter picks the argument.
BUILTIN(F_WindowSetPosition) { GR_Window_SetPosition(Int<2>(argc, args, 0), Int<2>(argc, args, 1)); }
BUILTIN(F_WindowSetSize) { GR_Window_SetSize(Int<2>(argc, args, 0), Int<2>(argc, args, 1)); }
BUILTIN(F_WindowSetRectangle)
{
    GR_Window_SetRectangle(Int<4>(argc, args, 0), Int<4>(argc, args, 1), Int<4>(argc, args, 2), Int<4>(argc, args, 3));
}
BUILTIN(F_WindowCenter) { GR_Window_Center(); }
// Accepted but does nothing: neither position nor size changes.
BUILTIN(F_WindowDefault) {}
BUILTIN(F_WindowGetX) { result->val = GR_Window_GetX(); }
BUILTIN(F_WindowGetY) { result->val = GR_Window_GetY(); }
BUILTIN(F_WindowGetWidth) { result->val = GR_Window_GetClientWidth(); }
BUILTIN(F_WindowGetHeight) { result->val = GR_Window_GetClientHeight(); }
BUILTIN(F_WindowGetVisibleRects)
{
    BuiltinReader<4> a(argc, args);
    std::vector<double> rects = GR_Window_GetVisibleRects(a.R(0), a.R(1),
                                                          a.R(2), a.R(3));
    // RValue_Set turns the result into an array first; the last element is
    // written first so the array is sized once.
    for (size_t i = rects.size(); i-- > 0;) {
        RValue v = RValue_Real(rects[i]);
        RValue_Set(result, &v, static_cast<int32_t>(i));
    }
}
BUILTIN(F_WindowMouseGetX) { result->val = GR_Window_GetMouseX(); }
BUILTIN(F_WindowMouseGetY) { result->val = GR_Window_GetMouseY(); }
BUILTIN(F_WindowMouseSet) { GR_Window_SetMousePosition(Int<2>(argc, args, 0), Int<2>(argc, args, 1)); }
// The view number is passed on without a range test here.
BUILTIN(F_WindowViewMouseGetX) { result->val = GR_Window_ViewMouseX(Int<1>(argc, args, 0)); }
BUILTIN(F_WindowViewMouseGetY) { result->val = GR_Window_ViewMouseY(Int<1>(argc, args, 0)); }
// Its table row takes three arguments, but nothing moves. Of the three mouse setters, only
// F_WindowMouseSet passes a position on.
BUILTIN(F_WindowViewMouseSet) {}
BUILTIN(F_WindowViewsMouseGetX)
{
    int x, y;
    // Reads device 0. The call takes both coordinates at once, so this getter drops y and the next
    // one drops x.
    GR_Window_GetDeviceMouse(0, &x, &y);
    result->val = x;
}
BUILTIN(F_WindowViewsMouseGetY)
{
    int x, y;
    GR_Window_GetDeviceMouse(0, &x, &y);
    result->val = y;
}
BUILTIN(F_WindowViewsMouseSet) {}

// Each row gives the script name, the handler and the argument count. The color and colour
// spellings share one handler, so a change to one row has to be made in its twin as well.
const BuiltinRegistration kEntries[] = {
    {"window_set_visible", F_WindowSetVisible, 1, 0},
    {"window_get_visible", F_WindowGetVisible, 0, 0},
    {"window_set_fullscreen", F_WindowSetFullscreen, 1, 0},
    {"window_get_fullscreen", F_WindowGetFullscreen, 0, 0},
    {"window_set_showborder", F_WindowSetNothing, 1, 0},
    {"window_get_showborder", F_WindowGetZero, 0, 0},
    {"window_set_showicons", F_WindowSetNothing, 1, 0},
    {"window_get_showicons", F_WindowGetZero, 0, 0},
    {"window_set_stayontop", F_WindowSetNothing, 1, 0},
    {"window_get_stayontop", F_WindowGetZero, 0, 0},
    {"window_set_sizeable", F_WindowSetNothing, 1, 0},
    {"window_get_sizeable", F_WindowGetZero, 0, 0},
    {"window_set_caption", F_WindowSetCaption, 1, 0},
    {"window_get_caption", F_WindowGetCaption, 0, 0},
    {"window_set_cursor", F_WindowSetCursor, 1, 0},
    {"window_get_cursor", F_WindowGetCursor, 0, 0},
    {"window_set_color", F_WindowSetColour, 1, 0},
    {"window_set_colour", F_WindowSetColour, 1, 0},
    {"window_get_color", F_WindowGetColour, 0, 0},
    {"window_get_colour", F_WindowGetColour, 0, 0},
    {"window_set_min_width", F_WindowSetMinWidth, 1, 0},
    {"window_set_max_width", F_WindowSetMaxWidth, 1, 0},
    {"window_set_min_height", F_WindowSetMinHeight, 1, 0},
    {"window_set_max_height", F_WindowSetMaxHeight, 1, 0},
    {"window_set_position", F_WindowSetPosition, 2, 0},
    {"window_set_size", F_WindowSetSize, 2, 0},
    {"window_set_rectangle", F_WindowSetRectangle, 4, 0},
    {"window_center", F_WindowCenter, 0, 0},
    {"window_default", F_WindowDefault, 0, 0},
    {"window_get_x", F_WindowGetX, 0, 0},
    {"window_get_y", F_WindowGetY, 0, 0},
    {"window_get_width", F_WindowGetWidth, 0, 0},
    {"window_get_height", F_WindowGetHeight, 0, 0},
    {"window_get_visible_rects", F_WindowGetVisibleRects, 4, 0},
    {"window_mouse_get_x", F_WindowMouseGetX, 0, 0},
    {"window_mouse_get_y", F_WindowMouseGetY, 0, 0},
    {"window_mouse_set", F_WindowMouseSet, 2, 0},
    {"window_view_mouse_get_x", F_WindowViewMouseGetX, 1, 0},
    {"window_view_mouse_get_y", F_WindowViewMouseGetY, 1, 0},
    {"window_view_mouse_set", F_WindowViewMouseSet, 3, 0},
    {"window_views_mouse_get_x", F_WindowViewsMouseGetX, 0, 0},
    {"window_views_mouse_get_y", F_WindowViewsMouseGetY, 0, 0},
    {"window_views_mouse_set", F_WindowViewsMouseSet, 2, 0},
};

}  // namespace

// kEntries has static storage, so the rows outlive this call.
void Window_RegisterFunctions() { Function_AddTable(kEntries); }
