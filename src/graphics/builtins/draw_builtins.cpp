// Built-ins of the 2D shapes, draw colour and alpha, colours, clears, pixel
// read-back, the user primitive and the render-state switches.
#include "graphics/builtins/draw_builtins.h"

#include <cmath>

#include "core/colour.h"
#include "graphics/draw_state.h"
#include "graphics/render_state.h"
#include "graphics/transforms.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Translates script calls for 2D shapes, colours, clears, pixel reads and render state into calls
// on the drawing layer. Each built-in that takes arguments wraps them in a reader, converts them
// by position and passes them on, with little logic of its own. Path drawing and pixel reads also
// go through this shared hook table, which other code fills by way of Draw_RoomHooks. The hooks
// are called without a null check, so each entry must always point to a function; the defaults in
// the header see to that. A user primitive spans several calls: begin, then vertices, then end.
DrawRoomHooks s_roomHooks;

// N is the number of argument slots a built-in reads, so it must be at least one more than the
// highest index used with the reader.
template <int N>
using A = BuiltinReader<N>;

BUILTIN(F_DrawPoint) { A<2> a(argc, args); GR_Draw_Point(a.F(0), a.F(1)); (void)result; }
BUILTIN(F_DrawPointColour) { A<3> a(argc, args); GR_Draw_PointColour(a.F(0), a.F(1), a.I(2)); (void)result; }
BUILTIN(F_DrawLine) { A<4> a(argc, args); GR_Draw_Line(a.F(0), a.F(1), a.F(2), a.F(3)); (void)result; }
BUILTIN(F_DrawLineColour)
{
    A<6> a(argc, args);
    GR_Draw_LineColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5));
    (void)result;
}
BUILTIN(F_DrawLineWidth) { A<5> a(argc, args); GR_Draw_LineWidth(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); (void)result; }
BUILTIN(F_DrawLineWidthColour)
{
    A<7> a(argc, args);
    GR_Draw_LineWidthColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.I(6));
    (void)result;
}
BUILTIN(F_DrawTriangle)
{
    A<7> a(argc, args);
    // The flag is decided by a comparison with zero: 0.3 counts as true, while 0 and -1 count as
    // false.
    GR_Draw_Triangle(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.R(6) > 0.0);
    (void)result;
}
BUILTIN(F_DrawTriangleColour)
{
    A<10> a(argc, args);
    GR_Draw_TriangleColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.I(7), a.I(8), a.B(9));
    (void)result;
}
BUILTIN(F_DrawRectangle) { A<5> a(argc, args); GR_Draw_Rectangle(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); (void)result; }
BUILTIN(F_DrawRectangleColour)
{
    A<9> a(argc, args);
    // Arguments 4 to 7 are four separate colours, passed on in script order, and the flag comes
    // after them.
    GR_Draw_RectangleColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5), a.I(6), a.I(7), a.B(8));
    (void)result;
}
BUILTIN(F_DrawCircle) { A<4> a(argc, args); GR_Draw_Circle(a.F(0), a.F(1), a.F(2), a.B(3)); (void)result; }
BUILTIN(F_DrawCircleColour)
{
    A<6> a(argc, args);
    GR_Draw_CircleColour(a.F(0), a.F(1), a.F(2), a.I(3), a.I(4), a.B(5));
    (void)result;
}
BUILTIN(F_DrawEllipse) { A<5> a(argc, args); GR_Draw_Ellipse(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); (void)result; }
BUILTIN(F_DrawEllipseColour)
{
    A<7> a(argc, args);
    GR_Draw_EllipseColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.I(5), a.B(6));
    (void)result;
}
BUILTIN(F_DrawArrow) { A<5> a(argc, args); GR_Draw_Arrow(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4)); (void)result; }
BUILTIN(F_DrawButton) { A<5> a(argc, args); GR_Draw_Button(a.F(0), a.F(1), a.F(2), a.F(3), a.B(4)); (void)result; }
// The corner size is fixed at 10 by 10 here. F_DrawRoundRectExt calls the same function with the
// size taken from arguments 4 and 5.
BUILTIN(F_DrawRoundRect) { A<5> a(argc, args); GR_Draw_RoundRect(a.F(0), a.F(1), a.F(2), a.F(3), 10, 10, a.B(4)); (void)result; }
BUILTIN(F_DrawRoundRectExt)
{
    A<7> a(argc, args);
    // With the two corner sizes in slots 4 and 5, the flag moves to slot 6. It is compared with
    // zero, as in F_DrawTriangle.
    GR_Draw_RoundRect(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.R(6) > 0.0);
    (void)result;
}
BUILTIN(F_DrawRoundRectColour)
{
    A<7> a(argc, args);
    // Uses the fixed corner size of 10 by 10, which is why the colours already start at argument
    // 4; in the extended form they start at argument 6.
    GR_Draw_RoundRectColour(a.F(0), a.F(1), a.F(2), a.F(3), 10, 10, a.I(4), a.I(5), a.B(6));
    (void)result;
}
BUILTIN(F_DrawRoundRectColourExt)
{
    A<9> a(argc, args);
    GR_Draw_RoundRectColour(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.I(7), a.B(8));
    (void)result;
}
BUILTIN(F_DrawHealthbar)
{
    A<11> a(argc, args);
    int mn = a.I(6), mx = a.I(7);
    // The script gives only the two end colours, but the bar is drawn from three, so the middle
    // one is mixed here at equal weight. Eleven script arguments thus become twelve.
    int mid = static_cast<int>(Colour_Merge(static_cast<uint32_t>(mn), static_cast<uint32_t>(mx), 0.5f));
    GR_Draw_Healthbar(a.F(0), a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), mn, mid, mx, a.I(8), a.B(9), a.B(10));
    (void)result;
}
BUILTIN(F_DrawPath)
{
    A<4> a(argc, args);
    int path = a.I(0);
    // The path is checked before the other arguments are read, so a bad path gives this one report
    // and draws nothing.
    if (!s_roomHooks.pathExists(path)) {
        Error_Report("Trying to drawn non-existing path.", false);
        return;
    }
    // In absolute mode the position arguments are not read at all and 0, 0 is passed in their
    // place. Otherwise arguments 1 and 2 give the position.
    if (a.B(3))
        s_roomHooks.drawPath(path, 0, 0, true);
    else
        s_roomHooks.drawPath(path, a.F(1), a.F(2), false);
    (void)result;
}

BUILTIN(F_DrawSetColour) { A<1> a(argc, args); GR_SetColour(a.I(0)); (void)result; }
BUILTIN(F_DrawSetAlpha) { A<1> a(argc, args); GR_SetAlpha(a.F(0)); (void)result; }
// The mask drops the top byte, so the script sees only the three colour bytes: 0xFF0000FF is
// returned as 255.
BUILTIN(F_DrawGetColour) { (void)argc; (void)args; result->val = GR_GetColour() & 0xFFFFFF; }
BUILTIN(F_DrawGetAlpha) { (void)argc; (void)args; result->val = GR_GetAlpha(); }
BUILTIN(F_MakeColour)
{
    A<3> a(argc, args);
    // Red is the lowest byte, then green, then blue: 255, 128, 0 gives 255 + 32768 = 33023. The
    // parts are not clamped, so a red of 300 leaves 44 in the red byte and carries 1 into green.
    // Unsigned arithmetic keeps large or negative parts from overflowing a signed integer.
    uint32_t v = static_cast<uint32_t>(a.I(0)) + static_cast<uint32_t>(a.I(1)) * 256u + static_cast<uint32_t>(a.I(2)) * 65536u;
    result->val = static_cast<int32_t>(v);
}
BUILTIN(F_MakeColourHSV)
{
    A<3> a(argc, args);
    uint8_t hsv[3];
    // The three components are packed into bytes first, because the conversion back to a colour
    // takes them in that form.
    Colour_SetHSV(hsv, a.I(0), a.I(1), a.I(2));
    result->val = Colour_HSVToInt(hsv);
}
// The three readers undo the packing of F_MakeColour. For 33023, red is 33023 % 256 = 255.
BUILTIN(F_ColourGetRed) { A<1> a(argc, args); result->val = a.I(0) % 256; }
// Dividing by 256 drops the red byte and the remainder drops blue: 33023 / 256 = 128, and 128 %
// 256 = 128.
BUILTIN(F_ColourGetGreen) { A<1> a(argc, args); result->val = (a.I(0) / 256) % 256; }
// The remainder also removes a fourth byte above blue, so an alpha value there does not leak into
// the result of a non-negative colour.
BUILTIN(F_ColourGetBlue) { A<1> a(argc, args); result->val = (a.I(0) / 65536) % 256; }
// One body serves hue, saturation and value. Byte picks the component and must be 0, 1 or 2, the
// size of the local array. The whole colour is converted on each call.
template <int Byte>
BUILTIN(F_ColourGetHSV)
{
    A<1> a(argc, args);
    uint8_t hsv[3];
    Colour_IntToHSV(hsv, static_cast<uint32_t>(a.I(0)));
    result->val = hsv[Byte];
}
BUILTIN(F_MergeColour)
{
    A<3> a(argc, args);
    // The third argument is the mixing weight and goes to Colour_Merge unclamped by this code.
    // F_DrawHealthbar uses the same function with 0.5.
    result->val = Colour_Merge(static_cast<uint32_t>(a.I(0)), static_cast<uint32_t>(a.I(1)), a.F(2));
}

BUILTIN(F_DrawSetBlendMode) { A<1> a(argc, args); GR_State_SetBlendMode(a.I(0)); (void)result; }
BUILTIN(F_DrawSetBlendModeExt) { A<2> a(argc, args); GR_State_SetBlendModeExt(a.I(0), a.I(1)); (void)result; }
BUILTIN(F_DrawSetColourWrite)
{
    A<4> a(argc, args);
    GR_State_SetColourWrite(a.B(0), a.B(1), a.B(2), a.B(3));
    (void)result;
}
BUILTIN(F_DrawSetAlphaTest) { A<1> a(argc, args); GR_State_SetAlphaTest(a.B(0)); (void)result; }
BUILTIN(F_DrawGetAlphaTest) { (void)argc; (void)args; result->val = GR_State_GetAlphaTest() ? 1.0 : 0.0; }
BUILTIN(F_DrawSetAlphaTestRef) { A<1> a(argc, args); GR_State_SetAlphaRef(a.I(0)); (void)result; }
BUILTIN(F_DrawGetAlphaTestRef) { (void)argc; (void)args; result->val = GR_State_GetAlphaRef(); }
// The top byte is forced to 255, so a plain clear is opaque: colour 255 becomes 0xFF0000FF.
// F_DrawClearAlpha passes its alpha separately instead.
BUILTIN(F_DrawClear) { A<1> a(argc, args); GR_Clear(static_cast<uint32_t>(a.I(0)) | 0xFF000000u); (void)result; }
BUILTIN(F_DrawClearAlpha) { A<2> a(argc, args); GR_ClearAlpha(static_cast<uint32_t>(a.I(0)), a.F(1)); (void)result; }

uint32_t PixelAt(float x, float y)
{
    // The pixel starts as the room point cut toward zero, 10.7 becoming 10. The default roomToPort
    // hook writes nothing, so these values must be set before it is called.
    int px = static_cast<int>(x), py = static_cast<int>(y);
    s_roomHooks.roomToPort(x, y, &px, &py);
    return GR_GetPixel(px, py);
}
// The mask removes the alpha byte: a pixel of 0xFF102030 is returned as 0x102030.
BUILTIN(F_DrawGetPixel) { A<2> a(argc, args); result->val = PixelAt(a.F(0), a.F(1)) & 0xFFFFFFu; }
// Keeps all four bytes. The pixel is unsigned when it becomes a real, so a high alpha byte gives a
// large positive number and not a negative one.
BUILTIN(F_DrawGetPixelExt) { A<2> a(argc, args); result->val = PixelAt(a.F(0), a.F(1)); }
BUILTIN(F_DrawSetCirclePrecision) { A<1> a(argc, args); GR_SetCirclePrecision(a.I(0)); (void)result; }

// The untextured form passes -1 in the slot where F_DrawPrimitiveBeginTexture passes its texture
// argument; both open the primitive through the same function.
BUILTIN(F_DrawPrimitiveBegin) { A<1> a(argc, args); GR_Primitive_Begin(a.I(0), -1); (void)result; }
BUILTIN(F_DrawPrimitiveBeginTexture)
{
    A<2> a(argc, args);
    GR_Primitive_Begin(a.I(0), a.P(1));
    (void)result;
}
BUILTIN(F_DrawPrimitiveEnd) { (void)argc; (void)args; (void)result; GR_Primitive_End(); }
BUILTIN(F_DrawVertex) { A<2> a(argc, args); GR_Primitive_Vertex(a.F(0), a.F(1)); (void)result; }
// Colour and alpha are separate arguments here, the colour read as an integer and the alpha as a
// float.
BUILTIN(F_DrawVertexColour) { A<4> a(argc, args); GR_Primitive_VertexColour(a.F(0), a.F(1), a.I(2), a.F(3)); (void)result; }
BUILTIN(F_DrawVertexTexture) { A<4> a(argc, args); GR_Primitive_VertexTexture(a.F(0), a.F(1), a.F(2), a.F(3)); (void)result; }
BUILTIN(F_DrawVertexTextureColour)
{
    A<6> a(argc, args);
    GR_Primitive_VertexTextureColour(a.F(0), a.F(1), a.F(2), a.F(3), a.I(4), a.F(5));
    (void)result;
}

// Names with both spellings, color and colour, lead to the same function, as do make_color and
// make_color_rgb. A change to such a function therefore reaches every name it is listed under, and
// a new built-in of this kind needs two rows.
const BuiltinRegistration kEntries[] = {
    {"draw_getpixel", F_DrawGetPixel, 2, 0},
    {"draw_getpixel_ext", F_DrawGetPixelExt, 2, 0},
    {"draw_set_color", F_DrawSetColour, 1, 0},
    {"draw_set_colour", F_DrawSetColour, 1, 0},
    {"draw_set_alpha", F_DrawSetAlpha, 1, 0},
    {"draw_get_color", F_DrawGetColour, 0, 0},
    {"draw_get_colour", F_DrawGetColour, 0, 0},
    {"draw_get_alpha", F_DrawGetAlpha, 0, 0},
    {"make_color", F_MakeColour, 3, 0},
    {"make_colour", F_MakeColour, 3, 0},
    {"make_color_rgb", F_MakeColour, 3, 0},
    {"make_colour_rgb", F_MakeColour, 3, 0},
    {"make_color_hsv", F_MakeColourHSV, 3, 0},
    {"make_colour_hsv", F_MakeColourHSV, 3, 0},
    {"color_get_red", F_ColourGetRed, 1, 0},
    {"colour_get_red", F_ColourGetRed, 1, 0},
    {"color_get_green", F_ColourGetGreen, 1, 0},
    {"colour_get_green", F_ColourGetGreen, 1, 0},
    {"color_get_blue", F_ColourGetBlue, 1, 0},
    {"colour_get_blue", F_ColourGetBlue, 1, 0},
    {"color_get_hue", F_ColourGetHSV<0>, 1, 0},
    {"colour_get_hue", F_ColourGetHSV<0>, 1, 0},
    {"color_get_saturation", F_ColourGetHSV<1>, 1, 0},
    {"colour_get_saturation", F_ColourGetHSV<1>, 1, 0},
    {"color_get_value", F_ColourGetHSV<2>, 1, 0},
    {"colour_get_value", F_ColourGetHSV<2>, 1, 0},
    {"merge_color", F_MergeColour, 3, 0},
    {"merge_colour", F_MergeColour, 3, 0},
    {"draw_set_blend_mode", F_DrawSetBlendMode, 1, 1},
    {"draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2, 1},
    {"draw_set_color_write_enable", F_DrawSetColourWrite, 4, 1},
    {"draw_set_colour_write_enable", F_DrawSetColourWrite, 4, 1},
    {"draw_set_alpha_test", F_DrawSetAlphaTest, 1, 0},
    {"draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRef, 1, 0},
    {"draw_get_alpha_test", F_DrawGetAlphaTest, 0, 0},
    {"draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRef, 0, 0},
    {"draw_clear", F_DrawClear, 1, 0},
    {"draw_clear_alpha", F_DrawClearAlpha, 2, 0},
    {"draw_point", F_DrawPoint, 2, 0},
    {"draw_line", F_DrawLine, 4, 0},
    {"draw_line_width", F_DrawLineWidth, 5, 0},
    {"draw_rectangle", F_DrawRectangle, 5, 0},
    {"draw_roundrect", F_DrawRoundRect, 5, 0},
    {"draw_roundrect_ext", F_DrawRoundRectExt, 5, 0},
    {"draw_triangle", F_DrawTriangle, 7, 0},
    {"draw_circle", F_DrawCircle, 4, 0},
    {"draw_ellipse", F_DrawEllipse, 5, 0},
    {"draw_arrow", F_DrawArrow, 5, 0},
    {"draw_button", F_DrawButton, 5, 0},
    {"draw_healthbar", F_DrawHealthbar, 11, 0},
    {"draw_path", F_DrawPath, 4, 0},
    {"draw_point_color", F_DrawPointColour, 3, 1},
    {"draw_point_colour", F_DrawPointColour, 3, 1},
    {"draw_line_color", F_DrawLineColour, 6, 1},
    {"draw_line_colour", F_DrawLineColour, 6, 1},
    {"draw_line_width_color", F_DrawLineWidthColour, 7, 1},
    {"draw_line_width_colour", F_DrawLineWidthColour, 7, 1},
    {"draw_rectangle_color", F_DrawRectangleColour, 9, 1},
    {"draw_rectangle_colour", F_DrawRectangleColour, 9, 1},
    {"draw_roundrect_color", F_DrawRoundRectColour, 7, 1},
    {"draw_roundrect_colour", F_DrawRoundRectColour, 7, 1},
    {"draw_roundrect_color_ext", F_DrawRoundRectColourExt, 7, 1},
    {"draw_roundrect_colour_ext", F_DrawRoundRectColourExt, 7, 1},
    {"draw_triangle_color", F_DrawTriangleColour, 10, 1},
    {"draw_triangle_colour", F_DrawTriangleColour, 10, 1},
    {"draw_circle_color", F_DrawCircleColour, 6, 1},
    {"draw_circle_colour", F_DrawCircleColour, 6, 1},
    {"draw_ellipse_color", F_DrawEllipseColour, 7, 1},
    {"draw_ellipse_colour", F_DrawEllipseColour, 7, 1},
    {"draw_set_circle_precision", F_DrawSetCirclePrecision, 1, 1},
    {"draw_primitive_begin", F_DrawPrimitiveBegin, 1, 1},
    {"draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2, 1},
    {"draw_primitive_end", F_DrawPrimitiveEnd, 0, 1},
    {"draw_vertex", F_DrawVertex, 2, 1},
    {"draw_vertex_color", F_DrawVertexColour, 4, 1},
    {"draw_vertex_colour", F_DrawVertexColour, 4, 1},
    {"draw_vertex_texture", F_DrawVertexTexture, 4, 1},
    {"draw_vertex_texture_color", F_DrawVertexTextureColour, 6, 1},
    {"draw_vertex_texture_colour", F_DrawVertexTextureColour, 6, 1},
};

}  // namespace

// Held in the Primitives slot of the family table, so it runs after the display, window and
// screen-save groups and before the texture and text ones.
void Draw_RegisterPrimitiveFunctions()
{
    Function_AddTable(kEntries);
}

// Returns the table itself and not a copy, so whatever a caller writes is used from the next
// draw_path or pixel read on.
DrawRoomHooks& Draw_RoomHooks() { return s_roomHooks; }

// Paths arrive with their own resources; without them there is nothing
// draw_path could draw.
bool Draw_PathsUnavailable(int)
{
    // Since the answer is true, F_DrawPath does not add its own message about a missing path, and
    // the script gets a single report.
    Error_Report("draw_path is not available in this build", false);
    return true;
}
