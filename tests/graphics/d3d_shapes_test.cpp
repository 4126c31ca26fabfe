// 3D shapes on the recording device against a Python generator written from
// the shape rules: every draw's type and every vertex's position, normal and
// uv; the repeat setting is restored afterwards.
#include <cmath>
#include <sstream>

#include "graphics/d3d/primitive3d.h"
#include "graphics_fixture.h"
#include "python_numbers.h"

namespace {

using D3DShapesTest = RecordingFixture;

// Prints, per primitive, "P type count" and then count lines of
// x y z nx ny nz u v, in float32 like the renderer.
const char* const kShapeGenerator = R"PY(
import numpy as np
f = np.float32
PI = f(3.1415927)
out = []
def prim(kind, verts):
    out.append('P %d %d' % (kind, len(verts)))
    for v in verts:
        out.append(' '.join('%.6f' % float(c) for c in v))
def circle(steps, x1, y1, x2, y2):
    steps = min(max(steps, 3), 128)
    ang = [f(2) * f(i) * PI / f(steps) for i in range(steps + 1)]
    c = [f(np.cos(a)) for a in ang]; s = [f(np.sin(a)) for a in ang]
    cx, cy, rx, ry = (f(x1) + f(x2)) / 2, (f(y1) + f(y2)) / 2, (f(x2) - f(x1)) / 2, (f(y2) - f(y1)) / 2
    return steps, c, s, cx, cy, rx, ry
def block(x1, y1, z1, x2, y2, z2, h, v):
    faces = [((0,0,-1), [(x1,y1,z1,0,0),(x1,y2,z1,0,v),(x2,y2,z1,h,v),(x2,y2,z1,h,v),(x2,y1,z1,h,0),(x1,y1,z1,0,0)]),
             ((0,0,1), [(x1,y1,z2,0,0),(x2,y1,z2,h,0),(x2,y2,z2,h,v),(x2,y2,z2,h,v),(x1,y2,z2,0,v),(x1,y1,z2,0,0)]),
             ((0,1,0), [(x1,y2,z1,0,0),(x1,y2,z2,0,v),(x2,y2,z2,h,v),(x2,y2,z2,h,v),(x2,y2,z1,h,0),(x1,y2,z1,0,0)]),
             ((1,0,0), [(x2,y2,z1,0,0),(x2,y2,z2,0,v),(x2,y1,z2,h,v),(x2,y1,z2,h,v),(x2,y1,z1,h,0),(x2,y2,z1,0,0)]),
             ((0,-1,0), [(x2,y1,z1,0,0),(x2,y1,z2,0,v),(x1,y1,z2,h,v),(x1,y1,z2,h,v),(x1,y1,z1,h,0),(x2,y1,z1,0,0)]),
             ((-1,0,0), [(x1,y1,z1,0,0),(x1,y1,z2,0,v),(x1,y2,z2,h,v),(x1,y2,z2,h,v),(x1,y2,z1,h,0),(x1,y1,z1,0,0)])]
    prim(4, [(p[0],p[1],p[2],n[0],n[1],n[2],p[3],p[4]) for n, ps in faces for p in ps])
def bottom(k, z1):
    steps, c, s, cx, cy, rx, ry = k
    prim(6, [(cx,cy,z1,0,0,-1,0,0)] + [(c[i]*rx+cx, s[i]*ry+cy, z1, 0,0,-1,0,0) for i in range(steps, -1, -1)])
def cylinder(x1, y1, z1, x2, y2, z2, h, v, closed, steps):
    k = circle(steps, x1, y1, x2, y2); steps, c, s, cx, cy, rx, ry = k
    if closed:
        prim(6, [(cx,cy,z2,0,0,1,0,v)] + [(c[i]*rx+cx, s[i]*ry+cy, z2, 0,0,1,0,v) for i in range(steps + 1)])
    vs = []
    for i in range(steps + 1):
        u = f(i) * f(h) / f(steps)
        vs.append((c[i]*rx+cx, s[i]*ry+cy, z2, c[i], s[i], 0, u, v))
        vs.append((c[i]*rx+cx, s[i]*ry+cy, z1, c[i], s[i], 0, u, 0))
    prim(5, vs)
    if closed: bottom(k, z1)
def cone(x1, y1, z1, x2, y2, z2, h, v, closed, steps):
    k = circle(steps, x1, y1, x2, y2); steps, c, s, cx, cy, rx, ry = k
    vs = []
    for i in range(steps + 1):
        u = f(i) * f(h) / f(steps)
        vs.append((cx, cy, z2, 0, 0, 1, u, v))
        vs.append((c[i]*rx+cx, s[i]*ry+cy, z1, c[i], s[i], 0, u, 0))
    prim(5, vs)
    if closed: bottom(k, z1)
def ellipsoid(x1, y1, z1, x2, y2, z2, h, v, steps):
    steps, c, s, cx, cy, rx, ry = circle(steps, x1, y1, x2, y2)
    cz, rz = (f(z1) + f(z2)) / 2, (f(z2) - f(z1)) / 2
    rings = (steps + 1) // 2
    for r in range(rings):
        a = [f(r) * PI / f(rings), f(r + 1) * PI / f(rings)]
        vv = [f(r) * f(v) / f(rings), f(r + 1) * f(v) / f(rings)]
        vs = []
        for j in range(steps + 1):
            for e in range(2):
                sa, ca = f(np.sin(a[e])), f(np.cos(a[e]))
                nx, ny = c[j] * sa, s[j] * sa
                vs.append((nx*rx+cx, ny*ry+cy, ca*rz+cz, nx, ny, ca, f(j) * f(h) / f(steps), vv[e]))
        prim(5, vs)
def wall(x1, y1, z1, x2, y2, z2, h, v):
    L = f(np.sqrt(f(x2-x1)**2 + f(y2-y1)**2))
    if L == 0: return
    n = ((y2-y1)/L, -(x2-x1)/L, 0)
    prim(6, [(x1,y1,z1,*n,0,0),(x2,y2,z1,*n,h,0),(x2,y2,z2,*n,h,v),(x1,y1,z2,*n,0,v)])
def floor(x1, y1, z1, x2, y2, z2, h, v):
    L = f(np.sqrt(f(z2-z1)**2 + f(x2-x1)**2))
    if L == 0: return
    n = (-(z2-z1)/L, 0, (x2-x1)/L)
    prim(6, [(x1,y1,z1,*n,0,0),(x1,y2,z1,*n,0,v),(x2,y2,z2,*n,h,v),(x2,y1,z2,*n,h,0)])
)PY";

// Pairs one generator call with the renderer call that must give the same primitives. The lambdas
// in the table capture nothing, so they convert to plain function pointers.
struct ShapeCase {
    // Appended to the script as a statement of its own, and used again as the failure label.
    const char* python;
    void (*draw)();
};

// Both columns must carry the same numbers; the -1 after the six coordinates exists only on the
// C++ side. Steps 2 and 500 lie outside the 3 to 128 range the generator clamps to. The wall from
// (5, 5) to (5, 5) and the floor with equal x and equal z have length 0, so they expect no draw at
// all.
const ShapeCase kCases[] = {
    {"block(1, 2, 3, 11, 22, 33, 2, 3)", [] { GR_3D_DrawBlock(1, 2, 3, 11, 22, 33, -1, 2, 3); }},
    {"cylinder(0, 0, 0, 20, 10, 30, 2, 1, True, 2)", [] { GR_3D_DrawCylinder(0, 0, 0, 20, 10, 30, -1, 2, 1, true, 2); }},
    {"cylinder(-5, -5, 0, 5, 5, 8, 1, 1, False, 500)", [] { GR_3D_DrawCylinder(-5, -5, 0, 5, 5, 8, -1, 1, 1, false, 500); }},
    {"cone(0, 0, 0, 10, 10, 20, 3, 2, True, 24)", [] { GR_3D_DrawCone(0, 0, 0, 10, 10, 20, -1, 3, 2, true, 24); }},
    {"ellipsoid(0, 0, 0, 10, 20, 30, 1, 1, 24)", [] { GR_3D_DrawEllipsoid(0, 0, 0, 10, 20, 30, -1, 1, 1, 24); }},
    {"ellipsoid(-1, -2, -3, 1, 2, 3, 2, 2, 25)", [] { GR_3D_DrawEllipsoid(-1, -2, -3, 1, 2, 3, -1, 2, 2, 25); }},
    {"wall(0, 0, 0, 30, 40, 10, 2, 1)", [] { GR_3D_DrawWall(0, 0, 0, 30, 40, 10, -1, 2, 1); }},
    {"wall(5, 5, 0, 5, 5, 10, 1, 1)", [] { GR_3D_DrawWall(5, 5, 0, 5, 5, 10, -1, 1, 1); }},
    {"floor(0, 0, 0, 30, 20, 40, 1, 2)", [] { GR_3D_DrawFloor(0, 0, 0, 30, 20, 40, -1, 1, 2); }},
    {"floor(3, 0, 7, 3, 20, 7, 1, 1)", [] { GR_3D_DrawFloor(3, 0, 7, 3, 20, 7, -1, 1, 1); }},
};

// Runs the generator once for all cases and reads its output as one flat list of numbers. A cursor
// then walks that list beside the recorded draws, so the script and the checking loop must visit
// kCases in the same order.
TEST_F(D3DShapesTest, VerticesEqualThePythonGenerator)
{
    std::string script = kShapeGenerator;
    // The E after each case marks its end even when the shape printed nothing, as with the
    // zero-length wall.
    for (const ShapeCase& c : kCases)
        script += std::string(c.python) + "\nout.append('E')\n";
    // The letters become -1 and -2 so that the output holds numbers only. A block then reads -1 4
    // 36, followed by 36 * 8 = 288 values and a -2.
    script += "print('\\n'.join(out).replace('P', '-1').replace('E', '-2'))\n";
    std::vector<double> want;
    std::string error;
    ASSERT_TRUE(PythonNumbers(script, &want, &error)) << error;

    size_t at = 0;
    for (const ShapeCase& c : kCases) {
        SCOPED_TRACE(c.python);
        device.draws.clear();
        GR_State_SetRepeat(false);
        FlushBatch();
        c.draw();
        FlushBatch();
        EXPECT_FALSE(GR_State_GetRepeat());
        size_t draw = 0;
        // The cursor stands at the start of a record here, so a coordinate or normal of -1 inside
        // one is not taken for a header.
        while (at < want.size() && want[at] == -1.0) {
            const int type = static_cast<int>(want[at + 1]), count = static_cast<int>(want[at + 2]);
            at += 3;
            // Asserted before indexing, since the device may hold fewer draws than the script
            // expects.
            ASSERT_LT(draw, device.draws.size());
            const RecordedDraw& d = device.draws[draw++];
            EXPECT_EQ(d.type, type);
            // Has to be fatal, because the loop below reads count vertices out of the recorded
            // bytes.
            ASSERT_EQ(d.count, count);
            const auto* v = reinterpret_cast<const VertexPosNormalColourUV*>(d.bytes.data());
            for (int i = 0; i < count; ++i, at += 8) {
                const float got[8] = {v[i].x, v[i].y, v[i].z, v[i].nx, v[i].ny, v[i].nz, v[i].u, v[i].v};
                // The script prints six decimals and both sides round in float32, so the fields
                // are compared within 2e-4 and not exactly.
                for (int k = 0; k < 8; ++k)
                    ASSERT_NEAR(got[k], want[at + k], 2e-4) << "vertex " << i << " field " << k;
                // The vertex colour is expected with its lowest bit cleared: 0xFFFFFFFF would
                // appear as 0xFFFFFFFE.
                EXPECT_EQ(v[i].colour, GR_GetDrawColourDevice() & ~1u);
            }
        }
        // Catches draws beyond those the generator listed, which the loop above does not look at.
        EXPECT_EQ(draw, device.draws.size());
        ASSERT_LT(at, want.size());
        // Steps over the end mark, leaving the cursor on the next case's first header.
        EXPECT_EQ(want[at++], -2.0);
    }
    EXPECT_EQ(at, want.size());
}

// Checks vertex counts against figures worked out by hand, independently of the generator.
TEST_F(D3DShapesTest, StepsAndRingCountsFollowTheClampAndTheRingRule)
{
    struct Case {
        void (*draw)();
        // One entry per recorded draw, in drawing order.
        std::vector<int> counts;
    };
    // Steps 2 becomes 3, and an open side strip has 2 * (3 + 1) = 8 vertices. Steps 500 becomes
    // 128: each cap is a centre plus 129 rim points, 130, and the strip has 258. An ellipsoid has
    // (steps + 1) / 2 rings of 2 * (steps + 1) vertices, so 24 gives 12 of 50 and 25 gives 13 of
    // 52.
    const Case cases[] = {
        {[] { GR_3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, false, 2); }, {8}},
        {[] { GR_3D_DrawCylinder(0, 0, 0, 1, 1, 1, -1, 1, 1, true, 500); }, {130, 258, 130}},
        {[] { GR_3D_DrawEllipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 24); }, std::vector<int>(12, 50)},
        {[] { GR_3D_DrawEllipsoid(0, 0, 0, 1, 1, 1, -1, 1, 1, 25); }, std::vector<int>(13, 52)},
    };
    for (const Case& c : cases) {
        device.draws.clear();
        c.draw();
        FlushBatch();
        std::vector<int> got;
        for (const RecordedDraw& d : device.draws)
            got.push_back(d.count);
        // Comparing whole lists checks the number and order of the draws as well as their sizes.
        EXPECT_EQ(got, c.counts);
    }
}

TEST_F(D3DShapesTest, RepeatIsOnWhileAShapeDrawsAndRestoredAfter)
{
    GR_State_SetRepeat(false);
    FlushBatch();
    // Cleared after the flush, so that the entries found below come from the block.
    device.samplerLog.clear();
    // The repeats of 2 and 3 take the texture coordinates past 1, where wrapping makes a
    // difference.
    GR_3D_DrawBlock(0, 0, 0, 1, 1, 1, -1, 2, 3);
    FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    // Address u of stage 0 was set to wrap (0) for the draw and back after.
    bool wrapped = false;
    // One matching entry at any position is enough, since a later one is expected to set the
    // address back.
    for (const auto& [key, value] : device.samplerLog)
        if (key == 2 && value == 0)
            wrapped = true;
    EXPECT_TRUE(wrapped);
    EXPECT_FALSE(GR_State_GetRepeat());
}

}  // namespace
