// Vector and matrix helpers of the 3D transform and projection built-ins.
#include "core/vector_matrix.h"

#include <cmath>
#include <cstring>

namespace {

// Builds the matrices for rotation, view and projection from a few vector operations. Points are
// row vectors multiplied from the left, so translation sits in the last row and Matrix_Multiply
// applies a before b. Rotations take degrees and convert with this factor, while
// Matrix_PerspectiveFov takes radians.
constexpr float DEG_TO_RAD = 0.017453292f;

void Zero(Matrix* out)
{
    std::memset(out, 0, sizeof *out);
}

}  // namespace

void Vec3_Normalise(const Vec3* v, Vec3* out)
{
    // The vector must not have zero length, as the division would give infinity and the products
    // NaN. The result may overwrite the input, which Matrix_RotationAxis relies on.
    float inv = 1.0f / std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    *out = {v->x * inv, v->y * inv, v->z * inv};
}

Vec3 Vec3_Subtract(const Vec3& a, const Vec3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

float Vec3_Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Order matters: x cross y gives z, and swapping the operands flips the sign.
Vec3 Vec3_Cross(const Vec3& a, const Vec3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Matrix_Identity(Matrix* out)
{
    Zero(out);
    for (int i = 0; i < 4; ++i)
        out->m[i][i] = 1.0f;
}

void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b)
{
    // Into a temporary, so that out may alias an operand.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a->m[i][k] * b->m[k][j];
            r.m[i][j] = sum;
        }
    *out = r;
}

void Matrix_Transpose(Matrix* out, const Matrix* m)
{
    // The temporary allows transposing in place; direct writes would overwrite cells still to be
    // read.
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m->m[j][i];
    *out = r;
}

void Matrix_RotationAxis(Matrix* out, Vec3* axis, float degrees)
{
    // Normalises the caller's own vector, which stays changed afterwards; the terms below hold
    // only for unit length.
    Vec3_Normalise(axis, axis);
    float a = degrees * DEG_TO_RAD;
    float c = std::cos(a), s = std::sin(a), n = 1.0f - c;
    float x = axis->x, y = axis->y, z = axis->z;
    Zero(out);
    out->m[0][0] = n * x * x + c;
    out->m[0][1] = n * x * y + s * z;
    out->m[0][2] = n * x * z - s * y;
    out->m[1][0] = n * x * y - s * z;
    out->m[1][1] = n * y * y + c;
    out->m[1][2] = n * y * z + s * x;
    out->m[2][0] = n * x * z + s * y;
    out->m[2][1] = n * y * z - s * x;
    out->m[2][2] = n * z * z + c;
    out->m[3][3] = 1.0f;
}

// Rotation in the plane of coordinate axes p and q: [p][p] = [q][q] = c,
// [p][q] = −s, [q][p] = s.
static void PlaneRotation(Matrix* out, int p, int q, float degrees)
{
    // The sine signs are opposite to Matrix_RotationAxis: the same angle about the matching
    // positive axis gives the transposed matrix.
    float a = degrees * DEG_TO_RAD;
    float c = std::cos(a), s = std::sin(a);
    Matrix_Identity(out);
    out->m[p][p] = c;
    out->m[p][q] = -s;
    out->m[q][p] = s;
    out->m[q][q] = c;
}

void Matrix_RotationX(Matrix* out, float degrees)
{
    PlaneRotation(out, 1, 2, degrees);
}

void Matrix_RotationY(Matrix* out, float degrees)
{
    // [0][2] = s and [2][0] = −s: the plane taken as (z, x).
    PlaneRotation(out, 2, 0, degrees);
}

void Matrix_RotationZ(Matrix* out, float degrees)
{
    PlaneRotation(out, 0, 1, degrees);
}

void Matrix_LookAt(Matrix* out, const Vec3* eye, const Vec3* target, const Vec3* up)
{
    Vec3 z, x, y, upN;
    Vec3 forward = Vec3_Subtract(*target, *eye);
    Vec3_Normalise(&forward, &z);
    Vec3_Normalise(up, &upN);
    // The up vector must not be parallel to the view direction, or this product is zero and cannot
    // be normalised.
    Vec3 side = Vec3_Cross(upN, z);
    Vec3_Normalise(&side, &x);
    Vec3 top = Vec3_Cross(z, x);
    Vec3_Normalise(&top, &y);
    *out = {{{x.x, y.x, z.x, 0.0f},
             {x.y, y.y, z.y, 0.0f},
             {x.z, y.z, z.z, 0.0f},
             {-Vec3_Dot(x, *eye), -Vec3_Dot(y, *eye), -Vec3_Dot(z, *eye), 1.0f}}};
}

// The depth terms shared by both perspective forms.
static void PerspectiveDepth(Matrix* out, float zNear, float zFar)
{
    // Maps zNear to 0 and zFar to 1 after the division by w, which [2][3] sets to z. With 1 and
    // 101 the terms are 1.01 and -1.01: z = 101 gives 101 / 101 = 1.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1.0f;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
}

void Matrix_PerspectiveFov(Matrix* out, float fov, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fov / 2.0f);
    // Clearing must come first, because PerspectiveDepth sets only its three cells.
    Zero(out);
    out->m[0][0] = yScale / aspect;
    out->m[1][1] = yScale;
    PerspectiveDepth(out, zNear, zFar);
}

void Matrix_Perspective(Matrix* out, float width, float height, float zNear, float zFar)
{
    Zero(out);
    // Width and height are measured at the near plane: x = width / 2 at z = zNear ends at 1.
    out->m[0][0] = 2.0f * zNear / width;
    out->m[1][1] = 2.0f * zNear / height;
    PerspectiveDepth(out, zNear, zFar);
}

void Matrix_Ortho(Matrix* out, float width, float height, float zNear, float zFar)
{
    Zero(out);
    out->m[0][0] = 2.0f / width;
    out->m[1][1] = 2.0f / height;
    // Depth is linear here, as w stays 1. With planes 1 and 5 the terms are 0.25 and -0.25, so z =
    // 5 gives 1.
    out->m[2][2] = 1.0f / (zFar - zNear);
    out->m[3][2] = zNear / (zNear - zFar);
    out->m[3][3] = 1.0f;
}
