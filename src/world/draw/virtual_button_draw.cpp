// Visible virtual buttons drawn over the back buffer after the room and GUI.
#include "world/draw/virtual_button_draw.h"

#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/transforms.h"
#include "graphics/window_scaling.h"
#include "input/host/host_platform.h"
#include "world/draw/room_draw.h"

namespace {

// ---- Virtual buttons: opaque white rectangles over the whole back buffer ----------

struct SavedView {
    // One slot, filled by ButtonsBegin and read back by ButtonsEnd: a second begin before the end
    // would overwrite the caller's view.
    Matrix view, projection;
    int x = 0, y = 0, width = 0, height = 0;
} s_saved;

// Nothing is drawn without a window.
bool CanDraw() { return Host_Platform().windowHandle() != nullptr; }

void ButtonView(int32_t* guiW, int32_t* guiH, int32_t* backW, int32_t* backH, int32_t* offsetX, int32_t* offsetY)
{
    const DisplayState& d = GR_Display();
    const GuiState& gui = Room_Gui();
    const AppSurfaceRect box = GR_GetAppSurfaceRect();
    *guiW = gui.width < 0 ? -1 : static_cast<int32_t>(gui.width);
    *guiH = gui.height < 0 ? -1 : static_cast<int32_t>(gui.height);
    *backW = d.backWidth;
    *backH = d.backHeight;
    *offsetX = box.left;
    *offsetY = box.top;
}

void ButtonsBegin(int32_t)
{
    if (!CanDraw())
        return;
    // Vertices still batched were meant for the old viewport and matrices, so they go out before
    // either changes.
    FlushBatch();
    Render_GetMatrix(MATRIX_VIEW, &s_saved.view);
    Render_GetMatrix(MATRIX_PROJECTION, &s_saved.projection);
    GR_GetViewport(&s_saved.x, &s_saved.y, &s_saved.width, &s_saved.height);
    const DisplayState& d = GR_Display();
    GR_SetViewport(0, 0, d.backWidth, d.backHeight);
    // View and viewport have the same size, so one unit in ButtonQuad's coordinates is one back
    // buffer pixel.
    GR_SetViewProjection(0, 0, static_cast<float>(d.backWidth), static_cast<float>(d.backHeight), 0);
}

void ButtonQuad(float x0, float y0, float x1, float y1)
{
    if (!CanDraw())
        return;
    auto* v = static_cast<VertexPosColourUV*>(AllocBatchVertices(PRIM_TRIANGLELIST, nullptr, VF_POS_COLOUR_UV, 6));
    if (v == nullptr)
        return;
    // Two triangles share the diagonal: corners (10,20) and (30,40) give (10,20) (30,20) (30,40),
    // then (30,40) (10,40) (10,20).
    const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (int i = 0; i < 6; ++i)
        v[i] = VertexPosColourUV{corners[i][0], corners[i][1], 0.5f, 0xFFFFFFFFu, 0.0f, 0.0f};
}

void ButtonsEnd()
{
    if (!CanDraw())
        return;
    // The quads may still wait in the batch; restoring first would draw them with the caller's
    // viewport and matrices.
    FlushBatch();
    GR_SetViewport(s_saved.x, s_saved.y, s_saved.width, s_saved.height);
    Render_SetMatrix(MATRIX_VIEW, s_saved.view);
    Render_SetMatrix(MATRIX_PROJECTION, s_saved.projection);
}

}  // namespace

VirtualButtonDrawHooks RoomDraw_VirtualButtonDrawHooks()
{
    VirtualButtonDrawHooks draw;
    draw.view = ButtonView;
    draw.begin = ButtonsBegin;
    draw.quad = ButtonQuad;
    draw.end = ButtonsEnd;
    return draw;
}
