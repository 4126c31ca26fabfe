// Point and rectangle tests against rectangles, triangles and circles.
#include <algorithm>
#include <cmath>

#include "script/builtin_variables.h"
#include "world/builtins/game_builtins.h"

namespace {

// Tests points and rectangles against rectangles, triangles and circles. Each built-in loads its
// arguments as floats into a Reals array in script order and computes on that. Point tests answer
// 0 or 1; rectangle tests answer 1 for wholly inside, 2 for partly inside and 0 otherwise.
template <int N>
struct Reals {
    float v[N];
    Reals(int argc, RValue* args)
    {
        BuiltinReader<N> a(argc, args);
        for (int i = 0; i < N; ++i)
            v[i] = a.F(i);
    }
};

bool InTriangle(float px, float py, float x1, float y1, float x2, float y2, float x3, float y3)
{
    float ax = x2 - x1, ay = y2 - y1, bx = x3 - x1, by = y3 - y1, qx = px - x1, qy = py - y1;
    float aa = ax * ax + ay * ay, ab = ax * bx + ay * by, bb = bx * bx + by * by;
    float pa = qx * ax + qy * ay, pb = qx * bx + qy * by;
    // Solves q = s*a + t*b, the point's shares along the two sides from corner 1. With corners
    // (0,0), (10,0), (0,10) and point (2,3), s is 0.2 and t is 0.3; their sum 0.5 is below 1, so
    // the point is inside.
    float inv = 1.0f / (aa * bb - ab * ab);
    float t = (aa * pb - pa * ab) * inv;
    float s = (pa * bb - pb * ab) * inv;
    // The strict test on the sum leaves out points on the side from corner 2 to corner 3.
    return t >= 0 && s >= 0 && s + t < 1;
}

void SetNumber(RValue* result, double v) { BuiltinVar_SetReal(result, v); }

}  // namespace

BUILTIN(F_PointInRectangle)
{
    Reals<6> r(argc, args);
    const float* v = r.v;
    SetNumber(result, v[2] <= v[0] && v[0] <= v[4] && v[3] <= v[1] && v[1] <= v[5] ? 1 : 0);
}

BUILTIN(F_PointInCircle)
{
    Reals<5> r(argc, args);
    const float* v = r.v;
    float dx = v[0] - v[2], dy = v[1] - v[3];
    SetNumber(result, v[4] >= std::sqrt(dx * dx + dy * dy) ? 1 : 0);
}

BUILTIN(F_PointInTriangle)
{
    Reals<8> r(argc, args);
    const float* v = r.v;
    SetNumber(result, InTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

BUILTIN(F_RectangleInRectangle)
{
    Reals<8> r(argc, args);
    const float* v = r.v;
    float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]), st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
    float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]), dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
    // Touching edges count as overlap: spans 0 to 10 and 10 to 20 get past this exit and answer 2.
    if (sr < dl || dr < sl || sb < dt || db < st)
        return SetNumber(result, 0);
    SetNumber(result, sl >= dl && sr <= dr && st >= dt && sb <= db ? 1 : 2);
}

BUILTIN(F_RectangleInTriangle)
{
    Reals<10> r(argc, args);
    const float* v = r.v;
    const float corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
    int inside = 0;
    for (const auto& c : corners)
        inside += InTriangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9]) ? 1 : 0;
    SetNumber(result, inside == 4 ? 1 : (inside > 0 ? 2 : 0));
}

BUILTIN(F_RectangleInCircle)
{
    Reals<7> r(argc, args);
    const float* v = r.v;
    float cx = v[4], cy = v[5], rr = v[6] * v[6];
    // Clamping the centre to the rectangle gives the rectangle's nearest point. For corners (0,0)
    // and (10,10), centre (13,14) and radius 5, that is (10,10) at squared distance 25, equal to
    // rr, so the two still touch.
    float nx = std::min(std::max(v[0], cx), v[2]), ny = std::min(std::max(v[1], cy), v[3]);
    auto d2 = [&](float x, float y) {
        float dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy;
    };
    if (d2(nx, ny) > rr)
        return SetNumber(result, 0);
    bool all = d2(v[0], v[1]) <= rr && d2(v[2], v[1]) <= rr && d2(v[2], v[3]) <= rr && d2(v[0], v[3]) <= rr;
    SetNumber(result, all ? 1 : 2);
}
