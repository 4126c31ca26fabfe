// Sprite drawing: frames are wrapped, culled against the visible area where
// the operation culls, and handed to the texture-page quad writers (the
// whole-texture writers for frames that are bare texture ids).
#include <algorithm>
#include <cmath>

#include "core/console.h"
#include "base/profiler.h"
#include "graphics/draw_state.h"
#include "graphics/shown_area.h"
#include "graphics/surfaces.h"
#include "graphics/texture_draw.h"
#include "graphics/transforms.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"

namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;

// Whether an operation draws without the view-culling test. The test knows
// only the z = 0 bounds of the view as set up, so it is skipped whenever they
// do not describe what the screen shows (3D mode, a script orthographic
// projection, any view or projection a script changed); draw_sprite and
// draw_sprite_general also skip it while a surface is the target.
bool CullSkipped(bool surfaceSkips)
{
    return !GR_ViewBoundsHold() || (surfaceSkips && GR_Surface_TargetSlot(0) >= 0);
}

}  // namespace

bool CSprite::Culled(float x, float y, float rx, float ry) const
{
    const ViewRect& v = GR_GetViewBounds();
    double dx = x, dy = y;
    return !(ry >= v.top - dy && ry >= dy - v.bottom && rx >= v.left - dx && rx >= dx - v.right);
}

void CSprite::LogDrawError() const
{
    DebugConsole->Output("Error attempting to draw sprite %s\n", name != nullptr ? name : "");
}

void CSprite::Draw(int frame, float x, float y)
{
    ProfileScope scope(PROFILE_SPRITE_DRAW_SIMPLE);
    // A skeleton is posed at the frame number itself, without wrapping.
    if (kind == SPRITE_SKELETON) {
        if (skeleton != nullptr)
            skeleton->DrawFrame(frame, x, y, 1, 1, 0, 0xFFFFFF, 1);
        return;
    }
    if (frameCount <= 0)
        return;
    frame = WrapFrame(frame);
    if (!CullSkipped(true) && Culled(x, y, static_cast<float>(cullRadius), static_cast<float>(cullRadius)))
        return;
    if (kind == SPRITE_VECTOR) {
        DrawVectorFrame(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, 1, 1, 0, -1, 1);
        return;
    }
    bool drawn = false;
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntry(e, x - xOrigin, y - yOrigin);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_Draw(textures[frame], x - xOrigin, y - yOrigin);
    if (!drawn)
        LogDrawError();
}

void CSprite::DrawExt(int frame, float x, float y, float xs, float ys, float angle, int colour, float alpha)
{
    ProfileScope scope(PROFILE_SPRITE_DRAW);
    if (kind == SPRITE_SKELETON) {
        if (skeleton != nullptr)
            skeleton->DrawFrame(frame, x, y, xs, ys, angle, static_cast<uint32_t>(colour) & 0xFFFFFF, alpha);
        return;
    }
    if (frameCount <= 0)
        return;
    frame = WrapFrame(frame);
    float r = cullRadius * std::max(std::fabs(xs), std::fabs(ys));
    if (!CullSkipped(false) && Culled(x, y, r, r))
        return;
    if (kind == SPRITE_VECTOR) {
        DrawVectorFrame(frame, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, xs, ys, angle, colour,
                        alpha);
        return;
    }
    bool drawn = false;
    float a = angle * kDegToRad;
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntryExt(e, static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, xs, ys, a,
                                        colour, alpha);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_DrawExt(textures[frame], static_cast<float>(xOrigin), static_cast<float>(yOrigin), x, y, xs,
                                   ys, a, colour, alpha);
    if (!drawn)
        LogDrawError();
}

void CSprite::DrawStretched(int frame, float x, float y, float w, float h, int colour, float alpha)
{
    if (frameCount < 1 || w <= 0 || h <= 0 || width <= 0 || height <= 0 || kind == SPRITE_SKELETON)
        return;
    frame = WrapFrame(frame);
    float xs = w / width, ys = h / height;
    if (kind == SPRITE_VECTOR) {
        DrawVectorFrame(frame, 0, 0, x, y, xs, ys, 0, colour, alpha);
        return;
    }
    bool drawn = false;
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntryExt(e, 0, 0, x, y, xs, ys, 0, colour, alpha);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_DrawExt(textures[frame], 0, 0, x, y, xs, ys, 0, colour, alpha);
    else
        return;
    if (!drawn)
        LogDrawError();
}

void CSprite::DrawPart(int frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                       int colour, float alpha)
{
    if (frameCount <= 0 || kind != SPRITE_BITMAP)
        return;
    frame = WrapFrame(frame);
    bool drawn = false;
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntryPart(e, left, top, w, h, x, y, xs, ys, 0, colour, alpha);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_DrawPart(textures[frame], left, top, w, h, x, y, xs, ys, 0, colour, alpha);
    if (!drawn)
        LogDrawError();
}

void CSprite::DrawGeneral(int frame, float left, float top, float w, float h, float x, float y, float xs, float ys,
                          float angle, int c1, int c2, int c3, int c4, float alpha)
{
    if (frameCount <= 0 || kind != SPRITE_BITMAP)
        return;
    frame = WrapFrame(frame);
    if (!CullSkipped(true)) {
        // The part hangs from (x, y), not from the origin: turned about it,
        // it reaches at most the scaled frame's diagonal, and further by what
        // the part starts left of or above the frame (the clipped quad moves
        // on by that much).
        const float across = width + std::max(0.0f, -left), down = height + std::max(0.0f, -top);
        float reach = std::hypot(across * xs, down * ys);
        if (Culled(x, y, std::max(cullRadius * std::fabs(xs), reach), std::max(cullRadius * std::fabs(ys), reach)))
            return;
    }
    bool drawn = false;
    float a = angle * kDegToRad;
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntryGeneral(e, left, top, w, h, x, y, xs, ys, a, c1, c2, c3, c4, alpha);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_DrawGeneral(textures[frame], left, top, w, h, x, y, xs, ys, a, c1, c2, c3, c4, alpha);
    if (!drawn)
        LogDrawError();
}

void CSprite::DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                      int colour, float alpha)
{
    if (frameCount <= 0 || kind != SPRITE_BITMAP || entries.empty())
        return;
    if (!GR_Texture_DrawEntryPos(Entry(frame), x1, y1, x2, y2, x3, y3, x4, y4, colour, alpha))
        LogDrawError();
}

void CSprite::DrawTiled(int frame, float x, float y, float xs, float ys, bool across, bool down, float areaLeft,
                        float areaTop, float areaWidth, float areaHeight, int colour, float alpha)
{
    if (frameCount <= 0 || (kind != SPRITE_BITMAP && kind != SPRITE_VECTOR))
        return;
    frame = WrapFrame(frame);
    if (kind == SPRITE_VECTOR) {
        DrawVectorTiled(frame, x, y, xs, ys, across, down, areaLeft, areaTop, areaWidth, areaHeight, colour, alpha);
        return;
    }
    bool drawn = false;
    float xo = static_cast<float>(xOrigin), yo = static_cast<float>(yOrigin);
    if (TexturePageEntry* e = Entry(frame))
        drawn = GR_Texture_DrawEntryTiled(e, xo, yo, x, y, xs, ys, across, down, areaLeft, areaTop, areaWidth,
                                          areaHeight, colour, alpha);
    else if (static_cast<size_t>(frame) < textures.size())
        drawn = GR_Texture_DrawTiled(textures[frame], xo, yo, x, y, xs, ys, across, down, areaLeft, areaTop,
                                     areaWidth, areaHeight, colour, alpha);
    if (!drawn)
        LogDrawError();
}
