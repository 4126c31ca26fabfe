// Quad writers of the texture table. Positions rotate about the drawing
// point (a positive angle turns counter-clockwise on a y-down screen);
// texture coordinates are pixel positions times the texel size.
#include "graphics/texture_draw.h"

#include <cmath>

#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "graphics/textured_quad.h"
#include "graphics/tile_images.h"
#include "graphics/tiled_plane.h"
#include "graphics/transforms.h"

namespace {

struct Texel {
    DeviceTexture* device = nullptr;
    float w = 1.0f, h = 1.0f;    // texel size
    int width = 0, height = 0;   // image size
};

// May leave the texel partly filled when it returns false, so callers must give up before reading
// it.
bool LookUp(int id, Texel* t)
{
    if (!TextureTable_Size(id, &t->width, &t->height))
        return false;
    t->device = TextureTable_Device(id);
    return TextureTable_TexelSize(id, &t->w, &t->h);
}

// For a page entry the texel holds the size and texel size of the whole page, not of the entry's
// image.
bool LookUpEntry(const TexturePageEntry* e, Texel* t) { return e != nullptr && LookUp(e->texturePage, t); }

uint32_t ToARGB(int colour, float alpha) { return GR_ToDeviceColour(static_cast<uint32_t>(colour), GR_AlphaToByte(alpha)); }

// Rounds to nearest, so 0.5 gives 127.5 and then 128. The negated test also turns NaN into 0, and
// clamping comes before the conversion so that it stays within a byte.
uint32_t RoundedAlphaByte(float alpha)
{
    float a = alpha * 255.0f;
    if (!(a > 0.0f))
        return 0;
    return a >= 255.0f ? 255u : static_cast<uint32_t>(std::lround(a));
}

// Where a quad goes: its corner offsets are turned about (x, y) unless the
// angle is below the threshold.
struct Placement {
    float x, y, angle, threshold;
};

constexpr const int (&kStandard)[6] = kQuadTriangles;
// Corners count TL, TR, BR, BL, so these two triangles share the diagonal from TR to BL.
constexpr int kPartOrder[6] = {0, 1, 3, 1, 2, 3};

void Write(VertexPosColourUV* v, const QuadCorners& q, const int (&order)[6])
{
    TexQuad_Write(v, q, GR_3D_GetDepth(), order);
}

// Quads of page entries and GR_Texture_Draw carry corner ids; the other
// whole-texture quads do not.
enum class Ids { Off, Marked };

// The corners must already have their positions, texture coordinates and colours. Marking comes
// after Write because it changes the colours stored in the vertices. Returns false when the batch
// gives no room.
bool Emit(DeviceTexture* device, const QuadCorners& q, Ids ids, const int (&order)[6] = kStandard)
{
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, device, VF_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return false;
    Write(v, q, order);
    if (ids == Ids::Marked)
        GR_MarkCornerIds(v);
    return true;
}

// The edges are offsets from the placement point, which is also the pivot. A negative scale in the
// caller puts r left of l and so mirrors the quad.
void Box(QuadCorners* q, const Placement& p, float l, float t, float r, float b)
{
    const float dx[4] = {l, r, r, l}, dy[4] = {t, t, b, b};
    TexQuad_Place(q, p.x, p.y, dx, dy, p.angle, p.threshold);
}

// Source rectangles are in page pixels: sourceX 64 and sourceWidth 32 with a texel width of 1/256
// give u from 0.25 to 0.375.
void EntryUV(QuadCorners* q, const TexturePageEntry* e, const Texel& t)
{
    TexQuad_SetUV(q, e->sourceX * t.w, e->sourceY * t.h, (e->sourceX + e->sourceWidth) * t.w,
                  (e->sourceY + e->sourceHeight) * t.h);
}

// Writes to the entry itself, so the change outlasts the draw. Without it a target size of 0 would
// give a quad with no area.
void Repair(TexturePageEntry* e)
{
    if (e->targetWidth == 0)
        e->targetWidth = 1;
    if (e->targetHeight == 0)
        e->targetHeight = 1;
}

// Corner colours 1-4 at TL, TR, BR, BL with one alpha byte.
void Corners(QuadCorners* q, uint32_t alphaByte, int c1, int c2, int c3, int c4)
{
    const int cs[4] = {c1, c2, c3, c4};
    for (int i = 0; i < 4; ++i)
        q->colour[i] = GR_ToDeviceColour(static_cast<uint32_t>(cs[i]), alphaByte);
}

// The part of an untrimmed-image rectangle that lies on the stored
// rectangle: shrinks the part, shifts the position by the clipped amount.
// A part left empty (width or height 0 or less) draws nothing.
struct Clipped {
    // The position is on the screen; width, height, partLeft and partTop are unscaled image
    // pixels, the last two counted from the stored rectangle's corner.
    float x, y, width, height, partLeft, partTop;
};

// The angle is in radians. Example at angle 0 with xs 2: a part with left 4 and width 20 over
// targetX 10 loses d = 6, leaving width 14, and x moves right by 12, so the visible pixels stay
// where the full part would have put them.
Clipped ClipPart(const TexturePageEntry* e, float left, float top, float width, float height, float x, float y,
                 float xs, float ys, float angle)
{
    float s = std::sin(angle), c = std::cos(angle);
    Clipped r{x, y, width, height, 0.0f, 0.0f};
    if (e->targetX > left) {
        float d = e->targetX - left;
        r.width -= d;
        // The shift is cut to whole pixels, so clipping does not add a fraction to the position.
        r.x += std::trunc(d * c * xs);
        r.y -= std::trunc(d * s * ys);
    } else {
        // The part starts inside the stored rectangle: left 15 with targetX 10 gives partLeft 5,
        // and the position stays.
        r.partLeft = left - e->targetX;
    }
    if (e->targetY > top) {
        float d = e->targetY - top;
        r.height -= d;
        r.x += std::trunc(d * s * xs);
        r.y += std::trunc(d * c * ys);
    } else {
        r.partTop = top - e->targetY;
    }
    // The part ends at the stored rectangle's right and bottom edges too:
    // past them the page holds other images.
    r.width = std::fmin(r.width, e->targetWidth - r.partLeft);
    // A part wholly past the edge ends up with a size of 0 or less here, which the callers test
    // before drawing.
    r.height = std::fmin(r.height, e->targetHeight - r.partTop);
    return r;
}

// A part of a whole texture placed at (x, y): the rectangle (left, top,
// width, height) in image pixels, scaled and rotated.
bool PartQuad(int id, float left, float top, float width, float height, float x, float y, float xs, float ys,
              float angle, float threshold, Texel* t, QuadCorners* q)
{
    // The part's top-left corner lands on (x, y) and is the pivot. The rectangle is not clipped to
    // the image, so one that reaches outside gives texture coordinates outside the image's range.
    if (!LookUp(id, t))
        return false;
    Box(q, Placement{x, y, angle, threshold}, 0.0f, 0.0f, width * xs, height * ys);
    TexQuad_SetUV(q, left * t->w, top * t->h, (left + width) * t->w, (top + height) * t->h);
    return true;
}

}  // namespace

namespace {
// Read while vertices are being written, so a change affects later quads and not those already in
// the batch.
bool s_cornerId = false;
}  // namespace

void GR_Surface_SetCornerId(bool on) { s_cornerId = on; }
bool GR_Surface_GetCornerId() { return s_cornerId; }

void GR_MarkCornerIds(VertexPosColourUV* six)
{
    if (!GR_Surface_GetCornerId())
        return;
    // Bit 16 is red's lowest bit, bit 0 blue's.
    static const uint32_t kMarks[6] = {0, 0x1u, 0x10000u, 0x10000u, 0x10001u, 0};
    // Replaces the lowest bit of red and of blue, so either channel changes by at most one step:
    // white at vertex 1 becomes 0xFFFEFFFF. Vertices 0 and 5 share a mark, as do 2 and 3.
    for (int i = 0; i < 6; ++i)
        six[i].colour = (six[i].colour & ~0x10001u) | kMarks[i];
}

bool GR_Texture_Draw(int id, float x, float y)
{
    Texel t;
    if (!LookUp(id, &t))
        return false;
    QuadCorners q;
    // Angle 0 lies below the threshold of 1, so the corners are placed without turning.
    Box(&q, Placement{x, y, 0.0f, 1.0f}, 0.0f, 0.0f, static_cast<float>(t.width), static_cast<float>(t.height));
    TexQuad_SetUV(&q, 0.0f, 0.0f, t.w * t.width, t.h * t.height);
    TexQuad_Fill(&q, 0x00FFFFFFu | (GR_AlphaToByte(GR_GetAlpha()) << 24));
    return Emit(t.device, q, Ids::Marked);
}

bool GR_Texture_DrawExt(int id, float xo, float yo, float x, float y, float xs, float ys, float angle, int colour,
                        float alpha)
{
    Texel t;
    if (!LookUp(id, &t))
        return false;
    // The origin is scaled with the image: xo 16 and xs 2 put the left edge 32 pixels left of x,
    // so the origin's pixel lands on (x, y) and the quad turns about it.
    float l = -xo * xs, tp = -yo * ys;
    QuadCorners q;
    Box(&q, Placement{x, y, angle, 0.001f}, l, tp, l + t.width * xs, tp + t.height * ys);
    TexQuad_SetUV(&q, 0.0f, 0.0f, t.w * t.width, t.h * t.height);
    TexQuad_Fill(&q, ToARGB(colour, alpha));
    return Emit(t.device, q, Ids::Off);
}

bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xs,
                         float ys, float angle, int colour, float alpha)
{
    Texel t;
    QuadCorners q;
    if (!PartQuad(id, left, top, width, height, x, y, xs, ys, angle, 0.001f, &t, &q))
        return false;
    TexQuad_Fill(&q, ToARGB(colour, alpha));
    return Emit(t.device, q, Ids::Off);
}

bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xs,
                            float ys, float angle, int c1, int c2, int c3, int c4, float alpha)
{
    Texel t;
    QuadCorners q;
    // The threshold is ten times that of GR_Texture_DrawPart, so angles from 0.001 up to 0.01 turn
    // the quad there but not here.
    if (!PartQuad(id, left, top, width, height, x, y, xs, ys, angle, 0.01f, &t, &q))
        return false;
    Corners(&q, GR_AlphaToByte(alpha), c1, c2, c3, c4);
    return Emit(t.device, q, Ids::Off);
}

bool GR_Texture_DrawTiled(int id, float xo, float yo, float x, float y, float xs, float ys, bool across, bool down,
                          float, float, float, float, int colour, float alpha)
{
    Texel t;
    if (!LookUp(id, &t))
        return false;
    // Repeats step by whole pixels; each quad keeps its own scaled size.
    const float sw = std::trunc(t.width * xs), sh = std::trunc(t.height * ys);
    // A step below one pixel is refused, which also covers NaN and negative scales.
    if (!(sw >= 1.0f) || !(sh >= 1.0f))
        return false;
    // Width 10 at xs 1.25 gives quads 12.5 wide that repeat every 12 pixels, and cellExact is then
    // false.
    const float w = t.width * xs, h = t.height * ys;
    TiledPlane p;
    // Only the drawing point is rounded; the scaled origin keeps its fraction. With x 10.4, xo 3
    // and xs 1.5 the start is 10 - 4.5 = 5.5.
    p.x = std::round(x) + static_cast<double>(-xo * xs);
    p.y = std::round(y) + static_cast<double>(-yo * ys);
    p.stepX = sw;
    p.stepY = sh;
    p.across = across;
    p.down = down;
    p.quadRight = w;
    p.quadBottom = h;
    p.texture = t.device;
    p.uRight = t.w * t.width;
    p.vBottom = t.h * t.height;
    // The colour is converted with alpha 0 and masked, so that the rounded alpha byte can be put
    // on top.
    p.colour = (RoundedAlphaByte(alpha) << 24) | (GR_ToDeviceColour(static_cast<uint32_t>(colour), 0) & 0xFFFFFFu);
    p.cell = t.device;
    p.cellTexelsX = t.width;
    p.cellTexelsY = t.height;
    // A fractional scaled size overlaps the next repeat by less than a pixel.
    p.cellExact = w == sw && h == sh;
    TiledPlane_Draw(p);
    return true;
}

bool GR_Texture_DrawEntry(TexturePageEntry* e, float x, float y)
{
    Texel t;
    if (!LookUpEntry(e, &t))
        return false;
    Repair(e);
    QuadCorners q;
    float l = x + e->targetX, tp = y + e->targetY;
    // The edges are already screen positions, so the placement point is (0, 0) and nothing turns.
    Box(&q, Placement{0.0f, 0.0f, 0.0f, 1.0f}, l, tp, l + e->targetWidth, tp + e->targetHeight);
    EntryUV(&q, e, t);
    TexQuad_Fill(&q, ToARGB(0xFFFFFF, GR_GetAlpha()));
    return Emit(t.device, q, Ids::Marked);
}

bool GR_Texture_DrawEntryPos(TexturePageEntry* e, float x1, float y1, float x2, float y2, float x3, float y3,
                             float x4, float y4, int colour, float alpha)
{
    Texel t;
    if (!LookUpEntry(e, &t))
        return false;
    QuadCorners q;
    // The caller's points are taken as TL, TR, BR, BL. The target rectangle is not used, so the
    // stored image fills the whole shape, trimmed margins left out, and no Repair is needed.
    q = {{x1, x2, x3, x4}, {y1, y2, y3, y4}, {}, {}, {}};
    EntryUV(&q, e, t);
    TexQuad_Fill(&q, ToARGB(colour, alpha));
    return Emit(t.device, q, Ids::Marked);
}

bool GR_Texture_DrawEntryExt(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                             float angle, int colour, float alpha)
{
    Texel t;
    if (!LookUpEntry(e, &t))
        return false;
    Repair(e);
    // The target offset puts the trimmed image back where it sits in the full one: targetX 5, xo
    // 16 and xs 2 give a left edge of -22.
    float l = (e->targetX - xo) * xs, tp = (e->targetY - yo) * ys;
    QuadCorners q;
    Box(&q, Placement{x, y, angle, 0.001f}, l, tp, l + e->targetWidth * xs, tp + e->targetHeight * ys);
    EntryUV(&q, e, t);
    TexQuad_Fill(&q, ToARGB(colour, alpha));
    return Emit(t.device, q, Ids::Marked);
}

bool GR_Texture_DrawEntryPart(TexturePageEntry* e, float left, float top, float width, float height, float x,
                              float y, float xs, float ys, float angle, int colour, float alpha)
{
    Texel t;
    // Zero target sizes are refused, not repaired, because the ratios below divide by them.
    if (!LookUpEntry(e, &t) || e->targetWidth == 0 || e->targetHeight == 0)
        return false;
    Clipped k = ClipPart(e, left, top, width, height, x, y, xs, ys, angle);
    // A part that misses the stored image is a successful draw of nothing, so the result is true.
    if (!(k.width > 0.0f) || !(k.height > 0.0f))
        return true;
    QuadCorners q;
    Box(&q, Placement{k.x, k.y, angle, 0.001f}, 0.0f, 0.0f, k.width * xs, k.height * ys);
    // The page may store the image at another size than its target. Source width 50 for target
    // width 100 gives rx 0.5, so a part at partLeft 10 with width 20 reads source pixels 5 to 15.
    float rx = static_cast<float>(e->sourceWidth) / e->targetWidth;
    float ry = static_cast<float>(e->sourceHeight) / e->targetHeight;
    TexQuad_SetUV(&q, (e->sourceX + rx * k.partLeft) * t.w, (e->sourceY + ry * k.partTop) * t.h,
                  (e->sourceX + rx * k.partLeft + rx * k.width) * t.w, (e->sourceY + ry * k.partTop + ry * k.height) * t.h);
    TexQuad_Fill(&q, ToARGB(colour, alpha));
    return Emit(t.device, q, Ids::Marked, kPartOrder);
}

bool GR_Texture_DrawEntryGeneral(TexturePageEntry* e, float left, float top, float width, float height, float x,
                                 float y, float xs, float ys, float angle, int c1, int c2, int c3, int c4,
                                 float alpha)
{
    Texel t;
    if (!LookUpEntry(e, &t))
        return false;
    Clipped k = ClipPart(e, left, top, width, height, x, y, xs, ys, angle);
    // A target size of 0 also ends here, since ClipPart then leaves a size of 0 or less.
    if (!(k.width > 0.0f) || !(k.height > 0.0f))
        return true;
    QuadCorners q;
    Box(&q, Placement{k.x, k.y, angle, 0.01f}, 0.0f, 0.0f, k.width * xs, k.height * ys);
    TexQuad_SetUV(&q, (e->sourceX + k.partLeft) * t.w, (e->sourceY + k.partTop) * t.h,
                  (e->sourceX + k.partLeft + k.width) * t.w, (e->sourceY + k.partTop + k.height) * t.h);
    Corners(&q, RoundedAlphaByte(alpha), c1, c2, c3, c4);
    return Emit(t.device, q, Ids::Marked);
}

bool GR_Texture_DrawEntryTiled(TexturePageEntry* e, float xo, float yo, float x, float y, float xs, float ys,
                               bool across, bool down, float, float, float, float, int colour, float alpha)
{
    // Refuses zero and negative scales. A NaN scale passes this test but fails the one on sw and
    // sh when tiling.
    if (xs < 0.0001f || ys < 0.0001f)
        return false;
    Texel t;
    if (!LookUpEntry(e, &t))
        return false;
    // With no direction to repeat in, this is a single quad, and here the origin does count.
    if (!across && !down)
        return GR_Texture_DrawEntryExt(e, xo, yo, x, y, xs, ys, 0.0f, colour, alpha);
    // Steps by the untrimmed frame, so trimmed margins stay as gaps: frame width 64 with targetX
    // 12 and targetWidth 40 at scale 1 covers 12 to 52 of each 64-pixel step.
    const float sw = e->frameWidth * xs, sh = e->frameHeight * ys;
    if (!(sw > 0.0f) || !(sh > 0.0f))
        return false;
    // Every repeat the view shows, on the lattice through (x, y); the
    // origin has no effect.
    TiledPlane p;
    p.x = x;
    p.y = y;
    p.stepX = sw;
    p.stepY = sh;
    p.across = across;
    p.down = down;
    p.quadLeft = e->targetX * xs;
    p.quadTop = e->targetY * ys;
    p.quadRight = p.quadLeft + e->targetWidth * xs;
    p.quadBottom = p.quadTop + e->targetHeight * ys;
    p.texture = t.device;
    p.uLeft = e->sourceX * t.w;
    p.vTop = e->sourceY * t.h;
    p.uRight = (e->sourceX + e->sourceWidth) * t.w;
    p.vBottom = (e->sourceY + e->sourceHeight) * t.h;
    p.colour = ToARGB(colour, alpha);
    // Splits the quad along the same TR to BL diagonal as kPartOrder, starting from BL.
    static constexpr int kTiledOrder[6] = {3, 0, 1, 1, 2, 3};
    p.order = kTiledOrder;
    p.marked = true;
    const TileImage image = TileImages_Describe(*e);
    // GR_Texture_DrawTiled can hand over its texture as the cell, but a page holds other images
    // too, so here the plane gets a function and the entry to make a cell from.
    p.makeCell = TileImages_Get;
    p.cellSource = e;
    p.cellTexelsX = image.width;
    p.cellTexelsY = image.height;
    p.cellExact = image.exact;
    p.cellMargins = image.margins;
    TiledPlane_Draw(p);
    return true;
}
