// Letterbox, view regions and mouse mapping.
#include "graphics/window_scaling.h"

#include <cmath>

#include "graphics/display.h"
#include "graphics/surfaces.h"

namespace {

ViewRegion s_regions[VIEW_REGION_COUNT];
PortScale s_portScale;
WindowRoomHooks s_room;

constexpr float kPi = 3.1415927f;

// In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
int Round(double v) { return static_cast<int>(std::nearbyint(v)); }

bool RoomSize(int* w, int* h) { return s_room.roomSize(w, h); }

// Window pixels of the letterboxed area.
void AreaSize(float* w, float* h)
{
    const DisplayState& d = GR_Display();
    AppSurfaceRect r = GR_GetAppSurfaceRect();
    *w = static_cast<float>(d.clientWidth - 2 * r.left);
    *h = static_cast<float>(d.clientHeight - 2 * r.top);
}

void WindowPosition(int device, int* x, int* y)
{
    *x = *y = 0;
    s_room.devicePosition(device, x, y);
}

}  // namespace

AppSurfaceRect GR_GetAppSurfaceRect()
{
    const DisplayState& d = GR_Display();
    const AppSurfaceState& app = GR_AppSurface();
    AppSurfaceRect r{0, 0, d.backWidth, d.backHeight};
    // The whole back buffer is used unless all of these hold; the size tests also keep the
    // divisions below from dividing by zero.
    if (!d.keepAspect || !app.usedThisFrame || app.width <= 0 || app.height <= 0)
        return r;
    float ws = static_cast<float>(app.width), hs = static_cast<float>(app.height);
    float wb = static_cast<float>(d.backWidth), hb = static_cast<float>(d.backHeight);
    float aspect = ws / hs;
    // The back buffer is taller in proportion than the surface, so the bars go above and below;
    // otherwise they go left and right. A 640 x 480 surface in 1920 x 1080 becomes 1440 wide, from
    // 240 to 1680.
    if (hb > wb / aspect) {
        float h = hs / ws * wb;
        r.top = static_cast<int>((hb - h) * 0.5f);
        r.bottom = static_cast<int>(r.top + h);
    } else {
        float w = hb * aspect;
        r.left = static_cast<int>((wb - w) * 0.5f);
        r.right = static_cast<int>(r.left + w);
    }
    return r;
}

void GR_Window_SetViewRegion(int i, float portX, float portY, float portW, float portH, float viewX, float viewY,
                             float viewW, float viewH, float angle)
{
    if (i < 0 || i >= VIEW_REGION_COUNT)
        return;
    // The struct holds the view fields before the port fields, the reverse of the parameter order,
    // so keep this list in struct order.
    s_regions[i] = ViewRegion{true, viewX, viewY, viewW, viewH, portX, portY, portW, portH, angle};
}

void GR_Window_ClearViewRegion(int i)
{
    // Only the flag is cleared; the old geometry stays in the record, so readers must test inUse.
    if (i >= 0 && i < VIEW_REGION_COUNT)
        s_regions[i].inUse = false;
}

void GR_Window_ResetViewRegions()
{
    for (ViewRegion& r : s_regions)
        r = ViewRegion();
}

// Not null for a valid index even when the region is unused.
const ViewRegion* GR_Window_GetViewRegion(int i) { return i >= 0 && i < VIEW_REGION_COUNT ? &s_regions[i] : nullptr; }

PortScale& GR_PortScale() { return s_portScale; }

WindowRoomHooks& GR_Window_RoomHooks() { return s_room; }

bool GR_Window_RoomSize(int* width, int* height) { return RoomSize(width, height); }

// Goes from window pixels to surface pixels, then to port units, to an offset within the port, and
// last to view units, turned about the view's centre.
bool GR_Window_ViewMouse(int i, int wx, int wy, int* rx, int* ry)
{
    const ViewRegion* r = GR_Window_GetViewRegion(i);
    if (r == nullptr || !r->inUse || r->portW == 0 || r->portH == 0)
        return false;
    const AppSurfaceState& app = GR_AppSurface();
    float areaW, areaH;
    AreaSize(&areaW, &areaH);
    if (areaW <= 0 || areaH <= 0 || s_portScale.x == 0 || s_portScale.y == 0)
        return false;
    // With a 640 surface shown 1280 wide and port scale 1, wx 400 gives 200. A portX of 100, portW
    // 640, viewW 320 and viewX 1000 then lead to u = 50 and room x 1050.
    int px = static_cast<int>(wx * (app.width / areaW) / s_portScale.x);
    int py = static_cast<int>(wy * (app.height / areaH) / s_portScale.y);
    px -= static_cast<int>(r->portX);
    py -= static_cast<int>(r->portY);
    float u = px * r->viewW / r->portW, v = py * r->viewH / r->portH;
    if (std::fabs(r->angle) < 0.01f) {
        *rx = Round(r->viewX + u);
        *ry = Round(r->viewY + v);
        return true;
    }
    // Negated to turn the opposite way from GR_Window_MapRoomToPort. At angle 90 an offset of (10,
    // 0) from the centre becomes (0, 10).
    float a = -r->angle * kPi / 180.0f;
    float du = u - r->viewW / 2, dv = v - r->viewH / 2;
    *rx = Round(r->viewX + r->viewW / 2 + std::cos(a) * du + std::sin(a) * dv);
    *ry = Round(r->viewY + r->viewH / 2 - std::sin(a) * du + std::cos(a) * dv);
    return true;
}

void GR_Window_ToRoom(int wx, int wy, int* rx, int* ry)
{
    AppSurfaceRect box = GR_GetAppSurfaceRect();
    wx -= box.left;
    wy -= box.top;
    int roomW = 0, roomH = 0;
    bool room = RoomSize(&roomW, &roomH);
    if (room) {
        int lowest = -1;
        // Only the first 8 regions are tried, highest first, so where views overlap the higher
        // number wins. `lowest` ends as the smallest usable index, unless an earlier hit returns.
        for (int i = 7; i >= 0; --i) {
            const ViewRegion& r = s_regions[i];
            if (!r.inUse || !s_room.viewOnAppSurface(i))
                continue;
            lowest = i;
            int x = 0, y = 0;
            if (!GR_Window_ViewMouse(i, wx, wy, &x, &y))
                continue;
            // The far edges are excluded, so a point on the border of two adjoining views belongs
            // to just one of them.
            if (r.viewX <= x && x < r.viewX + r.viewW && r.viewY <= y && y < r.viewY + r.viewH) {
                *rx = x;
                *ry = y;
                return;
            }
        }
        // Outside every view: through the lowest-numbered one; a region
        // that cannot map leaves the point in window pixels.
        if (lowest >= 0) {
            *rx = wx;
            *ry = wy;
            GR_Window_ViewMouse(lowest, wx, wy, rx, ry);
            return;
        }
    }
    float areaW, areaH;
    AreaSize(&areaW, &areaH);
    // Without a usable view the room is stretched over the letterboxed area: a 640 room in 1280
    // pixels gives a factor of 0.5. With no room the factor is 1 and only the letterbox offset has
    // been removed.
    double fx = room && areaW > 0 ? roomW / static_cast<double>(areaW) : 1.0;
    double fy = room && areaH > 0 ? roomH / static_cast<double>(areaH) : 1.0;
    *rx = static_cast<int>(wx * fx);
    *ry = static_cast<int>(wy * fy);
}

void GR_Window_MapRoomToPort(int i, float x, float y, int* px, int* py)
{
    *px = Round(x);
    *py = Round(y);
    const ViewRegion* r = GR_Window_GetViewRegion(i);
    if (r == nullptr || !r->inUse || r->viewW == 0 || r->viewH == 0)
        return;
    // The reverse scaling of GR_Window_ViewMouse: x 1050 with viewX 1000, viewW 320 and portW 640
    // gives u = 100, and a portX of 100 makes that 200. The result is in port units, as
    // s_portScale is not applied.
    float u = (x - r->viewX) * r->portW / r->viewW, v = (y - r->viewY) * r->portH / r->viewH;
    if (std::fabs(r->angle) < 0.01f) {
        *px = Round(r->portX + u);
        *py = Round(r->portY + v);
        return;
    }
    float a = r->angle * kPi / 180.0f;
    float du = u - r->portW / 2, dv = v - r->portH / 2;
    *px = Round(r->portX + r->portW / 2 + std::cos(a) * du + std::sin(a) * dv);
    *py = Round(r->portY + r->portH / 2 - std::sin(a) * du + std::cos(a) * dv);
}

void GR_Window_GetDeviceMouse(int device, int* x, int* y)
{
    *x = *y = 0;
    if (device < 0 || device > 9)
        return;
    int wx, wy;
    WindowPosition(device, &wx, &wy);
    int w, h;
    // Tested here because GR_Window_ToRoom would take off the letterbox offset even without a
    // room; this path returns the plain window position.
    if (!RoomSize(&w, &h)) {
        *x = wx;
        *y = wy;
        return;
    }
    GR_Window_ToRoom(wx, wy, x, y);
}

// Gives window pixels, not room units, and asks the hook afresh on each call.
int GR_Window_GetMouseX()
{
    int x, y;
    WindowPosition(0, &x, &y);
    return x;
}

int GR_Window_GetMouseY()
{
    int x, y;
    WindowPosition(0, &x, &y);
    return y;
}

namespace {

// Device 0 through one view; (0, 0) when the view's region cannot map it.
void ViewMouse(int view, int* rx, int* ry)
{
    int wx, wy;
    *rx = *ry = 0;
    WindowPosition(0, &wx, &wy);
    AppSurfaceRect box = GR_GetAppSurfaceRect();
    // The letterbox offset comes off here because GR_Window_ViewMouse expects a point relative to
    // it. That call leaves its outputs alone on failure, which is why they are zeroed first.
    GR_Window_ViewMouse(view, wx - box.left, wy - box.top, rx, ry);
}

}  // namespace

int GR_Window_ViewMouseX(int view)
{
    int x, y;
    ViewMouse(view, &x, &y);
    return x;
}

int GR_Window_ViewMouseY(int view)
{
    int x, y;
    ViewMouse(view, &x, &y);
    return y;
}
