// Drawing vector frames: display objects walked in order, masks kept in the
// stencil, fills and lines copied into the open batch with optional
// anti-aliasing fringes along the outline.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "graphics/batch.h"
#include "graphics/display_modes.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/texture_table.h"
#include "graphics/transforms.h"
#include "graphics/white_texture.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"

namespace {

// Device compare functions and stencil operations.
constexpr uint32_t kCmpEqual = 3, kCmpAlways = 8;
// With one count added per open mask and one taken off when it closes, the stencil value at a
// pixel is the number of open masks covering it.
constexpr uint32_t kStencilKeep = 1, kStencilIncr = 4, kStencilDecr = 5;
// The stencil holds 8 bits: masks nested deeper than this are not applied.
constexpr size_t kVectorMaxOpenMasks = 255;

// Shared scratch of transformed points: positions and fringe points of the
// fills and of the lines.
VectorPoint s_fillPos[kVectorMaxPoints], s_fillFringe[kVectorMaxPoints];
// These arrays hold one mesh list at a time: Place fills them and EmitList reads them straight
// after, so the next mesh overwrites them and two draws cannot overlap. Their size matches the
// range of a 16-bit index.
VectorPoint s_linePos[kVectorMaxPoints], s_lineFringe[kVectorMaxPoints];

// Channel shifts of 0xAARRGGBB and the object's channel order (red, green,
// blue, alpha) for each.
constexpr int kShift[4] = {16, 8, 0, 24};

// Takes a signed 64-bit value because an object's add terms may be negative and its multipliers
// may exceed 256.
uint32_t Clamp255(int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Solid fills and lines: fill x draw, then the object's colour transform.
uint32_t MixSolid(uint32_t fill, uint32_t draw, const int32_t mult[4], const int32_t add[4])
{
    // A multiplier of 256 means unchanged. Both shifts round down, so a full fill channel under a
    // full draw channel gives 255 * 255 >> 8 = 254, not 255, before the add term is applied.
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        int64_t f = (fill >> kShift[k]) & 0xFF, d = (draw >> kShift[k]) & 0xFF;
        out |= Clamp255((((f * d) >> 8) * mult[k] >> 8) + add[k]) << kShift[k];
    }
    return out;
}

// Textured fills: the draw colour through the object's colour transform.
uint32_t MixTextured(uint32_t draw, const int32_t mult[4], const int32_t add[4])
{
    // The fill's own colour comes from the texture, so it takes no part here. A draw channel of
    // 255 with a multiplier of 128 and an add of 20 gives 127 + 20 = 147.
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) {
        int64_t d = (draw >> kShift[k]) & 0xFF;
        out |= Clamp255(((d * mult[k]) >> 8) + add[k]) << kShift[k];
    }
    return out;
}

// Scales by (sx, sy), then moves by (tx, ty).
Matrix Affine(float sx, float sy, float tx, float ty)
{
    // Row vectors keep the translation in the fourth row, where VectorMatrix_Apply reads it.
    Matrix m;
    Matrix_Identity(&m);
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    return m;
}

// With row vectors the left matrix acts first, so nested calls read in the order the steps are
// applied to a point.
Matrix Mul(const Matrix& a, const Matrix& b)
{
    Matrix r;
    Matrix_Multiply(&r, &a, &b);
    return r;
}

// How one list of a mesh reaches the batch.
struct VectorPaint {
    // Null draws untextured.
    DeviceTexture* texture = nullptr;
    int format = VF_POS_COLOUR;
    bool textured = false;   // texture coordinates from `uv`
    Matrix uv{};
    // Colours at the outline and at the outer rim of the fringe; the hardware blends between them
    // across each fringe quad.
    uint32_t interior = 0, fringe = 0;
};

// Positions (and fringe points) of up to kVectorMaxPoints vertices through T.
uint32_t Place(const std::vector<VectorPoint>& vertices, const std::vector<VectorPoint>& extrusions, const Matrix& t,
               float w, bool aa, VectorPoint* pos, VectorPoint* fringe)
{
    // The cap keeps writes inside the scratch arrays. The returned count goes to EmitList, which
    // rejects indices at or past it.
    uint32_t n = static_cast<uint32_t>(std::min<size_t>(vertices.size(), kVectorMaxPoints));
    for (uint32_t i = 0; i < n; ++i) {
        pos[i] = VectorMatrix_Apply(t, vertices[i].x, vertices[i].y);
        // Fringe points are written only with anti-aliasing on. Otherwise the array keeps points
        // of an earlier mesh, so EmitList must be given the same `aa` flag.
        if (aa) {
            // An extrusion is a direction, so it goes through the 2 x 2 part without the
            // translation. A vertex with no extrusion gets a zero one and its fringe point falls
            // on the vertex itself. With w = 20, a scale of 0.05 and an extrusion of (1, 0), the
            // point moves 1 unit along x.
            VectorPoint e = i < extrusions.size() ? extrusions[i] : VectorPoint{};
            fringe[i] = {pos[i].x + w * (t.m[0][0] * e.x + t.m[1][0] * e.y),
                         pos[i].y + w * (t.m[0][1] * e.x + t.m[1][1] * e.y)};
        }
    }
    return n;
}

// The format chosen here must agree with the stride in EmitList: three floats and a colour take 16
// bytes, and two texture coordinates bring it to 24.
void Put(uint8_t* at, const VectorPaint& p, const VectorPoint& xy, uint32_t colour, float u, float v)
{
    float z = GR_3D_GetDepth();
    if (p.format == VF_POS_COLOUR) {
        auto* out = reinterpret_cast<VertexPosColour*>(at);
        *out = {xy.x, xy.y, z, colour};
    } else {
        auto* out = reinterpret_cast<VertexPosColourUV*>(at);
        *out = {xy.x, xy.y, z, colour, u, v};
    }
}

// One vertex: position or fringe point k, with its texture coordinate.
void PutVertex(uint8_t* at, const VectorPaint& p, const VectorPoint* points, uint16_t k,
               const std::vector<VectorPoint>& vertices, const std::vector<VectorPoint>* extrusions, float w,
               uint32_t colour)
{
    // Solid colours sent in the textured format keep (0, 0).
    float u = 0.0f, v = 0.0f;
    if (p.textured) {
        // Texture coordinates start from the untransformed vertex, because `uv` maps vector units
        // and not the placed position. Callers have checked k against the placed count, which is
        // never above vertices.size().
        VectorPoint src = vertices[k];
        // Only fringe vertices pass extrusions. Moving the source point by the same width as the
        // placed one lets the texture run on through the fringe instead of stretching.
        if (extrusions != nullptr && k < extrusions->size()) {
            src.x += w * (*extrusions)[k].x;
            src.y += w * (*extrusions)[k].y;
        }
        VectorPoint uvp = VectorMatrix_Apply(p.uv, src.x, src.y);
        u = uvp.x;
        v = uvp.y;
    }
    Put(at, p, points[k], colour, u, v);
}

// Fringe quads over the edges, then the triangles; the number of triangles.
int EmitList(const VectorPaint& p, const std::vector<uint16_t>& tris, const std::vector<uint16_t>& edges,
             const std::vector<VectorPoint>& vertices, const std::vector<VectorPoint>& extrusions, uint32_t placed,
             const VectorPoint* pos, const VectorPoint* fringe, bool aa, float w)
{
    int triangles = 0;
    int stride = p.format == VF_POS_COLOUR ? 16 : 24;
    if (aa && !edges.empty() && !extrusions.empty()) {
        // The first pass counts what the second will write, since the batch space is reserved up
        // front. Both passes must use the same index test, or vertices would be left unwritten or
        // written past the reservation.
        size_t count = 0;
        for (size_t e = 0; e + 1 < edges.size(); e += 2)
            count += edges[e] < placed && edges[e + 1] < placed;
        // A fringe too large for one batch is left out as a whole, and the triangles below are
        // still drawn.
        if (count > 0 && count * 6 <= static_cast<size_t>(GetMaxBatchVertices())) {
            auto* out = static_cast<uint8_t*>(AllocBatchVertices(PRIM_TRIANGLELIST, p.texture, p.format,
                                                                 static_cast<int>(count * 6)));
            // When no batch space is returned the loop does not run and nothing is counted.
            for (size_t e = 0; out != nullptr && e + 1 < edges.size(); e += 2) {
                uint16_t i = edges[e], j = edges[e + 1];
                if (i >= placed || j >= placed)
                    continue;
                // Each edge becomes a quad of two triangles: (i, j, fringe i) and (fringe i, j,
                // fringe j). The two corners on the outline take the interior colour and the two
                // outer ones the fringe colour.
                PutVertex(out, p, pos, i, vertices, nullptr, w, p.interior);
                PutVertex(out + stride, p, pos, j, vertices, nullptr, w, p.interior);
                PutVertex(out + 2 * stride, p, fringe, i, vertices, &extrusions, w, p.fringe);
                PutVertex(out + 3 * stride, p, fringe, i, vertices, &extrusions, w, p.fringe);
                PutVertex(out + 4 * stride, p, pos, j, vertices, nullptr, w, p.interior);
                PutVertex(out + 5 * stride, p, fringe, j, vertices, &extrusions, w, p.fringe);
                out += 6 * stride;
                triangles += 2;
            }
        }
    }
    // The interior list follows the same count-then-write scheme, three vertices per triangle.
    size_t count = 0;
    for (size_t t = 0; t + 2 < tris.size(); t += 3)
        count += tris[t] < placed && tris[t + 1] < placed && tris[t + 2] < placed;
    // Any fringe triangles already written still count in the result.
    if (count == 0 || count * 3 > static_cast<size_t>(GetMaxBatchVertices()))
        return triangles;
    auto* out = static_cast<uint8_t*>(AllocBatchVertices(PRIM_TRIANGLELIST, p.texture, p.format,
                                                         static_cast<int>(count * 3)));
    for (size_t t = 0; out != nullptr && t + 2 < tris.size(); t += 3) {
        if (tris[t] >= placed || tris[t + 1] >= placed || tris[t + 2] >= placed)
            continue;
        for (int k = 0; k < 3; ++k)
            PutVertex(out + k * stride, p, pos, tris[t + k], vertices, nullptr, w, p.interior);
        out += 3 * stride;
        ++triangles;
    }
    return triangles;
}

// Solid colours and lines: white texture under a game shader, else untextured.
void SolidPaint(VectorPaint* p)
{
    // The vertex format follows the texture, so a null white texture falls back to the plain
    // coloured format even under a shader.
    DeviceTexture* white = Shader_Current() != nullptr ? GR_GetWhiteTexture() : nullptr;
    p->texture = white;
    p->format = white != nullptr ? VF_POS_COLOUR_UV : VF_POS_COLOUR;
    p->textured = false;
}

// A fill's texture and coordinates; false when it draws nothing.
bool FillPaint(const VectorFill& fill, const std::vector<VectorItem>& items, const Matrix& g, VectorPaint* p)
{
    if (fill.kind == VECTOR_FILL_SOLID) {
        SolidPaint(p);
        return true;
    }
    p->format = VF_POS_COLOUR_UV;
    p->textured = true;
    if (fill.kind == VECTOR_FILL_GRADIENT) {
        // A gradient whose texture has not been made has id -1 and is skipped.
        p->texture = fill.textureId >= 0 ? TextureTable_Device(fill.textureId) : nullptr;
        if (p->texture == nullptr)
            return false;
        // The fill's matrix takes vector units to the gradient square, then `g` takes the square
        // to texture coordinates.
        p->uv = Mul(fill.transform, g);
        // States 2 and 3 are the U and V addressing. Clamping extends the end colours past the
        // gradient square instead of repeating it. The setting stays in force after this call;
        // DrawVectorFrame puts the old values back.
        RenderStateCache::SetSamplerState(0, 2, 1);
        RenderStateCache::SetSamplerState(0, 3, 1);
        return true;
    }
    // The index is -1 when the parser found no item with the fill's bitmap id.
    if (fill.kind != VECTOR_FILL_BITMAP || fill.bitmapIndex < 0 ||
        static_cast<size_t>(fill.bitmapIndex) >= items.size())
        return false;
    const VectorItem& bitmap = items[fill.bitmapIndex];
    p->texture = bitmap.textureId >= 0 ? TextureTable_Device(bitmap.textureId) : nullptr;
    float tw = 0, th = 0;
    if (p->texture == nullptr || !TextureTable_TexelSize(bitmap.textureId, &tw, &th))
        return false;
    // The texel size serves as a scale, taking bitmap pixel positions to texture coordinates.
    p->uv = Mul(fill.transform, Affine(tw, th, 0, 0));
    uint32_t address = fill.bitmapFillType == 0 || fill.bitmapFillType == 2 ? 0 : 1;
    RenderStateCache::SetSamplerState(0, 2, address);
    RenderStateCache::SetSamplerState(0, 3, address);
    return true;
}

// Fringe width in vector units giving about `level` pixels on screen.
float FringeWidth(const Matrix& t)
{
    // `t` must be the full object-to-world matrix used for the vertices, because the width is
    // measured by projecting steps of one vector unit through it.
    float level = Display_GetVectorAALevel();
    Matrix wvp[3];
    for (int i = 0; i < 3; ++i)
        Render_GetMatrix(i, &wvp[i]);
    // World, view, projection.
    Matrix all = Mul(Mul(Mul(t, wvp[2]), wvp[0]), wvp[1]);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    float z = GR_3D_GetDepth();
    // Projects a point at the current depth. The viewport offset is left out because only
    // differences between projected points are used.
    auto project = [&](float x, float y) {
        float px = x * all.m[0][0] + y * all.m[1][0] + z * all.m[2][0] + all.m[3][0];
        float py = x * all.m[0][1] + y * all.m[1][1] + z * all.m[2][1] + all.m[3][1];
        float pw = x * all.m[0][3] + y * all.m[1][3] + z * all.m[2][3] + all.m[3][3];
        // Keeps the perspective divide from dividing by zero.
        if (pw == 0.0f)
            pw = 1.0f;
        return VectorPoint{px / pw * vw, py / pw * vh};
    };
    // The origin and one unit step along each axis show how far a vector unit reaches on screen.
    VectorPoint o = project(0, 0), a = project(1, 0), b = project(0, 1);
    float la = std::hypot(a.x - o.x, a.y - o.y), lb = std::hypot(b.x - o.x, b.y - o.y);
    // Clip space runs from -1 to 1, twice the span that the multiplication by the viewport size
    // assumes, hence the half. The longer axis decides, so a stretched object does not get too
    // wide a fringe. If a unit covers 0.05 pixels, a level of 1 gives a width of 1 / 0.05 = 20
    // units.
    float half = std::max(la, lb) * 0.5f;
    // A collapsed or non-finite projection falls back to the level itself.
    return half > 0.0f && std::isfinite(half) ? level / half : level;
}

}  // namespace

// Stencil, colour write and depth write states are left to the caller, which is how the same call
// serves for artwork and for masks. Textured fills change the sampler addressing, and the caller
// has to restore it.
int Vector_DrawObject(const VectorData& data, const VectorObject& object, const Matrix& m, const Matrix& g,
                      uint32_t drawColour, uint32_t fringeColour, bool aa)
{
    if (object.shapeFlag == 0 || object.itemIndex < 0 || static_cast<size_t>(object.itemIndex) >= data.items.size())
        return 0;
    const VectorItem& item = data.items[object.itemIndex];
    // Bitmap items are never drawn directly; they are reached through the bitmap fills of shapes.
    if (item.type != VECTOR_ITEM_SHAPE)
        return 0;
    // The object's own placement in the frame comes first, then the placement of the whole sprite.
    Matrix t = Mul(object.transform, m);
    // The width depends on the object's matrix and the current view, not on the mesh, so one value
    // serves the whole object.
    float w = aa ? FringeWidth(t) : 0.0f;
    int triangles = 0;
    for (const VectorShapeGroup& group : item.groups) {
        for (const VectorMesh& mesh : group.meshes) {
            if (mesh.fillIndex >= 0 && static_cast<size_t>(mesh.fillIndex) < group.fills.size() &&
                group.fills[mesh.fillIndex] != nullptr && !mesh.fillTriangles.empty()) {
                const VectorFill& fill = *group.fills[mesh.fillIndex];
                VectorPaint p;
                // A fill that cannot be painted is skipped alone; the mesh's lines are still drawn
                // below.
                if (FillPaint(fill, data.items, g, &p)) {
                    if (fill.kind == VECTOR_FILL_SOLID) {
                        p.interior = MixSolid(fill.colour, drawColour, object.multiply, object.add);
                        p.fringe = MixSolid(fill.colour, fringeColour, object.multiply, object.fringeAdd);
                    } else {
                        p.interior = MixTextured(drawColour, object.multiply, object.add);
                        p.fringe = MixTextured(fringeColour, object.multiply, object.fringeAdd);
                    }
                    // Place has to run before EmitList for each mesh, since it refreshes the
                    // shared scratch and yields the index limit.
                    uint32_t placed = Place(mesh.vertices, mesh.fillExtrusions, t, w, aa, s_fillPos, s_fillFringe);
                    triangles += EmitList(p, mesh.fillTriangles, mesh.fillEdges, mesh.vertices, mesh.fillExtrusions,
                                          placed, s_fillPos, s_fillFringe, aa, w);
                }
            }
            // Lines come after the fill of the same mesh, so they lie over it. They have their own
            // vertices, edges and extrusions.
            if (mesh.lineIndex >= 0 && static_cast<size_t>(mesh.lineIndex) < group.lineColours.size() &&
                !mesh.lineTriangles.empty()) {
                uint32_t colour = group.lineColours[mesh.lineIndex];
                VectorPaint p;
                SolidPaint(&p);
                p.interior = MixSolid(colour, drawColour, object.multiply, object.add);
                p.fringe = MixSolid(colour, fringeColour, object.multiply, object.fringeAdd);
                uint32_t placed = Place(mesh.lineVertices, mesh.lineExtrusions, t, w, aa, s_linePos, s_lineFringe);
                triangles += EmitList(p, mesh.lineTriangles, mesh.lineEdges, mesh.lineVertices, mesh.lineExtrusions,
                                      placed, s_linePos, s_lineFringe, aa, w);
            }
        }
    }
    return triangles;
}

void CSprite::DrawVectorFrame(int frame, float xorigin, float yorigin, float x, float y, float xs, float ys,
                              float angle, int colour, float alpha)
{
    if (vector == nullptr || vector->timeline.frames.empty())
        return;
    const VectorData& data = *vector;
    int64_t count = static_cast<int64_t>(data.timeline.frames.size());
    // The frame number wraps both ways: with 10 frames, 12 gives 2, and -1 leaves a remainder of
    // -1 that becomes 9.
    int64_t f = frame % count;
    if (f < 0)
        f += count;
    const VectorFrame& fr = data.timeline.frames[static_cast<size_t>(f)];

    const uint32_t savedU = RenderStateCache::GetSamplerState(0, 2), savedV = RenderStateCache::GetSamplerState(0, 3);
    // The order matters: maskTests reads entries 4 and 5 of `saved` as the colour write and depth
    // write states.
    const int states[] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                          RS_ZWRITEENABLE};
    uint32_t saved[6];
    for (int i = 0; i < 6; ++i)
        saved[i] = RenderStateCache::GetRenderState(states[i]);

    uint32_t draw = Colour_ToARGB(static_cast<uint32_t>(colour) & 0xFFFFFFu, alpha);
    // The fringe keeps the draw colour's red, green and blue with zero alpha, so edges fade out
    // without shifting towards black.
    uint32_t fringe = draw & 0x00FFFFFFu;
    Matrix rot;
    Matrix_RotationZ(&rot, angle);
    // The origin is given in pixels, so it is divided by the unit size: an origin of 8 moves the
    // artwork by -160 units. Scaling, rotation and the move to (x, y) follow, which puts the
    // origin exactly at (x, y) whatever the scale and angle.
    Matrix m = Mul(Mul(Mul(Affine(1, 1, -xorigin / kVectorScale, -yorigin / kVectorScale),
                           Affine(xs * kVectorScale, ys * kVectorScale, 0, 0)),
                       rot),
                   Affine(1, 1, x, y));
    // The gradient square -16384..16384 onto 0..1.
    Matrix g = Affine(1.0f / 32768.0f, 1.0f / 32768.0f, 0.5f, 0.5f);
    bool aa = Display_GetVectorAA();

    // Mask shapes touch the stencil only: colour and depth writes are off, and the test always
    // passes so that a mask is counted even outside the other open ones.
    auto maskWrites = [&](uint32_t pass) {
        RenderStateCache::SetRenderState(RS_STENCILFUNC, kCmpAlways);
        RenderStateCache::SetRenderState(RS_STENCILPASS, pass);
        RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, 0);
        RenderStateCache::SetRenderState(RS_ZWRITEENABLE, 0);
    };
    // Artwork passes only where the stencil equals the number of open masks. With two open, a
    // pixel under just one of them holds 1 and is rejected. Colour and depth writes return to what
    // the caller had set.
    auto maskTests = [&](size_t open) {
        RenderStateCache::SetRenderState(RS_STENCILREF, static_cast<uint32_t>(open));
        RenderStateCache::SetRenderState(RS_STENCILFUNC, kCmpEqual);
        RenderStateCache::SetRenderState(RS_STENCILPASS, kStencilKeep);
        RenderStateCache::SetRenderState(RS_COLORWRITEENABLE, saved[4]);
        RenderStateCache::SetRenderState(RS_ZWRITEENABLE, saved[5]);
    };

    // Masks whose range has not ended yet, in the order they were opened. The pointers refer to
    // the frame's object list, which does not change during the draw.
    std::vector<const VectorObject*> open;
    for (const VectorObject& o : fr.objects) {
        // Every open mask this object lies past closes, wherever it sits
        // among the open ones: masks need not nest.
        for (size_t k = open.size(); k-- > 0;) {
            // A mask covers objects up to and including its clipDepth: one with clipDepth 6 stays
            // open for depth 6 and closes at depth 7. Walking backwards keeps the erase below from
            // shifting entries still to be visited.
            if (open[k]->clipDepth >= o.depth)
                continue;
            const VectorObject* closing = open[k];
            // A mask closes by being drawn again with the same matrix and no fringe, so it takes
            // off exactly the counts it added.
            maskWrites(kStencilDecr);
            Vector_DrawObject(data, *closing, m, g, draw, fringe, false);
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
            // Runs after the erase so that the reference value is the reduced count.
            maskTests(open.size());
        }
        bool isMask = o.clipDepth > 0;
        // A mask past the stencil's depth is left out rather than let the
        // count wrap; it is never drawn as artwork.
        if (isMask && open.size() >= kVectorMaxOpenMasks)
            continue;
        if (isMask) {
            // Pushed before drawing, so the maskTests call after the draw already counts this
            // mask.
            open.push_back(&o);
            RenderStateCache::SetRenderState(RS_STENCILENABLE, 1);
            maskWrites(kStencilIncr);
        }
        // With no mask open the stencil test is switched off and artwork draws unrestricted.
        if (open.empty())
            RenderStateCache::SetRenderState(RS_STENCILENABLE, 0);
        // Masks are drawn without fringes, since fringe triangles would add counts outside the
        // shape and over its edges.
        Vector_DrawObject(data, o, m, g, draw, fringe, aa && !isMask);
        if (isMask)
            maskTests(open.size());
    }
    // Masks still open at the end of the frame are taken back out of the stencil, so their counts
    // do not reach later draws.
    while (!open.empty()) {
        maskWrites(kStencilDecr);
        Vector_DrawObject(data, *open.back(), m, g, draw, fringe, false);
        open.pop_back();
    }
    // Restored last, because closing the masks changes these states again.
    for (int i = 0; i < 6; ++i)
        RenderStateCache::SetRenderState(states[i], saved[i]);
    RenderStateCache::SetSamplerState(0, 2, savedU);
    RenderStateCache::SetSamplerState(0, 3, savedV);
}
