// 3D mode switch, script projections and the world-transform stack.
#include "graphics/mode3d.h"

#include <cmath>

#include "graphics/batch.h"
#include "graphics/render_state.h"
#include "graphics/transforms.h"

namespace {

// Switches 3D mode, builds view and projection matrices from script arguments, and changes, saves
// and restores the world matrix. Matrices are set through SetAndInvalidate, so the cached view
// bounds are invalidated with each change. The current world matrix is read back through
// Render_GetMatrix; only the saved copies and the depth live here. The Set transforms replace the
// world matrix, while the Add transforms read it, multiply and store the product. Switching or
// resetting 3D mode leaves the saved matrices alone.
constexpr float kDegToRad = 0.017453292f;
constexpr int kStackSlots = 51;

// Stays within -16000..16000. Turning 3D off through GR_3D_SetEnabled keeps the old value until
// GR_3D_SetDepth or GR_3D_Reset clears it.
float s_depth = 0.0f;
Matrix s_stack[kStackSlots];
// Index of the newest saved matrix, from -1 (empty) to 50 (full).
int s_top = -1;

void SetAndInvalidate(int index, const Matrix& m)
{
    Render_SetMatrix(index, m);
    GR_InvalidateViewBounds();
}

void SetWorld(const Matrix& m)
{
    SetAndInvalidate(MATRIX_WORLD, m);
}

void AddWorld(const Matrix& m)
{
    Matrix world, out;
    Render_GetMatrix(MATRIX_WORLD, &world);
    // Operand order matters: the current world matrix comes first and the new step second, and
    // swapping them would give a different transform.
    Matrix_Multiply(&out, &world, &m);
    SetWorld(out);
}

// Identity with (x, y, z) on the fourth row (translation) or the diagonal
// (scaling).
Matrix Affine(float x, float y, float z, bool translation)
{
    Matrix m;
    Matrix_Identity(&m);
    for (int i = 0; i < 3; ++i)
        m.m[translation ? 3 : i][i] = i == 0 ? x : i == 1 ? y : z;
    return m;
}

// The angle is negated here, whereas Rotation passes its angle on unchanged.
Matrix Axis(float x, float y, float z, float angle)
{
    Matrix m;
    Vec3 axis = {x, y, z};
    Matrix_RotationAxis(&m, &axis, -angle);
    return m;
}

// The builder is a template argument, so one body serves the X, Y and Z rotations.
template <void (*Build)(Matrix*, float)>
Matrix Rotation(float angle)
{
    Matrix m;
    Build(&m, angle);
    return m;
}

}  // namespace

bool GR_3D_IsEnabled()
{
    return GR_State_Get3D();
}

bool GR_3D_SetEnabled(bool on)
{
    if (on != GR_State_Get3D()) {
        // The flush must come before the state changes, so that vertices already batched are drawn
        // under the old mode. When the mode is unchanged, nothing is flushed.
        FlushBatch();
        GR_State_Set3D(on);
        GR_State_SetPerspective(on);
        GR_State_SetHiddenSurface(on);
    }
    return true;
}

void GR_3D_Reset()
{
    GR_State_Set3D(false);
    s_depth = 0.0f;
}

void GR_3D_SetDepth(float z)
{
    // Outside 3D mode any requested depth becomes 0; inside it 20000 is stored as 16000.
    if (!GR_State_Get3D())
        s_depth = 0.0f;
    else
        s_depth = z < -16000.0f ? -16000.0f : z > 16000.0f ? 16000.0f : z;
}

float GR_3D_GetDepth()
{
    return s_depth;
}

void GR_3D_SetProjectionLookAt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz)
{
    Vec3 eye = {fx, fy, fz}, target = {tx, ty, tz}, up = {ux, uy, uz};
    Matrix view;
    Matrix_LookAt(&view, &eye, &target, &up);
    SetAndInvalidate(MATRIX_VIEW, view);
}

void GR_3D_SetProjectionExt(float fx, float fy, float fz, float tx, float ty, float tz, float ux, float uy, float uz,
                            float angle, float aspect, float znear, float zfar)
{
    // Sets the view first; the rest keeps the recorded planes and both orthographic flags in step
    // with the new projection matrix. The angle is in degrees.
    GR_3D_SetProjectionLookAt(fx, fy, fz, tx, ty, tz, ux, uy, uz);
    ProjectionState& p = GR_GetProjectionState();
    p.nearPlane = znear;
    p.farPlane = zfar;
    Matrix proj;
    Matrix_PerspectiveFov(&proj, angle * kDegToRad, aspect, znear, zfar);
    p.orthographic = false;
    SetAndInvalidate(MATRIX_PROJECTION, proj);
    p.scriptOrthographic = false;
}

// Views the centre of the area (x, y, w, h) from eyeZ, turned by `radians`,
// and sets the projection after it; both 2D projections share the planes
// 1..32000.
static void SetCentredProjection(float x, float y, float w, float h, float radians, float eyeZ,
                                 const Matrix& proj, bool orthographic)
{
    float cx = x + w * 0.5f, cy = y + h * 0.5f;
    // Eye and target share x and y, so the view runs straight along z and only the up vector
    // turns: 0 radians gives (0, 1, 0), a quarter turn (1, 0, 0).
    Vec3 eye = {cx, cy, eyeZ}, target = {cx, cy, 0.0f}, up = {std::sin(radians), std::cos(radians), 0.0f};
    Matrix view;
    Matrix_LookAt(&view, &eye, &target, &up);
    SetAndInvalidate(MATRIX_VIEW, view);
    ProjectionState& p = GR_GetProjectionState();
    p.nearPlane = 1.0f;
    p.farPlane = 32000.0f;
    p.orthographic = orthographic;
    SetAndInvalidate(MATRIX_PROJECTION, proj);
    p.scriptOrthographic = orthographic;
}

void GR_3D_SetProjectionOrtho(float x, float y, float w, float h, float angle)
{
    Matrix proj;
    Matrix_Ortho(&proj, w, -h, 1.0f, 32000.0f);
    // With the eye at -16000 and planes 1..32000, depths from -15999 to 16000 are in view. The
    // negative height passed above flips the vertical axis.
    SetCentredProjection(x, y, w, h, -angle * 3.1415927f / 180.0f, -16000.0f, proj, true);
}

void GR_3D_SetProjectionPerspective(float x, float y, float w, float h, float angle)
{
    Matrix proj;
    // The view is 1 wide and h / w high at distance 1. From an eye at -w it grows to w by h at
    // depth 0, so a 640 x 480 area exactly fills the view there. w must not be zero.
    Matrix_Perspective(&proj, 1.0f, h / w, 1.0f, 32000.0f);
    SetCentredProjection(x, y, w, h, -angle * kDegToRad, -w, proj, false);
}

void GR_3D_TransformSetIdentity()
{
    Matrix m;
    Matrix_Identity(&m);
    SetWorld(m);
}

void GR_3D_TransformSetTranslation(float x, float y, float z) { SetWorld(Affine(x, y, z, true)); }
void GR_3D_TransformAddTranslation(float x, float y, float z) { AddWorld(Affine(x, y, z, true)); }
void GR_3D_TransformSetScaling(float x, float y, float z) { SetWorld(Affine(x, y, z, false)); }
void GR_3D_TransformAddScaling(float x, float y, float z) { AddWorld(Affine(x, y, z, false)); }
void GR_3D_TransformSetRotationX(float angle) { SetWorld(Rotation<Matrix_RotationX>(angle)); }
void GR_3D_TransformAddRotationX(float angle) { AddWorld(Rotation<Matrix_RotationX>(angle)); }
void GR_3D_TransformSetRotationY(float angle) { SetWorld(Rotation<Matrix_RotationY>(angle)); }
void GR_3D_TransformAddRotationY(float angle) { AddWorld(Rotation<Matrix_RotationY>(angle)); }
void GR_3D_TransformSetRotationZ(float angle) { SetWorld(Rotation<Matrix_RotationZ>(angle)); }
void GR_3D_TransformAddRotationZ(float angle) { AddWorld(Rotation<Matrix_RotationZ>(angle)); }
void GR_3D_TransformSetRotationAxis(float x, float y, float z, float angle) { SetWorld(Axis(x, y, z, angle)); }
void GR_3D_TransformAddRotationAxis(float x, float y, float z, float angle) { AddWorld(Axis(x, y, z, angle)); }

void GR_3D_TransformStackClear()
{
    // Only the index moves; the current world matrix is unaffected.
    s_top = -1;
}

bool GR_3D_TransformStackEmpty()
{
    return s_top < 0;
}

bool GR_3D_TransformStackPush()
{
    // Index 50 means all 51 slots are used, so a further push returns false and saves nothing.
    if (s_top >= kStackSlots - 1)
        return false;
    ++s_top;
    Render_GetMatrix(MATRIX_WORLD, &s_stack[s_top]);
    return true;
}

bool GR_3D_TransformStackPop()
{
    if (s_top < 0)
        return false;
    // The matrix is restored before the index drops, while s_top still names its slot.
    SetWorld(s_stack[s_top]);
    --s_top;
    return true;
}

bool GR_3D_TransformStackTop()
{
    if (s_top < 0)
        return false;
    // The entry stays on the stack, so the same matrix can be restored repeatedly.
    SetWorld(s_stack[s_top]);
    return true;
}

bool GR_3D_TransformStackDiscard()
{
    if (s_top < 0)
        return false;
    // Forgets the newest saved matrix without restoring it, leaving the world matrix as it is.
    --s_top;
    return true;
}

void GR_3D_TransformVertex(float* x, float* y, float* z)
{
    Matrix w;
    Render_GetMatrix(MATRIX_WORLD, &w);
    // The inputs are copied first because *x is overwritten before *y and *z are computed from it.
    // Row 3 adds the translation: (1, 2, 3) moved by (10, 0, 0) gives (11, 2, 3).
    float px = *x, py = *y, pz = *z;
    *x = px * w.m[0][0] + py * w.m[1][0] + pz * w.m[2][0] + w.m[3][0];
    *y = px * w.m[0][1] + py * w.m[1][1] + pz * w.m[2][1] + w.m[3][1];
    *z = px * w.m[0][2] + py * w.m[1][2] + pz * w.m[2][2] + w.m[3][2];
}

void GR_3D_SetScriptOrtho(bool on)
{
    // Changes the flag alone, not the matrix or the orthographic field; the next Ext, Ortho or
    // Perspective projection call overwrites it.
    GR_GetProjectionState().scriptOrthographic = on;
}

bool GR_3D_GetScriptOrtho()
{
    return GR_GetProjectionState().scriptOrthographic;
}
