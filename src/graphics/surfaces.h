// Surfaces: off-screen render-target textures that scripts draw into and
// then draw, read, save or copy. The application surface, into which rooms
// are drawn, is one of them; its id and sizes are shared with room drawing.
#pragma once

#include <cstdint>

struct Surface {
    int32_t id = 0;
    int32_t texture = -1;  ///< texture-table index; -1 once released
    int32_t width = 0;
    int32_t height = 0;
};

/// The application surface's globals.
constexpr int32_t APP_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEAD);
struct AppSurfaceState {
    int32_t id = APP_SURFACE_NONE;
    int32_t width = -1, height = -1;  ///< cached size
    int32_t pendingWidth = 0, pendingHeight = 0;
    bool pendingResize = false;
    bool enabled = true;
    bool usedThisFrame = false;
    int32_t defaultWidth = 640, defaultHeight = 480;
    bool autoDraw = true;
};
AppSurfaceState& GR_AppSurface();

/// id < 0: a new surface; id >= 0: a new texture for that record. The id,
/// or -1 (the record is then gone).
int32_t GR_Surface_Create(int32_t width, int32_t height, int32_t id);
Surface* GR_Surface_Get(int32_t id);
bool GR_Surface_Exists(int32_t id);
/// Frees the texture (resetting the target first when the surface is one);
/// the record stays. Null when absent.
Surface* GR_Surface_FreeTexture(int32_t id);
bool GR_Surface_ReleaseTexture(int32_t id);
/// Removes a surface; the application surface only with `force`.
void GR_Surface_Free(int32_t id, bool force);
bool GR_Surface_Resize(int32_t id, int32_t width, int32_t height);
int32_t GR_Surface_GetWidth(int32_t id);
int32_t GR_Surface_GetHeight(int32_t id);
int32_t GR_Surface_GetTexture(int32_t id);
bool GR_Surface_SetTarget(int32_t slot, int32_t id);
bool GR_Surface_ResetTarget();
/// Words on the surface stack (0: no open set-target level).
int32_t GR_Surface_StackTop();
/// Closes every open set-target level, restoring the view and target ids the
/// first one saved, and draws into the back buffer again. The levels closed.
int32_t GR_Surface_UnwindTargets();
/// Surface id in a target slot (-1: none).
int32_t GR_Surface_TargetSlot(int32_t slot);
void GR_Surface_FreeAll();
/// Forgets every surface and the id counter (a new game run).
void GR_Surface_Reset();

/// Drawing a surface's texture (see textured_quad.h for the placement).
void GR_Surface_Draw(int32_t id, float x, float y, float alpha);
void GR_Surface_DrawExt(int32_t id, float x, float y, float xscale, float yscale, float angle, int32_t colour, float alpha);
void GR_Surface_DrawStretched(int32_t id, float x, float y, float width, float height, int32_t colour, float alpha);
bool GR_Surface_DrawPart(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, int32_t colour, float alpha);
void GR_Surface_DrawGeneral(int32_t id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, int32_t c1, int32_t c2, int32_t c3, int32_t c4, float alpha);
/// Repeats cover what the view shows of the drawing plane (the area is not used).
void GR_Surface_DrawTiled(int32_t id, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                          float top, float width, float height, int32_t colour, float alpha);

/// Pixels of a rectangle of the surface, device order (0xAARRGGBB words),
/// zero outside the texture; a malloc'd block or null.
uint32_t* GR_Surface_ReadPixels(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height);
/// Replaces every pixel of the surface with `pixels` (its width x height
/// words, device order, rows without gaps); false when it has no texture.
bool GR_Surface_WritePixels(int32_t id, const uint32_t* pixels);
/// Lets the buffer built-ins read and write surfaces.
void GR_Surface_InstallBufferHooks();

/// The GUI pass's projection, installed by room drawing. Null in the null
/// row: a reset then restores the saved view, as outside the GUI pass (the
/// one call site tests it).
struct SurfaceGuiHooks {
    static constexpr const char* kName = "surface GUI projection";
    void (*guiProjection)() = nullptr;
};
extern SurfaceGuiHooks g_SurfaceGuiHooks;
/// While true (the GUI events run), a reset restores the GUI projection
/// through the hook instead of the saved view.
void GR_Surface_SetGuiDrawing(bool on);
