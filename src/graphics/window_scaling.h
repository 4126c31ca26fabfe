// Where the application surface lands in the back buffer (letterboxed when
// the aspect ratio is kept), the table of view regions drawn this frame, and
// the mappings between window, room and surface positions built on them.
#pragma once

#include <cstdint>

struct AppSurfaceRect {
    int left, top, right, bottom;
};
AppSurfaceRect GR_GetAppSurfaceRect();

struct ViewRegion {
    bool inUse = false;
    float viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    float portX = 0, portY = 0, portW = 0, portH = 0;
    float angle = 0;
};
constexpr int VIEW_REGION_COUNT = 32;
void GR_Window_SetViewRegion(int i, float portX, float portY, float portW, float portH, float viewX, float viewY,
                             float viewW, float viewH, float angle);
void GR_Window_ClearViewRegion(int i);
void GR_Window_ResetViewRegions();
const ViewRegion* GR_Window_GetViewRegion(int i);

/// Factor from view-port units to application-surface pixels.
struct PortScale {
    float x = 1, y = 1;
};
PortScale& GR_PortScale();

/// What the mappings read of the current room and the mouse devices,
/// installed by the world. The null row has no room and no device position
/// (each stays 0, 0).
struct WindowRoomHooks {
    static constexpr const char* kName = "window room";
    /// False without a current room; else its size.
    bool (*roomSize)(int* width, int* height) = [](int*, int*) { return false; };
    /// Whether room view i is visible and draws to the application surface.
    bool (*viewOnAppSurface)(int i) = [](int) { return false; };
    /// Mouse device positions in the window (device 0 backs mouse_x and
    /// mouse_y); called with both set to 0.
    void (*devicePosition)(int device, int* x, int* y) = [](int, int*, int*) {};
};
/// The table the mappings read.
WindowRoomHooks& GR_Window_RoomHooks();
/// The current room's size; false without a room.
bool GR_Window_RoomSize(int* width, int* height);

/// A window point (relative to the letterbox) through region i; the outputs
/// stay untouched when the region cannot be used, and the result says so.
bool GR_Window_ViewMouse(int i, int wx, int wy, int* rx, int* ry);
/// A window point to the room (the letterbox offset is taken off here).
void GR_Window_ToRoom(int wx, int wy, int* rx, int* ry);
/// A room point to a pixel of the surface through region i (rounded only
/// when the region cannot be used).
void GR_Window_MapRoomToPort(int i, float x, float y, int* px, int* py);
/// Mouse device positions in the room (device 0 backs mouse_x and mouse_y).
void GR_Window_GetDeviceMouse(int device, int* x, int* y);
int GR_Window_GetMouseX();
int GR_Window_GetMouseY();
/// Device 0 mapped through one view; 0 when the view's region cannot be used.
int GR_Window_ViewMouseX(int view);
int GR_Window_ViewMouseY(int view);
