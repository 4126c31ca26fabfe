// The background_* built-ins over the background registry.
#include "core/console.h"
#include "resources/background.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "world/builtins/resource_builtins.h"
#include "world/builtins/resource_capture.h"

namespace {

// Answers script calls that query, create, load, copy, save and delete backgrounds by their
// registry index. Arguments are read by position through Args, and argc decides whether an
// optional trailing flag is read or takes its default. The calls that build a background take a
// new slot first and set its index as the result, then fill the slot, so the script gets an index
// even when a capture fails. Calls on an existing index look it up first; some report a missing
// one as an error, others pass over it. The prefetch calls only check that the indices exist.
template <int N>
using Args = BuiltinReader<N>;

// A missing background gives -1 and get is not run, so a flag query has three answers: 1, 0 and
// -1.
template <typename Get>
void Query(RValue* result, int argc, RValue* args, Get get)
{
    CBackground* b = Background_Get(Args<1>(argc, args).I(0));
    result->val = b != nullptr ? static_cast<double>(get(*b)) : -1.0;
}

}  // namespace

BUILTIN(F_BackgroundGetWidth) { Query(result, argc, args, [](const CBackground& b) { return b.width; }); }
BUILTIN(F_BackgroundGetHeight) { Query(result, argc, args, [](const CBackground& b) { return b.height; }); }
BUILTIN(F_BackgroundGetTransparent)
{
    Query(result, argc, args, [](const CBackground& b) { return b.transparent ? 1 : 0; });
}
BUILTIN(F_BackgroundGetSmooth) { Query(result, argc, args, [](const CBackground& b) { return b.smooth ? 1 : 0; }); }
BUILTIN(F_BackgroundGetPreload) { Query(result, argc, args, [](const CBackground& b) { return b.preload ? 1 : 0; }); }

BUILTIN(F_BackgroundCreateColour)
{
    // Preload is on; four arguments are the older form that gives it.
    Args<4> a(argc, args);
    int32_t index = Background_AddNew();
    result->val = index;
    // Filling the slot relies on Background_Get finding the index that Background_AddNew has just
    // returned.
    Background_Get(index)->CreateColour(a.I(0), a.I(1), static_cast<uint32_t>(a.I(2)), argc == 4 ? a.B(3) : true);
}

BUILTIN(F_BackgroundCreateGradient)
{
    Args<6> a(argc, args);
    int32_t index = Background_AddNew();
    result->val = index;
    // Five arguments leave preload on; with six, argument 5 gives it.
    Background_Get(index)->CreateGradient(a.I(0), a.I(1), static_cast<uint32_t>(a.I(2)), static_cast<uint32_t>(a.I(3)),
                                          a.I(4), argc == 5 ? true : a.B(5));
}

BUILTIN(F_BackgroundCreateFromScreen)
{
    // Six arguments are the current form, seven the older one with a
    // preload flag; any other count leaves the new slot empty.
    Args<7> a(argc, args);
    int32_t index = Background_AddNew();
    result->val = index;
    if (argc != 6 && argc != 7)
        return;
    // Owns the captured pixels and frees them on every way out of this function.
    CapturedImage image;
    // The grab may cut the rectangle to the view, so the image's own width and height are used
    // below and not arguments 2 and 3.
    if (!Resource_GrabScreen(a.I(0), a.I(1), a.I(2), a.I(3), &image))
        return;
    // Only a value above 0 turns the flag on; a negative one counts as off.
    bool remove = a.I(4) > 0;
    // The two forms differ in the last two flags. Six arguments pass false and the opposite of
    // remove, so remove = 1 gives false, false; seven pass argument 6 and then false.
    if (argc == 6)
        Background_Get(index)->CreateFromBitmap(image.pixels, image.width, image.height, remove, a.I(5) > 0, false,
                                                !remove);
    else
        Background_Get(index)->CreateFromBitmap(image.pixels, image.width, image.height, remove, a.I(5) > 0,
                                                a.I(6) > 0, false);
}

BUILTIN(F_BackgroundCreateFromSurface)
{
    Args<8> a(argc, args);
    int32_t index = Background_AddNew();
    result->val = index;
    CapturedImage image;
    // A size no image holds reads nothing; the background reports a side
    // past the largest texture side itself.
    if (!Resource_GrabSurface(a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), &image, nullptr) && !image.tooLarge)
        return;
    // After a too-large request the pixels are null here while width and height still hold the
    // size asked for.
    bool transparent = a.B(5);
    Background_Get(index)->CreateFromBitmap(image.pixels, image.width, image.height, transparent, a.B(6),
                                            argc == 7 ? true : a.B(7), !transparent);
}

BUILTIN(F_BackgroundAdd)
{
    Args<4> a(argc, args);
    // With three arguments preload is on and argument 3 is not read.
    result->val = Background_Add(a.S(0), a.B(1), a.B(2), argc == 3 ? true : a.B(3));
}

BUILTIN(F_BackgroundReplace)
{
    Args<5> a(argc, args);
    // A missing background ends the call before result is written.
    if (!Background_Exists(a.I(0))) {
        Error_Report("Trying to replace non-existing background.", false);
        return;
    }
    result->val = Background_Replace(a.I(0), a.S(1), a.B(2), a.B(3), argc == 5 ? a.B(4) : true) ? 1 : 0;
}

BUILTIN(F_BackgroundSetAlphaFromBackground)
{
    Args<2> a(argc, args);
    CBackground* to = Background_Get(a.I(0));
    CBackground* from = Background_Get(a.I(1));
    // Both must exist; if either is missing the call does nothing and reports no error.
    if (to != nullptr && from != nullptr)
        to->SetAlphaFromBackground(*from);
}

BUILTIN(F_BackgroundDelete)
{
    Resource_Delete(result, Args<1>(argc, args).I(0), Background_Exists, Background_Delete,
                    "Trying to delete non-existing background.");
}

BUILTIN(F_BackgroundDuplicate)
{
    int32_t index = Args<1>(argc, args).I(0);
    if (!Background_Exists(index)) {
        Error_Report("Trying to duplicate non-existing background.", false);
        // Failure is -1 because 0 can be a real index.
        result->val = -1;
        return;
    }
    result->val = Background_Duplicate(index);
}

BUILTIN(F_BackgroundAssign)
{
    Args<2> a(argc, args);
    if (!Background_Assign(a.I(0), a.I(1)))
        Error_Report("Error assigning a background.", false);
}

BUILTIN(F_BackgroundSave)
{
    Args<2> a(argc, args);
    CBackground* b = Background_Get(a.I(0));
    // A missing file name is refused with the same message as a missing background.
    if (b == nullptr || a.S(1) == nullptr) {
        Error_Report("Trying to save non-existing background bitmap.", false);
        return;
    }
    // The background exists but holds no bitmap to write, which is logged on the console and not
    // raised as a script error.
    if (b->bitmap == nullptr) {
        DebugConsole->Output("background_save() failed - no bitmap data available\n");
        return;
    }
    Background_Save(a.I(0), a.S(1));
}

BUILTIN(F_BackgroundPrefetch)
{
    int32_t index = Args<1>(argc, args).I(0);
    // An existing background needs no work here; a missing one is only logged.
    if (!Background_Exists(index))
        DebugConsole->Output("background_prefetch: Background id %d not found\n", index);
}

namespace {

// Gives true even for a missing index, because false would end the walk in Resource_ForEachIndex
// with -1. For the array 3, 99, 5 with 99 missing, 99 is logged, 5 is still checked and the result
// is 0.
bool PrefetchOne(int32_t index)
{
    if (!Background_Exists(index))
        DebugConsole->Output("background_prefetch_multi: Background id %d not found\n", index);
    // Textures live on the device from the moment they are made.
    return true;
}

}  // namespace

BUILTIN(F_BackgroundPrefetchMulti)
{
    BuiltinReader<1> a(argc, args);
    // As PrefetchOne never stops the walk, -1 here means that the array argument itself was
    // refused.
    result->val = Resource_ForEachIndex(*a.V(0), "background_prefetch_multi", PrefetchOne);
}
