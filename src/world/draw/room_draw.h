// One frame of the current room: the application surface, the views with
// their draw events, the pre- and post-draw events in window coordinates,
// the application surface copied into the window and the GUI events.
#pragma once

#include <cstdint>

#include "core/vector_matrix.h"
#include "graphics/transforms.h"

class CInstance;
class CRoom;

/// Draw sub-types of the draw event.
enum DrawEventSub : int32_t {
    DRAW_NORMAL = 0,
    DRAW_GUI = 64,
    DRAW_BEGIN = 72,
    DRAW_END = 73,
    DRAW_GUI_BEGIN = 74,
    DRAW_GUI_END = 75,
    DRAW_PRE = 76,
    DRAW_POST = 77,
};

/// view_current: the view being drawn, 0 outside the view loop.
extern int32_t g_ViewCurrent;

struct GuiState {
    float width = -1, height = -1;  ///< display_set_gui_size; -1 unset
    bool maximise = false;
    float scaleX = 1, scaleY = 1;
    double offsetX = 2147483648.0, offsetY = 2147483648.0;  ///< unset
    bool drawing = false;
    Matrix view, inverse;
};
GuiState& Room_Gui();
/// Port scale, GUI size, maximise, scales and offsets back to their start.
void RoomDraw_Reset();

void Room_Draw();
void Room_DrawView(const ViewRect& region);
void Room_RunDrawEvent(const ViewRect& region, int32_t type, int32_t sub);
/// As Room_RunDrawEvent; with clearFirst the target is cleared with the
/// window colour right before the first handler. Whether it cleared.
bool Room_RunGUIEvent(const ViewRect& region, int32_t type, int32_t sub, bool clearFirst);
void Room_FollowViews(CRoom* room);
/// The window size from the room (room start, game load).
void Room_ApplyWindowSize(CRoom* room);
void Room_DrawAppSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect);
void View_SetSurfaceProjection();
void View_UpdateVisibleRegion();
void View_ComputeGuiTransform();

/// The content of one view (backgrounds, tiles and instances by depth,
/// foregrounds) for a room without layers.
void Room_DrawContent(CRoom* room, const ViewRect& region);
/// Draws one instance: its draw event, else its sprite through the hook
/// (`truncateFrame` as World_DrawInstanceSprite's).
void Room_DrawInstance(CInstance* instance, bool truncateFrame = false);
/// The instance whose draw (event or default sprite) is running; null
/// outside instance drawing.
CInstance* Room_InstanceBeingDrawn();
/// The cursor sprite (cursor_sprite) at the mouse position in window pixels,
/// at the cursor image index; nothing while it names no sprite.
void Room_DrawCursor();
/// The cursor's image index, one further after every drawn frame.
int32_t& Room_CursorImage();
/// Background scrolling, after each frame's drawing.
void Room_ScrollBackgrounds();
