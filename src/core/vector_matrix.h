// 3-vectors and the 4x4 matrices of the left-handed, row-vector transform
// pipeline (translation in row 3); rotation angles are in degrees.
#pragma once

struct Vec3 {
    float x, y, z;
};

/// Row-major, element m[row][column]; points are row vectors multiplied
/// from the left.
struct Matrix {
    float m[4][4];
};

void Vec3_Normalise(const Vec3* v, Vec3* out);
Vec3 Vec3_Subtract(const Vec3& a, const Vec3& b);
float Vec3_Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3_Cross(const Vec3& a, const Vec3& b);

void Matrix_Identity(Matrix* out);
/// out = a × b; out may be a or b.
void Matrix_Multiply(Matrix* out, const Matrix* a, const Matrix* b);
/// out = transpose of m; out may be m.
void Matrix_Transpose(Matrix* out, const Matrix* m);
/// Rotation about `axis`, which is normalised in place.
void Matrix_RotationAxis(Matrix* out, Vec3* axis, float degrees);
/// Rotations about the coordinate axes; they turn in the opposite sense to
/// Matrix_RotationAxis about the same axis.
void Matrix_RotationX(Matrix* out, float degrees);
void Matrix_RotationY(Matrix* out, float degrees);
void Matrix_RotationZ(Matrix* out, float degrees);
/// Left-handed view matrix.
void Matrix_LookAt(Matrix* out, const Vec3* eye, const Vec3* target, const Vec3* up);
/// Left-handed perspective; `fov` in radians.
void Matrix_PerspectiveFov(Matrix* out, float fov, float aspect, float zNear, float zFar);
/// Left-handed perspective from the view size.
void Matrix_Perspective(Matrix* out, float width, float height, float zNear, float zFar);
/// Left-handed orthographic projection.
void Matrix_Ortho(Matrix* out, float width, float height, float zNear, float zFar);
