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

// Half the side of the square that is cut: far beyond any drawing
// coordinate, so a polygon reaching it shows an unbounded plane.
constexpr double kFar = 1e12;

ShownPlane MapOfPlane(double z)
{
    const Matrix& m = Render_GetMatrices()[MATRIX_WVP];
    ShownPlane p{};
    for (int k = 0; k < 4; ++k) {
        p.a[k] = m.m[0][k];
        p.b[k] = m.m[1][k];
        p.c[k] = z * m.m[2][k] + m.m[3][k];
    }
    int x = 0, y = 0;
    GR_GetViewport(&x, &y, &p.viewWidth, &p.viewHeight);
    return p;
}

PlanePolygon Square()
{
    PlanePolygon p;
    const double su[4] = {-kFar, kFar, kFar, -kFar}, sv[4] = {-kFar, -kFar, kFar, kFar};
    for (int i = 0; i < 4; ++i)
        p.u[i] = su[i], p.v[i] = sv[i];
    p.n = 4;
    return p;
}

// What the view volume meets of the plane, as its box.
void Bound(ShownPlane* p)
{
    PlanePolygon& poly = p->shown;
    poly = Square();
    for (int k = 0; k < 3 && poly.n > 0; ++k) {
        poly.Cut(p->a[3] - p->a[k], p->b[3] - p->b[k], p->c[3] - p->c[k]);  // x <= w
        poly.Cut(p->a[3] + p->a[k], p->b[3] + p->b[k], p->c[3] + p->c[k]);  // -w <= x
    }
    p->left = p->top = 0;
    p->right = p->bottom = -1;
    for (int i = 0; i < poly.n; ++i) {
        const bool first = i == 0;
        p->left = first ? poly.u[i] : std::min(p->left, poly.u[i]);
        p->right = first ? poly.u[i] : std::max(p->right, poly.u[i]);
        p->top = first ? poly.v[i] : std::min(p->top, poly.v[i]);
        p->bottom = first ? poly.v[i] : std::max(p->bottom, poly.v[i]);
    }
}

ViewRect Shown(const ViewRect& view, float z)
{
    if (GR_ViewBoundsHold())
        return view;
    const ShownPlane p = GR_GetShownPlane(z);
    if (p.right < p.left)
        return ViewRect{0, 0, -1, -1};
    auto fit = [](double v) { return static_cast<int>(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); };
    return ViewRect{fit(std::floor(p.left)), fit(std::floor(p.top)), fit(std::ceil(p.right)), fit(std::ceil(p.bottom))};
}

}  // namespace

void PlanePolygon::Cut(double ka, double kb, double kc)
{
    PlanePolygon out;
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

void PlanePolygon::CutToBox(double left, double top, double right, double bottom)
{
    Cut(1, 0, -left);
    Cut(-1, 0, right);
    Cut(0, 1, -top);
    Cut(0, -1, bottom);
}

bool GR_ViewBoundsHold()
{
    return !GR_3D_IsEnabled() && !GR_GetProjectionState().scriptOrthographic && GR_ViewMatricesKept();
}

ShownPlane GR_GetShownPlane(float z)
{
    ShownPlane p = MapOfPlane(z);
    Bound(&p);
    return p;
}

ViewRect GR_GetShownArea(const ViewRect& viewArea) { return Shown(viewArea, GR_3D_GetDepth()); }

ViewRect GR_GetShownAreaAt(const ViewRect& viewArea, float z) { return Shown(viewArea, z); }
