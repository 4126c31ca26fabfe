// The part of the drawing plane the screen can show. While the room view's
// own camera is in force that is its bounds; a camera moved by script (or 3D
// mode) shows whatever the view volume meets, found by taking the volume's
// corners back through the inverse of world x view x projection.
#include "graphics/shown_area.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "graphics/mode3d.h"
#include "graphics/render_state.h"

namespace {

// How far, in view sizes, a repeated draw reaches from the screen's centre,
// and how many repeats it takes across at the most.
constexpr double kRepeatReach = 4.0;
constexpr double kMostRepeats = 1000.0;
constexpr double kUnbounded = 1e300;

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

// The point of clip space (x, y, z) taken back to drawing coordinates;
// false when it lies at or behind the eye.
bool Unproject(const double inv[16], double x, double y, double z, double out[3])
{
    const double p[4] = {x, y, z, 1.0};
    double q[4] = {0, 0, 0, 0};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            q[c] += p[r] * inv[r * 4 + c];
    if (!(q[3] > 0.0) || !std::isfinite(q[0] / q[3]) || !std::isfinite(q[1] / q[3]) || !std::isfinite(q[2] / q[3]))
        return false;
    for (int k = 0; k < 3; ++k)
        out[k] = q[k] / q[3];
    return true;
}

// Where the segment a-b crosses the plane at depth z, added to `box`.
void Cross(const double a[3], const double b[3], double z, Box* box)
{
    if ((a[2] - z) * (b[2] - z) > 0.0)
        return;
    if (a[2] == b[2]) {
        box->Add(a[0], a[1]);
        box->Add(b[0], b[1]);
        return;
    }
    const double t = (z - a[2]) / (b[2] - a[2]);
    box->Add(a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]));
}

// What the current matrices show of the plane at depth z, kept to a window
// of half[k] about the screen's centre on each axis.
ViewRect Shown(const ViewRect& view, double z, const double half[2])
{
    // The view volume spans clip x, y in [-1, 1] and depth in [-1, 1] (the
    // wider of the two depth conventions, so nothing shown is missed). The
    // plane meets it in a convex shape whose corners lie on its edges.
    double inv[16], corner[8][3];
    bool volume = Matrix_InvertExact(Render_GetMatrices()[MATRIX_WVP], inv);
    for (int i = 0; i < 8 && volume; ++i)
        volume = Unproject(inv, i & 1 ? 1.0 : -1.0, i & 2 ? 1.0 : -1.0, i & 4 ? 1.0 : -1.0, corner[i]);
    if (!volume) {
        const double cx = (double(view.left) + view.right) / 2, cy = (double(view.top) + view.bottom) / 2;
        return Fit(cx - half[0], cy - half[1], cx + half[0], cy + half[1]);
    }
    Box shown;
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit))
                Cross(corner[i], corner[i | bit], z, &shown);
    if (!shown.any)
        return ViewRect{0, 0, -1, -1};
    // The window is centred where the screen's centre meets the plane (else
    // on the shape's middle).
    double nearC[3], farC[3];
    Box centre;
    if (Unproject(inv, 0, 0, -1, nearC) && Unproject(inv, 0, 0, 1, farC))
        Cross(nearC, farC, z, &centre);
    for (int k = 0; k < 2; ++k) {
        const double c = centre.any ? centre.lo[k] : (shown.lo[k] + shown.hi[k]) / 2;
        shown.lo[k] = std::max(shown.lo[k], c - half[k]);
        shown.hi[k] = std::min(shown.hi[k], c + half[k]);
    }
    return Fit(shown.lo[0], shown.lo[1], shown.hi[0], shown.hi[1]);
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
    const double size = std::max({double(viewArea.right) - viewArea.left, double(viewArea.bottom) - viewArea.top, 1.0});
    const double step[2] = {stepX, stepY};
    double half[2];
    for (int k = 0; k < 2; ++k)
        half[k] = step[k] > 0 ? std::min(kRepeatReach * size, kMostRepeats / 2 * step[k]) : kUnbounded;
    return Shown(viewArea, GR_3D_GetDepth(), half);
}

ViewRect GR_GetShownAreaAt(const ViewRect& viewArea, float z)
{
    if (GR_ViewBoundsHold())
        return viewArea;
    const double half[2] = {kUnbounded, kUnbounded};
    return Shown(viewArea, z, half);
}
