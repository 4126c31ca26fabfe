// Bounding boxes, culling radius and collision masks of a sprite: from the
// package's packed bits, from the frames' alpha, or as shapes.
#include <algorithm>
#include <cmath>

#include "resources/sprite.h"

// Mode 2 keeps the box set by hand, mode 1 or an opaque sprite takes the full image, and otherwise
// the box is the union of the opaque bounds of all frames. Edges are inclusive, so a full box ends
// at width - 1.
void CSprite::ComputeBoundingBox()
{
    // Done before the mode tests, since the radius depends on size and origin and is needed even
    // when the box is left alone.
    cullRadius = Sprite_CullRadius(width, height, xOrigin, yOrigin);
    if (bboxMode == 2)
        return;
    if (bboxMode == 1 || !transparent) {
        bboxLeft = bboxTop = 0;
        bboxRight = width - 1;
        bboxBottom = height - 1;
        return;
    }
    if (frameCount == 0) {
        bboxLeft = bboxTop = bboxRight = bboxBottom = 0;
        return;
    }
    if (kind != SPRITE_BITMAP)
        return;
    // Starts inside out so that the first frame with opaque pixels sets every edge. For a 32 by 32
    // sprite with opaque columns 4 to 10, left becomes min(31, 4) = 4 and right max(0, 10) = 10.
    BitmapRect box{width - 1, height - 1, 0, 0};
    for (const auto& b : bitmaps) {
        BitmapRect r = b->GetOpaqueBounds();
        if (r.left > r.right || r.top > r.bottom)
            continue;  // no pixel with alpha
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    bboxLeft = box.left;
    bboxTop = box.top;
    bboxRight = box.right;
    bboxBottom = box.bottom;
}

// Takes effect only in mode 2, so SetBBoxMode(2) has to be called first; in the other modes the
// box is derived.
void CSprite::SetBBox(const BitmapRect& r)
{
    if (bboxMode != 2)
        return;
    bboxLeft = r.left;
    bboxTop = r.top;
    bboxRight = r.right;
    bboxBottom = r.bottom;
}

void CSprite::SetBBoxMode(uint32_t mode)
{
    // The mode is unsigned, so a negative argument arrives as a huge value and is rejected too.
    // Switching to mode 2 keeps the current box as the starting point.
    if (mode > 2 || static_cast<int32_t>(mode) == bboxMode)
        return;
    bboxMode = static_cast<int32_t>(mode);
    ComputeBoundingBox();
}

void CSprite::SetPrecise(bool on)
{
    if (on == precise)
        return;
    // Set before the rebuild, which reads it: when precise is turned off, BuildPreciseMasks just
    // frees the masks and returns.
    precise = on;
    if (kind == SPRITE_BITMAP)
        BuildPreciseMasks();
}

void CSprite::FreeMasks()
{
    masks.clear();
    // Cleared together with the masks, so MaskFor returns null and UnpackMasks is allowed to run
    // again.
    masksBuilt = false;
}

void CSprite::BuildPreciseMasks()
{
    FreeMasks();
    if (!precise || !transparent || kind != SPRITE_BITMAP || frameCount == 0 || bitmaps.empty())
        return;
    size_t size = static_cast<size_t>(width) * height;
    masks.resize(static_cast<size_t>(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        // Filled with zeros first, so a frame that is missing or of another size keeps an empty
        // mask and the later masks still line up with their frames.
        masks[i].bytes.assign(size, 0);
        const CBitmap32* b = static_cast<size_t>(i) < bitmaps.size() ? bitmaps[i].get() : nullptr;
        if (b == nullptr || !b->IsValid() || b->GetWidth() != width || b->GetHeight() != height)
            continue;
        // Any non-zero alpha counts as solid: 0x01000000 passes, 0x00FFFFFF does not.
        for (size_t k = 0; k < size; ++k)
            masks[i].bytes[k] = b->GetData()[k] > 0xFFFFFFu ? 1 : 0;
    }
    masksBuilt = true;
}

void CSprite::UnpackMasks()
{
    if (masksBuilt || packageMaskCount <= 0 || packageMasks == nullptr)
        return;
    // With any other count, MaskFor wraps the frame number over the masks there are, so a single
    // mask serves every frame.
    maskPerFrame = packageMaskCount == frameCount;
    // Eight pixels to a byte, each row rounded up to whole bytes: a width of 10 takes 2 bytes.
    size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    const uint8_t* m = packageMasks;
    masks.resize(static_cast<size_t>(packageMaskCount));
    for (CollisionMask& mask : masks) {
        mask.bytes.assign(static_cast<size_t>(width) * height, 0);
        // The highest bit is the leftmost pixel. For x = 10 the bit is in byte 1 of the row,
        // shifted down by 7 - 2 = 5.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                mask.bytes[static_cast<size_t>(y) * width + x] = (m[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
        m += rowBytes * height;
    }
    masksBuilt = true;
}

namespace {

// One frame's mask by kind over the sprite's box (shape kinds) or by alpha:
// a pixel is solid when its alpha bits, left in place at the top of the
// word, are above the tolerance, so every tolerance from 0 to 0xFFFFFF
// makes every pixel with any alpha solid.
void BuildMask(const CollisionMask* orMask, CollisionMask* out, const CBitmap32* bitmap, int kind, uint32_t tolerance,
               int w, int h, const BitmapRect& box)
{
    out->bytes.assign(static_cast<size_t>(w) * h, 0);
    if (kind == 0) {
        if (bitmap != nullptr && bitmap->IsValid() && bitmap->GetWidth() == w && bitmap->GetHeight() == h)
            for (size_t k = 0; k < out->bytes.size(); ++k)
                out->bytes[k] = (bitmap->GetData()[k] & 0xFF000000u) > tolerance ? 1 : 0;
    } else {
        // The added half pixel keeps the edge pixels inside and the divisor above zero for a box
        // one pixel wide. A box from 0 to 4 has centre 2 and radius 2.5, so x = 4 gives 0.8.
        int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
        double rx = cx - box.left + 0.5, ry = cy - box.top + 0.5;
        // The box is cut to the image, so no write lands outside the mask.
        for (int y = std::max(0, box.top); y <= std::min(h - 1, box.bottom); ++y)
            for (int x = std::max(0, box.left); x <= std::min(w - 1, box.right); ++x) {
                double dx = (x - cx) / rx, dy = (y - cy) / ry;
                // Kind 1 is a rectangle, 2 an ellipse, 3 a diamond. In a 0 to 4 square box the
                // corner gives 0.64 + 0.64 = 1.28, outside the ellipse.
                bool solid = kind == 1 || (kind == 2 && dx * dx + dy * dy < 1) ||
                             (kind == 3 && std::abs(dx) + std::abs(dy) < 1);
                out->bytes[static_cast<size_t>(y) * w + x] = solid ? 1 : 0;
            }
    }
    if (orMask != nullptr && orMask->bytes.size() == out->bytes.size())
        for (size_t k = 0; k < out->bytes.size(); ++k)
            out->bytes[k] |= orMask->bytes[k];
}

}  // namespace

void CSprite::SetCollisionMask(bool separate, int mode, const BitmapRect& r, int maskKind, uint32_t tolerance)
{
    if (kind != SPRITE_BITMAP)
        return;
    FreeMasks();
    if (bitmaps.empty() || frameCount <= 0)
        return;  // package frames keep their packed masks
    if (mode == 0 || mode == 1) {
        bboxLeft = bboxTop = 0;
        bboxRight = width - 1;
        bboxBottom = height - 1;
    } else if (mode == 2) {
        // Clamped to the image because the shape masks below are built from this box. Modes other
        // than 0, 1 and 2 keep the current box.
        bboxLeft = std::clamp(r.left, 0, width - 1);
        bboxRight = std::clamp(r.right, 0, width - 1);
        bboxTop = std::clamp(r.top, 0, height - 1);
        bboxBottom = std::clamp(r.bottom, 0, height - 1);
    }
    BitmapRect box{bboxLeft, bboxTop, bboxRight, bboxBottom};
    // Sized in full before the loop, as BuildMask is handed pointers into this vector and growing
    // it would invalidate them.
    masks.resize(static_cast<size_t>(frameCount));
    for (int i = 0; i < frameCount; ++i) {
        const CollisionMask* orMask = separate || i == 0 ? nullptr : &masks[0];
        BuildMask(orMask, &masks[i], Bitmap(i), maskKind, tolerance, width, height, box);
    }
    masksBuilt = true;
}

const CollisionMask* CSprite::MaskFor(int frame) const
{
    if (!masksBuilt || masks.empty())
        return nullptr;
    int n = static_cast<int>(masks.size());
    // The remainder can be negative and is then moved up by n: with 5 masks, frame 7 gives 2 and
    // frame -1 gives 4.
    int i = frame % n;
    return &masks[i < 0 ? i + n : i];
}

BitmapRect Sprite_InstanceBox(const CSprite& s, float x, float y, float xs, float ys, float angle)
{
    // The far edges get + 1 to cover the whole last pixel, undone by the - 1 after rounding.
    // Columns 0 to 15 with origin 8, scale 2 and x = 100 span -16 to 16, giving 84 to 115.
    float l = (s.bboxLeft - s.xOrigin) * xs, r = (s.bboxRight + 1 - s.xOrigin) * xs;
    float t = (s.bboxTop - s.yOrigin) * ys, b = (s.bboxBottom + 1 - s.yOrigin) * ys;
    float px[4] = {l, r, r, l}, py[4] = {t, t, b, b};
    if (angle != 0.0f) {
        float a = angle * 3.1415927f / 180.0f, sn = std::sin(a), cs = std::cos(a);
        for (int i = 0; i < 4; ++i) {
            float dx = px[i], dy = py[i];
            // Positive angles turn counter-clockwise with y growing downwards: at 90 degrees the
            // point (1, 0) goes to (0, -1).
            px[i] = dx * cs + dy * sn;
            py[i] = -dx * sn + dy * cs;
        }
    }
    // Taking the extremes of all four corners also covers negative scales, which swap the edges.
    float minX = *std::min_element(px, px + 4), maxX = *std::max_element(px, px + 4);
    float minY = *std::min_element(py, py + 4), maxY = *std::max_element(py, py + 4);
    BitmapRect box;
    box.left = static_cast<int32_t>(std::lround(x + minX));
    box.top = static_cast<int32_t>(std::lround(y + minY));
    box.right = static_cast<int32_t>(std::lround(x + maxX)) - 1;
    box.bottom = static_cast<int32_t>(std::lround(y + maxY)) - 1;
    // A tiny scale can round both edges to the same place, so the box is kept at least one pixel
    // wide and high.
    if (box.right < box.left)
        box.right = box.left;
    if (box.bottom < box.top)
        box.bottom = box.top;
    return box;
}
