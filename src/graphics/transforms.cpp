// Transform matrices, the 2D view set-up, view culling rectangles, lights
// and pixel read-back.
#include "graphics/transforms.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/batch.h"
#include "graphics/display_state.h"
#include "graphics/render_device.h"
#include "graphics/render_state.h"
#include "graphics/render_targets.h"
#include "graphics/current_shader.h"

namespace {

// Slots 0 to 2 are what callers store, while 3 and 4 are products that StoreMatrix rebuilds on
// each accepted store. The projection is held with its half-pixel shift already applied.
Matrix s_matrices[5];
bool s_halfPixel = true;
int s_viewport[4] = {0, 0, 640, 480};
ViewRect s_viewRect = {0, 0, 640, 480};
ViewRect s_viewBounds = {0, 0, 640, 480};
// While this is false, GR_GetViewBounds returns its last result without looking at the world
// matrix or the view rectangle again.
bool s_boundsStale = true;
float s_viewProjection[5] = {0, 0, 640, 480, 0};  // x, y, w, h, angle last set
// The view and projection the view rectangle was set up with; culling by the
// rectangle holds only while both are in force.
Matrix s_keptView, s_keptProjection;
bool s_viewMatricesKept = true;

// Gives the matrices a defined value during static initialisation. It stands below the arrays it
// fills, because objects in one source file are initialised in the order they are defined.
struct Init {
    Init()
    {
        for (Matrix& m : s_matrices)
            Matrix_Identity(&m);
        s_keptView = s_keptProjection = s_matrices[MATRIX_VIEW];
    }
} s_init;

}  // namespace

namespace {

// Common path for storing a view, projection or world matrix. Indices 3 and 4 are refused along
// with invalid ones, as they are derived here. The batch is flushed before anything changes, so
// vertices already queued are drawn with the matrices they were queued under.
void StoreMatrix(int index, const Matrix& m, bool shift)
{
    if (index < 0 || index > 2)
        return;
    FlushBatch();
    s_matrices[index] = m;
    // Clip space is 2 units across the viewport, so half a pixel is 1 / width. With an
    // orthographic projection and a 640 x 480 viewport this moves the picture 1/640 left and 1/480
    // up. The viewport in force now is used: changing it later does not redo the shift, so set the
    // viewport before the projection.
    if (index == MATRIX_PROJECTION && s_halfPixel && shift) {
        Matrix& p = s_matrices[MATRIX_PROJECTION];
        if (s_viewport[2] != 0)
            p.m[3][0] = static_cast<float>(p.m[3][0] - 1.0 / s_viewport[2]);
        if (s_viewport[3] != 0)
            p.m[3][1] = static_cast<float>(p.m[3][1] + 1.0 / s_viewport[3]);
    }
    // The comparison comes after the shift because the kept projection was also copied in its
    // shifted form. It is bitwise, so even a tiny difference clears the flag, and storing the kept
    // matrices again sets it.
    if (index != MATRIX_WORLD)
        s_viewMatricesKept = std::memcmp(&s_matrices[MATRIX_VIEW], &s_keptView, sizeof(Matrix)) == 0 &&
                             std::memcmp(&s_matrices[MATRIX_PROJECTION], &s_keptProjection, sizeof(Matrix)) == 0;
    // The order matters: the second product reads the world-view matrix that the first one has
    // just written.
    Matrix_Multiply(&s_matrices[MATRIX_WORLD_VIEW], &s_matrices[MATRIX_WORLD], &s_matrices[MATRIX_VIEW]);
    Matrix_Multiply(&s_matrices[MATRIX_WVP], &s_matrices[MATRIX_WORLD_VIEW], &s_matrices[MATRIX_PROJECTION]);
    Render_Device().SetTransform(index, s_matrices[index]);
    // GR_SetViewProjection fills in the projection state's near and far planes before it stores
    // the projection, so they are current when this call runs.
    if (index == MATRIX_PROJECTION)
        GR_State_UpdateFogRange();
    Shader_UploadMatrices(s_matrices);
}

}  // namespace

void Render_SetMatrix(int index, const Matrix& m) { StoreMatrix(index, m, true); }
// A matrix read back with Render_GetMatrix already contains the shift. Sending it through
// Render_SetMatrix would add another: at width 640, -1/640 would become -2/640.
void Render_RestoreMatrix(int index, const Matrix& m) { StoreMatrix(index, m, false); }

// An index outside 0 to 4 leaves *out untouched.
void Render_GetMatrix(int index, Matrix* out)
{
    if (index >= 0 && index <= 4)
        *out = s_matrices[index];
}

// The pointer refers to the live array, so its contents change with the next matrix that is
// stored. Copy the matrices if they must outlast that.
const Matrix* Render_GetMatrices()
{
    return s_matrices;
}

// Takes effect at the next Render_SetMatrix for the projection; the one already stored keeps
// whatever shift it has.
void GR_SetHalfPixelOffset(bool on)
{
    s_halfPixel = on;
}

bool GR_GetHalfPixelOffset()
{
    return s_halfPixel;
}

void GR_RememberViewport(int x, int y, int width, int height)
{
    s_viewport[0] = x;
    s_viewport[1] = y;
    s_viewport[2] = width;
    s_viewport[3] = height;
}

// Queued vertices are flushed first so that they land in the old viewport. The projection is not
// touched, and its half-pixel shift still belongs to the previous size.
void GR_SetViewport(int x, int y, int width, int height)
{
    FlushBatch();
    GR_RememberViewport(x, y, width, height);
    Render_Device().SetViewport(x, y, width, height);
}

void GR_GetViewport(int* x, int* y, int* width, int* height)
{
    *x = s_viewport[0];
    *y = s_viewport[1];
    *width = s_viewport[2];
    *height = s_viewport[3];
}

void GR_GetViewProjection(float* x, float* y, float* w, float* h, float* angle)
{
    *x = s_viewProjection[0];
    *y = s_viewProjection[1];
    *w = s_viewProjection[2];
    *h = s_viewProjection[3];
    *angle = s_viewProjection[4];
}

// Sets the view rectangle, view and projection together from a rectangle in drawing coordinates
// and an angle in degrees. The camera looks along +z at the rectangle's centre, and the angle only
// turns its up vector: 0 gives (0, 1), 90 gives about (-1, 0).
void GR_SetViewProjection(float x, float y, float w, float h, float angle)
{
    s_viewProjection[0] = x;
    s_viewProjection[1] = y;
    s_viewProjection[2] = w;
    s_viewProjection[3] = h;
    s_viewProjection[4] = angle;
    GR_SetViewRect(x, y, w, h, angle);
    float cx = x + w * 0.5f, cy = y + h * 0.5f;
    float a = -angle * 0.017453292f;
    Vec3 up = {std::sin(a), std::cos(a), 0.0f};
    Vec3 target = {cx, cy, 0.0f};
    Matrix view, proj;
    ProjectionState& projection = GR_GetProjectionState();
    if (GR_State_Get3D() && GR_State_GetPerspective()) {
        // The eye stands w in front of the z = 0 plane, a distance chosen to match the perspective
        // projection below.
        Vec3 eye = {cx, cy, -w};
        Matrix_LookAt(&view, &eye, &target, &up);
        Render_SetMatrix(MATRIX_VIEW, view);
        projection.nearPlane = 1.0f;
        projection.farPlane = 32000.0f;
        projection.orthographic = false;
        // The near plane is 1 wide and h / w high at distance 1, so at the eye's distance w the
        // view covers exactly w by h. For 640 x 480 it is 1 x 0.75, which grows to 640 x 480 at z
        // = 0.
        Matrix_Perspective(&proj, w / w, h / w, 1.0f, 32000.0f);
    } else {
        // With planes at 1 and 32000 and the eye at -16000, depths from -15999 to 16000 are inside
        // the view.
        Vec3 eye = {cx, cy, -16000.0f};
        Matrix_LookAt(&view, &eye, &target, &up);
        Render_SetMatrix(MATRIX_VIEW, view);
        projection.nearPlane = 1.0f;
        projection.farPlane = 32000.0f;
        projection.orthographic = true;
        // Outside 3D mode the negative height flips the picture, so y grows downwards on the
        // screen.
        Matrix_Ortho(&proj, w, GR_State_Get3D() ? h : -h, 1.0f, 32000.0f);
    }
    Render_SetMatrix(MATRIX_PROJECTION, proj);
    // Must come after both stores. Each store compares against the previously kept matrices and
    // may clear the flag, and the copy has to include the shifted projection.
    GR_KeepViewMatrices();
}

void GR_KeepViewMatrices()
{
    s_keptView = s_matrices[MATRIX_VIEW];
    s_keptProjection = s_matrices[MATRIX_PROJECTION];
    s_viewMatricesKept = true;
}

bool GR_ViewMatricesKept()
{
    return s_viewMatricesKept;
}

// Works out the whole-number, upright rectangle that culling uses. Only the rectangle changes
// here, not the matrices.
void GR_SetViewRect(float x, float y, float w, float h, float angle)
{
    if (std::fabs(angle) < 0.001f) {
        // The cast drops the fraction, so 0.999 is taken off or added first to push the edges
        // outwards. With x = 10.5 and w = 640, left is 9.501, giving 9, and right is 651.499,
        // giving 651.
        s_viewRect.left = static_cast<int>(static_cast<double>(x) - 0.999);
        s_viewRect.top = static_cast<int>(static_cast<double>(y) - 0.999);
        s_viewRect.right = static_cast<int>(static_cast<double>(x) + w + 0.999);
        s_viewRect.bottom = static_cast<int>(static_cast<double>(y) + h + 0.999);
    } else {
        float s = std::fabs(std::sin(angle * 0.017453292f));
        float c = std::fabs(std::cos(angle * 0.017453292f));
        // Size of the upright box around the turned rectangle, which keeps the same centre. For
        // 640 x 480 at 90 degrees with x = y = 0 it is about 480 x 640, spanning roughly 80 to 560
        // across and -80 to 560 down.
        float W = c * w + s * h, H = s * w + c * h;
        s_viewRect.left = static_cast<int>((w - W) * 0.5f + x);
        s_viewRect.right = static_cast<int>((W + w) * 0.5f + x);
        s_viewRect.top = static_cast<int>((h - H) * 0.5f + y);
        s_viewRect.bottom = static_cast<int>((H + h) * 0.5f + y);
    }
    s_boundsStale = true;
}

const ViewRect& GR_GetViewRect()
{
    return s_viewRect;
}

// Replaces the culling rectangle alone; the matrices and the kept flag stay as they are. A later
// GR_SetViewProjection overwrites it.
void GR_SetVisibleRegion(const ViewRect& region)
{
    s_viewRect = region;
    s_boundsStale = true;
}

// Storing a world matrix does not mark the cached bounds stale, so after such a change this call
// is what makes GR_GetViewBounds compute them again.
void GR_InvalidateViewBounds()
{
    s_boundsStale = true;
}

// Computed on demand and cached. The reference points to the shared result, which the next
// recomputation overwrites.
const ViewRect& GR_GetViewBounds()
{
    if (!s_boundsStale)
        return s_viewBounds;
    s_boundsStale = false;
    // Drawing at z = 0 goes through the world matrix's plane part: x' = a x
    // + c y + e, y' = b x + d y + f. Its inverse takes the view rectangle's
    // corners back to drawing coordinates (a flattened plane, which shows
    // nothing of any area, is used as it is); a projective world matrix
    // bounds nothing.
    const Matrix& w = s_matrices[MATRIX_WORLD];
    double a = w.m[0][0], b = w.m[0][1], c = w.m[1][0], d = w.m[1][1], e = w.m[3][0], f = w.m[3][1];
    const double det = a * d - b * c;
    // A nonzero m[0][3] or m[1][3] would make the divisor vary with x or y, so the affine inverse
    // below would not apply. The limits are half the int range so that right - left still fits:
    // 1073741823 + 1073741824 is exactly INT_MAX.
    if (!std::isfinite(det) || !std::isfinite(e) || !std::isfinite(f) || w.m[0][3] != 0.0f || w.m[1][3] != 0.0f ||
        w.m[3][3] != 1.0f) {
        s_viewBounds = ViewRect{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
        return s_viewBounds;
    }
    if (det != 0.0) {
        // Inverts the 2 x 2 part and then carries the translation back through it. With scale 2
        // and translation 100, ia is 0.5 and ie is -50, so a view from 0 to 640 becomes -50 to 270
        // in drawing coordinates.
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        const double ie = -(e * ia + f * ic), jf = -(e * ib + f * id);
        a = ia, b = ib, c = ic, d = id, e = ie, f = jf;
    }
    const double xs[4] = {double(s_viewRect.left), double(s_viewRect.right), double(s_viewRect.right), double(s_viewRect.left)};
    const double ys[4] = {double(s_viewRect.top), double(s_viewRect.top), double(s_viewRect.bottom), double(s_viewRect.bottom)};
    double lo[2] = {0, 0}, hi[2] = {0, 0};
    // All four corners are needed because a rotated or sheared world can put the extremes on any
    // of them. The first corner seeds the minimum and maximum, so the initial zeros never count.
    for (int i = 0; i < 4; ++i) {
        const double p[2] = {a * xs[i] + c * ys[i] + e, b * xs[i] + d * ys[i] + f};
        for (int k = 0; k < 2; ++k) {
            lo[k] = i == 0 ? p[k] : std::min(lo[k], p[k]);
            hi[k] = i == 0 ? p[k] : std::max(hi[k], p[k]);
        }
    }
    // Rounded outwards and kept inside int.
    auto fit = [](double v) { return static_cast<int>(std::clamp(v, double(INT_MIN / 2), double(INT_MAX / 2))); };
    s_viewBounds = ViewRect{fit(std::floor(lo[0])), fit(std::floor(lo[1])), fit(std::ceil(hi[0])), fit(std::ceil(hi[1]))};
    return s_viewBounds;
}

// Inverts by cofactors: inv collects the transposed cofactors, which are then divided by the
// determinant. For a diagonal of 2, 2, 1, 1, inv[0] is 2 and the determinant 4, so out[0] is 0.5.
bool Matrix_InvertExact(const Matrix& matrix, double out[16])
{
    const float* m = &matrix.m[0][0];
    double inv[16];
    // The cast on the first factor of each term makes the whole product run in double, which keeps
    // precision when large terms nearly cancel.
    inv[0] = double(m[5]) * m[10] * m[15] - double(m[5]) * m[11] * m[14] - double(m[9]) * m[6] * m[15] + double(m[9]) * m[7] * m[14] + double(m[13]) * m[6] * m[11] - double(m[13]) * m[7] * m[10];
    inv[4] = -double(m[4]) * m[10] * m[15] + double(m[4]) * m[11] * m[14] + double(m[8]) * m[6] * m[15] - double(m[8]) * m[7] * m[14] - double(m[12]) * m[6] * m[11] + double(m[12]) * m[7] * m[10];
    inv[8] = double(m[4]) * m[9] * m[15] - double(m[4]) * m[11] * m[13] - double(m[8]) * m[5] * m[15] + double(m[8]) * m[7] * m[13] + double(m[12]) * m[5] * m[11] - double(m[12]) * m[7] * m[9];
    inv[12] = -double(m[4]) * m[9] * m[14] + double(m[4]) * m[10] * m[13] + double(m[8]) * m[5] * m[14] - double(m[8]) * m[6] * m[13] - double(m[12]) * m[5] * m[10] + double(m[12]) * m[6] * m[9];
    inv[1] = -double(m[1]) * m[10] * m[15] + double(m[1]) * m[11] * m[14] + double(m[9]) * m[2] * m[15] - double(m[9]) * m[3] * m[14] - double(m[13]) * m[2] * m[11] + double(m[13]) * m[3] * m[10];
    inv[5] = double(m[0]) * m[10] * m[15] - double(m[0]) * m[11] * m[14] - double(m[8]) * m[2] * m[15] + double(m[8]) * m[3] * m[14] + double(m[12]) * m[2] * m[11] - double(m[12]) * m[3] * m[10];
    inv[9] = -double(m[0]) * m[9] * m[15] + double(m[0]) * m[11] * m[13] + double(m[8]) * m[1] * m[15] - double(m[8]) * m[3] * m[13] - double(m[12]) * m[1] * m[11] + double(m[12]) * m[3] * m[9];
    inv[13] = double(m[0]) * m[9] * m[14] - double(m[0]) * m[10] * m[13] - double(m[8]) * m[1] * m[14] + double(m[8]) * m[2] * m[13] + double(m[12]) * m[1] * m[10] - double(m[12]) * m[2] * m[9];
    inv[2] = double(m[1]) * m[6] * m[15] - double(m[1]) * m[7] * m[14] - double(m[5]) * m[2] * m[15] + double(m[5]) * m[3] * m[14] + double(m[13]) * m[2] * m[7] - double(m[13]) * m[3] * m[6];
    inv[6] = -double(m[0]) * m[6] * m[15] + double(m[0]) * m[7] * m[14] + double(m[4]) * m[2] * m[15] - double(m[4]) * m[3] * m[14] - double(m[12]) * m[2] * m[7] + double(m[12]) * m[3] * m[6];
    inv[10] = double(m[0]) * m[5] * m[15] - double(m[0]) * m[7] * m[13] - double(m[4]) * m[1] * m[15] + double(m[4]) * m[3] * m[13] + double(m[12]) * m[1] * m[7] - double(m[12]) * m[3] * m[5];
    inv[14] = -double(m[0]) * m[5] * m[14] + double(m[0]) * m[6] * m[13] + double(m[4]) * m[1] * m[14] - double(m[4]) * m[2] * m[13] - double(m[12]) * m[1] * m[6] + double(m[12]) * m[2] * m[5];
    inv[3] = -double(m[1]) * m[6] * m[11] + double(m[1]) * m[7] * m[10] + double(m[5]) * m[2] * m[11] - double(m[5]) * m[3] * m[10] - double(m[9]) * m[2] * m[7] + double(m[9]) * m[3] * m[6];
    inv[7] = double(m[0]) * m[6] * m[11] - double(m[0]) * m[7] * m[10] - double(m[4]) * m[2] * m[11] + double(m[4]) * m[3] * m[10] + double(m[8]) * m[2] * m[7] - double(m[8]) * m[3] * m[6];
    inv[11] = -double(m[0]) * m[5] * m[11] + double(m[0]) * m[7] * m[9] + double(m[4]) * m[1] * m[11] - double(m[4]) * m[3] * m[9] - double(m[8]) * m[1] * m[7] + double(m[8]) * m[3] * m[5];
    inv[15] = double(m[0]) * m[5] * m[10] - double(m[0]) * m[6] * m[9] - double(m[4]) * m[1] * m[10] + double(m[4]) * m[2] * m[9] + double(m[8]) * m[1] * m[6] - double(m[8]) * m[2] * m[5];
    double det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // Only an exact zero counts as singular; a nearly singular matrix still gives a result, with
    // very large entries. On failure out is not written.
    if (det == 0.0)
        return false;
    for (int i = 0; i < 16; ++i)
        out[i] = inv[i] / det;
    return true;
}

bool Matrix_Invert(Matrix* matrix)
{
    // The inverse is finished in a separate array before the matrix is overwritten, which also
    // leaves the input intact on failure.
    double inv[16];
    if (!Matrix_InvertExact(*matrix, inv))
        return false;
    float* out = &matrix->m[0][0];
    for (int i = 0; i < 16; ++i)
        out[i] = static_cast<float>(inv[i]);
    return true;
}

int Render_GetFogSupport()
{
    return Render_Device().FogSupport();
}

void Render_SetAmbient(uint32_t colourABGR)
{
    FlushBatch();
    uint32_t c = colourABGR;
    // Swaps the lowest and third bytes and keeps the other two: 0xFF102030 becomes 0xFF302010.
    Render_Device().SetAmbient((c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu));
}

namespace {
// Shared by both light kinds; x, y, z is a direction or a position depending on point. Colour
// bytes are scaled to 0..1 starting from the lowest, and the top byte is ignored.
void SetLight(int index, bool point, float x, float y, float z, float range, uint32_t colour)
{
    FlushBatch();
    DeviceLight l = {point, (colour & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, ((colour >> 16) & 0xFF) / 255.0f, x, y, z, range};
    // The mask keeps the slot within 0 to 7, so index 8 addresses light 0 again.
    // Render_EnableLight wraps the same way, so both reach the same slot.
    Render_Device().SetLight(index & 7, l);
}
}  // namespace

void Render_SetDirectionalLight(int index, float dx, float dy, float dz, uint32_t colour)
{
    SetLight(index, false, dx, dy, dz, 0.0f, colour);
}

void Render_SetPointLight(int index, float x, float y, float z, float range, uint32_t colour)
{
    SetLight(index, true, x, y, z, range, colour);
}

void Render_EnableLight(int index, bool on)
{
    FlushBatch();
    Render_Device().EnableLight(index & 7, on);
}

// Flushes first so that queued drawing is in the pixels read. The caller frees the block. *w and
// *h are updated once the clipped rectangle is known to be non-empty, so they may have changed
// even when a later failure returns null.
uint32_t* Render_ReadScreen(int sw, int sh, int x, int y, int* w, int* h)
{
    IRenderDevice* device = &Render_Device();
    FlushBatch();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    int rw = *w < sw - x ? *w : sw - x;
    int rh = *h < sh - y ? *h : sh - y;
    // Clipped further to what is read from: the target surface when one is
    // set, else the back buffer.
    int bw, bh;
    if (DeviceTexture* target = Render_GetRenderTarget(0))
        device->GetTextureSize(target, &bw, &bh);
    else
        device->GetBackBufferSize(&bw, &bh);
    // x and y are already 0 or more here, so a start beyond the surface makes the size zero or
    // negative and ends in the null return below.
    if (rw > bw - x) rw = bw - x;
    if (rh > bh - y) rh = bh - y;
    if (rw <= 0 || rh <= 0)
        return nullptr;
    *w = rw;
    *h = rh;
    auto* block = static_cast<uint32_t*>(std::malloc(static_cast<size_t>(rw) * rh * 4));
    if (block == nullptr)
        return nullptr;
    if (!device->ReadPixels(x, y, rw, rh, block)) {
        std::free(block);
        return nullptr;
    }
    return block;
}

uint32_t* GR_ScreenGrab(int x, int y, int* w, int* h)
{
    const ViewRect& view = GR_GetViewRect();
    int vw = view.right - view.left, vh = view.bottom - view.top;
    // The part of the rectangle left of or above the screen is cut off.
    if (x < 0) {
        *w = static_cast<int>(std::max<int64_t>(int64_t{*w} + x, 0));
        x = 0;
    }
    if (y < 0) {
        *h = static_cast<int>(std::max<int64_t>(int64_t{*h} + y, 0));
        y = 0;
    }
    if (*w > vw - x) *w = vw - x;
    if (*h > vh - y) *h = vh - y;
    if (*w < 1 || *h < 1)
        return nullptr;
    // Zero-filled, so whatever the read below does not deliver stays 0; even a failed read returns
    // an image.
    auto* image = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(*w) * *h, 4));
    if (image == nullptr)
        return nullptr;
    // The read gets copies because it shrinks them to what the target holds. The image keeps its
    // *w row length while the block's rows are rw long, hence the copy row by row.
    int rw = *w, rh = *h;
    if (uint32_t* block = Render_ReadScreen(vw, vh, x, y, &rw, &rh)) {
        for (int row = 0; row < rh && row < *h; ++row)
            std::memcpy(image + static_cast<size_t>(row) * *w, block + static_cast<size_t>(row) * rw,
                        static_cast<size_t>(rw < *w ? rw : *w) * 4);
        std::free(block);
    }
    return image;
}

// The block keeps the requested w x h even when the texture covers less. For a texture 64 wide
// with x = 50 and w = 32, 14 pixels of each row are read and the other 18 stay 0. The caller frees
// it.
uint32_t* Render_ReadTexture(DeviceTexture* texture, int x, int y, int w, int h)
{
    IRenderDevice* device = &Render_Device();
    if (texture == nullptr)
        return nullptr;
    FlushBatch();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (w <= 0 || h <= 0)
        return nullptr;
    int tw, th;
    device->GetTextureSize(texture, &tw, &th);
    int cw = w < tw - x ? w : tw - x;
    int ch = h < th - y ? h : th - y;
    if (cw <= 0 || ch <= 0)
        return nullptr;
    auto* block = static_cast<uint32_t*>(std::calloc(static_cast<size_t>(w) * h, 4));
    if (block == nullptr)
        return nullptr;
    // The device fills tightly packed rows of cw pixels, so they are read here first and then
    // spread out to rows of w.
    std::vector<uint32_t> part(static_cast<size_t>(cw) * ch);
    if (!device->ReadTexture(texture, x, y, cw, ch, part.data())) {
        std::free(block);
        return nullptr;
    }
    for (int row = 0; row < ch; ++row)
        std::memcpy(block + static_cast<size_t>(row) * w, part.data() + static_cast<size_t>(row) * cw, static_cast<size_t>(cw) * 4);
    return block;
}

void Render_WriteTexture(const uint32_t* pixels, DeviceTexture* texture, int x, int y, int w, int h)
{
    IRenderDevice* device = &Render_Device();
    if (texture == nullptr || pixels == nullptr)
        return;
    FlushBatch();
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (w < 1 || h < 1)
        return;
    int tw, th;
    device->GetTextureSize(texture, &tw, &th);
    int cw = w < tw - x ? w : tw - x;
    int ch = h < th - y ? h : th - y;
    if (cw <= 0 || ch <= 0)
        return;
    // The device call takes no row length, so the clipped part is repacked from rows of w pixels
    // into rows of cw.
    std::vector<uint32_t> part(static_cast<size_t>(cw) * ch);
    for (int row = 0; row < ch; ++row)
        std::memcpy(part.data() + static_cast<size_t>(row) * cw, pixels + static_cast<size_t>(row) * w, static_cast<size_t>(cw) * 4);
    device->WriteTexture(texture, x, y, cw, ch, part.data());
}

void Render_CopyTexture(DeviceTexture* dst, int dx, int dy, DeviceTexture* src, int sx, int sy, int w, int h)
{
    IRenderDevice* device = &Render_Device();
    if (dst == nullptr || src == nullptr)
        return;
    FlushBatch();
    // Cutting off a negative start on one side moves the other side by the same amount, which
    // keeps pixels paired: sx = -10, dx = 0, w = 50 becomes sx = 0, dx = 10, w = 40. The
    // destination steps can only raise sx and sy, so the source start stays valid.
    if (sx < 0) { w += sx; dx -= sx; sx = 0; }
    if (sy < 0) { h += sy; dy -= sy; sy = 0; }
    if (dx < 0) { w += dx; sx -= dx; dx = 0; }
    if (dy < 0) { h += dy; sy -= dy; dy = 0; }
    int dw, dh, sw, sh;
    device->GetTextureSize(dst, &dw, &dh);
    device->GetTextureSize(src, &sw, &sh);
    if (w > dw - dx) w = dw - dx;
    if (h > dh - dy) h = dh - dy;
    if (w > sw - sx) w = sw - sx;
    if (h > sh - sy) h = sh - sy;
    if (w <= 0 || h <= 0)
        return;
    device->CopyTexture(dst, dx, dy, src, sx, sy, w, h);
}

// Reads a one-pixel block and swaps its red and blue bytes. A result of 0 can also be a genuine
// transparent black pixel.
uint32_t GR_GetPixel(int x, int y)
{
    const DisplayState& d = GR_Display();
    int w = 1, h = 1;
    uint32_t* p = Render_ReadScreen(d.drawWidth, d.drawHeight, x, y, &w, &h);
    if (p == nullptr)
        return 0;
    uint32_t v = p[0];
    std::free(p);
    return (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
}

// Works in place and undoes itself when applied twice, so it converts in either direction.
void GR_SwapRedBlue(uint32_t* pixels, int width, int height)
{
    // Widened before multiplying so that a large image does not overflow int.
    size_t n = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < n; ++i) {
        uint32_t v = pixels[i];
        pixels[i] = (v & 0xFF00FF00u) | ((v & 0xFFu) << 16) | ((v >> 16) & 0xFFu);
    }
}

void GR_SetOpaque(uint32_t* pixels, int width, int height)
{
    size_t n = static_cast<size_t>(width) * height;
    // Sets the alpha byte to 255 and leaves the colour bits alone.
    for (size_t i = 0; i < n; ++i)
        pixels[i] |= 0xFF000000u;
}
