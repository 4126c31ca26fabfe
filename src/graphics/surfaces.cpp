// The surface table, the surface stack of saved view states and the
// application surface's globals.
#include "graphics/surfaces.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "core/hook_table.h"
#include "core/ibuffer.h"
#include "graphics/batch.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "graphics/render_targets.h"
#include "graphics/surface_list.h"
#include "graphics/texture_draw.h"
#include "graphics/texture_pages.h"
#include "graphics/textured_quad.h"
#include "graphics/transforms.h"
#include "script/error_report.h"

// Keeps the surfaces in a map ordered by id, and a stack of saved views for nested set-target
// calls. Setting slot 0 pushes a level here and a render target on the device, and a reset pops
// both, so the two stacks have to move in step; slots 1 to 3 are bound without saving a level.
// Calls that switch targets, free a texture or touch its pixels flush the batch first, because
// queued draws may still depend on the old state. The drawing functions look up the texture and
// its size by id and pass a quad on to the TexQuad functions.
SurfaceGuiHooks g_SurfaceGuiHooks;

namespace {

std::map<int32_t, Surface> s_surfaces;
int32_t s_nextId = 0;
int32_t s_slots[4] = {-1, -1, -1, -1};
AppSurfaceState s_app;
bool s_guiDrawing = false;

// One level: viewport (4), view projection (4), angle bits, script-ortho
// flag, the four slot ids.
constexpr int kLevelWords = 14;
// A level may be pushed while the top is at most 496. Tops are multiples of 14, so the last push
// starts at 490 and ends at 504, within the 512 words; that makes 36 levels.
constexpr int kStackLimit = 496;
constexpr int kStackWords = 512;
int32_t s_stack[kStackWords];
int32_t s_top = 0;

void PushLevel()
{
    // There is no bounds check here: the caller has to compare s_top with kStackLimit first.
    int32_t* w = s_stack + s_top;
    GR_GetViewport(&w[0], &w[1], &w[2], &w[3]);
    float x, y, width, height, angle;
    GR_GetViewProjection(&x, &y, &width, &height, &angle);
    w[4] = static_cast<int32_t>(x);
    w[5] = static_cast<int32_t>(y);
    w[6] = static_cast<int32_t>(width);
    w[7] = static_cast<int32_t>(height);
    // The angle is copied bit for bit, so its fraction survives in an integer word.
    std::memcpy(&w[8], &angle, 4);
    w[9] = GR_GetProjectionState().scriptOrthographic ? 1 : 0;
    std::memcpy(&w[10], s_slots, sizeof s_slots);
    s_top += kLevelWords;
}

// Removes the top level; with `restore` its target ids, flag and view come back.
void PopLevel(bool restore)
{
    s_top -= kLevelWords;
    const int32_t* w = s_stack + s_top;
    // Without `restore` the level is only dropped; that suits a refused set, which has not yet
    // changed the view or the slot ids.
    if (!restore)
        return;
    std::memcpy(s_slots, &w[10], sizeof s_slots);
    GR_GetProjectionState().scriptOrthographic = w[9] != 0;
    if (s_guiDrawing && g_SurfaceGuiHooks.guiProjection != nullptr) {
        g_SurfaceGuiHooks.guiProjection();
    } else {
        float angle;
        std::memcpy(&angle, &w[8], 4);
        GR_SetViewport(w[0], w[1], w[2], w[3]);
        GR_SetViewProjection(static_cast<float>(w[4]), static_cast<float>(w[5]), static_cast<float>(w[6]),
                             static_cast<float>(w[7]), angle);
    }
    GR_InvalidateViewBounds();
}

DeviceTexture* DeviceOf(const Surface* s) { return s != nullptr ? GR_Texture_GetDevice(s->texture) : nullptr; }

uint32_t Device(int32_t colour, float alpha) { return GR_ToDeviceColour(static_cast<uint32_t>(colour), GR_AlphaToByte(alpha)); }

}  // namespace

AppSurfaceState& GR_AppSurface() { return s_app; }

int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id)
{
    // The counter skips ids already in the map and moves past each one it gives out, so a freed id
    // does not return until GR_Surface_Reset.
    if (id < 0) {
        while (s_surfaces.count(s_nextId) != 0)
            ++s_nextId;
        id = s_nextId++;
        s_surfaces[id] = Surface{id, -1, 0, 0};
    } else if (s_surfaces.count(id) == 0) {
        return -1;
    }
    // The new index overwrites the record's old one without freeing it, so an existing surface
    // must have released its texture beforehand, as GR_Surface_Resize does.
    int32_t texture = GR_Texture_CreateTarget(width, height);
    if (texture < 0) {
        if (id == s_app.id)
            s_app.width = s_app.height = 1;
        s_surfaces.erase(id);
        return -1;
    }
    Surface& s = s_surfaces[id];
    s.texture = texture;
    s.width = width;
    s.height = height;
    if (id == s_app.id) {
        s_app.width = width;
        s_app.height = height;
    }
    return id;
}

// The pointer goes straight into the map and stays valid while other surfaces come and go, until
// this one is erased. An unknown id gives null.
Surface* GR_Surface_Get(int32_t id)
{
    auto it = s_surfaces.find(id);
    return it != s_surfaces.end() ? &it->second : nullptr;
}

std::vector<int32_t> GR_Surface_Ids()
{
    std::vector<int32_t> ids;
    ids.reserve(s_surfaces.size());
    for (const auto& entry : s_surfaces)
        ids.push_back(entry.first);
    return ids;
}

bool GR_Surface_Exists(int32_t id) { return s_surfaces.count(id) != 0; }

// Repeated sets of one surface need repeated resets: after setting A twice, the first reset brings
// back A and the second the target before it. The loop stops at a refused reset, which leaves the
// slot and the stack top unchanged and would otherwise repeat for ever. The caller flushes the
// batch beforehand where queued draws matter.
Surface* GR_Surface_FreeTexture(int32_t id)
{
    Surface* s = GR_Surface_Get(id);
    if (s == nullptr)
        return nullptr;
    // Resetting restores the view the set-target saved.
    while (s_slots[0] == id && s_top > 0)
        if (!GR_Surface_ResetTarget())
            break;
    // Slots 1 to 3 are unbound on the device one by one. Slot 0 is only forgotten here, since its
    // device target is handled by the resets above.
    for (int32_t slot = 0; slot < 4; ++slot)
        if (s_slots[slot] == id) {
            if (slot != 0)
                Render_SetRenderTarget(slot, nullptr);
            s_slots[slot] = -1;
        }
    GR_Texture_Free(s->texture);
    s->texture = -1;
    return s;
}

// The record stays with no texture and a zero size, ready for GR_Surface_Create to fill under the
// same id.
bool GR_Surface_ReleaseTexture(int32_t id)
{
    FlushBatch();
    Surface* s = GR_Surface_FreeTexture(id);
    if (s == nullptr)
        return false;
    s->width = s->height = 0;
    if (id == s_app.id)
        s_app.width = s_app.height = 1;
    return true;
}

void GR_Surface_Free(int32_t id, bool force)
{
    if (id == s_app.id && !force)
        return;
    FlushBatch();
    if (GR_Surface_FreeTexture(id) != nullptr)
        s_surfaces.erase(id);
}

// The id survives but the pixels are not carried over. If the surface is the current target, the
// release resets it first; if the new texture cannot be made, the record is gone as well.
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height)
{
    if (!GR_Surface_ReleaseTexture(id))
        return false;
    return GR_Surface_Create(width, height, id) >= 0;
}

// For the application surface's id the cached size answers, without looking at the map.
int32_t GR_Surface_GetWidth(int32_t id)
{
    if (id == s_app.id)
        return s_app.width;
    const Surface* s = GR_Surface_Get(id);
    return s != nullptr ? s->width : -1;
}

int32_t GR_Surface_GetHeight(int32_t id)
{
    if (id == s_app.id)
        return s_app.height;
    const Surface* s = GR_Surface_Get(id);
    return s != nullptr ? s->height : -1;
}

int32_t GR_Surface_GetTexture(int32_t id)
{
    const Surface* s = GR_Surface_Get(id);
    return s != nullptr ? s->texture : -1;
}

bool GR_Surface_SetTarget(int32_t slot, int32_t id)
{
    if (slot < 0 || slot > 3)
        return false;
    FlushBatch();
    Surface* s = GR_Surface_Get(id);
    DeviceTexture* texture = DeviceOf(s);
    // Both refusals come before anything is pushed, so there is nothing to undo.
    if (texture == nullptr || s_top > kStackLimit)
        return false;
    if (slot != 0) {
        s_slots[slot] = id;
        return Render_SetRenderTarget(slot, texture);
    }
    // The view has to be saved before the lines below replace it with the surface's own.
    PushLevel();
    if (!Render_PushRenderTarget()) {
        // A refused set leaves both stacks as they were, so resets stay paired.
        PopLevel(false);
        Error_Show("surface stack is full - ensure surface_reset_target() is called for each surface_set_target().", false);
        return false;
    }
    // On failure the device level goes first and the saved level after it, the reverse of the
    // order they were pushed.
    if (!Render_SetRenderTarget(0, texture)) {
        Render_PopRenderTarget();
        PopLevel(false);
        return false;
    }
    // The viewport and the view projection both take the surface's size, so one drawing unit
    // covers one pixel.
    GR_SetViewport(0, 0, s->width, s->height);
    GR_SetViewProjection(0, 0, static_cast<float>(s->width), static_cast<float>(s->height), 0);
    s_slots[0] = id;
    GR_InvalidateViewBounds();
    return true;
}

// The device stack is popped first, and if it refuses, the saved views stay untouched. With no
// saved level left, slot 0 is marked empty and the result is false.
bool GR_Surface_ResetTarget()
{
    FlushBatch();
    if (!Render_PopRenderTarget())
        return false;
    if (s_top == 0) {
        s_slots[0] = -1;
        return false;
    }
    PopLevel(true);
    return true;
}

int32_t GR_Surface_StackTop() { return s_top; }

int32_t GR_Surface_UnwindTargets()
{
    int32_t closed = 0;
    while (s_top > 0) {
        // Inside the loop, so that what was drawn at each level is sent before its target is
        // popped.
        FlushBatch();
        // A level opened outside this frame has no device level any more; the
        // saved view still comes back.
        Render_PopRenderTarget();
        PopLevel(true);
        ++closed;
    }
    if (closed > 0)
        Render_ResetRenderTargets();
    return closed;
}

int32_t GR_Surface_TargetSlot(int32_t slot) { return slot >= 0 && slot < 4 ? s_slots[slot] : -1; }

void GR_Surface_FreeAll()
{
    // GR_Surface_FreeTexture leaves the records in place, which keeps this loop's iterator valid;
    // the map is emptied afterwards.
    for (auto& entry : s_surfaces)
        GR_Surface_FreeTexture(entry.first);
    s_surfaces.clear();
    s_app.id = APP_SURFACE_NONE;
}

void GR_Surface_Reset()
{
    // Freeing comes before the stack top is cleared, because a surface that is still the target is
    // reset through the saved levels.
    GR_Surface_FreeAll();
    s_nextId = 0;
    s_top = 0;
    for (int32_t& slot : s_slots)
        slot = -1;
    s_app = AppSurfaceState();
}

// ---- Drawing ------------------------------------------------------------------

namespace {

// Takes the size from the texture table, or from the record when the table has none. On an unknown
// id it returns false and sets nothing, so callers must not use the outputs then.
bool Texture(int32_t id, DeviceTexture** texture, int* w, int* h)
{
    const Surface* s = GR_Surface_Get(id);
    if (s == nullptr)
        return false;
    *texture = GR_Texture_GetDevice(s->texture);
    if (!GR_Texture_GetSize(s->texture, w, h))
        *w = s->width, *h = s->height;
    return true;
}

}  // namespace

void GR_Surface_Draw(int32_t id, float x, float y, float alpha)
{
    DeviceTexture* t;
    int w, h;
    if (!Texture(id, &t, &w, &h))
        return;
    uint32_t c = Device(0xFFFFFF, alpha);
    if (VertexPosColourUV* v = TexQuad_Draw(t, w, h, 0, 0, static_cast<float>(w), static_cast<float>(h), x, y, 1, 1, 0, c,
                                            c, c, c))
        GR_MarkCornerIds(v);
}

void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha)
{
    DeviceTexture* t;
    int w, h;
    if (!Texture(id, &t, &w, &h))
        return;
    uint32_t c = Device(colour, alpha);
    // The factor is pi / 180: the angle arrives in degrees and leaves in radians, so 90 becomes
    // about 1.5708.
    TexQuad_Draw(t, w, h, 0, 0, static_cast<float>(w), static_cast<float>(h), x, y, xscale, yscale, angle * 0.017453292f, c,
                 c, c, c);
}

void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha)
{
    const Surface* s = GR_Surface_Get(id);
    // The surface's sizes are divisors below, so a released surface, whose size is zero, is turned
    // away here.
    if (s == nullptr || width <= 0 || height <= 0 || s->width <= 0 || s->height <= 0)
        return;
    GR_Surface_DrawExt(id, x, y, width / s->width, height / s->height, 0, colour, alpha);
}

bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, int32_t colour, float alpha)
{
    DeviceTexture* t;
    int w, h;
    if (!Texture(id, &t, &w, &h))
        return false;
    uint32_t c = Device(colour, alpha);
    TexQuad_Draw(t, w, h, left, top, width, height, x, y, xscale, yscale, 0, c, c, c, c);
    // True means that the surface exists, not that a quad was queued.
    return true;
}

void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha)
{
    DeviceTexture* t;
    int w, h;
    if (!Texture(id, &t, &w, &h))
        return;
    TexQuad_Draw(t, w, h, left, top, width, height, x, y, xscale, yscale, angle * 0.017453292f, Device(c1, alpha),
                 Device(c2, alpha), Device(c3, alpha), Device(c4, alpha));
}

void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float,
                          float, float, float, int32_t colour, float alpha)
{
    const Surface* s = GR_Surface_Get(id);
    DeviceTexture* t;
    int w, h;
    if (s == nullptr || !Texture(id, &t, &w, &h))
        return;
    TexQuad_DrawTiled(t, w, h, 0, 0, static_cast<float>(s->width), static_cast<float>(s->height), x, y, xscale, yscale,
                      htiled, vtiled, Device(colour, alpha));
}

uint32_t* GR_Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    // Drawing still queued for the surface has to land before its pixels are read.
    FlushBatch();
    DeviceTexture* t = DeviceOf(GR_Surface_Get(id));
    return t != nullptr ? Render_ReadTexture(t, x, y, width, height) : nullptr;
}

bool GR_Surface_WritePixels(int32_t id, const uint32_t* pixels)
{
    const Surface* s = GR_Surface_Get(id);
    DeviceTexture* t = DeviceOf(s);
    if (t == nullptr)
        return false;
    // Drawing queued for the surface lands before its pixels are replaced.
    FlushBatch();
    Render_WriteTexture(pixels, t, 0, 0, s->width, s->height);
    return true;
}

void GR_Surface_InstallBufferHooks()
{
    BufferSurfaceHooks hooks;
    hooks.size = [](int32_t id, int32_t* w, int32_t* h) {
        const Surface* s = GR_Surface_Get(id);
        if (s == nullptr)
            return false;
        *w = s->width;
        *h = s->height;
        return true;
    };
    hooks.read = [](int32_t id, uint8_t* pixels) {
        const Surface* s = GR_Surface_Get(id);
        if (s == nullptr)
            return false;
        uint32_t* block = GR_Surface_ReadPixels(id, 0, 0, s->width, s->height);
        if (block == nullptr)
            return false;
        // The destination must hold width x height x 4 bytes: 8192 for a 64 x 32 surface. The
        // block from the read is ours to free once copied.
        std::memcpy(pixels, block, static_cast<size_t>(s->width) * static_cast<size_t>(s->height) * 4);
        std::free(block);
        return true;
    };
    hooks.write = [](int32_t id, const uint8_t* pixels) {
        const Surface* s = GR_Surface_Get(id);
        if (s == nullptr)
            return false;
        // The buffer's bytes need not be word-aligned at the offset.
        std::vector<uint32_t> words(static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
        std::memcpy(words.data(), pixels, words.size() * 4);
        return GR_Surface_WritePixels(id, words.data());
    };
    Hooks_Install(g_BufferSurfaceHooks, hooks, "graphics");
}

// Only PopLevel reads this flag, and it has an effect only while the projection hook is installed.
void GR_Surface_SetGuiDrawing(bool on) { s_guiDrawing = on; }

