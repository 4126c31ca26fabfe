// Glyph quads of one line: six vertices per glyph straight into the open
// batch, in one colour (plain and transformed) or with corner colours that
// run across the whole line (gradient).
#include <cmath>
#include <cstring>

#include "core/colour.h"
#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_table.h"
#include "graphics/textured_quad.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_sprite.h"

namespace {

// Turns a line of code points into textured quads, moving a pen along the line by each glyph's
// shift. The CFontCV methods pass sprite fonts on to Font_DrawSpriteLine and the others to
// DrawLine or DrawGradientLine. Those two resolve the texture once, then for each glyph set its
// texture rectangle, place its corners and write the quad. A positive angle lowers y as the pen
// advances, so at 90 degrees the line runs towards smaller y.
constexpr float kDegToRad = 0.017453292f;

// The texture a line is drawn from and its texel size.
struct LineTexture {
    DeviceTexture* device = nullptr;
    // Factors that turn a texel position into a texture coordinate.
    float tw = 0.0f, th = 0.0f;
    float entryX = 0.0f, entryY = 0.0f;  // page-entry source offset
};

bool ResolveTexture(const CFontCV& font, LineTexture* out)
{
    int id = font.TextureId();
    out->device = TextureTable_Device(id);
    // Without a device texture or a texel size the callers draw nothing at all.
    if (out->device == nullptr || !TextureTable_TexelSize(id, &out->tw, &out->th))
        return false;
    if (font.pageEntry != nullptr) {
        TexturePageEntry e;
        std::memcpy(&e, font.pageEntry, sizeof e);
        out->entryX = e.sourceX;
        out->entryY = e.sourceY;
    }
    return true;
}

void WriteQuad(DeviceTexture* texture, const QuadCorners& q)
{
    // Space is asked for one quad at a time: the four corners become the six vertices of two
    // triangles, all at the current depth.
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, texture, VF_POS_COLOUR_UV, 6));
    TexQuad_Write(v, q, GR_3D_GetDepth());
    GR_MarkCornerIds(v);
}

// Texture rectangle of a glyph: page-entry glyphs take the margin, glyphs
// on an own texture do not.
void GlyphUV(const CFontCV& font, const LineTexture& t, const FontGlyph& g, float margin, QuadCorners* q)
{
    // With entryX 100, a glyph at x 8 of width 10 and a margin of 1, the rectangle runs from texel
    // 107 to 119. On an own texture the glyph's position already counts from the texture's corner.
    if (font.pageEntry != nullptr)
        TexQuad_SetUV(q, (t.entryX + g.x - margin) * t.tw, (t.entryY + g.y - margin) * t.th,
                      (t.entryX + g.x + g.width + margin) * t.tw, (t.entryY + g.y + g.height + margin) * t.th);
    else
        TexQuad_SetUV(q, g.x * t.tw, g.y * t.th, (g.x + g.width) * t.tw, (g.y + g.height) * t.th);
}

// An alpha of 0.5 gives 127.5, which becomes 127 truncated or 128 rounded. The range is tested
// before the cast because converting an out-of-range float to a byte is undefined; NaN fails the
// first comparison and ends as 0.
uint8_t AlphaByte(float alpha, bool round)
{
    float a = alpha * 255.0f;
    if (round)
        a = std::floor(a + 0.5f);
    return a > 255.0f ? 255 : a < 0.0f || std::isnan(a) ? 0 : static_cast<uint8_t>(a);
}

// Calls draw(glyph) for every character of the line that has a glyph; once
// the glyph's quad is in the batch its cache cell is marked as used by it.
template <typename F>
void ForEachGlyph(CFontCV& font, const uint32_t* text, int n, F draw)
{
    // A zero code point, or one for which FindGlyph has not even a replacement, is skipped without
    // moving the pen.
    for (int i = 0; i < n; ++i)
        if (text[i] != 0)
            if (const FontGlyph* g = font.FindGlyph(text[i])) {
                draw(*g);
                font.GlyphQueued(*g);
            }
}

// One-colour line; angle in degrees.
void DrawLine(CFontCV& font, float x, float y, const uint32_t* text, int n, float xs, float ys, float angle,
              uint32_t colour)
{
    LineTexture t;
    if (n <= 0 || !ResolveTexture(font, &t))
        return;
    float p = font.quadMargin;
    // Angles this close to zero use exact factors of 1 and 0, which keeps the quads axis-aligned.
    bool straight = std::fabs(angle) < 0.001f;
    float r = angle * kDegToRad;
    float c = straight ? 1.0f : std::cos(r), s = straight ? 0.0f : std::sin(r);
    QuadCorners q;
    TexQuad_Fill(&q, colour);
    ForEachGlyph(font, text, n, [&](const FontGlyph& glyph) {
        const FontGlyph* g = &glyph;
        GlyphUV(font, t, *g, p, &q);
        if (straight) {
            // The scale applies to the offset and width but not to the margin. With x 100, offset
            // 2, width 10, scale 2 and margin 1, left is 104 and the quad spans 103 to 125.
            float left = x + g->offset * xs;
            q.x[0] = q.x[3] = left - p;
            q.x[1] = q.x[2] = left + g->width * xs + p;
            q.y[0] = q.y[1] = y - p;
            q.y[2] = q.y[3] = y + g->height * ys + p;
        } else {
            // (ox, oy) is the glyph's top left corner, (ax, ay) the vector along its width and
            // (dx, dy) the vector down its height. At 90 degrees the width vector points to
            // smaller y and the height vector to larger x.
            float ox = x + xs * c * g->offset, oy = y - xs * s * g->offset;
            float ax = xs * c * g->width, ay = -xs * s * g->width;
            float dx = ys * s * g->height, dy = ys * c * g->height;
            q.x[0] = ox - p, q.y[0] = oy - p;
            q.x[1] = ox + ax - p, q.y[1] = oy + ay - p;
            q.x[2] = ox + ax + dx + p, q.y[2] = oy + ay + dy + p;
            q.x[3] = ox + dx + p, q.y[3] = oy + dy + p;
        }
        WriteQuad(t.device, q);
        // x and y are captured by reference, so the function's own parameters serve as the pen
        // from glyph to glyph.
        x += xs * c * g->shift;
        y -= xs * s * g->shift;
    });
}

// Gradient line: c1 to c2 along the top, c4 to c3 along the bottom, from
// the left end of the line to its right end. Angle in degrees.
void DrawGradientLine(CFontCV& font, float x, float y, const uint32_t* text, int n, float xs, float ys, float angle,
                      bool transformed, const uint32_t (&cs)[4], float alpha)
{
    LineTexture t;
    if (n <= 0 || !ResolveTexture(font, &t))
        return;
    bool entry = font.pageEntry != nullptr;
    float r = transformed ? angle * kDegToRad : 0.0f;
    float c = std::cos(r), s = std::sin(r);
    // Untransformed entry glyphs are sized by the font scale, own-texture
    // glyphs are not; offsets and advances never are.
    float qx = transformed ? xs : entry ? font.scaleX : 1.0f;
    float qy = transformed ? ys : entry ? font.scaleY : 1.0f;
    float step = transformed ? xs : 1.0f;
    // Page-entry fonts round the alpha and own-texture fonts truncate it, so 0.5 gives 128 or 127.
    uint32_t a = AlphaByte(alpha, entry);
    float width = static_cast<float>(font.TextWidth(text, n));
    float done = 0.0f;
    QuadCorners q;
    ForEachGlyph(font, text, n, [&](const FontGlyph& glyph) {
        const FontGlyph* g = &glyph;
        float t0 = width != 0.0f ? done / width : 0.0f;
        float t1 = width != 0.0f ? (done + g->shift) / width : 0.0f;
        // Corners go top left, top right, bottom right, bottom left, so 0 and 3 take the left
        // fraction and 1 and 2 the right one. One glyph's right fraction is the next one's left,
        // which lets the colours meet without a step.
        q.colour[0] = GR_ToDeviceColour(Colour_Merge(cs[0], cs[1], t0), a);
        q.colour[1] = GR_ToDeviceColour(Colour_Merge(cs[0], cs[1], t1), a);
        q.colour[2] = GR_ToDeviceColour(Colour_Merge(cs[3], cs[2], t1), a);
        q.colour[3] = GR_ToDeviceColour(Colour_Merge(cs[3], cs[2], t0), a);
        // Gradient quads are not grown by quadMargin, so the texture rectangle takes no margin
        // either.
        GlyphUV(font, t, *g, 0.0f, &q);
        float w = g->width * qx, h = g->height * qy;
        const float px[4] = {0.0f, w, w, 0.0f};
        const float py[4] = {0.0f, 0.0f, h, h};
        TexQuad_Place(&q, x + c * g->offset * step, y - s * g->offset * step, px, py, r, 0.01f);
        WriteQuad(t.device, q);
        done += g->shift;
        x += c * g->shift * step;
        y -= s * g->shift * step;
    });
}

}  // namespace

uint32_t Font_DeviceColour(int colour, float alpha)
{
    return GR_ToDeviceColour(static_cast<uint32_t>(colour), AlphaByte(alpha, false));
}

void CFontCV::DrawText(float x, float y, const uint32_t* text, int n, int colour, float alpha)
{
    // Sprite fonts are drawn through their sprite, so they branch off before a font texture is
    // looked up. With gradient false only the first of the four equal colours counts.
    if (sourceSprite >= 0) {
        const int c[4] = {colour, colour, colour, colour};
        Font_DrawSpriteLine(*this, x, y, text, n, scaleX, scaleY, 0.0f, c, false, alpha);
        return;
    }
    DrawLine(*this, x, y, text, n, scaleX, scaleY, 0.0f, Font_DeviceColour(colour, alpha));
}

void CFontCV::DrawTextTransformed(float x, float y, const uint32_t* text, int n, float xscale, float yscale,
                                  float angle, int colour, float alpha)
{
    if (sourceSprite >= 0) {
        const int c[4] = {colour, colour, colour, colour};
        Font_DrawSpriteLine(*this, x, y, text, n, xscale, yscale, angle, c, false, alpha);
        return;
    }
    // The caller's scale replaces the font's own scaleX and scaleY; the two are not multiplied.
    DrawLine(*this, x, y, text, n, xscale, yscale, angle, Font_DeviceColour(colour, alpha));
}

void CFontCV::DrawTextColour(float x, float y, const uint32_t* text, int n, int c1, int c2, int c3, int c4,
                             float alpha)
{
    if (sourceSprite >= 0) {
        const int c[4] = {c1, c2, c3, c4};
        Font_DrawSpriteLine(*this, x, y, text, n, scaleX, scaleY, 0.0f, c, true, alpha);
        return;
    }
    // The colours stay script colours here because DrawGradientLine blends them first and converts
    // each blended corner to a device colour.
    const uint32_t cs[4] = {static_cast<uint32_t>(c1), static_cast<uint32_t>(c2), static_cast<uint32_t>(c3),
                            static_cast<uint32_t>(c4)};
    // With transformed false the scale and angle arguments are ignored; the quads take their size
    // from the font instead.
    DrawGradientLine(*this, x, y, text, n, 1.0f, 1.0f, 0.0f, false, cs, alpha);
}

void CFontCV::DrawTextTransformedColour(float x, float y, const uint32_t* text, int n, float xscale, float yscale,
                                        float angle, int c1, int c2, int c3, int c4, float alpha)
{
    if (sourceSprite >= 0) {
        const int c[4] = {c1, c2, c3, c4};
        Font_DrawSpriteLine(*this, x, y, text, n, xscale, yscale, angle, c, true, alpha);
        return;
    }
    const uint32_t cs[4] = {static_cast<uint32_t>(c1), static_cast<uint32_t>(c2), static_cast<uint32_t>(c3),
                            static_cast<uint32_t>(c4)};
    DrawGradientLine(*this, x, y, text, n, xscale, yscale, angle, true, cs, alpha);
}
