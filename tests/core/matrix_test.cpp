// Vectors and the left-handed row-vector matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/vector_matrix.h"

namespace {

// Multiplies a row vector by the matrix: out[j] is the dot product of in with column j, so
// translation sits in row 3. There is no division by w, and in and out must be separate arrays
// because in is read again after out[0] is written.
void Transform(const Matrix& m, const float in[4], float out[4])
{
    for (int j = 0; j < 4; ++j)
        out[j] = in[0] * m.m[0][j] + in[1] * m.m[1][j] + in[2] * m.m[2][j] + in[3] * m.m[3][j];
}

// The tolerance is absolute and covers float trigonometry, where the cosine of 90 degrees comes
// out as a tiny value and not exactly 0.
void ExpectRow(const float got[4], const float want[4], const char* name)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-5) << name << " element " << i;
}

// Each case turns one point and compares all four components, so w must come through as 1 too.
TEST(Matrix, RotationsMapUnitVectors)
{
    struct RotationCase {
        const char* name;
        int axis;  // 0 x, 1 y, 2 z, 3 axis form about z
        float degrees;
        float in[4];
        float out[4];
    };
    // The first two rows hold the sign rule: the same 90 degrees about z sends +x to -y in the
    // coordinate form and to +y in the axis form.
    const RotationCase cases[] = {
        {"Z by 90", 2, 90, {1, 0, 0, 1}, {0, -1, 0, 1}},
        {"axis (0,0,1) by 90 turns the other way", 3, 90, {1, 0, 0, 1}, {0, 1, 0, 1}},
        {"X by 90", 0, 90, {0, 1, 0, 1}, {0, 0, -1, 1}},
        {"Y by 90", 1, 90, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {"Z by 180", 2, 180, {1, 0, 0, 1}, {-1, 0, 0, 1}},
        {"Z by 0 keeps", 2, 0, {3, 4, 5, 1}, {3, 4, 5, 1}},
    };
    for (const RotationCase& c : cases) {
        Matrix m;
        // Declared inside the loop because Matrix_RotationAxis writes the unit vector back. Each
        // axis case must start again from length 5 for the check on z to mean anything.
        Vec3 zAxis{0, 0, 5};  // not unit: normalised in place
        switch (c.axis) {
        case 0: Matrix_RotationX(&m, c.degrees); break;
        case 1: Matrix_RotationY(&m, c.degrees); break;
        case 2: Matrix_RotationZ(&m, c.degrees); break;
        default:
            Matrix_RotationAxis(&m, &zAxis, c.degrees);
            EXPECT_FLOAT_EQ(zAxis.z, 1.0f);
            break;
        }
        float out[4];
        Transform(m, c.in, out);
        ExpectRow(out, c.out, c.name);
    }
}

// Turning by a about an axis vector must equal turning by -a with the matching coordinate
// function. All 16 elements are compared, which also covers the last row and column.
TEST(Matrix, AxisRotationAgreesWithCoordinateRotationsOppositeSense)
{
    const float angles[] = {30, -45, 123};
    for (float a : angles) {
        Matrix axisForm, fixed;
        Vec3 x{1, 0, 0}, y{0, 1, 0};
        Matrix_RotationAxis(&axisForm, &x, a);
        Matrix_RotationX(&fixed, -a);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(axisForm.m[i][j], fixed.m[i][j], 1e-5);
        Matrix_RotationAxis(&axisForm, &y, a);
        Matrix_RotationY(&fixed, -a);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_NEAR(axisForm.m[i][j], fixed.m[i][j], 1e-5);
    }
}

TEST(Matrix, MultiplyTransposeAndAliasing)
{
    Matrix a, b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // a holds 1 to 16 and is not symmetric, so swapped indices or operands change the
            // product. The values are small integers, which floats multiply and add exactly.
            a.m[i][j] = static_cast<float>(i * 4 + j + 1);
            b.m[i][j] = static_cast<float>((i == j) ? 2 : (i + j) % 3);
        }
    Matrix r;
    Matrix_Multiply(&r, &a, &b);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a.m[i][k] * b.m[k][j];
            EXPECT_FLOAT_EQ(r.m[i][j], sum);
        }
    // The output is also the left operand here. Writing elements straight into it would spoil the
    // row still being read, so the product has to match r bit for bit.
    Matrix alias = a;
    Matrix_Multiply(&alias, &alias, &b);
    EXPECT_EQ(std::memcmp(&alias, &r, sizeof r), 0);

    // Transposing in place must not overwrite an element before its mirror is read; a stays
    // untouched as the reference.
    Matrix t = a;
    Matrix_Transpose(&t, &t);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(t.m[i][j], a.m[j][i]);

    // Multiplying by the identity gives back exactly the same bits, since the other terms of each
    // sum are zero.
    Matrix id;
    Matrix_Identity(&id);
    Matrix_Multiply(&r, &a, &id);
    EXPECT_EQ(std::memcmp(&a, &r, sizeof r), 0);
}

TEST(Matrix, LookAtFromBehindTheOrigin)
{
    Matrix m;
    // Looking along +z from z = -10 makes the view axes equal the world axes, so the first three
    // rows must be the identity. The up vector of length 2 shows that its length does not scale
    // the result.
    Vec3 eye{0, 0, -10}, target{0, 0, 0}, up{0, 2, 0};
    Matrix_LookAt(&m, &eye, &target, &up);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(m.m[i][j], i == j ? 1.0f : 0.0f, 1e-6);
    // The translation is the eye position negated along the view axes: -(-10) gives 10 in z.
    const float row3[4] = {0, 0, 10, 1};
    ExpectRow(m.m[3], row3, "translation");

    // Looking along +x: the target lands on the view's +z axis.
    Vec3 eye2{5, 1, 2}, target2{9, 1, 2}, up2{0, 1, 0};
    Matrix_LookAt(&m, &eye2, &target2, &up2);
    const float p[4] = {9, 1, 2, 1};
    float out[4];
    Transform(m, p, out);
    // The target is 9 - 5 = 4 units ahead of the eye, so it lands at depth 4 with no sideways
    // offset.
    const float want[4] = {0, 0, 4, 1};
    ExpectRow(out, want, "target ahead");
}

TEST(Matrix, ProjectionsMapNearToZeroAndFarToOne)
{
    const float zNear = 0.5f, zFar = 200.0f;
    Matrix fov, size, ortho;
    // The angle is vertical: 90 degrees gives 1 / tan(45) = 1 for y, and the aspect of 2 halves
    // that to 0.5 for x.
    Matrix_PerspectiveFov(&fov, 3.14159265f / 2, 2.0f, zNear, zFar);
    Matrix_Perspective(&size, 4.0f, 2.0f, zNear, zFar);
    Matrix_Ortho(&ortho, 640, 480, zNear, zFar);
    EXPECT_NEAR(fov.m[1][1], 1.0f, 1e-6);  // 1 / tan(45 degrees)
    EXPECT_NEAR(fov.m[0][0], 0.5f, 1e-6);
    // The width and height are measured at the near plane: 2 * 0.5 / 4 = 0.25 across and 2 * 0.5 /
    // 2 = 0.5 up.
    EXPECT_NEAR(size.m[0][0], 0.25f, 1e-6);
    EXPECT_NEAR(size.m[1][1], 0.5f, 1e-6);
    EXPECT_NEAR(ortho.m[0][0], 2.0f / 640, 1e-9);
    const Matrix* all[] = {&fov, &size, &ortho};
    for (const Matrix* m : all) {
        const float nearPoint[4] = {0, 0, zNear, 1};
        const float farPoint[4] = {0, 0, zFar, 1};
        float n[4], f[4];
        Transform(*m, nearPoint, n);
        Transform(*m, farPoint, f);
        // Depth is compared after dividing by w, which the perspective forms need, and runs from 0
        // to 1, not from -1 to 1.
        EXPECT_NEAR(n[2] / n[3], 0.0f, 1e-5);
        EXPECT_NEAR(f[2] / f[3], 1.0f, 1e-5);
    }
}

TEST(Matrix, VectorHelpers)
{
    Vec3 v{3, 0, 4}, n;
    Vec3_Normalise(&v, &n);
    // The vector (3, 0, 4) has length 5, giving 0.6 and 0.8. The result goes to n, and v keeps its
    // length, which the dot product of 25 below relies on.
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    Vec3 x{1, 0, 0}, y{0, 1, 0};
    Vec3 z = Vec3_Cross(x, y);
    EXPECT_EQ(z.z, 1.0f);
    EXPECT_EQ(Vec3_Dot(v, v), 25.0f);
    Vec3 d = Vec3_Subtract(v, x);
    EXPECT_EQ(d.x, 2.0f);
}

}  // namespace
