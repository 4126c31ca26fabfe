// The sprite_* built-ins that make and change sprites at run time: captures
// of the screen and of surfaces, merging, alpha from another sprite, the
// strip writer and prefetching of several sprites.
#include "core/console.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/builtins/resource_capture.h"

namespace {

// Argument reader for the run-time sprite calls. The capture calls choose N by argument count,
// because the same option sits at a different place in each form.
template <int N>
using Args = BuiltinReader<N>;

// Filled by position in braces at the call sites, so the field order is part of the contract:
// swapping two of the bools would still compile and change what the callers ask for. CreateFrom
// passes keepAlpha last, after the origins, which is not the order here.
struct FrameOptions {
    bool precise, transparent, smooth, preload, keepAlpha;
    int xorigin, yorigin;
};

// A new sprite (its index is the result even when nothing was captured)
// made from the capture.
void CreateFrom(RValue* result, const CapturedImage& image, bool captured, const FrameOptions& o)
{
    int32_t index = Sprite_CreateNew();
    result->val = index;
    // The image is read only after a successful capture; otherwise the new sprite stays as
    // Sprite_CreateNew left it. The lookup result is used without a null test, which relies on the
    // index just created being valid.
    if (captured)
        Sprite_Get(index)->CreateFromBitmap(image.pixels, image.width, image.height, o.precise, o.transparent,
                                            o.smooth, o.preload, o.xorigin, o.yorigin, o.keepAlpha);
}

// Appends a capture (grab(&image) true when something was captured) as a
// frame of an existing bitmap sprite.
template <typename Grab>
void AddFrom(int32_t index, Grab grab, bool removeBackground, bool smooth, const char* refusal)
{
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr)
        return;
    if (sprite->kind != SPRITE_BITMAP) {
        Error_Report(refusal, false);
        return;
    }
    // The grab waits until the sprite has passed its checks, so a refused call captures nothing.
    CapturedImage image;
    // The last argument is the opposite of removeBackground, so exactly one of the two is true in
    // each call.
    if (grab(&image))
        sprite->AddFrame(image.pixels, image.width, image.height, removeBackground, smooth, !removeBackground);
}

// The refusal of a copy between two sprites, tested in the order: missing,
// vector destination, vector source, skeleton destination, skeleton source.
const char* CopyRefusal(const CSprite* to, const CSprite* from, const char* const (&messages)[5])
{
    // This test has to come first, since the rest read `kind` through both pointers. The order
    // also settles mixed cases: a skeleton destination with a vector source gives messages[2], not
    // messages[3].
    if (to == nullptr || from == nullptr)
        return messages[0];
    if (to->kind == SPRITE_VECTOR)
        return messages[1];
    if (from->kind == SPRITE_VECTOR)
        return messages[2];
    if (to->kind == SPRITE_SKELETON)
        return messages[3];
    if (from->kind == SPRITE_SKELETON)
        return messages[4];
    return nullptr;
}

// The callback for F_SpritePrefetchMulti. A missing sprite is logged but still returns true; false
// is kept for a sprite of an unsupported kind. Resource_ForEachIndex therefore does not learn from
// the return value that an index was missing.
bool PrefetchOne(int32_t index)
{
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        DebugConsole->Output("sprite_prefetch_multi: Sprite id %d not found\n", index);
        return true;
    }
    if (s->kind != SPRITE_BITMAP) {
        DebugConsole->Output("sprite_prefetch_multi: not supported for vector sprites (sprite id %d)\n", index);
        return false;
    }
    // Frame textures live on the device from the moment they are made.
    return true;
}

}  // namespace

BUILTIN(F_SpriteCreateFromScreen)
{
    // Eight arguments are the current form; any other count the older one
    // with explicit precise, transparent, smooth and preload flags.
    CapturedImage image;
    if (argc == 8) {
        Args<8> a(argc, args);
        bool remove = a.I(4) > 0;
        bool captured = Resource_GrabScreen(a.I(0), a.I(1), a.I(2), a.I(3), &image);
        // This form has no precise or preload argument, so both are fixed at true. Alpha is kept
        // exactly when the background is not removed: argument 4 at 1 gives transparent true and
        // keepAlpha false, and 0 gives the reverse.
        CreateFrom(result, image, captured, {true, remove, a.I(5) > 0, true, !remove, a.I(6), a.I(7)});
        return;
    }
    Args<10> a(argc, args);
    bool captured = Resource_GrabScreen(a.I(0), a.I(1), a.I(2), a.I(3), &image);
    // The older form has flags for the first four options but none for keepAlpha, which stays
    // false whatever argument 5 says.
    CreateFrom(result, image, captured, {a.I(4) > 0, a.I(5) > 0, a.I(6) > 0, a.I(7) > 0, false, a.I(8), a.I(9)});
}

// Mirrors the screen version with one extra leading argument, so the options start at argument 5.
// Here the longer form is the one tested for, and any other count is read as nine arguments.
BUILTIN(F_SpriteCreateFromSurface)
{
    CapturedImage image;
    if (argc == 11) {
        Args<11> a(argc, args);
        bool captured = Resource_GrabSurface(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), &image,
                                             "sprite_create_from_surface");
        // Four explicit flags, with keepAlpha fixed at true, where the ten-argument screen form
        // fixes it at false.
        CreateFrom(result, image, captured, {a.I(5) > 0, a.I(6) > 0, a.I(7) > 0, a.I(8) > 0, true, a.I(9), a.I(10)});
        return;
    }
    Args<9> a(argc, args);
    bool remove = a.I(5) > 0;
    bool captured = Resource_GrabSurface(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), &image, "sprite_create_from_surface");
    // Precise is fixed at true as in the short screen form, but preload is false here and true
    // there.
    CreateFrom(result, image, captured, {true, remove, a.I(6) > 0, false, !remove, a.I(7), a.I(8)});
}

BUILTIN(F_SpriteAddFromScreen)
{
    Args<7> a(argc, args);
    // The lambda refers to the local reader, which is fine because AddFrom calls it before
    // returning and does not store it. Wrapping the capture this way lets AddFrom decide whether
    // it happens.
    AddFrom(
        a.I(0), [&](CapturedImage* image) { return Resource_GrabScreen(a.I(1), a.I(2), a.I(3), a.I(4), image); },
        a.I(5) > 0, a.I(6) > 0, "sprite_add_from_screen: not supported with vector sprites");
}

BUILTIN(F_SpriteAddFromSurface)
{
    Args<8> a(argc, args);
    AddFrom(
        a.I(0),
        [&](CapturedImage* image) {
            return Resource_GrabSurface(a.I(1), a.I(2), a.I(3), a.I(4), a.I(5), image, "sprite_add_from_surface");
        },
        a.I(6) > 0, a.I(7) > 0, "sprite_add_from_surface: not supported with vector sprites");
}

BUILTIN(F_SpriteMerge)
{
    // The entries must stay in the order CopyRefusal tests: missing, vector destination, vector
    // source, skeleton destination, skeleton source. The array is taken by reference with a fixed
    // size of 5, so one of another length does not compile.
    static const char* const kMessages[5] = {
        "Cannot merge to or from non-existing sprite",
        "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite",
        "sprite_merge: not supported for vector sprites - source sprite is a vector sprite",
        "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite",
        "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite",
    };
    Args<2> a(argc, args);
    CSprite* to = Sprite_Get(a.I(0));
    CSprite* from = Sprite_Get(a.I(1));
    if (const char* refusal = CopyRefusal(to, from, kMessages)) {
        Error_Report(refusal, false);
        return;
    }
    // Both pointers are known to be set here, because CopyRefusal returns a message when either is
    // null.
    to->Merge(*from);
}

// A missing sprite is ignored silently, unlike in F_SpriteMerge. The kind tests ask for a bitmap
// on both sides, so a skeleton sprite is refused as well, under the vector wording.
BUILTIN(F_SpriteSetAlphaFromSprite)
{
    Args<2> a(argc, args);
    CSprite* to = Sprite_Get(a.I(0));
    CSprite* from = Sprite_Get(a.I(1));
    if (to == nullptr || from == nullptr)
        return;
    if (to->kind != SPRITE_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector "
                     "sprite",
                     false);
        return;
    }
    if (from->kind != SPRITE_BITMAP) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency "
                     "from is a vector sprite",
                     false);
        return;
    }
    to->SetAlphaFromSprite(*from);
}

BUILTIN(F_SpriteSaveStrip)
{
    Args<2> a(argc, args);
    CSprite* s = Sprite_Get(a.I(0));
    const char* name = a.S(1);
    if (s == nullptr || name == nullptr)
        return;
    if (s->kind != SPRITE_BITMAP) {
        Error_Report("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    // Placed before the size comparison below because a negative count cast to size_t would become
    // a huge number. A sprite without frames ends here quietly.
    if (s->frameCount <= 0)
        return;
    // The strip needs one bitmap per frame. With frameCount 4 and three bitmaps, the call logs a
    // line and does not start writing.
    if (s->bitmaps.size() != static_cast<size_t>(s->frameCount)) {
        DebugConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
        return;
    }
    Sprite_SaveStrip(a.I(0), name);
}

BUILTIN(F_SpritePrefetchMulti)
{
    BuiltinReader<1> a(argc, args);
    // PrefetchOne supplies the per-sprite work and the name is passed along for the helper's use.
    // The helper's return value becomes the script's result directly.
    result->val = Resource_ForEachIndex(*a.V(0), "sprite_prefetch_multi", PrefetchOne);
}
