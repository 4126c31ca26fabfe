// The draw_background built-ins. In packages of header major version 2 or
// more the first argument names a sprite instead, whose frame 0 is drawn
// with the same arguments.
#include "graphics/draw_state.h"
#include "graphics/window_scaling.h"
#include "resources/background.h"
#include "resources/builtins/background_builtins.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "base/game_header.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// N is the number of arguments a built-in reads. It equals the count in that built-in's kEntries
// row, so change the two together.
template <int N>
using Args = BuiltinReader<N>;

// What argument 0 names: a background, or a sprite in newer packages.
struct Image {
    // After a successful Find just one of the two pointers is set, and the draw code picks its
    // branch by testing sprite.
    const CBackground* background = nullptr;
    CSprite* sprite = nullptr;
};

// Fills the pointer that fits the package version. On false the error is already reported, so the
// caller just returns without drawing.
bool Find(int32_t index, Image* image)
{
    if (Game_Header().majorVersion >= 2)
        image->sprite = Sprite_Get(index);
    else
        image->background = Background_Get(index);
    // One test serves both branches because the pointer not chosen stays null. That relies on the
    // caller passing a freshly made Image.
    if (image->background == nullptr && image->sprite == nullptr) {
        Error_Report("Trying to draw non-existing background.", false);
        return false;
    }
    return true;
}

// The size arrives as whole numbers and is converted here because the tiled draws take their area
// as floats.
void RoomArea(float* w, float* h)
{
    int rw = 0, rh = 0;
    GR_Window_RoomSize(&rw, &rh);
    *w = static_cast<float>(rw);
    *h = static_cast<float>(rh);
}

// The background is handed the current draw alpha explicitly, while the sprite's Draw gets only
// frame 0 and the position.
BUILTIN(F_DrawBackground)
{
    Args<3> a(argc, args);
    Image m;
    if (!Find(a.I(0), &m))
        return;
    if (m.sprite != nullptr)
        m.sprite->Draw(0, a.F(1), a.F(2));
    else
        m.background->Draw(a.F(1), a.F(2), GR_GetAlpha());
}

// Colour and alpha come from arguments 6 and 7, so the current draw alpha is not read here. The
// colour is read as an integer to keep its bits exact.
BUILTIN(F_DrawBackgroundExt)
{
    Args<8> a(argc, args);
    Image m;
    if (!Find(a.I(0), &m))
        return;
    if (m.sprite != nullptr)
        m.sprite->DrawExt(0, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
    else
        m.background->DrawExt(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.I(6), a.F(7));
}

// Shared end of both stretched built-ins: they differ only in where colour and alpha come from, so
// the choice between sprite and background is made once here.
void Stretched(const Image& m, float x, float y, float w, float h, int32_t colour, float alpha)
{
    if (m.sprite != nullptr)
        m.sprite->DrawStretched(0, x, y, w, h, colour, alpha);
    else
        m.background->DrawStretched(x, y, w, h, colour, alpha);
}

// The short form fills in white (0xFFFFFF) and the current draw alpha where the ext form reads
// arguments 5 and 6.
BUILTIN(F_DrawBackgroundStretched)
{
    Args<5> a(argc, args);
    Image m;
    if (Find(a.I(0), &m))
        Stretched(m, a.F(1), a.F(2), a.F(3), a.F(4), 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawBackgroundStretchedExt)
{
    Args<7> a(argc, args);
    Image m;
    if (Find(a.I(0), &m))
        Stretched(m, a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.F(6));
}

// Takes the piece of the image first and its position second, in the same order as the script
// arguments: 1 to 4 are the rectangle, 5 and 6 the position.
void Part(const Image& m, float left, float top, float w, float h, float x, float y, float xs, float ys, int32_t colour,
          float alpha)
{
    if (m.sprite != nullptr)
        m.sprite->DrawPart(0, left, top, w, h, x, y, xs, ys, colour, alpha);
    else
        m.background->DrawPart(left, top, w, h, x, y, xs, ys, colour, alpha);
}

BUILTIN(F_DrawBackgroundPart)
{
    Args<7> a(argc, args);
    Image m;
    // The scale of 1, 1 draws the piece at its own size; the ext form reads the scale from
    // arguments 7 and 8.
    if (Find(a.I(0), &m))
        Part(m, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), 1, 1, 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawBackgroundPartExt)
{
    Args<11> a(argc, args);
    Image m;
    if (Find(a.I(0), &m))
        Part(m, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.I(9), a.F(10));
}

// Four separate colours, arguments 10 to 13, are read as integers and the alpha follows as
// argument 14. Both calls must keep the same argument order; the sprite's only adds frame 0 in
// front.
BUILTIN(F_DrawBackgroundGeneral)
{
    Args<15> a(argc, args);
    Image m;
    if (!Find(a.I(0), &m))
        return;
    if (m.sprite != nullptr)
        m.sprite->DrawGeneral(0, a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.I(10),
                              a.I(11), a.I(12), a.I(13), a.F(14));
    else
        m.background->DrawGeneral(a.F(1), a.F(2), a.F(3), a.F(4), a.F(5), a.F(6), a.F(7), a.F(8), a.F(9), a.I(10),
                                  a.I(11), a.I(12), a.I(13), a.F(14));
}

// Tiled both ways over the room (package images over the view).
void Tiled(const Image& m, float x, float y, float xs, float ys, int32_t colour, float alpha)
{
    float w, h;
    RoomArea(&w, &h);
    // The two true flags ask for tiling across and down, and 0, 0, w, h is the area to fill. A
    // room of 640 x 480 gives 0, 0, 640, 480, wherever x and y put the first tile.
    if (m.sprite != nullptr)
        m.sprite->DrawTiled(0, x, y, xs, ys, true, true, 0, 0, w, h, colour, alpha);
    else
        m.background->DrawTiled(x, y, xs, ys, true, true, 0, 0, w, h, colour, alpha);
}

BUILTIN(F_DrawBackgroundTiled)
{
    Args<3> a(argc, args);
    Image m;
    if (Find(a.I(0), &m))
        Tiled(m, a.F(1), a.F(2), 1, 1, 0xFFFFFF, GR_GetAlpha());
}

BUILTIN(F_DrawBackgroundTiledExt)
{
    Args<7> a(argc, args);
    Image m;
    if (Find(a.I(0), &m))
        Tiled(m, a.F(1), a.F(2), a.F(3), a.F(4), a.I(5), a.F(6));
}

// Each row pairs a script name with its function and argument count. The count must cover the
// highest index the function reads: draw_background_general reads up to a.F(14), so it has 15.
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

// The whole table is passed on at once, so a new built-in of this group needs only its function
// and a row in kEntries.
void Background_RegisterDrawFunctions() { Function_AddTable(kEntries); }
