// The sprite_* built-ins over the sprite registry.
#include "core/console.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/collision.h"
#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Argument reader for the sprite built-ins. In the calls that accept two argument counts, N is
// picked per form or set to the longer one.
template <int N>
using Args = BuiltinReader<N>;

// Shared by the one-argument queries. It can return null, which the caller has to test.
CSprite* SpriteArg(int argc, RValue* args) { return Sprite_Get(Args<1>(argc, args).I(0)); }

// A query: the field of the sprite named by argument 0, -1 when missing.
template <typename Get>
void Query(RValue* result, int argc, RValue* args, Get get)
{
    CSprite* s = SpriteArg(argc, args);
    result->val = s != nullptr ? static_cast<double>(get(*s)) : -1.0;
}

// Instances of the current room drawing the sprite recompute their boxes.
void InvalidateInstances(int32_t sprite)
{
    CRoom* room = Run_GetCurrentRoom();
    // With no current room there are no instances to refresh, and the sprite change itself still
    // stands.
    if (room == nullptr)
        return;
    // Deactivated instances are included because they keep their boxes while inactive, and would
    // otherwise come back with one computed from the old sprite data.
    for (ActiveInstanceList* list : {&room->active, &room->deactivated}) {
        for (CInstance* at = list->head; at != nullptr; at = at->i_next) {
            if (at->spriteIndex == sprite) {
                // The box is marked stale before the collision side is told, so that a box read
                // from there on is recomputed. The loop reads i_next after this call, so
                // Collision_MarkMoved must leave the list links alone.
                at->bboxDirty = true;
                Collision_MarkMoved(at);
            }
        }
    }
}

}  // namespace

BUILTIN(F_SpriteGetNumber) { Query(result, argc, args, [](const CSprite& s) { return s.frameCount; }); }
BUILTIN(F_SpriteGetWidth) { Query(result, argc, args, [](const CSprite& s) { return s.width; }); }
BUILTIN(F_SpriteGetHeight) { Query(result, argc, args, [](const CSprite& s) { return s.height; }); }
// Flags come back as 1 or 0 and a missing sprite as -1, so a script that treats the result as a
// plain truth value should test for -1 first.
BUILTIN(F_SpriteGetTransparent) { Query(result, argc, args, [](const CSprite& s) { return s.transparent ? 1 : 0; }); }
BUILTIN(F_SpriteGetSmooth) { Query(result, argc, args, [](const CSprite& s) { return s.smooth ? 1 : 0; }); }
BUILTIN(F_SpriteGetPreload) { Query(result, argc, args, [](const CSprite& s) { return s.preload ? 1 : 0; }); }
BUILTIN(F_SpriteGetXoffset) { Query(result, argc, args, [](const CSprite& s) { return s.xOrigin; }); }
BUILTIN(F_SpriteGetYoffset) { Query(result, argc, args, [](const CSprite& s) { return s.yOrigin; }); }
BUILTIN(F_SpriteGetBboxMode) { Query(result, argc, args, [](const CSprite& s) { return s.bboxMode; }); }
BUILTIN(F_SpriteGetBboxLeft) { Query(result, argc, args, [](const CSprite& s) { return s.bboxLeft; }); }
BUILTIN(F_SpriteGetBboxRight) { Query(result, argc, args, [](const CSprite& s) { return s.bboxRight; }); }
BUILTIN(F_SpriteGetBboxTop) { Query(result, argc, args, [](const CSprite& s) { return s.bboxTop; }); }
BUILTIN(F_SpriteGetBboxBottom) { Query(result, argc, args, [](const CSprite& s) { return s.bboxBottom; }); }
BUILTIN(F_SpriteGetPrecise) { Query(result, argc, args, [](const CSprite& s) { return s.precise ? 1 : 0; }); }

// Builds collision masks from the frames, so a missing sprite or one without frames is passed over
// silently, while a sprite of another kind is reported. Argument 1 counts as on when above 0, and
// arguments 3 to 6 fill the rectangle in BitmapRect's field order.
BUILTIN(F_SpriteCollisionMask)
{
    Args<9> a(argc, args);
    CSprite* s = Sprite_Get(a.I(0));
    if (s == nullptr || s->frameCount <= 0)
        return;
    if (s->kind != SPRITE_BITMAP) {
        Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // Asking for a mask turns precise collision on, whatever the sprite had before.
    s->precise = true;
    BitmapRect r{a.I(3), a.I(4), a.I(5), a.I(6)};
    s->SetCollisionMask(a.I(1) > 0, a.I(2), r, a.I(7), static_cast<uint32_t>(a.I(8)));
}

// Moving the origin shifts where the sprite lies around an instance's position, so boxes already
// computed no longer fit and are invalidated after both values are stored.
BUILTIN(F_SpriteSetOffset)
{
    Args<3> a(argc, args);
    if (CSprite* s = Sprite_Get(a.I(0))) {
        s->xOrigin = a.I(1);
        s->yOrigin = a.I(2);
        InvalidateInstances(a.I(0));
    }
}

BUILTIN(F_SpriteSetBboxMode)
{
    Args<2> a(argc, args);
    if (CSprite* s = Sprite_Get(a.I(0))) {
        s->SetBBoxMode(static_cast<uint32_t>(a.I(1)));
        InvalidateInstances(a.I(0));
    }
}

// The four values go into BitmapRect in script order, arguments 1 to 4. The new box is set before
// the instances are marked, so a recomputation sees it.
BUILTIN(F_SpriteSetBbox)
{
    Args<5> a(argc, args);
    if (CSprite* s = Sprite_Get(a.I(0))) {
        s->SetBBox(BitmapRect{a.I(1), a.I(2), a.I(3), a.I(4)});
        InvalidateInstances(a.I(0));
    }
}

BUILTIN(F_SpriteSetPrecise)
{
    Args<2> a(argc, args);
    CSprite* s = Sprite_Get(a.I(0));
    if (s == nullptr)
        return;
    // Zero and negative values mean off; 1 or more means on.
    bool precise = a.I(1) > 0;
    // Switching precise on needs masks to test against. Bitmap sprites pass without this check,
    // and another kind passes if its mask list is not empty. Switching it off is accepted for any
    // kind.
    if (precise && s->kind != SPRITE_BITMAP && s->masks.empty()) {
        Error_Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
                     false);
        return;
    }
    s->SetPrecise(precise);
    InvalidateInstances(a.I(0));
}

BUILTIN(F_SpriteAdd)
{
    // Six arguments are the current form; any other count the older one
    // with explicit precise and preload flags.
    if (argc == 6) {
        Args<6> a(argc, args);
        // The two fixed false values fill the places that arguments 2 and 5 have in the
        // eight-argument form, so the later arguments move down. Argument 4 here, for example, is
        // argument 6 there.
        result->val = Sprite_Add(a.S(0), a.I(1), false, a.I(2) > 0, a.I(3) > 0, false, a.I(4), a.I(5));
        return;
    }
    Args<8> a(argc, args);
    result->val = Sprite_Add(a.S(0), a.I(1), a.I(2) > 0, a.I(3) > 0, a.I(4) > 0, a.I(5) > 0, a.I(6), a.I(7));
}

// Three outcomes: -1 when the argument count is wrong or the sprite is missing, 0 when
// Sprite_Replace fails, 1 when it succeeds.
BUILTIN(F_SpriteReplace)
{
    result->val = -1;
    if (argc != 7 && argc != 9)
        return;
    // One nine-argument reader serves both forms; the seven-argument branch must not touch
    // arguments 7 and 8.
    Args<9> a(argc, args);
    if (!Sprite_Exists(a.I(0)))
        return;
    // The short form fixes the places of arguments 3 and 6 of the long form at true, where
    // F_SpriteAdd uses false for its omitted flags.
    bool done = argc == 7 ? Sprite_Replace(a.I(0), a.S(1), a.I(2), true, a.I(3) > 0, a.I(4) > 0, true, a.I(5), a.I(6))
                          : Sprite_Replace(a.I(0), a.S(1), a.I(2), a.I(3) > 0, a.I(4) > 0, a.I(5) > 0, a.I(6) > 0,
                                           a.I(7), a.I(8));
    result->val = done ? 1 : 0;
}

BUILTIN(F_SpriteDelete)
{
    int32_t index = Args<1>(argc, args).I(0);
    // Reads from left to right: -1 for a missing sprite, then 1 or 0 for whether the delete
    // worked. Sprite_Delete is not called for a missing one.
    result->val = !Sprite_Exists(index) ? -1 : Sprite_Delete(index) ? 1 : 0;
}

BUILTIN(F_SpriteDuplicate)
{
    int32_t index = Args<1>(argc, args).I(0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        result->val = -1;
        return;
    }
    // The two refusals below report an error and do not assign `result`, unlike the missing case
    // above, which sets -1 without a report.
    if (s->kind == SPRITE_VECTOR) {
        Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    if (s->kind == SPRITE_SKELETON) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    result->val = Sprite_Duplicate(index);
}

// Walks a chain of tests in which the first match picks the message, so one call reports at most
// one problem. The null test leads because the later ones read `kind` through both pointers.
BUILTIN(F_SpriteAssign)
{
    Args<2> a(argc, args);
    CSprite* to = Sprite_Get(a.I(0));
    CSprite* from = Sprite_Get(a.I(1));
    const char* message = nullptr;
    if (to == nullptr || from == nullptr)
        message = "Cannot assign to or from non-existing sprite";
    else if (to->kind == SPRITE_VECTOR)
        message = "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite";
    else if (from->kind == SPRITE_VECTOR)
        message = "sprite_assign: not supported for vector sprites - source sprite is a vector sprite";
    else if (to->kind == SPRITE_SKELETON)
        message = "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite";
    else if (from->kind == SPRITE_SKELETON)
        message = "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite";
    else if (!Sprite_Assign(a.I(0), a.I(1)))
        message = "Error assigning a sprite.";
    if (message != nullptr)
        Error_Report(message, false);
}

BUILTIN(F_SpriteSave)
{
    Args<3> a(argc, args);
    CSprite* s = Sprite_Get(a.I(0));
    if (s == nullptr)
        return;
    // Covers every kind other than bitmap, so a skeleton sprite gets this message too. Failure to
    // write the frame goes to the console instead of being raised as an error.
    if (s->kind != SPRITE_BITMAP) {
        Error_Report("sprite_save: not supported for vector sprites", false);
        return;
    }
    if (!Sprite_SaveFrame(a.I(0), a.I(1), a.S(2)))
        DebugConsole->Output("sprite_save() failed - no bitmap data available\n");
}

// Checks the sprite and loads nothing. An unsupported kind sets -1; a missing sprite is logged
// without assigning `result`, and a bitmap sprite passes with no result written either.
BUILTIN(F_SpritePrefetch)
{
    int32_t index = Args<1>(argc, args).I(0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        DebugConsole->Output("sprite_prefetch: Sprite id %d not found\n", index);
        return;
    }
    if (s->kind != SPRITE_BITMAP) {
        DebugConsole->Output("sprite_prefetch: not supported for vector sprites (sprite id %d)\n", index);
        result->val = -1;
    }
    // Textures are made when first drawn; nothing more to do ahead of that.
}
