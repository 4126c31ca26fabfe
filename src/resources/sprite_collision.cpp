// Precise collision tests: room pixels mapped into a frame (through the
// instance's position, scale and rotation) and looked up in its mask. They
// run after the caller's bounding-box test found an overlap.
#include <algorithm>
#include <cmath>

#include "resources/sprite.h"

namespace {

// Answers whether a point, rectangle, ellipse, line or second sprite touches a solid mask pixel.
// The single-sprite tests begin with MaskState, which settles the answer early or supplies the
// frame's mask; they then walk room pixels, convert each to a frame pixel with FrameMap and ask
// TestPixel. CollisionSprite skips MaskState and uses PairMap, with its own rounding and its own
// treatment of a null mask. UnpackMasks has to run before masksBuilt or MaskFor is consulted,
// which is why these tests are not const.
constexpr float kPi = 3.1415927f;

// Room pixel to frame pixel for the point, rectangle, ellipse and line tests.
struct FrameMap {
    const CSprite& s;
    const SpritePlacement& at;
    bool fast = false;     // unscaled and unrotated: integer offsets
    bool rotated = false;
    float sn = 0.0f, cs = 1.0f;
    FrameMap(const CSprite& sprite, const SpritePlacement& p, bool allowFast, float threshold) : s(sprite), at(p)
    {
        fast = allowFast && p.xscale == 1.0f && p.yscale == 1.0f && std::fabs(p.angle) < 0.0001f;
        // The caller picks the threshold: 0.0001 treats tiny angles as unrotated, while a negative
        // one forces the rotated formula even at angle 0, where sn is 0 and cs is 1.
        rotated = std::fabs(p.angle) >= threshold;
        if (rotated) {
            float a = -p.angle * kPi / 180.0f;
            sn = std::sin(a);
            cs = std::cos(a);
        }
    }
    // X and Y are offsets from the instance's position. Rotation is undone before the scale, the
    // reverse of placing the frame. At 90 degrees sn is -1 and cs about 0, so the offset (0, -10)
    // lands about 10 pixels right of the origin in the frame. Flooring keeps positions just before
    // the edge outside: -0.5 becomes -1, which TestPixel rejects, where a plain cast would give
    // column 0.
    void Map(float X, float Y, int* u, int* v) const
    {
        if (fast) {
            *u = s.xOrigin + static_cast<int>(X);
            *v = s.yOrigin + static_cast<int>(Y);
        } else if (!rotated) {
            *u = static_cast<int>(std::floor(static_cast<float>(X / at.xscale + s.xOrigin)));
            *v = static_cast<int>(std::floor(static_cast<float>(Y / at.yscale + s.yOrigin)));
        } else {
            *u = static_cast<int>(std::floor(static_cast<float>((Y * sn + X * cs) / at.xscale + s.xOrigin)));
            *v = static_cast<int>(std::floor(static_cast<float>((Y * cs - X * sn) / at.yscale + s.yOrigin)));
        }
    }
};

}  // namespace

bool CSprite::TestPixel(const CollisionMask* mask, int u, int v) const
{
    // The column must be checked before indexing: with width 16, pixel (16, 0) would give index
    // 16, which is really (0, 1).
    if (u < 0 || v < 0 || u >= width || v >= height)
        return false;
    size_t k = static_cast<size_t>(v) * width + u;
    return k < mask->bytes.size() && mask->bytes[k] != 0;
}

// Common start of the point, area and line tests: 1 answers true (no masks:
// the caller's box hit stands), 0 answers false (no frames), -1 goes on
// with the frame's mask.
int CSprite::MaskState(const SpritePlacement& at, const CollisionMask** mask)
{
    // Comes first because the checks below depend on the mask state it prepares.
    UnpackMasks();
    if (!masksBuilt)
        return 1;
    // Tested after masksBuilt, so a sprite with neither masks nor frames still answers true.
    if (frameCount <= 0)
        return 0;
    *mask = MaskFor(at.frame);
    return -1;
}

// Does not compare the point with at.box; that is the caller's job. A point that maps outside the
// frame simply misses.
bool CSprite::CollisionPoint(const SpritePlacement& at, int32_t px, int32_t py)
{
    const CollisionMask* mask = nullptr;
    if (int state = MaskState(at, &mask); state >= 0)
        return state == 1;
    FrameMap m(*this, at, false, 0.0001f);
    int u, v;
    m.Map(static_cast<float>(px - at.x), static_cast<float>(py - at.y), &u, &v);
    return TestPixel(mask, u, v);
}

namespace {

BitmapRect Intersect(const BitmapRect& a, const BitmapRect& b)
{
    // Edges are inclusive. Boxes that do not meet give a reversed range, for example 0..4 and 6..9
    // give left 6 and right 4, so loops over the result run zero times.
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

}  // namespace

// The room pixels of the box inside `r` (and, for an ellipse, inside the
// ellipse `r` bounds), x outer and y inner, until one is solid.
bool CSprite::AreaHit(const SpritePlacement& at, const BitmapRect& r, bool ellipse)
{
    const CollisionMask* mask = nullptr;
    if (int state = MaskState(at, &mask); state >= 0)
        return state == 1;
    FrameMap m(*this, at, true, 0.0001f);
    BitmapRect k = Intersect(at.box, r);
    // The halving is done on integers before the cast: edges 10 and 15 give centre 12 and radius
    // 2.
    float cx = static_cast<float>((r.left + r.right) / 2), rx = static_cast<float>((r.right - r.left) / 2);
    float cy = static_cast<float>((r.top + r.bottom) / 2), ry = static_cast<float>((r.bottom - r.top) / 2);
    for (int px = k.left; px <= k.right; ++px)
        for (int py = k.top; py <= k.bottom; ++py) {
            float dx = (px - cx) / rx, dy = (py - cy) / ry;
            // The flag is tested first, so for a rectangle the ellipse distances have no effect,
            // even when a radius is 0.
            if (ellipse && dx * dx + dy * dy > 1.0f)
                continue;
            int u, v;
            m.Map(static_cast<float>(px - at.x), static_cast<float>(py - at.y), &u, &v);
            if (TestPixel(mask, u, v))
                return true;
        }
    return false;
}

bool CSprite::CollisionRectangle(const SpritePlacement& at, const BitmapRect& r) { return AreaHit(at, r, false); }

bool CSprite::CollisionEllipse(const SpritePlacement& at, const BitmapRect& r) { return AreaHit(at, r, true); }

// Steps along the longer axis one pixel at a time, so the sampled line has no gaps, and computes
// the other coordinate from the slope.
bool CSprite::CollisionLine(const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Horizontal, vertical and single-point lines become a rectangle, with corners sorted because
    // AreaHit expects left <= right and top <= bottom. It also guarantees non-zero divisors for
    // both slopes below.
    if (x1 == x2 || y1 == y2)
        return CollisionRectangle(at, {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)});
    const CollisionMask* mask = nullptr;
    if (int state = MaskState(at, &mask); state >= 0)
        return state == 1;
    // The threshold of -1 makes the rotated formula apply at any angle.
    FrameMap m(*this, at, false, -1.0f);
    int u, v;
    if (std::abs(x2 - x1) < std::abs(y2 - y1)) {
        int xa = x1, ya = y1, xb = x2, yb = y2;
        // Both coordinates are swapped together, so the loop can count upwards while the line
        // stays the same.
        if (yb < ya) {
            std::swap(xa, xb);
            std::swap(ya, yb);
        }
        float slope = static_cast<float>(xb - xa) / static_cast<float>(yb - ya);
        // Only the stepped axis is clamped to the box; the other may leave it, and TestPixel then
        // decides. For (0, 0) to (3, 12) the slope is 0.25, so row 4 samples x = 1.
        for (int py = std::max(at.box.top, ya); py <= std::min(at.box.bottom, yb); ++py) {
            m.Map(static_cast<float>(py - ya) * slope + xa - at.x, static_cast<float>(py - at.y), &u, &v);
            if (TestPixel(mask, u, v))
                return true;
        }
        return false;
    }
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    // Lines at exactly 45 degrees also come here, so the slope lies between -1 and 1.
    float slope = static_cast<float>(y2 - y1) / static_cast<float>(x2 - x1);
    for (int px = std::max(at.box.left, x1); px <= std::min(at.box.right, x2); ++px) {
        m.Map(static_cast<float>(px - at.x), static_cast<float>(px - x1) * slope + y1 - at.y, &u, &v);
        if (TestPixel(mask, u, v))
            return true;
    }
    return false;
}

namespace {

// Room pixel to frame pixel for the sprite-against-sprite test, which
// truncates toward zero.
struct PairMap {
    const CSprite& s;
    const SpritePlacement& at;
    float ix, iy, sn = 0.0f, cs = 1.0f;
    bool rotated;
    PairMap(const CSprite& sprite, const SpritePlacement& p) : s(sprite), at(p)
    {
        ix = 1.0f / p.xscale;
        iy = 1.0f / p.yscale;
        // No tolerance here: the smallest non-zero angle selects the rotated formula and rules out
        // the integer path.
        rotated = p.angle != 0.0f;
        if (rotated) {
            float a = -p.angle * kPi / 180.0f;
            sn = std::sin(a);
            cs = std::cos(a);
        }
    }
    void Map(int px, int py, bool integer, int* u, int* v) const
    {
        // Truncation differs from FrameMap near the edge: -0.5 becomes 0 and counts as the first
        // column, while -1 stays outside.
        float X = static_cast<float>(px - at.x), Y = static_cast<float>(py - at.y);
        if (integer) {
            *u = s.xOrigin + px - at.x;
            *v = s.yOrigin + py - at.y;
        } else if (!rotated) {
            *u = static_cast<int>(std::trunc(X * ix + s.xOrigin));
            *v = static_cast<int>(std::trunc(Y * iy + s.yOrigin));
        } else {
            *u = static_cast<int>(std::trunc((X * cs + Y * sn) * ix + s.xOrigin));
            *v = static_cast<int>(std::trunc((Y * cs - X * sn) * iy + s.yOrigin));
        }
    }
};

}  // namespace

bool CSprite::CollisionSprite(const SpritePlacement& at, CSprite* other, const SpritePlacement& otherAt)
{
    if (other == nullptr || frameCount < 1 || other->frameCount < 1)
        return false;
    UnpackMasks();
    other->UnpackMasks();
    // A null mask does not end the test: that sprite's whole frame then counts as solid.
    const CollisionMask* mine = MaskFor(at.frame);
    const CollisionMask* theirs = other->MaskFor(otherAt.frame);
    BitmapRect k = Intersect(at.box, otherAt.box);
    PairMap a(*this, at), b(*other, otherAt);
    // Plain offsets are used only when both sprites are unscaled and unrotated; otherwise both go
    // through the float formulas.
    bool integer = at.xscale == 1.0f && at.yscale == 1.0f && otherAt.xscale == 1.0f && otherAt.yscale == 1.0f &&
                   !a.rotated && !b.rotated;
    for (int px = k.left; px <= k.right; ++px)
        for (int py = k.top; py <= k.bottom; ++py) {
            int u, v;
            a.Map(px, py, integer, &u, &v);
            // Checked here as well as in TestPixel, because a null mask skips TestPixel and the
            // frame's edges must still limit the hit.
            if (u < 0 || v < 0 || u >= width || v >= height)
                continue;
            if (mine != nullptr && !TestPixel(mine, u, v))
                continue;
            b.Map(px, py, integer, &u, &v);
            if (u < 0 || v < 0 || u >= other->width || v >= other->height)
                continue;
            if (theirs == nullptr || other->TestPixel(theirs, u, v))
                return true;
        }
    return false;
}
