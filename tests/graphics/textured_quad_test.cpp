// Quad placement: corner offsets about a point, turned only from the
// threshold angle on; the corners reach the vertices in triangle order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/textured_quad.h"

namespace {

TEST(TexQuadPlace, TurnsOnlyFromTheThresholdOn)
{
    const float dx[4] = {0, 10, 10, 0}, dy[4] = {0, 0, 4, 4};
    struct Case {
        float angle, threshold;
        float x1, y1;  // where the top-right corner lands
    };
    const float half = static_cast<float>(M_PI / 2);
    const Case cases[] = {
        {0.0f, 0.001f, 110.0f, 50.0f},
        {0.0005f, 0.001f, 110.0f, 50.0f},  // below the threshold: not turned
        {half, 0.001f, 100.0f, 40.0f},     // a quarter turn counter-clockwise on a y-down screen
        {std::numeric_limits<float>::quiet_NaN(), 0.001f, 110.0f, 50.0f},
    };
    for (const Case& c : cases) {
        QuadCorners q{};
        TexQuad_Place(&q, 100.0f, 50.0f, dx, dy, c.angle, c.threshold);
        EXPECT_FLOAT_EQ(q.x[0], 100.0f) << c.angle;
        EXPECT_FLOAT_EQ(q.y[0], 50.0f) << c.angle;
        EXPECT_NEAR(q.x[1], c.x1, 1e-4) << c.angle;
        EXPECT_NEAR(q.y[1], c.y1, 1e-4) << c.angle;
    }
}

TEST(TexQuadWrite, CornersReachTheTrianglesWithTheirUVAndColour)
{
    QuadCorners q{{0, 8, 8, 0}, {0, 0, 6, 6}, {}, {}, {}};
    TexQuad_SetUV(&q, 0.25f, 0.5f, 0.75f, 1.0f);
    TexQuad_Fill(&q, 0xFF112233u);
    q.colour[2] = 0xFF445566u;
    VertexPosColourUV v[6];
    TexQuad_Write(v, q, 3.0f);
    const int corners[6] = {0, 1, 2, 2, 3, 0};
    const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f}, vs[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        const int k = corners[i];
        EXPECT_EQ(v[i].x, q.x[k]) << i;
        EXPECT_EQ(v[i].y, q.y[k]) << i;
        EXPECT_EQ(v[i].z, 3.0f) << i;
        EXPECT_EQ(v[i].u, us[k]) << i;
        EXPECT_EQ(v[i].v, vs[k]) << i;
        EXPECT_EQ(v[i].colour, k == 2 ? 0xFF445566u : 0xFF112233u) << i;
    }
}

}  // namespace
