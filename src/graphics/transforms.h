// The five transform matrices, the 2D view projection, the view rectangle
// used for culling, fixed-function lights and pixel read-back.
#pragma once

#include <cstdint>

#include "core/vector_matrix.h"
#include "graphics/render_state.h"

struct DeviceTexture;

enum MatrixIndex : int { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2, MATRIX_WORLD_VIEW = 3, MATRIX_WVP = 4 };

struct ViewRect {
    int left, top, right, bottom;
};

/// Stores matrix 0..2 (projection shifted by the half-pixel offset) and
/// sends it; nothing without a device.
void Render_SetMatrix(int index, const Matrix& m);
/// Copies matrix 0..4.
void Render_GetMatrix(int index, Matrix* out);
/// Puts back matrix 0..2 as Render_GetMatrix gave it (the projection is not
/// shifted again) and sends it.
void Render_RestoreMatrix(int index, const Matrix& m);
/// The five matrices, consecutive (view, projection, world, wv, wvp).
const Matrix* Render_GetMatrices();
void GR_SetHalfPixelOffset(bool on);
bool GR_GetHalfPixelOffset();

void GR_SetViewport(int x, int y, int width, int height);
void GR_GetViewport(int* x, int* y, int* width, int* height);
/// Remembers the viewport without a device call (start-up and resets).
void GR_RememberViewport(int x, int y, int width, int height);
void GR_SetViewProjection(float x, float y, float w, float h, float angle);
/// The rectangle and angle of the last GR_SetViewProjection.
void GR_GetViewProjection(float* x, float* y, float* w, float* h, float* angle);
void GR_SetViewRect(float x, float y, float w, float h, float angle);
const ViewRect& GR_GetViewRect();
/// Sets the visible region (the view rectangle used for culling) as given.
void GR_SetVisibleRegion(const ViewRect& region);
/// Records the current view and projection as the ones the view rectangle
/// describes (GR_SetViewProjection does this itself).
void GR_KeepViewMatrices();
/// False once the view or projection differs from the recorded ones (a
/// camera moved by script): the view rectangle then says nothing about what
/// the screen shows.
bool GR_ViewMatricesKept();
void GR_InvalidateViewBounds();
/// The view rectangle as seen through the inverse world matrix.
const ViewRect& GR_GetViewBounds();
/// General inverse in place; false (matrix unchanged) when singular.
bool Matrix_Invert(Matrix* m);
/// The same inverse kept in double precision (row-major); false when singular.
bool Matrix_InvertExact(const Matrix& m, double out[16]);

int Render_GetFogSupport();
void Render_SetAmbient(uint32_t colourABGR);
void Render_SetDirectionalLight(int index, float dx, float dy, float dz, uint32_t colour);
void Render_SetPointLight(int index, float x, float y, float z, float range, uint32_t colour);
void Render_EnableLight(int index, bool on);

/// Reads a rectangle of the current target, clipped to (sw, sh) and to the
/// target; *w and *h are updated to the size read. Returns a malloc'd block
/// of w x h BGRA pixels or null.
uint32_t* Render_ReadScreen(int sw, int sh, int x, int y, int* w, int* h);
/// A rectangle of the current target inside the view rectangle's size:
/// x and y below 0 become 0, *w and *h are cut to the view and reported
/// back. A malloc'd block of *w x *h 0xAARRGGBB pixels (zero where nothing
/// could be read), or null when nothing of the rectangle is inside.
uint32_t* GR_ScreenGrab(int x, int y, int* w, int* h);
/// Pixels of a w x h rectangle of a texture at (x, y) as a malloc'd block of
/// w x h pixels; the part outside the texture is 0. Null on failure.
uint32_t* Render_ReadTexture(DeviceTexture* texture, int x, int y, int w, int h);
/// Writes w x h pixels (row length w) at (x, y), clipped to the texture.
void Render_WriteTexture(const uint32_t* pixels, DeviceTexture* texture, int x, int y, int w, int h);
/// Copies a rectangle between textures, clipped to both.
void Render_CopyTexture(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int w, int h);
/// One pixel of the current target as 0xAABBGGRR, 0 when none was read.
uint32_t GR_GetPixel(int x, int y);
void GR_SwapRedBlue(uint32_t* pixels, int width, int height);
void GR_SetOpaque(uint32_t* pixels, int width, int height);
