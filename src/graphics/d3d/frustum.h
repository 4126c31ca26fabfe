// The script view frustum and the matrix builder of matrix_build.
#pragma once

#include "core/vector_matrix.h"

/// Six planes (a, b, c, d): left, right, top, bottom, near, far.
struct FrustumPlanes {
    float p[6][4];
};

/// The stored planes; every plane is (-99999, -99999, -99999, 0) at start.
FrustumPlanes& Frustum_Planes();
void Frustum_Reset();
/// Planes of view x projection; a plane whose normal has no length is kept
/// as it is (no division by zero).
void Frustum_ExtractPlanes(const Matrix& viewProjection, FrustumPlanes* out);
/// 1 when the sphere is not wholly outside any stored plane, else 0.
bool Frustum_TestSphere(float x, float y, float z, float radius);

/// Scaling, then rotations (radians, already negated by the caller) about
/// Y, X and Z, then the translation.
void Matrix_Build(Matrix* out, float x, float y, float z, float a, float b, float c, float sx, float sy, float sz);
