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

namespace {

TRoomSizeHook s_roomSize = nullptr;

template <int N>
struct A {
    BuiltinArgs<N> b;
    A(int argc, RValue* args) : b(argc, args) {}
    float f(int i) const { return QVGetFloat(b.get(), i); }
    int i(int k) const { return QVGetInt32(b.get(), k); }
};

// The sprite of argument 0 and the frame of argument 1 (negative: the
// calling instance's image_index, rounded down); null when missing.
template <int N>
CSprite* Target(const A<N>& a, CInstance* self, int* frame)
{
    *frame = a.i(1);
    if (*frame < 0) {
        CInstanceBase* inst = Instance_IfInstance(self);
        *frame = inst != nullptr ? static_cast<int>(std::floor(inst->imageIndex)) : 0;
    }
    CSprite* s = Sprite_Get(a.i(0));
    if (s == nullptr)
        Error_Report("Trying to draw non-existing sprite.", false);
    return s;
}

bool RefuseKind(const CSprite* s, const char* builtin)
{
    if (s->kind == SPRITE_BITMAP)
        return false;
    std::string text = std::string(builtin) +
                       (s->kind == SPRITE_VECTOR ? ": not supported for vector sprites" : ": not supported for skeleton based sprites");
    Error_Report(text.c_str(), false);
    return true;
}

void RoomArea(float* w, float* h)
{
    int rw = 0, rh = 0;
    if (s_roomSize != nullptr) {
        s_roomSize(&rw, &rh);
    } else {
        const ViewRect& v = GR_GetViewRect();
        rw = v.right;
        rh = v.bottom;
    }
    *w = static_cast<float>(rw);
    *h = static_cast<float>(rh);
}

BUILTIN(F_DrawSelf)
{
    (void)argc;
    (void)args;
    CInstanceBase* inst = Instance_IfInstance(self);
    CSprite* s = inst != nullptr ? Sprite_Get(inst->spriteIndex) : nullptr;
    if (s == nullptr) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    s->DrawExt(static_cast<int>(std::floor(inst->imageIndex)), inst->x, inst->y, inst->imageXScale,
               inst->imageYScale, inst->imageAngle, static_cast<int>(inst->imageBlend), inst->imageAlpha);
}

BUILTIN(F_DrawSprite)
{
    A<4> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->Draw(frame, a.f(2), a.f(3));
}

BUILTIN(F_DrawSpriteExt)
{
    A<9> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawExt(frame, a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.i(7), a.f(8));
}

BUILTIN(F_DrawSpritePos)
{
    A<11> a(argc, args);
    CSprite* s = Sprite_Get(a.i(0));
    if (s == nullptr) {
        Error_Report("Trying to draw non-existing sprite.", false);
        return;
    }
    if (RefuseKind(s, "draw_sprite_pos"))
        return;
    s->DrawPos(a.i(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.f(8), a.f(9), -1, a.f(10));
}

BUILTIN(F_DrawSpriteStretched)
{
    A<6> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawStretched(frame, a.f(2), a.f(3), a.f(4), a.f(5), 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawSpriteStretchedExt)
{
    A<8> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame))
        s->DrawStretched(frame, a.f(2), a.f(3), a.f(4), a.f(5), a.i(6), a.f(7));
}

BUILTIN(F_DrawSpritePart)
{
    A<8> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_part"))
        s->DrawPart(frame, a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), 1, 1, 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawSpritePartExt)
{
    A<12> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_part_ext"))
        s->DrawPart(frame, a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.f(8), a.f(9), a.i(10), a.f(11));
}

BUILTIN(F_DrawSpriteGeneral)
{
    A<16> a(argc, args);
    int frame;
    CSprite* s = Target(a, self, &frame);
    if (s != nullptr && !RefuseKind(s, "draw_sprite_general"))
        s->DrawGeneral(frame, a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.f(8), a.f(9), a.f(10), a.i(11),
                       a.i(12), a.i(13), a.i(14), a.f(15));
}

BUILTIN(F_DrawSpriteTiled)
{
    A<4> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame)) {
        float w, h;
        RoomArea(&w, &h);
        s->DrawTiled(frame, a.f(2), a.f(3), 1, 1, true, true, 0, 0, w, h, 0xFFFFFF, GR_GetAlpha());
    }
}

BUILTIN(F_DrawSpriteTiledExt)
{
    A<8> a(argc, args);
    int frame;
    if (CSprite* s = Target(a, self, &frame)) {
        float w, h;
        RoomArea(&w, &h);
        s->DrawTiled(frame, a.f(2), a.f(3), a.f(4), a.f(5), true, true, 0, 0, w, h, a.i(6), a.f(7));
    }
}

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

void Sprite_SetRoomSizeHook(TRoomSizeHook hook) { s_roomSize = hook; }
