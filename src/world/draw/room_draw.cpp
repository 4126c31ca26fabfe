// Room_Draw and its parts: application surface upkeep, views, draw-event
// dispatch, the copy into the window and the GUI pass.
#include "world/draw/room_draw.h"

#include <algorithm>
#include <cmath>

#include "base/profiler.h"
#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/mode3d.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/surfaces.h"
#include "graphics/texture_pages.h"
#include "graphics/window_scaling.h"
#include "graphics/window_state.h"
#include "script/error_report.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/layers/layer_draw.h"
#include "world/layers/layer_walk.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_tiles.h"

// Draws one frame of the current room. Room_Draw readies the application surface, runs the
// pre-draw event, draws the room once or once per visible view, runs post-draw, copies the surface
// into the window and ends with the GUI events and the cursor. Draw events go through RunEvent,
// which walks layers or the active list, while the normal draw of a single instance goes through
// Room_DrawInstance and a remembered handler. The order matters: Room_FollowViews sets the port
// scale the view viewports use, and each later pass sets its own projection. The GUI transform,
// the current view and the instance being drawn are shared state.
int32_t g_ViewCurrent = 0;

namespace {

// View_ComputeGuiTransform fills its view and inverse matrices from the size, scale and offset
// fields; other code reaches it through Room_Gui.
GuiState s_gui;

ViewRect WindowRect()
{
    const DisplayState& d = GR_Display();
    return ViewRect{0, 0, d.backWidth, d.backHeight};
}

void SetWindowView()
{
    const DisplayState& d = GR_Display();
    GR_SetViewport(0, 0, d.backWidth, d.backHeight);
    GR_SetViewProjection(0, 0, static_cast<float>(d.backWidth), static_cast<float>(d.backHeight), 0);
}

// Asked as the walk reaches each instance, so one hidden or destroyed by an earlier handler of the
// same event is passed over.
bool Drawable(CInstance* instance, int32_t type, int32_t sub)
{
    if (!instance->IsLive() || !instance->visible)
        return false;
    CObject* object = Object_Lookup(instance->objectIndex);
    return object != nullptr && object->HasInheritedEvent(type, sub);
}

// Every drawable instance with a handler, deepest first; `before` runs
// right before the first handler.
template <typename Before>
void RunEvent(int32_t type, int32_t sub, Before before)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    // Most draw event types have no handler in a game: their walk over every
    // instance is skipped (layer scripts still run).
    const bool handled = Object_AnyHandles(type, sub);
    if (room->layers.count > 0) {
        // layer by layer, deepest first, each with its begin and end script
        LayerWalk walk(room);
        while (CLayer* layer = walk.NextLayer(handled)) {
            // The layer's shader covers the begin script, the instances and the end script.
            // Remembering whether it was set keeps the reset below from running for a layer that
            // set none.
            const bool shaded = layer->shader != -1 && Shader_SetByIndex(layer->shader);
            Layer_RunScript(layer->id, layer->beginScript, type, sub);
            while (CLayerElement* e = walk.NextElement(WORK_VISIBLE)) {
                CInstance* at = e->kind == LAYER_ELEMENT_INSTANCE ? static_cast<CLayerInstanceElement*>(e)->instance : nullptr;
                if (at != nullptr && Drawable(at, type, sub)) {
                    before();
                    PerformInstanceEvent(at, at, type, sub);
                }
            }
            Layer_RunScript(layer->id, layer->endScript, type, sub);
            if (shaded)
                Shader_Reset();
        }
        return;
    }
    // Without layers there are no scripts to run, so an event nobody handles ends here before the
    // walk.
    if (!handled)
        return;
    for (CInstance* at = room->active.tail; at != nullptr;) {
        // Read before the handler runs, because the handler may destroy the instance or move it in
        // the list.
        CInstance* previous = at->i_prev;
        if (Drawable(at, type, sub)) {
            before();
            PerformInstanceEvent(at, at, type, sub);
        }
        at = previous;
    }
}

// The target of a room view: an instance id, or the first live instance of
// an object with its descendants.
CInstance* ViewTarget(int32_t object)
{
    // Values from 100000 up are instance ids and smaller ones object indices. An id whose instance
    // is gone gives null; there is no fall back to an object.
    if (object >= 100000) {
        CInstance* i = Instance_Find(object);
        return i != nullptr && i->IsLive() ? i : nullptr;
    }
    CObject* o = Object_Lookup(object);
    if (o == nullptr)
        return nullptr;
    for (CInstance* i : o->instancesWithChildren)
        if (i->IsLive())
            return i;
    return nullptr;
}

// Moves one axis of a view just far enough to keep the target `border` away from its edges. With
// view 0, size 640, border 200, fx 500 and room size 2000, 500 + 200 passes 640, so the goal is
// 60; a speed of 10 then allows 10 this frame.
float Follow(float fx, float border, float view, float size, float speed, float roomSize)
{
    float at = view;
    // Borders that together fill the view leave no free zone between them, so the target is
    // centred.
    if (2 * border >= size)
        at = fx - size / 2;
    else if (fx - border < view)
        at = fx - border;
    else if (fx + border > view + size)
        at = fx + border - size;
    if (at < 0)
        at = 0;
    // Tested after the left edge, so it wins when the room is smaller than the view: size 800 in a
    // room of 600 gives -200.
    if (at + size > roomSize)
        at = roomSize - size;
    // A negative speed means no limit and the view jumps to its goal; 0 holds it still. The limit
    // comes after the room clamps, so a view lying outside the room returns gradually instead of
    // at once.
    if (speed >= 0) {
        if (view - at > speed)
            at = view - speed;
        if (at - view > speed)
            at = view + speed;
    }
    return at;
}

}  // namespace

GuiState& Room_Gui() { return s_gui; }

void RoomDraw_Reset()
{
    GR_PortScale() = PortScale();
    s_gui = GuiState();
    g_ViewCurrent = 0;
    Room_CursorImage() = 0;
}


void Room_RunDrawEvent(const ViewRect& region, int32_t type, int32_t sub)
{
    GR_SetVisibleRegion(region);
    RunEvent(type, sub, [] {});
}

// The clear waits until a first handler is about to run, and the result tells whether it happened.
// When no instance handles the event this returns false, and a caller that still wants the clear
// must do it itself, as Room_Draw does after the views.
bool Room_RunGUIEvent(const ViewRect& region, int32_t type, int32_t sub, bool clearFirst)
{
    GR_SetVisibleRegion(region);
    bool cleared = false;
    RunEvent(type, sub, [&] {
        // RunEvent calls this before every handler; the flag keeps a second clear from wiping what
        // the first handler drew.
        if (clearFirst && !cleared) {
            GR_Clear(GR_Window_GetClearColour());
            cleared = true;
        }
    });
    return cleared;
}

namespace {
// Null outside an instance's draw.
CInstance* s_instanceBeingDrawn = nullptr;

// The draw handler found for the object last drawn: a layer's instances are
// mostly of a few objects, so most draws skip the object and handler lookup.
// `objectKnown` tells an object index with no object from one with no handler.
struct DrawHandlerMemo {
    EventHandlerMemo memo;
    bool objectKnown = false;
};
DrawHandlerMemo s_drawMemo;
}  // namespace

CInstance* Room_InstanceBeingDrawn() { return s_instanceBeingDrawn; }

namespace {
// The draw of an instance that may draw something (out of line: most
// instances of a big room leave by the checks in Room_DrawInstance).
[[gnu::noinline]] void DrawInstanceWith(CInstance* instance, CEvent* handler, int32_t owner, bool truncateFrame)
{
    // Saved and put back because draws nest: when a handler of A draws B, the pointer is B during
    // that draw and A again afterwards.
    CInstance* outer = s_instanceBeingDrawn;
    s_instanceBeingDrawn = instance;
    if (handler != nullptr) {
        // When the gate refuses, nothing is drawn: the default sprite stands in for a missing
        // handler, not for a refused one.
        if (Event_GatePasses(instance, EVENT_DRAW))
            Event_RunHandler(handler, instance, instance, EVENT_DRAW, DRAW_NORMAL, owner);
    } else {
        World_DrawInstanceSprite(instance, truncateFrame);
    }
    s_instanceBeingDrawn = outer;
}

// Stores the outcome even when the object is missing or has no handler, so repeated draws of such
// instances skip the lookup as well. The memo holds a single object; another index overwrites it.
[[gnu::noinline]] void RememberDrawHandler(int32_t object)
{
    EventHandlerMemo& memo = s_drawMemo.memo;
    memo.object = object;
    memo.generation = g_ObjectHandlerGeneration;
    s_drawMemo.objectKnown = Object_Lookup(object) != nullptr;
    memo.handler = s_drawMemo.objectKnown ? FindEventHandler(object, EVENT_DRAW, DRAW_NORMAL, &memo.owner) : nullptr;
}
}  // namespace

void Room_DrawInstance(CInstance* instance, bool truncateFrame)
{
    // Tested before IsLive so that a hidden instance loses its marks; one that is visible but not
    // live keeps them.
    if (!instance->visible) {
        // the draw walks pass it until it may be visible again
        InstanceWork_Clear(instance, WORK_VISIBLE | WORK_DRAW);
        return;
    }
    if (!instance->IsLive())
        return;
    const EventHandlerMemo& memo = s_drawMemo.memo;
    // The generation must match too: a changed handler table makes the memo stale even for the
    // same object.
    if (instance->objectIndex != memo.object || memo.generation != g_ObjectHandlerGeneration)
        RememberDrawHandler(instance->objectIndex);
    if (!s_drawMemo.objectKnown)
        return;
    // The default drawing draws the sprite: without one there is nothing to
    // do (the layer walks pass it until its sprite or the handlers change).
    if (memo.handler == nullptr && instance->spriteIndex < 0) {
        // WORK_VISIBLE stays set, because the instance may still handle other draw events and
        // RunEvent's layer walk finds it by that mark.
        InstanceWork_Clear(instance, WORK_DRAW);
        return;
    }
    // Copies: the handler may draw other instances, which reuse the memo.
    DrawInstanceWith(instance, memo.handler, memo.owner, truncateFrame);
}

void Room_DrawView(const ViewRect& region)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    ProfileScope scope(PROFILE_DRAW_THE_ROOM);
    GR_SetVisibleRegion(region);
    if (room->showColour)
        GR_Clear(0xFF000000u | static_cast<uint32_t>(room->colour));
    else if (GR_3D_IsEnabled())
        Render_Clear(0, 1.0f, 0, 2 | 4);
    // Begin handlers of all instances finish before any content is drawn, and end handlers start
    // after all of it, so depth orders instances within each of the three steps but not across
    // them.
    Room_RunDrawEvent(region, EVENT_DRAW, DRAW_BEGIN);
    if (room->layers.count > 0)
        Room_DrawLayers(room, region);
    else
        Room_DrawContent(room, region);
    Room_RunDrawEvent(region, EVENT_DRAW, DRAW_END);
}

// Works in two passes: first each visible view with a live target is moved, then the regions are
// published and the port scale is derived from the moved views. A visible view without a target
// stays where it is but still counts in the second pass.
void Room_FollowViews(CRoom* room)
{
    if (!room->viewsEnabled) {
        for (int i = 0; i < 8; ++i)
            GR_Window_ClearViewRegion(i);
        return;
    }
    for (RoomView& v : room->views) {
        if (!v.visible)
            continue;
        CInstance* target = ViewTarget(v.object);
        if (target == nullptr)
            continue;
        // Whole pixels only: a target at 10.9 is followed as if at 10, so its fraction does not
        // reach the view.
        float fx = std::floor(target->x), fy = std::floor(target->y);
        v.xview = Follow(fx, static_cast<float>(v.hborder), v.xview, v.wview, static_cast<float>(v.hspeed),
                         static_cast<float>(room->width));
        v.yview = Follow(fy, static_cast<float>(v.vborder), v.yview, v.hview, static_cast<float>(v.vspeed),
                         static_cast<float>(room->height));
    }
    // Start values beyond the expected ports, so the first visible view replaces them; if none is
    // visible, right stays below left and the test further down fails.
    float left = 999999, right = -999999, top = 999999, bottom = -999999;
    for (int i = 0; i < 8; ++i) {
        // Cleared before the visibility test, so a view hidden since the last frame leaves no old
        // region behind.
        GR_Window_ClearViewRegion(i);
        const RoomView& v = room->views[i];
        if (!v.visible)
            continue;
        GR_Window_SetViewRegion(i, static_cast<float>(v.xport), static_cast<float>(v.yport), static_cast<float>(v.wport),
                                static_cast<float>(v.hport), v.xview, v.yview, v.wview, v.hview, v.angle);
        left = std::fmin(left, static_cast<float>(v.xport));
        right = std::fmax(right, static_cast<float>(v.xport + v.wport));
        top = std::fmin(top, static_cast<float>(v.yport));
        bottom = std::fmax(bottom, static_cast<float>(v.yport + v.hport));
    }
    // Without a visible view the spans are empty; the ports then keep scale 1.
    const AppSurfaceState& app = GR_AppSurface();
    PortScale& scale = GR_PortScale();
    if (right > left && bottom > top) {
        // Stretches the box around all visible ports over the application surface. Ports spanning
        // 0 to 640 on a surface 1280 wide give 2, and Room_Draw then makes a port 320 wide into a
        // viewport of 640.
        scale.x = app.width / (right - left);
        scale.y = app.height / (bottom - top);
    } else {
        scale = PortScale();
    }
}

// Sizes the window to the room, or with views to the furthest right and bottom port edges measured
// from 0. Two ports 320 wide at x 0 and 320 give 640.
void Room_ApplyWindowSize(CRoom* room)
{
    int w = room->width, h = room->height;
    if (room->viewsEnabled) {
        // The smallest size, kept when no view is visible.
        w = h = 8;
        for (const RoomView& v : room->views)
            if (v.visible) {
                w = std::max(w, v.xport + v.wport);
                h = std::max(h, v.yport + v.hport);
            }
    }
    // A platform without a screen size function sets no limit on that side.
    const DisplayPlatform& p = GR_GetDisplayPlatform();
    if (p.screenWidth != nullptr && w > p.screenWidth())
        w = p.screenWidth();
    if (p.screenHeight != nullptr && h > p.screenHeight())
        h = p.screenHeight();
    const DisplayState& d = GR_Display();
    if (w != d.windowedWidth || h != d.windowedHeight)
        GR_SetScreenSize(w, h);
}

void Room_DrawAppSurface(int32_t surface, float x, float y, float width, float height, bool keepAspect)
{
    // Drawing still queued must go out under the game's states, before they are switched off
    // below.
    FlushBatch();
    const Surface* s = GR_Surface_Get(surface);
    if (s == nullptr || GR_Texture_GetDevice(s->texture) == nullptr || s->width <= 0 || s->height <= 0)
        return;
    // The copy ignores the game's states; the cache sends them again after.
    IRenderDevice& device = Render_Device();
    const int off[] = {RS_CULLMODE, RS_ZENABLE, RS_LIGHTING, RS_FOGENABLE, RS_ALPHABLENDENABLE, RS_ALPHATESTENABLE,
                       RS_STENCILENABLE};
    // Sent straight to the device, past the cache, which therefore still holds the game's values
    // for ApplyAll to restore.
    for (int index : off)
        device.ApplyRenderState(index, 0);
    float drawW = width, drawH = height, ox = 0, oy = 0;
    if (keepAspect) {
        float a = static_cast<float>(s->width) / s->height;
        // Fits the surface inside the target and centres it. A 640 by 360 surface in a 1000 by
        // 1000 area needs a height of 562.5, which leaves bars of 218.75 above and below.
        if (height > width / a) {
            drawH = static_cast<float>(s->height) / s->width * width;
            oy = (height - drawH) * 0.5f;
        } else if (width / a > height) {
            drawW = height * a;
            ox = (width - drawW) * 0.5f;
        }
    }
    GR_Surface_DrawStretched(surface, x + ox, y + oy, drawW, drawH, 0xFFFFFF, 1.0f);
    // The copy itself may be queued, so it is flushed while the states are still off; after
    // ApplyAll it would be drawn with the game's blending and tests.
    FlushBatch();
    RenderStateCache::ApplyAll();
}

// Builds the matrix from GUI to view space, whose origin is the middle of the screen, as x * sx +
// tx. An application area 1280 wide with a GUI width of 640 gives sx 2 and tx -640, so GUI x 0
// lands at -640 and 320 at the centre.
void View_ComputeGuiTransform()
{
    const DisplayState& d = GR_Display();
    AppSurfaceRect r = GR_GetAppSurfaceRect();
    float appW = static_cast<float>(r.right - r.left), appH = static_cast<float>(r.bottom - r.top);
    float sx, sy, tx, ty;
    if (s_gui.maximise) {
        // A zero scale would make the GUI space and its inverse meaningless.
        sx = s_gui.scaleX != 0 ? s_gui.scaleX : 1.0f;
        sy = s_gui.scaleY != 0 ? s_gui.scaleY : 1.0f;
        tx = -std::floor(d.backWidth * 0.5f);
        ty = -std::floor(d.backHeight * 0.5f);
        // An offset equal to this number counts as not set and adds nothing; the GUI then starts
        // at the back buffer's top left corner.
        if (s_gui.offsetX != 2147483648.0)
            tx += static_cast<float>(s_gui.offsetX);
        if (s_gui.offsetY != 2147483648.0)
            ty += static_cast<float>(s_gui.offsetY);
    } else {
        // A GUI size of zero or less, or an empty application area, leaves that axis unscaled.
        sx = s_gui.width > 0 && appW > 0 ? appW / s_gui.width : 1.0f;
        sy = s_gui.height > 0 && appH > 0 ? appH / s_gui.height : 1.0f;
        tx = -std::floor(appW * 0.5f);
        ty = -std::floor(appH * 0.5f);
    }
    Matrix& m = s_gui.view;
    Matrix_Identity(&m);
    m.m[0][0] = sx;
    m.m[1][1] = sy;
    m.m[3][0] = tx;
    m.m[3][1] = ty;
    m.m[3][2] = 1;
    // Copied first because Matrix_Invert works in place; the forward matrix must survive.
    s_gui.inverse = m;
    Matrix_Invert(&s_gui.inverse);
}

void View_UpdateVisibleRegion()
{
    View_ComputeGuiTransform();
    Render_SetMatrix(MATRIX_VIEW, s_gui.view);
    const DisplayState& d = GR_Display();
    float W = static_cast<float>(d.backWidth), H = static_cast<float>(d.backHeight);
    float sx = s_gui.view.m[0][0], sy = s_gui.view.m[1][1], tx = s_gui.view.m[3][0], ty = s_gui.view.m[3][1];
    ViewRect r;
    // Solves x * sx + tx for the window's edges. With W 1280, sx 2 and tx -640 the region runs
    // from 0 to 640. Floor on the low side and ceil on the high side round outwards, so a partly
    // shown pixel still counts as visible.
    r.left = static_cast<int>(std::floor((-W / 2 - tx) / sx));
    r.right = static_cast<int>(std::ceil((W / 2 - tx) / sx));
    r.top = static_cast<int>(std::floor((-H / 2 - ty) / sy));
    r.bottom = static_cast<int>(std::ceil((H / 2 - ty) / sy));
    GR_SetVisibleRegion(r);
}

void View_SetSurfaceProjection()
{
    const DisplayState& d = GR_Display();
    GR_SetViewport(0, 0, d.backWidth, d.backHeight);
    Matrix proj;
    // The negative height flips the vertical axis, so y grows downwards as in window coordinates.
    Matrix_Ortho(&proj, static_cast<float>(d.backWidth), -static_cast<float>(d.backHeight), 1.0f, 32000.0f);
    Render_SetMatrix(MATRIX_PROJECTION, proj);
    View_UpdateVisibleRegion();
    GR_KeepViewMatrices();
}

void Room_Draw()
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    DisplayState& d = GR_Display();
    AppSurfaceState& app = GR_AppSurface();
    // 1. The application surface: made when missing, resized when asked.
    if (app.enabled) {
        // Still the value from before this frame's update below, so a surface that was not in use
        // starts again from the default size.
        if (!app.usedThisFrame) {
            app.width = app.defaultWidth;
            app.height = app.defaultHeight;
        }
        if (app.id < 0 || !GR_Surface_Exists(app.id)) {
            int32_t w = app.width, h = app.height;
            int32_t id = GR_Surface_Create(w, h, -1);
            app.id = id >= 0 ? id : APP_SURFACE_NONE;
            app.width = w;
            app.height = h;
            d.windowedWidth = w;
            d.windowedHeight = h;
        }
        if (app.pendingResize) {
            // Cleared before the attempt: a resize that fails keeps the old size and is not tried
            // again.
            app.pendingResize = false;
            if (GR_Surface_Resize(app.id, app.pendingWidth, app.pendingHeight)) {
                app.width = app.pendingWidth;
                app.height = app.pendingHeight;
            }
        }
    } else {
        // Without the surface the views go to the back buffer, and the port scale and viewport
        // code below still reads its size from here.
        app.width = d.backWidth;
        app.height = d.backHeight;
        if (GR_Surface_Exists(app.id))
            GR_Surface_Free(app.id, true);
        app.id = APP_SURFACE_NONE;
    }
    // Fixes the choice for the whole frame; a script that switches the surface on or off in a draw
    // event takes effect at the next Room_Draw.
    app.usedThisFrame = app.enabled;
    // 2-3. Pre-draw in window coordinates.
    SetWindowView();
    GR_PortScale() = PortScale();
    bool clearFirst = room->clearDisplay && app.usedThisFrame;
    bool cleared = Room_RunGUIEvent(WindowRect(), EVENT_DRAW, DRAW_PRE, clearFirst);
    // A clear no pre-draw handler triggered is owed until just before post-draw.
    bool pendingClear = clearFirst && !cleared;
    // 4-7. The views into the application surface.
    bool onApp = app.usedThisFrame && GR_Surface_SetTarget(0, app.id);
    // Runs after pre-draw, so views and instances moved by its handlers count this frame. The
    // tiles must be in order before Room_DrawContent merges them with the instances.
    Room_FollowViews(room);
    Room_SortTiles(room);
    if (room->viewsEnabled) {
        // Once for the whole target, ahead of the loop, so overlapping views do not erase each
        // other.
        if (room->clearViewBackground)
            GR_Clear(GR_Window_GetClearColour());
        for (int i = 0; i < 8; ++i) {
            g_ViewCurrent = i;
            RoomView& v = room->views[i];
            if (!v.visible)
                continue;
            // Restored at the end of the loop body, so a scale changed while drawing this view
            // does not reach the next one.
            PortScale saved = GR_PortScale();
            const Surface* own = v.surface != -1 ? GR_Surface_Get(v.surface) : nullptr;
            bool onViewSurface = false;
            if (own != nullptr) {
                FlushBatch();
                onViewSurface = GR_Surface_SetTarget(0, v.surface);
            }
            // Also taken when the view's own surface is missing or refused as a target; the view
            // then appears at its port like any other.
            if (!onViewSurface) {
                PortScale s = GR_PortScale();
                GR_SetViewport(static_cast<int>(v.xport * s.x), static_cast<int>(v.yport * s.y),
                               static_cast<int>(v.wport * s.x), static_cast<int>(v.hport * s.y));
            }
            GR_SetViewProjection(v.xview, v.yview, v.wview, v.hview, v.angle);
            Room_DrawView(GR_GetViewRect());
            if (onViewSurface)
                GR_Surface_ResetTarget();
            GR_PortScale() = saved;
        }
        // Queued drawing has to reach the application surface before the target is switched away
        // from it.
        FlushBatch();
    } else {
        g_ViewCurrent = 0;
        FlushBatch();
        GR_SetViewport(0, 0, app.width, app.height);
        GR_SetViewProjection(0, 0, static_cast<float>(room->width), static_cast<float>(room->height), 0);
        Room_DrawView(GR_GetViewRect());
    }
    // Undoes the target only if setting it succeeded, which keeps the surface stack balanced for
    // the test below.
    if (onApp)
        GR_Surface_ResetTarget();
    // 9-11. Post-draw on the back buffer in window coordinates.
    bool was3D = GR_3D_IsEnabled();
    // Post-draw, the copy and the GUI pass run with 3D off; both ways out from here put the old
    // setting back.
    GR_3D_SetEnabled(false);
    SetWindowView();
    // Post-draw works in plain window pixels, so the scale found by Room_FollowViews is set aside
    // and returned before the copy.
    PortScale kept = GR_PortScale();
    GR_PortScale() = PortScale();
    if (pendingClear)
        GR_Clear(GR_Window_GetClearColour());
    Room_RunDrawEvent(WindowRect(), EVENT_DRAW, DRAW_POST);
    // Every target set above has been reset by now, so a remaining level comes from a script. The
    // frame ends here without the copy, the GUI pass or the cursor.
    if (GR_Surface_StackTop() != 0) {
        Error_Show("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        // Left open, the levels would keep every later frame from showing.
        GR_Surface_UnwindTargets();
        GR_3D_SetEnabled(was3D);
        g_ViewCurrent = 0;
        return;
    }
    // 13. The application surface into the window.
    GR_PortScale() = kept;
    if (app.autoDraw && app.usedThisFrame)
        Room_DrawAppSurface(app.id, 0, 0, static_cast<float>(d.backWidth), static_cast<float>(d.backHeight), d.keepAspect);
    GR_3D_SetDepth(0);
    // 15. The GUI pass.
    s_gui.drawing = true;
    GR_Surface_SetGuiDrawing(true);
    View_SetSurfaceProjection();
    ViewRect gui = GR_GetViewRect();
    Room_RunDrawEvent(gui, EVENT_DRAW, DRAW_GUI_BEGIN);
    Room_RunDrawEvent(gui, EVENT_DRAW, DRAW_GUI);
    Room_RunDrawEvent(gui, EVENT_DRAW, DRAW_GUI_END);
    GR_Surface_SetGuiDrawing(false);
    s_gui.drawing = false;
    // 16. The cursor sprite.
    Room_DrawCursor();
    // Advances even when there is no cursor sprite, but not in a frame that ended early above.
    ++Room_CursorImage();
    GR_3D_SetEnabled(was3D);
    g_ViewCurrent = 0;
}
