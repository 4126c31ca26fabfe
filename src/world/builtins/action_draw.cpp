// Drawing actions: sprites, backgrounds, texts and shapes at positions that
// are relative to the calling instance while the flag is on, the draw
// colour, the font with its alignment, and the health bar's colour table.
#include <string>
#include <utility>

#include "graphics/draw_state.h"
#include "graphics/text/text_draw.h"
#include "resources/background.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "world/builtins/action_builtins.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

constexpr int32_t kWhite = 0xFFFFFF;

// Back colours by index; the bar's single colours are this list shifted by
// one, after the two gradients of indices 0 and 1.
const uint32_t kHealthColours[] = {0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080, 0x008000, 0x008080, 0x800000,
                                   0x800080, 0x808000, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr int32_t kHealthColourCount = static_cast<int32_t>(sizeof kHealthColours / sizeof kHealthColours[0]);

// The four corners of a shape, each relative while the flag is on.
struct Box {
    float x1, y1, x2, y2;
};
Box ReadBox(CInstance* self, const BuiltinReader<6>& a)
{
    CInstance* me = Action_Self(self);
    float x1 = a.F(0), y1 = a.F(1), x2 = a.F(2), y2 = a.F(3);
    return {Action_RelX(me, x1), Action_RelY(me, y1), Action_RelX(me, x2), Action_RelY(me, y2)};
}

}  // namespace

uint32_t Action_HealthBackColour(int32_t index)
{
    // Index 0 draws no background (black); 1..16 name the table's colours.
    return index >= 1 && index <= kHealthColourCount ? kHealthColours[index - 1] : 0x000000;
}

void Action_HealthBarColours(int32_t index, uint32_t* atZero, uint32_t* atHalf, uint32_t* atFull)
{
    if (index == 0) {
        *atZero = 0x0000FF, *atHalf = 0x00FFFF, *atFull = 0x00FF00;
        return;
    }
    if (index == 1) {
        *atZero = 0x000000, *atHalf = 0x808080, *atFull = 0xFFFFFF;
        return;
    }
    uint32_t c = index >= 2 && index - 2 < kHealthColourCount ? kHealthColours[index - 2] : 0x000000;
    *atZero = *atHalf = *atFull = c;
}

namespace {

// The value's text at (x, y); with `breaks` each "#" is a line break (as the
// text drawer reads it), else every "#" is shown as it is.
void DrawValue(CInstance* self, int argc, RValue* args, bool breaks)
{
    BuiltinReader<3> a(argc, args);
    float x = a.F(1), y = a.F(2);
    std::string text = Action_ValueText(a.Value(0));
    if (!breaks) {
        // the drawer shows "\#" as "#" (the backslash taken for the escape)
        std::string literal;
        for (char c : text) {
            if (c == '#')
                literal += '\\';
            literal += c;
        }
        text = std::move(literal);
    }
    CInstance* me = Action_Self(self);
    GR_Text_Draw(Action_RelX(me, x), Action_RelY(me, y), text.c_str(), -1, -1);
}

}  // namespace

BUILTIN(F_ActionDrawVariable) { DrawValue(self, argc, args, false); }

BUILTIN(F_ActionDrawText) { DrawValue(self, argc, args, true); }

BUILTIN(F_ActionDrawTextTransformed)
{
    BuiltinReader<6> a(argc, args);
    float x = a.F(1), y = a.F(2);
    float xscale = a.F(3), yscale = a.F(4), angle = a.F(5);
    std::string text = Action_ValueText(a.Value(0));
    CInstance* me = Action_Self(self);
    GR_Text_DrawTransformed(Action_RelX(me, x), Action_RelY(me, y), text.c_str(), -1, -1, xscale, yscale, angle);
}

BUILTIN(F_ActionDrawSprite)
{
    BuiltinReader<4> a(argc, args);
    int32_t index = a.I(0);
    float x = a.F(1), y = a.F(2);
    double subimage = a.R(3);
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Error_Report("Trying to draw a non-existing sprite.", false);
        return;
    }
    CInstance* me = Action_Self(self);
    if (subimage < 0)
        subimage = me != nullptr ? me->imageIndex : 0;
    sprite->DrawExt(BuiltinVar_TruncInt(subimage), Action_RelX(me, x), Action_RelY(me, y), 1, 1, 0, kWhite, 1);
}

BUILTIN(F_ActionDrawBackground)
{
    BuiltinReader<4> a(argc, args);
    int32_t index = a.I(0);
    float x = a.F(1), y = a.F(2);
    bool tiled = a.I(3) > 0;
    CBackground* background = Background_Get(index);
    if (background == nullptr) {
        Error_Report("Trying to draw a non-existing background.", false);
        return;
    }
    CInstance* me = Action_Self(self);
    x = Action_RelX(me, x);
    y = Action_RelY(me, y);
    if (!tiled) {
        background->DrawExt(x, y, 1, 1, 0, kWhite, 1);
        return;
    }
    CRoom* room = Run_GetCurrentRoom();
    float w = room != nullptr ? static_cast<float>(room->width) : 0, h = room != nullptr ? static_cast<float>(room->height) : 0;
    background->DrawTiled(x, y, 1, 1, true, true, 0, 0, w, h, kWhite, 1);
}

BUILTIN(F_ActionDrawRectangle)
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    GR_Draw_Rectangle(b.x1, b.y1, b.x2, b.y2, a.R(4) > 0);
}

BUILTIN(F_ActionDrawEllipse)
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    GR_Draw_Ellipse(b.x1, b.y1, b.x2, b.y2, a.B(4));
}

namespace {

// A filled rectangle whose corners (top-left, top-right, bottom-right,
// bottom-left) take colour 1 where `first` says so, else colour 2.
void Gradient(CInstance* self, int argc, RValue* args, const bool (&first)[4])
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    int32_t c1 = a.I(4), c2 = a.I(5);
    GR_Draw_RectangleColour(b.x1, b.y1, b.x2, b.y2, first[0] ? c1 : c2, first[1] ? c1 : c2, first[2] ? c1 : c2,
                            first[3] ? c1 : c2, false);
}

}  // namespace

BUILTIN(F_ActionDrawGradientHor) { Gradient(self, argc, args, {true, false, false, true}); }
BUILTIN(F_ActionDrawGradientVert) { Gradient(self, argc, args, {true, true, false, false}); }

BUILTIN(F_ActionDrawEllipseGradient)
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    GR_Draw_EllipseColour(b.x1, b.y1, b.x2, b.y2, a.I(4), a.I(5), false);
}

BUILTIN(F_ActionDrawLine)
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    GR_Draw_Line(b.x1, b.y1, b.x2, b.y2);
}

BUILTIN(F_ActionDrawArrow)
{
    BuiltinReader<6> a(argc, args);
    Box b = ReadBox(self, a);
    GR_Draw_Arrow(b.x1, b.y1, b.x2, b.y2, a.F(4));
}

BUILTIN(F_ActionColor)
{
    BuiltinReader<1> a(argc, args);
    GR_SetColour(a.I(0));
}

BUILTIN(F_ActionFont)
{
    BuiltinReader<2> a(argc, args);
    int32_t font = a.I(0), align = a.I(1);
    GR_Text_SetFont(font);
    GR_Text_SetHAlign(align);
}
