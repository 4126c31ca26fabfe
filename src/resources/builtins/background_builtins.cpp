// The draw_background built-ins.
#include "graphics/draw_state.h"
#include "graphics/window_scaling.h"
#include "resources/background.h"
#include "resources/builtins/background_builtins.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

template <int N>
using Args = BuiltinReader<N>;

const CBackground* Find(int32_t index)
{
    const CBackground* b = Background_Get(index);
    if (b == nullptr)
        Error_Report("Trying to draw non-existing background.", false);
    return b;
}

void RoomArea(float* w, float* h)
{
    int rw = 0, rh = 0;
    GR_Window_RoomSize(&rw, &rh);
    *w = static_cast<float>(rw);
    *h = static_cast<float>(rh);
}

BUILTIN(F_DrawBackground)
{
    Args<3> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->Draw(a.F(1), a.F(2), GR_GetAlpha());
}
BUILTIN(F_DrawBackgroundExt)
{
    Args<8> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawExt(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
}
BUILTIN(F_DrawBackgroundStretched)
{
    Args<5> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawStretched(a.F(1), a.F(2), a.F(3), a.F(4), 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawBackgroundStretchedExt)
{
    Args<7> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawStretched(a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.F(6));
}
BUILTIN(F_DrawBackgroundPart)
{
    Args<7> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawPart(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1, 1, 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawBackgroundPartExt)
{
    Args<11> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawPart(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.I(9), a.F(10));
}
BUILTIN(F_DrawBackgroundGeneral)
{
    Args<15> a(argc, args);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawGeneral(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.I(10), a.I(11), a.I(12),
                       a.I(13), a.F(14));
}
BUILTIN(F_DrawBackgroundTiled)
{
    Args<3> a(argc, args);
    float w, h;
    RoomArea(&w, &h);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawTiled(a.F(1), a.F(2), 1, 1, true, true, 0, 0, w, h, 0xFFFFFF, GR_GetAlpha());
}
BUILTIN(F_DrawBackgroundTiledExt)
{
    Args<7> a(argc, args);
    float w, h;
    RoomArea(&w, &h);
    if (const CBackground* b = Find(a.I(0)))
        b->DrawTiled(a.F(1), a.F(2), a.F(3), a.F(4), true, true, 0, 0, w, h, a.I(5), a.F(6));
}

const BuiltinRegistration kEntries[] = {
    {"draw_background", F_DrawBackground, 3, 0},
    {"draw_background_ext", F_DrawBackgroundExt, 8, 1},
    {"draw_background_stretched", F_DrawBackgroundStretched, 5, 0},
    {"draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7, 1},
    {"draw_background_part", F_DrawBackgroundPart, 7, 0},
    {"draw_background_part_ext", F_DrawBackgroundPartExt, 11, 1},
    {"draw_background_general", F_DrawBackgroundGeneral, 15, 1},
    {"draw_background_tiled", F_DrawBackgroundTiled, 3, 0},
    {"draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7, 1},
};

}  // namespace

void Background_RegisterDrawFunctions() { Function_AddTable(kEntries); }
