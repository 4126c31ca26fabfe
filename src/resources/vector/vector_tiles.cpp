// A vector frame repeated over the drawing plane, the vector kind of the
// tiled sprite draws: the repeats cover what the view shows of the plane,
// those that show large drawn frame by frame, blocks of small ones from an
// image of one repeat, as the other tiled draws use their one-repeat
// image. The image is the frame drawn at the sprite's own size or finer
// (CellTexels) with the draw's colour and alpha; along a tiled axis the
// artwork reaching past the sprite's box wraps round into it, where the
// neighbouring repeats put it.
#include <algorithm>
#include <cmath>

#include "graphics/display_modes.h"
#include "graphics/drawn_image.h"
#include "graphics/render_state.h"
#include "graphics/texture_table.h"
#include "graphics/tiled_plane.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"

namespace {

// Sides of the image at most, in texels.
constexpr int kMostCellSide = 512;
// Repeats that show at least this large are drawn frame by frame (at most
// one frame in 256 pixels, whatever the artwork costs); smaller ones from
// the image.
constexpr double kOwnFramePixels = 16;
// Images kept per sprite, and how many cells the artwork may reach past
// its box (further is not drawn into the image).
constexpr size_t kMostCellImages = 4;
constexpr int kMostWraps = 8;

uint64_t s_cellClock = 0;

struct VectorTiles {
    CSprite* sprite;
    int frame;
    float xs, ys;
    int colour;
    float alpha;
    // From a repeat's cell corner to where its frame is drawn.
    double ox, oy;
    bool across, down;
};

// One axis of the cell image: its texels, the scale from sprite pixels to
// them (negative: mirrored), and the copies of the frame drawn into it.
struct CellAxis {
    int texels;
    double scale;
    int firstWrap, lastWrap;

    // Where sprite coordinate `u` lands in a cell of `side` along this
    // axis, at the given scale.
    static double Place(double u, double scale, double side) { return u * scale + (scale < 0 ? side : 0.0); }

    CellAxis(int size, int cellTexels, float drawScale, float artLo, float artHi, bool wraps)
        : texels(cellTexels), scale((drawScale < 0 ? -1.0 : 1.0) * cellTexels / size), firstWrap(0), lastWrap(0)
    {
        if (!wraps || !std::isfinite(artLo) || !std::isfinite(artHi))
            return;
        const double a = Place(artLo, scale, texels), b = Place(artHi, scale, texels);
        const double lo = std::min(a, b) / texels, hi = std::max(a, b) / texels;
        // Copy k covers [lo + k, hi + k] in cells; those meeting [0, 1).
        firstWrap = static_cast<int>(std::clamp(std::floor(-hi) + 1, -double{kMostWraps}, 0.0));
        lastWrap = static_cast<int>(std::clamp(std::ceil(1 - lo) - 1, 0.0, double{kMostWraps}));
    }
};

struct CellDraw {
    const VectorTiles& t;
    CellAxis x, y;
};

void DrawCell(const void* context)
{
    const CellDraw& c = *static_cast<const CellDraw*>(context);
    CSprite& s = *c.t.sprite;
    const auto xo = static_cast<float>(s.xOrigin), yo = static_cast<float>(s.yOrigin);
    for (int j = c.y.firstWrap; j <= c.y.lastWrap; ++j)
        for (int i = c.x.firstWrap; i <= c.x.lastWrap; ++i)
            s.DrawVectorFrame(c.t.frame, xo, yo, static_cast<float>(CellAxis::Place(xo, c.x.scale, c.x.texels) + i * c.x.texels),
                              static_cast<float>(CellAxis::Place(yo, c.y.scale, c.y.texels) + j * c.y.texels),
                              static_cast<float>(c.x.scale), static_cast<float>(c.y.scale), 0, c.t.colour, c.t.alpha);
}

void DrawRepeat(const void* source, double x, double y)
{
    const VectorTiles& t = *static_cast<const VectorTiles*>(source);
    t.sprite->DrawVectorFrame(t.frame, static_cast<float>(t.sprite->xOrigin), static_cast<float>(t.sprite->yOrigin),
                              static_cast<float>(x + t.ox), static_cast<float>(y + t.oy), t.xs, t.ys, 0, t.colour, t.alpha);
}

// Texels of the image along one axis, for repeats `side` by `shorter`
// drawing units: the sprite's own `size` in pixels at least, and texels of
// one size both ways, kOwnFramePixels along the shorter side (the image
// stands for repeats that show smaller than that), up to kMostCellSide.
int CellTexels(int size, double side, double shorter)
{
    const double texels = std::max(static_cast<double>(size), std::ceil(side / shorter * kOwnFramePixels));
    return static_cast<int>(std::clamp(texels, 1.0, static_cast<double>(kMostCellSide)));
}

CellAxis AxisX(const VectorTiles& t)
{
    const CSprite& s = *t.sprite;
    const double tw = std::fabs(t.xs) * s.width, th = std::fabs(t.ys) * s.height;
    const VectorTimeline& line = s.vector->timeline;
    return CellAxis(s.width, CellTexels(s.width, tw, std::min(tw, th)), t.xs, line.xmin, line.xmax, t.across);
}

CellAxis AxisY(const VectorTiles& t)
{
    const CSprite& s = *t.sprite;
    const double tw = std::fabs(t.xs) * s.width, th = std::fabs(t.ys) * s.height;
    const VectorTimeline& line = s.vector->timeline;
    return CellAxis(s.height, CellTexels(s.height, th, std::min(tw, th)), t.ys, line.ymin, line.ymax, t.down);
}

// The kept image that looks like this draw's repeats, else a new one.
DeviceTexture* CellImage(const void* source)
{
    const VectorTiles& t = *static_cast<const VectorTiles*>(source);
    VectorData& data = *t.sprite->vector;
    const CellDraw draw{t, AxisX(t), AxisY(t)};
    VectorCellImage want;
    want.frame = t.frame;
    want.colour = Colour_ToARGB(static_cast<uint32_t>(t.colour) & 0xFFFFFFu, t.alpha);
    want.aa = Display_GetVectorAA();
    want.aaLevel = Display_GetVectorAALevel();
    want.width = draw.x.texels;
    want.height = draw.y.texels;
    want.flipX = draw.x.scale < 0;
    want.flipY = draw.y.scale < 0;
    want.wrapX = t.across;
    want.wrapY = t.down;
    want.generation = TextureTable_Generation();
    auto& kept = data.cellImages;
    // Ids of an earlier table name nothing of this sprite's any more.
    kept.erase(std::remove_if(kept.begin(), kept.end(), [&](const VectorCellImage& c) { return c.generation != want.generation; }),
               kept.end());
    for (VectorCellImage& c : kept)
        if (c.frame == want.frame && c.colour == want.colour && c.aa == want.aa && c.aaLevel == want.aaLevel &&
            c.width == want.width && c.height == want.height && c.flipX == want.flipX && c.flipY == want.flipY &&
            c.wrapX == want.wrapX && c.wrapY == want.wrapY) {
            c.used = ++s_cellClock;
            return TextureTable_Device(c.textureId);
        }
    if (kept.size() >= kMostCellImages) {
        auto oldest = std::min_element(kept.begin(), kept.end(),
                                       [](const VectorCellImage& a, const VectorCellImage& b) { return a.used < b.used; });
        TextureTable_Free(oldest->textureId);
        kept.erase(oldest);
    }
    want.textureId = DrawnImage_Make(want.width, want.height, DrawCell, &draw);
    if (want.textureId < 0)
        return nullptr;
    want.used = ++s_cellClock;
    kept.push_back(want);
    return TextureTable_Device(want.textureId);
}

// The reach of the artwork along one axis, from a cell's corner, in
// drawing units: the sprite's box where its bounds say nothing usable.
void Reach(float artLo, float artHi, float scale, double step, double* lo, double* hi)
{
    *lo = 0;
    *hi = step;
    if (!std::isfinite(artLo) || !std::isfinite(artHi))
        return;
    const double a = CellAxis::Place(artLo, scale, step), b = CellAxis::Place(artHi, scale, step);
    *lo = std::clamp(std::min(a, b), -kMostWraps * step, 0.0);
    *hi = std::clamp(std::max(a, b), step, (kMostWraps + 1) * step);
}

}  // namespace

void CSprite::DrawVectorTiled(int frame, float x, float y, float xs, float ys, bool across, bool down, float, float,
                              float, float, int colour, float alpha)
{
    const double tw = std::fabs(xs) * width, th = std::fabs(ys) * height;
    if (!(tw > 0) || !(th > 0) || vector == nullptr)
        return;
    if (!across && !down) {
        DrawVectorFrame(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, xs, ys, 0, colour, alpha);
        return;
    }
    const VectorTiles tiles{this,
                            frame,
                            xs,
                            ys,
                            colour,
                            alpha,
                            static_cast<double>(xOrigin) * xs + (xs < 0 ? tw : 0),
                            static_cast<double>(yOrigin) * ys + (ys < 0 ? th : 0),
                            across,
                            down};
    TiledPlane p;
    p.x = x - tiles.ox;
    p.y = y - tiles.oy;
    p.stepX = tw;
    p.stepY = th;
    p.across = across;
    p.down = down;
    const VectorTimeline& line = vector->timeline;
    Reach(line.xmin, line.xmax, xs, tw, &p.quadLeft, &p.quadRight);
    Reach(line.ymin, line.ymax, ys, th, &p.quadTop, &p.quadBottom);
    p.drawRepeat = DrawRepeat;
    p.repeatSource = &tiles;
    p.makeCell = CellImage;
    p.cellSource = &tiles;
    p.cellTexelsX = AxisX(tiles).texels;
    p.cellTexelsY = AxisY(tiles).texels;
    // The image samples the artwork at its texels, not where each pixel
    // falls, and holds clear texels beside it.
    p.cellExact = false;
    p.cellMargins = true;
    p.ownPixels = kOwnFramePixels;
    TiledPlane_Draw(p);
}
