// draw_self and the draw_sprite built-ins: argument reading, the frame of
// the calling instance for negative frames, and refusal of missing sprites.
#include "resources/builtins/sprite_draw_builtins.h"

#include <cmath>

#include "graphics/draw_state.h"
#include "graphics/transforms.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"

// Without a room the area is the view's.
void Sprite_ViewArea(int* w, int* h)
{
    // The area is measured from 0, 0, so the right and bottom edges serve as its width and height.
    const ViewRect& v = GR_GetViewRect();
    *w = v.right;
    *h = v.bottom;
}

// RoomArea calls roomSize through this object on each tiled draw, so it must hold a callable
// function by then.
SpriteRoomHooks g_SpriteRoomHooks;

namespace {

template <int N>
using A = BuiltinReader<N>;

// The sprite of argument 0 and the frame of argument 1 (negative: the
// calling instance's image_index, rounded down); null when missing.
template <int N>
CSprite* Target(const A<N>& a, CInstance* self, int* frame)
{
    *frame = a.I(1);
    // With image_index 2.7 a frame of -1 becomes 2; without a calling instance it becomes 0.
    // Rounding is by floor because a bare cast would turn -0.5 into 0 instead of -1.
    if (*frame < 0) {
        CInstanceBase* inst = Instance_IfInstance(self);
        *frame = inst != nullptr ? static_cast<int>(std::floor(inst->imageIndex)) : 0;
    }
    // The frame has been written by now, so it is set even when null is returned. A null result is
    // already reported, and callers only need to skip the draw.
    CSprite* s = Sprite_Get(a.I(0));
    if (s == nullptr)
        Error_Report("Trying to draw non-existing sprite.", false);
    return s;
}

// True means the sprite is not a bitmap and the error is already reported, so the caller must not
// draw. The sprite must not be null, since its kind is read at once.
bool RefuseKind(const CSprite* s, const char* builtin)
{
    if (s->kind == SPRITE_BITMAP)
        return false;
    // A kind that is neither bitmap nor vector gets the skeleton text, so a new kind would need
    // its own case here.
    std::string text = std::string(builtin) +
                       (s->kind == SPRITE_VECTOR ? ": not supported for vector sprites" : ": not supported for skeleton based sprites");
    Error_Report(text.c_str(), false);
    return true;
}

// Asks through the hook rather than the window code, so the answer depends on which function is
// installed at the time of the call.
void RoomArea(float* w, float* h)
{
    int rw = 0, rh = 0;
    g_SpriteRoomHooks.roomSize(&rw, &rh);
    *w = static_cast<float>(rw);
    *h = static_cast<float>(rh);
}

BUILTIN(F_DrawSelf)
{
    (void)argc;
    (void)args;
    CInstanceBase* inst = Instance_IfInstance(self);
    // No calling instance and an instance without a valid sprite both end as null and share one
    // error. The later reads of inst are covered too, as s can only be set when inst is.
    CSprite* s = inst != nullptr ? Sprite_Get(inst->spriteIndex) : nullptr;
    if (s == nullptr) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    // The instance's own drawing values are passed on, with the frame rounded down: image_index
    // 3.9 draws frame 3.
    s->DrawExt(static_cast<int>(std::floor(inst->imageIndex)), inst->x, inst->y, inst->imageXScale,
               inst->imageYScale, inst->imageAngle, static_cast<int>(inst->imageBlend), inst->imageAlpha);
}

// Target uses up arguments 0 and 1, so the position starts at argument 2. The other built-ins that
// call Target follow the same layout.
BUILTIN(F_DrawSprite)
{
    A<4> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->Draw(frame, a.F(2), a.F(3));
}

BUILTIN(F_DrawSpriteExt)
{
    A<9> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawExt(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.I(7), a.F(8));
}

// Looks the sprite up itself instead of through Target, so a negative frame is passed on as it is
// and not replaced by image_index. Arguments 2 to 9 are the eight coordinates, and the fixed
// colour -1 has all 32 bits set.
BUILTIN(F_DrawSpritePos)
{
    A<11> a(argc, args);
    CSprite* s = Sprite_Get(a.I(0));
    if (s == nullptr) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    if (RefuseKind(s, "draw_sprite_pos"))
        return;
    s->DrawPos(a.I(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), -1, a.F(10));
}

BUILTIN(F_DrawSpriteStretched)
{
    A<6> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawSpriteStretchedExt)
{
    A<8> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawStretched(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
}

// The null test must come before RefuseKind, which reads the sprite's kind. A missing sprite
// therefore gives one error, not two.
BUILTIN(F_DrawSpritePart)
{
    A<8> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_part"))
        s->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), 1, 1, 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawSpritePartExt)
{
    A<12> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_part_ext"))
        s->DrawPart(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.I(10), a.F(11));
}

// Arguments 11 to 14 are the four colours and 15 the alpha, each one place later than in
// draw_background_general because of the frame argument.
BUILTIN(F_DrawSpriteGeneral)
{
    A<16> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_general"))
        s->DrawGeneral(frame, a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.F(10), a.I(11),
                       a.I(12), a.I(13), a.I(14), a.F(15));
}

BUILTIN(F_DrawSpriteTiled)
{
    A<4> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame)) {
        // The room is measured only once a sprite is found, and afresh on each call, so a changed
        // room size takes effect at the next draw.
        float w, h;
        RoomArea(&w, &h);
        s->DrawTiled(frame, a.F(2), a.F(3), 1, 1, true, true, 0, 0, w, h, 0xFFFFFF, GR_GetAlpha());
    }
}

BUILTIN(F_DrawSpriteTiledExt)
{
    A<8> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame)) {
        float w, h;
        RoomArea(&w, &h);
        s->DrawTiled(frame, a.F(2), a.F(3), a.F(4), a.F(5), true, true, 0, 0, w, h, a.I(6), a.F(7));
    }
}

// Counts include the sprite and frame arguments, so draw_sprite_part_ext has 12 where the
// background form has 11. Keep each count equal to the number given to A in its function.
const BuiltinRegistration kEntries[] = {
    {"draw_self", F_DrawSelf, 0, 0},
    {"draw_sprite", F_DrawSprite, 4, 0},
    {"draw_sprite_ext", F_DrawSpriteExt, 9, 1},
    {"draw_sprite_pos", F_DrawSpritePos, 11, 0},
    {"draw_sprite_stretched", F_DrawSpriteStretched, 6, 0},
    {"draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8, 1},
    {"draw_sprite_part", F_DrawSpritePart, 8, 0},
    {"draw_sprite_part_ext", F_DrawSpritePartExt, 12, 1},
    {"draw_sprite_general", F_DrawSpriteGeneral, 16, 1},
    {"draw_sprite_tiled", F_DrawSpriteTiled, 4, 0},
    {"draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8, 1},
};

}  // namespace

void Sprite_RegisterDrawFunctions() { Function_AddTable(kEntries); }
