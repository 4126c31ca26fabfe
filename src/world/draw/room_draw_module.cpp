// Room drawing as a module: what the renderer and input read of the room
// (size, views, mouse mapping), the virtual buttons' drawing, the tile
// group of the drawing built-ins, view_current, and the start-up steps that
// reset drawing state and size the window for a room, and draw_path.
#include "world/draw/room_draw_module.h"

#include "graphics/builtins/draw_builtins.h"
#include "graphics/display.h"
#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"
#include "graphics/window_state.h"
#include "script/startup_registry.h"
#include "world/builtins/tile_builtins.h"
#include "world/draw/gui_mapping.h"
#include "world/draw/path_draw.h"
#include "world/draw/room_draw.h"
#include "world/draw/virtual_button_draw.h"
#include "world/path.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

bool RoomSize(int* width, int* height)
{
    const CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return false;
    *width = room->width;
    *height = room->height;
    return true;
}

bool ViewOnAppSurface(int i)
{
    CRoom* room = Run_GetCurrentRoom();
    const RoomView* v = room != nullptr ? room->View(i) : nullptr;
    return v != nullptr && room->viewsEnabled && v->visible && v->surface == -1;
}

// draw_getpixel reads the surface pixel under a room point of the view drawn now.
void RoomToPort(float x, float y, int* px, int* py) { GR_Window_MapRoomToPort(g_ViewCurrent, x, y, px, py); }

}  // namespace

MouseMappingHooks RoomDraw_MouseMapping()
{
    MouseMappingHooks m;
    m.windowToRoom = GR_Window_ToRoom;
    m.deviceToRoom = GR_Window_GetDeviceMouse;
    m.windowToGui = Gui_WindowToGui;
    return m;
}

namespace {

void InstallHooks()
{
    WindowRoomHooks room;
    room.roomSize = RoomSize;
    room.viewOnAppSurface = ViewOnAppSurface;
    room.devicePosition = IO_DeviceWindowPosition;
    Hooks_Install(GR_Window_RoomHooks(), room, "room drawing");
    Hooks_Set(g_SurfaceGuiHooks, &SurfaceGuiHooks::guiProjection, View_SetSurfaceProjection, "room drawing");
    Hooks_Install(IO_MouseMapping(), RoomDraw_MouseMapping(), "room drawing");
    Hooks_Install(IO_VirtualButtonDrawHooks(), RoomDraw_VirtualButtonDrawHooks(), "room drawing");
    DrawRoomHooks drawing;
    drawing.pathExists = Path_Exists;
    drawing.drawPath = Path_Draw;
    drawing.roomToPort = RoomToPort;
    Hooks_Install(Draw_RoomHooks(), drawing, "room drawing");
}

bool StepResetDrawing()
{
    GR_Window_ResetViewRegions();
    GR_Surface_Reset();
    GR_Window_ResetState();
    RoomDraw_Reset();
    return true;
}

// The game window's size is the application surface's until scripts change it.
bool StepDisplayPrepare()
{
    AppSurfaceState& app = GR_AppSurface();
    app.defaultWidth = app.width = GR_Display().drawWidth;
    app.defaultHeight = app.height = GR_Display().drawHeight;
    return true;
}

bool StepApplyWindowSize()
{
    if (CRoom* room = Run_GetCurrentRoom())
        Room_ApplyWindowSize(room);
    return true;
}

bool GV_ViewCurrent(CInstance*, int32_t, RValue* out)
{
    *out = RValue_Real(g_ViewCurrent);
    return true;
}

bool GV_ApplicationSurface(CInstance*, int32_t, RValue* out)
{
    *out = RValue_Real(GR_AppSurface().id);
    return true;
}

const BuiltinAccessor kVariables[] = {
    {"view_current", GV_ViewCurrent, nullptr},
    {"application_surface", GV_ApplicationSurface, nullptr},
};

const ModuleStep kSteps[] = {
    {StartupStep::GR_Window_ResetViewRegions, StepResetDrawing},
    {StartupStep::Display_Prepare, StepDisplayPrepare},
    {StartupStep::Room_ApplyWindowSize, StepApplyWindowSize},
};

}  // namespace

const KinetModule g_RoomDrawModule = MakeModule("room drawing", InstallHooks, kSteps, kVariables);
