// Ready-made 3D shapes built from the primitive buffer: block, cylinder,
// cone, ellipsoid, wall and floor, drawn with texture repeat on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "graphics/batch.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/render_state.h"

namespace {

// Builds solid and flat shapes as triangle lists, strips and fans and feeds them through the
// shared primitive buffer. Every shape that draws holds a ShapeScope, which flushes the batch and
// turns texture repeat on for its lifetime. Round shapes take their points from a Circle fitted to
// the x and y extent, and the cylinder and cone share one bottom cap. Since the buffer is shared,
// each primitive is ended before the next begins.
constexpr float kPi = 3.1415927f;

/// Flushes, switches repeat on and gives the old setting back when done.
class ShapeScope {
public:
    // The old setting is read before the body changes it.
    ShapeScope() : m_repeat(GR_State_GetRepeat())
    {
        // Vertices queued earlier must be drawn with the repeat setting they were queued under.
        FlushBatch();
        GR_State_SetRepeat(true);
    }
    ~ShapeScope()
    {
        // The shape's own vertices have to go out while repeat is still on, so the flush comes
        // before the restore.
        FlushBatch();
        GR_State_SetRepeat(m_repeat);
    }
    ShapeScope(const ShapeScope&) = delete;
    ShapeScope& operator=(const ShapeScope&) = delete;

private:
    bool m_repeat;
};

struct Circle {
    int steps;
    std::vector<float> c, s;
    float cx, cy, rx, ry;
    // The step count is clamped, so 2 becomes 3 and 500 becomes 128. The radii keep their sign:
    // swapped corners give negative ones and mirror the outline.
    Circle(int requested, float x1, float y1, float x2, float y2)
        : steps(std::clamp(requested, 3, 128)), cx((x1 + x2) / 2), cy((y1 + y2) / 2), rx((x2 - x1) / 2), ry((y2 - y1) / 2)
    {
        // The loop includes the last step, giving steps + 1 entries; the final one lies on the
        // first point again but carries its own texture coordinate, which closes the seam.
        for (int i = 0; i <= steps; ++i) {
            const float angle = 2.0f * static_cast<float>(i) * kPi / static_cast<float>(steps);
            c.push_back(std::cos(angle));
            s.push_back(std::sin(angle));
        }
    }
    float X(int i) const { return c[i] * rx + cx; }
    float Y(int i) const { return s[i] * ry + cy; }
    // With 32 steps and a repeat of 2, step 16 gives 1 and step 32 gives 2.
    float U(int i, float hrepeat) const { return static_cast<float>(i) * hrepeat / static_cast<float>(steps); }
};

void BottomFan(const Circle& k, float z1, intptr_t texture)
{
    GR_3D_PrimitiveBegin(6, texture);
    GR_3D_PutVertex(k.cx, k.cy, z1, 0, 0, -1, 0, 0);
    // The rim runs backwards compared with the top cap, so that the bottom faces the other way.
    for (int i = k.steps; i >= 0; --i)
        GR_3D_PutVertex(k.X(i), k.Y(i), z1, 0, 0, -1, 0, 0);
    GR_3D_PrimitiveEnd();
}

struct Corner {
    float x, y, z, u, v;
};

/// A wall or floor: a fan of four corners whose normal (nx, ny, nz) is
/// divided by the length of its extent (a, b) in its plane; nothing when
/// that length is 0 (the open batch is flushed all the same).
void FlatShape(float a, float b, const Corner (&corners)[4], float nx, float ny, float nz, intptr_t texture)
{
    FlushBatch();
    const float length = std::sqrt(a * a + b * b);
    // The negated comparison also catches a NaN length, which a plain test for <= 0 would let
    // through.
    if (!(length > 0.0f) || !std::isfinite(length))
        return;
    ShapeScope scope;
    GR_3D_PrimitiveBegin(6, texture);
    // A wall from (0, 0) to (3, 4) has length 5 and gets the normal (0.8, -0.6, 0).
    for (const Corner& c : corners)
        GR_3D_PutVertex(c.x, c.y, c.z, nx / length, ny / length, nz / length, c.u, c.v);
    GR_3D_PrimitiveEnd();
}

}  // namespace

void GR_3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float h, float v)
{
    ShapeScope scope;
    struct Face {
        float n[3];
        Corner c[6];
    };
    // Each face is two triangles, so its first and third corners appear twice. Corners are not
    // shared between faces because each face needs its own normal; that makes 36 vertices in all.
    const Face faces[6] = {
        {{0, 0, -1}, {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z1, h, v}, {x2, y2, z1, h, v}, {x2, y1, z1, h, 0}, {x1, y1, z1, 0, 0}}},
        {{0, 0, 1}, {{x1, y1, z2, 0, 0}, {x2, y1, z2, h, 0}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x1, y2, z2, 0, v}, {x1, y1, z2, 0, 0}}},
        {{0, 1, 0}, {{x1, y2, z1, 0, 0}, {x1, y2, z2, 0, v}, {x2, y2, z2, h, v}, {x2, y2, z2, h, v}, {x2, y2, z1, h, 0}, {x1, y2, z1, 0, 0}}},
        {{1, 0, 0}, {{x2, y2, z1, 0, 0}, {x2, y2, z2, 0, v}, {x2, y1, z2, h, v}, {x2, y1, z2, h, v}, {x2, y1, z1, h, 0}, {x2, y2, z1, 0, 0}}},
        {{0, -1, 0}, {{x2, y1, z1, 0, 0}, {x2, y1, z2, 0, v}, {x1, y1, z2, h, v}, {x1, y1, z2, h, v}, {x1, y1, z1, h, 0}, {x2, y1, z1, 0, 0}}},
        {{-1, 0, 0}, {{x1, y1, z1, 0, 0}, {x1, y1, z2, 0, v}, {x1, y2, z2, h, v}, {x1, y2, z2, h, v}, {x1, y2, z1, h, 0}, {x1, y1, z1, 0, 0}}},
    };
    GR_3D_PrimitiveBegin(4, texture);
    for (const Face& f : faces)
        for (const Corner& c : f.c)
            GR_3D_PutVertex(c.x, c.y, c.z, f.n[0], f.n[1], f.n[2], c.u, c.v);
    GR_3D_PrimitiveEnd();
}

void GR_3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                        float vrepeat, bool closed, int steps)
{
    ShapeScope scope;
    const Circle k(steps, x1, y1, x2, y2);
    if (closed) {
        GR_3D_PrimitiveBegin(6, texture);
        // The whole cap has one texture coordinate, so it takes a single colour from the texture.
        GR_3D_PutVertex(k.cx, k.cy, z2, 0, 0, 1, 0, vrepeat);
        for (int i = 0; i <= k.steps; ++i)
            GR_3D_PutVertex(k.X(i), k.Y(i), z2, 0, 0, 1, 0, vrepeat);
        GR_3D_PrimitiveEnd();
    }
    GR_3D_PrimitiveBegin(5, texture);
    // Top and bottom vertices alternate along the strip: 32 steps give 66 vertices and 64
    // triangles.
    for (int i = 0; i <= k.steps; ++i) {
        GR_3D_PutVertex(k.X(i), k.Y(i), z2, k.c[i], k.s[i], 0, k.U(i, hrepeat), vrepeat);
        GR_3D_PutVertex(k.X(i), k.Y(i), z1, k.c[i], k.s[i], 0, k.U(i, hrepeat), 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed)
        BottomFan(k, z1, texture);
}

void GR_3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                    float vrepeat, bool closed, int steps)
{
    ShapeScope scope;
    const Circle k(steps, x1, y1, x2, y2);
    GR_3D_PrimitiveBegin(5, texture);
    for (int i = 0; i <= k.steps; ++i) {
        // The tip is repeated for every step so that each copy has its own u. Every second
        // triangle of the strip therefore has two corners at the tip and no area.
        GR_3D_PutVertex(k.cx, k.cy, z2, 0, 0, 1, k.U(i, hrepeat), vrepeat);
        GR_3D_PutVertex(k.X(i), k.Y(i), z1, k.c[i], k.s[i], 0, k.U(i, hrepeat), 0);
    }
    GR_3D_PrimitiveEnd();
    if (closed)
        BottomFan(k, z1, texture);
}

void GR_3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float hrepeat,
                         float vrepeat, int steps)
{
    ShapeScope scope;
    const Circle k(steps, x1, y1, x2, y2);
    const float cz = (z1 + z2) / 2, rz = (z2 - z1) / 2;
    // Half the step count, rounded up: 24 steps give 12 rings and 25 give 13.
    const int rings = (k.steps + 1) / 2;
    for (int r = 0; r < rings; ++r) {
        // The angles run from the z2 end (0) to the z1 end (pi). The second edge of one ring
        // equals the first edge of the next, so no gap opens between them.
        const float a[2] = {static_cast<float>(r) * kPi / static_cast<float>(rings),
                            static_cast<float>(r + 1) * kPi / static_cast<float>(rings)};
        const float vs[2] = {static_cast<float>(r) * vrepeat / static_cast<float>(rings),
                             static_cast<float>(r + 1) * vrepeat / static_cast<float>(rings)};
        // Each ring is a strip of its own with at most 258 vertices, well within the buffer
        // capacity.
        GR_3D_PrimitiveBegin(5, texture);
        for (int j = 0; j <= k.steps; ++j)
            for (int e = 0; e < 2; ++e) {
                const float sa = std::sin(a[e]), ca = std::cos(a[e]);
                // The normal is the point on the unit sphere; the radii stretch the position
                // alone.
                const float nx = k.c[j] * sa, ny = k.s[j] * sa;
                GR_3D_PutVertex(nx * k.rx + k.cx, ny * k.ry + k.cy, ca * rz + cz, nx, ny, ca, k.U(j, hrepeat), vs[e]);
            }
        GR_3D_PrimitiveEnd();
    }
}

void GR_3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float h, float v)
{
    const Corner corners[4] = {{x1, y1, z1, 0, 0}, {x2, y2, z1, h, 0}, {x2, y2, z2, h, v}, {x1, y1, z2, 0, v}};
    // The length is taken in the xy plane, so a wall with height but no horizontal extent draws
    // nothing.
    FlatShape(x2 - x1, y2 - y1, corners, y2 - y1, -(x2 - x1), 0, texture);
}

void GR_3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, intptr_t texture, float h, float v)
{
    // The x1 edge lies at z1 and the x2 edge at z2, so differing heights make a slope along x.
    const Corner corners[4] = {{x1, y1, z1, 0, 0}, {x1, y2, z1, 0, v}, {x2, y2, z2, h, v}, {x2, y1, z2, h, 0}};
    // A level floor with x2 greater than x1 gets the normal (0, 0, 1).
    FlatShape(z2 - z1, x2 - x1, corners, -(z2 - z1), 0, x2 - x1, texture);
}
