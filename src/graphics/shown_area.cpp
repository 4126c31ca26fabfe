// The part of the drawing plane the screen can show. While the room view's
// own camera is in force that is its bounds; a camera moved by script (or 3D
// mode) shows whatever the view volume meets. World x view x projection maps
// a point (u, v) of the plane at depth z to clip space linearly, so what the
// volume meets is the convex polygon where -w <= x, y, z <= w, found by
// cutting a very large square with those six half-planes.
#include "graphics/shown_area.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/mode3d.h"
#include "graphics/render_state.h"

namespace {

// How many repeats one draw takes at the most, as a square of this many
// across.
constexpr double kMostRepeats = 1000.0;
// Half the side of the square that is cut: far beyond any drawing
// coordinate, so a polygon reaching it shows an unbounded plane.
constexpr double kFar = 1e12;

struct Box {
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    bool any = false;
    void Add(double x, double y)
    {
        const double p[2] = {x, y};
        for (int k = 0; k < 2; ++k) {
            lo[k] = any ? std::min(lo[k], p[k]) : p[k];
            hi[k] = any ? std::max(hi[k], p[k]) : p[k];
        }
        any = true;
    }
};

ViewRect Fit(double l, double t, double r, double b)
{
    auto fit = [](double v) { return static_cast<int>(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); };
    return ViewRect{fit(std::floor(l)), fit(std::floor(t)), fit(std::ceil(r)), fit(std::ceil(b))};
}

// Clip coordinates of the plane's point (u, v): u * a + v * b + c.
struct PlaneMap {
    double a[4], b[4], c[4];
    double At(int k, double u, double v) const { return u * a[k] + v * b[k] + c[k]; }
};

PlaneMap MapOfPlane(double z)
{
    const Matrix& m = Render_GetMatrices()[MATRIX_WVP];
    PlaneMap p;
    for (int k = 0; k < 4; ++k) {
        p.a[k] = m.m[0][k];
        p.b[k] = m.m[1][k];
        p.c[k] = z * m.m[2][k] + m.m[3][k];
    }
    return p;
}

// A convex polygon of the plane, cut down one half-plane at a time.
struct Polygon {
    static constexpr int kMost = 16;  // 4 corners, and each cut adds one at most
    double u[kMost], v[kMost];
    int n = 0;

    static Polygon Square()
    {
        Polygon p;
        const double su[4] = {-kFar, kFar, kFar, -kFar}, sv[4] = {-kFar, -kFar, kFar, kFar};
        for (int i = 0; i < 4; ++i)
            p.u[i] = su[i], p.v[i] = sv[i];
        p.n = 4;
        return p;
    }
    // Keeps the part where ka * u + kb * v + kc >= 0.
    void Cut(double ka, double kb, double kc)
    {
        Polygon out;
        for (int i = 0; i < n && out.n < kMost - 1; ++i) {
            const int j = (i + 1) % n;
            const double di = ka * u[i] + kb * v[i] + kc, dj = ka * u[j] + kb * v[j] + kc;
            if (di >= 0) {
                out.u[out.n] = u[i];
                out.v[out.n++] = v[i];
            }
            if ((di < 0) != (dj < 0)) {
                const double t = di / (di - dj);
                out.u[out.n] = u[i] + t * (u[j] - u[i]);
                out.v[out.n++] = v[i] + t * (v[j] - v[i]);
            }
        }
        *this = out;
    }
    Box Bounds() const
    {
        Box box;
        for (int i = 0; i < n; ++i)
            box.Add(u[i], v[i]);
        return box;
    }
};

// What the view volume meets of the plane.
Polygon Visible(const PlaneMap& p)
{
    Polygon poly = Polygon::Square();
    for (int k = 0; k < 3 && poly.n > 0; ++k) {
        poly.Cut(p.a[3] - p.a[k], p.b[3] - p.b[k], p.c[3] - p.c[k]);  // x <= w
        poly.Cut(p.a[3] + p.a[k], p.b[3] + p.b[k], p.c[3] + p.c[k]);  // -w <= x
    }
    return poly;
}

// Drops the far part of `poly` where a repeat `step` apart shows smaller
// than a pixel. Where x / w lies in [-1, 1], moving by (du, dv) moves x / w
// by at most (|dx| + |dw|) / w, so beyond the w found below a whole repeat
// fits inside one pixel of the viewport either way. When no part of the
// polygon is that near (an orthographic view, or repeats smaller than a
// pixel throughout) nothing is dropped.
void DropSubpixel(const PlaneMap& p, const double step[2], Polygon* poly)
{
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GR_GetViewport(&vx, &vy, &vw, &vh);
    auto reach = [&](int k) {
        return (std::fabs(p.a[k]) + std::fabs(p.a[3])) * step[0] + (std::fabs(p.b[k]) + std::fabs(p.b[3])) * step[1];
    };
    const double far = std::max(std::max(vw, 1) / 2.0 * reach(0), std::max(vh, 1) / 2.0 * reach(1));
    double nearest = INFINITY;
    for (int i = 0; i < poly->n; ++i)
        nearest = std::min(nearest, p.At(3, poly->u[i], poly->v[i]));
    if (std::isfinite(far) && far > nearest)
        poly->Cut(-p.a[3], -p.b[3], far - p.c[3]);  // w <= far
}

// Where the screen's centre meets the plane, kept inside `box` (the box's
// middle when it meets it nowhere in front of the eye).
void CentreIn(const PlaneMap& p, const Box& box, double out[2])
{
    const double det = p.a[0] * p.b[1] - p.b[0] * p.a[1];
    double u = (p.b[0] * p.c[1] - p.b[1] * p.c[0]) / det, v = (p.a[1] * p.c[0] - p.a[0] * p.c[1]) / det;
    const bool found = std::isfinite(u) && std::isfinite(v) && p.At(3, u, v) > 0;
    for (int k = 0; k < 2; ++k) {
        const double c = found ? (k == 0 ? u : v) : (box.lo[k] + box.hi[k]) / 2;
        out[k] = std::clamp(c, box.lo[k], box.hi[k]);
    }
}

// Repeats `step` apart over `box`, as the tiled draws count them.
double Repeats(const Box& box, const double step[2])
{
    double count = 1;
    for (int k = 0; k < 2; ++k)
        if (step[k] > 0)
            count *= (box.hi[k] - box.lo[k]) / step[k] + 3;
    return count;
}

Box Joined(Box box, const ViewRect& view)
{
    box.Add(view.left, view.top);
    box.Add(view.right, view.bottom);
    return box;
}

// `shown` with the room view's area, shrunk about the screen's centre as
// far as it takes to keep the repeats within kMostRepeats squared; the room
// view's area is kept whole.
Box LimitRepeats(const PlaneMap& p, const Box& shown, const ViewRect& view, const double step[2])
{
    constexpr double kBudget = kMostRepeats * kMostRepeats;
    if (Repeats(Joined(shown, view), step) <= kBudget)
        return Joined(shown, view);
    double centre[2];
    CentreIn(p, shown, centre);
    auto scaled = [&](double f) {
        Box b = shown;
        for (int k = 0; k < 2; ++k) {
            b.lo[k] = centre[k] - (centre[k] - shown.lo[k]) * f;
            b.hi[k] = centre[k] + (shown.hi[k] - centre[k]) * f;
        }
        return Joined(b, view);
    };
    double fits = 0, over = 1;
    for (int i = 0; i < 64; ++i) {
        const double f = (fits + over) / 2;
        (Repeats(scaled(f), step) <= kBudget ? fits : over) = f;
    }
    return scaled(fits);
}

ViewRect Shown(const ViewRect& view, double z, const double step[2])
{
    const PlaneMap p = MapOfPlane(z);
    Polygon poly = Visible(p);
    const bool repeated = step[0] > 0 || step[1] > 0;
    if (repeated && poly.n > 0)
        DropSubpixel(p, step, &poly);
    const Box shown = poly.Bounds();
    if (!repeated)
        return shown.any ? Fit(shown.lo[0], shown.lo[1], shown.hi[0], shown.hi[1]) : ViewRect{0, 0, -1, -1};
    // A repeated draw covers at least what the room view's area holds.
    if (!shown.any)
        return view;
    const Box b = LimitRepeats(p, shown, view, step);
    return Fit(b.lo[0], b.lo[1], b.hi[0], b.hi[1]);
}

}  // namespace

bool GR_ViewBoundsHold()
{
    return !GR_3D_IsEnabled() && !GR_GetProjectionState().scriptOrthographic && GR_ViewMatricesKept();
}

ViewRect GR_GetShownArea(const ViewRect& viewArea, double stepX, double stepY)
{
    if (GR_ViewBoundsHold())
        return viewArea;
    const double step[2] = {stepX > 0 ? stepX : 0, stepY > 0 ? stepY : 0};
    return Shown(viewArea, GR_3D_GetDepth(), step);
}

ViewRect GR_GetShownAreaAt(const ViewRect& viewArea, float z)
{
    if (GR_ViewBoundsHold())
        return viewArea;
    const double step[2] = {0, 0};
    return Shown(viewArea, z, step);
}
