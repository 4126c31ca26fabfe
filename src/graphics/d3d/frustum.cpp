// Frustum planes from the view and projection, the sphere test on them, and
// the composed scale-rotate-translate matrix.
#include "graphics/d3d/frustum.h"

#include <cmath>

namespace {

// Keeps one shared set of six clip planes, derives planes from a combined view and projection
// matrix, tests spheres against the shared set and composes a transform. The extraction writes to
// whatever struct the caller passes, so the sphere test uses new planes once they are stored
// through the reference from Frustum_Planes. This function supplies both the initial and the reset
// value; with it, a sphere at (1, 0, 0) of radius 1 is rejected and one at (-1, 0, 0) passes.
FrustumPlanes MakeStartPlanes()
{
    FrustumPlanes f;
    for (auto& plane : f.p) {
        plane[0] = plane[1] = plane[2] = -99999.0f;
        plane[3] = 0.0f;
    }
    return f;
}

FrustumPlanes s_planes = MakeStartPlanes();

}  // namespace

FrustumPlanes& Frustum_Planes() { return s_planes; }

void Frustum_Reset() { s_planes = MakeStartPlanes(); }

void Frustum_ExtractPlanes(const Matrix& mat, FrustumPlanes* out)
{
    // Points are row vectors here, so each clip coordinate comes from a matrix column, not a row.
    auto column = [&mat](int c, int row) { return mat.m[row][c]; };
    // Each plane as (sign0 x column first) + (sign1 x column second).
    struct Combination {
        int first;
        float sign;
        int second;
        float sign2;
    };
    // The left plane is column 0 plus column 3, which says x + w >= 0; near is z >= 0, hence its
    // second sign of 0.
    static const Combination kPlanes[6] = {
        {0, 1.0f, 3, 1.0f},   // left
        {3, 1.0f, 0, -1.0f},  // right
        {3, 1.0f, 1, -1.0f},  // top
        {1, 1.0f, 3, 1.0f},   // bottom
        {2, 1.0f, 2, 0.0f},   // near
        {3, 1.0f, 2, -1.0f},  // far
    };
    for (int i = 0; i < 6; ++i) {
        const Combination& k = kPlanes[i];
        float* plane = out->p[i];
        for (int row = 0; row < 4; ++row)
            plane[row] = k.sign * column(k.first, row) + k.sign2 * column(k.second, row);
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        // With unit normals the plane value is a distance, which lets the sphere test add the
        // radius to it directly.
        if (length > 0.0f && std::isfinite(length))
            for (int j = 0; j < 4; ++j)
                plane[j] /= length;
    }
}

bool Frustum_TestSphere(float x, float y, float z, float radius)
{
    for (const auto& plane : s_planes.p)
        if (plane[0] * x + plane[1] * y + plane[2] * z + plane[3] + radius < 0.0f)
            return false;
    return true;
}

void Matrix_Build(Matrix* out, float x, float y, float z, float a, float b, float c, float sx, float sy, float sz)
{
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    float (&m)[4][4] = out->m;
    m[0][0] = (cc * cb - sb * sa * sc) * sx;
    m[0][1] = (sb * sa * cc + sc * cb) * sy;
    m[0][2] = -sb * ca * sz;
    m[0][3] = 0.0f;
    m[1][0] = -sc * ca * sx;
    m[1][1] = cc * ca * sy;
    m[1][2] = sa * sz;
    m[1][3] = 0.0f;
    m[2][0] = (sa * sc * cb + cc * sb) * sx;
    m[2][1] = (-sa * cc * cb + sc * sb) * sy;
    m[2][2] = cb * ca * sz;
    m[2][3] = 0.0f;
    // The translation fills the last row and is neither rotated nor scaled.
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    m[3][3] = 1.0f;
}
