// Matrix, frustum and light built-ins against numpy and the stored light
// state, with the fatal misuse reports.
#include <cmath>

#include "graphics/builtins/d3d_builtins.h"
#include "graphics/d3d/frustum.h"
#include "graphics/d3d/light_state.h"
#include "graphics_fixture.h"
#include "python_numbers.h"
#include "script/error_report.h"
#include "script_call.h"

namespace {

class D3DMatrixTest : public RecordingFixture {
protected:
    // The registry outlives a single suite, so the 3D functions are registered only if
    // matrix_build is not there yet.
    static void SetUpTestSuite()
    {
        int32_t index = -1;
        if (!Function_Find("matrix_build", &index))
            Init3DFunctions();
    }
    // Frustum, lights and error state are globals that outlive a test. Resetting them here lets a
    // test rely on there being no built frustum, no defined lights and no earlier error text.
    void SetUp() override
    {
        RecordingFixture::SetUp();
        Frustum_Reset();
        GR_Light_Reset();
        Error_ResetState();
        g_ErrorState.headless = true;
    }
    void TearDown() override
    {
        Error_ResetState();
        RecordingFixture::TearDown();
    }
};

// Reads elements until the first null pointer, so the length of the result shows how many the
// array had. It also frees the array: the caller must not use or free the value afterwards.
std::vector<double> ArrayOf(RValue v)
{
    std::vector<double> out;
    for (int i = 0;; ++i) {
        const RValue* e = Array_GetElementPtr(&v, i);
        if (e == nullptr)
            break;
        out.push_back(e->val);
    }
    RValue_Free(&v);
    return out;
}

// Writes from the last index down, so the first write already reaches the final length: 16 values
// start at index 15. The i-- > 0 test lets the unsigned index stop after 0. An empty list stays a
// real 0 and is no array.
RValue MakeArray(const std::vector<double>& values)
{
    RValue a = RValue_Real(0);
    for (size_t i = values.size(); i-- > 0;) {
        RValue v = RValue_Real(values[i]);
        RValue_Set(&a, &v, static_cast<int32_t>(i));
    }
    return a;
}

std::vector<RValue> Reals(std::initializer_list<double> values)
{
    std::vector<RValue> out;
    for (double d : values)
        out.push_back(RValue_Real(d));
    return out;
}

// The builder's rows as rotations about Y, then X, then Z (each the
// clockwise-on-screen rotation of the transform layer), scaling, translation.
const char* const kBuildOracle = R"PY(
import numpy as np
def rx(d):
    a = np.radians(d); c, s = np.cos(a), np.sin(a)
    return np.array([[1,0,0,0],[0,c,-s,0],[0,s,c,0],[0,0,0,1]])
def ry(d):
    a = np.radians(d); c, s = np.cos(a), np.sin(a)
    return np.array([[c,0,s,0],[0,1,0,0],[-s,0,c,0],[0,0,0,1]])
def rz(d):
    a = np.radians(d); c, s = np.cos(a), np.sin(a)
    return np.array([[c,-s,0,0],[s,c,0,0],[0,0,1,0],[0,0,0,1]])
def build(x, y, z, ax, ay, az, sx, sy, sz):
    t = np.eye(4); t[3,:3] = [x, y, z]
    return ry(ay) @ rx(ax) @ rz(az) @ np.diag([sx, sy, sz, 1]) @ t
cases = [(0,0,0,0,0,0,1,1,1), (0,0,0,0,0,90,1,1,1), (5,-6,7,30,45,60,2,3,4), (1,2,3,-20,110,5,0.5,1,-2)]
for c in cases:
    print(' '.join('%.7f' % v for v in build(*c).flatten()))
)PY";

TEST_F(D3DMatrixTest, MatrixBuildEqualsTheComposedRotationsOfNumpy)
{
    // These rows must stay equal, and in the same order, to the cases in the Python script, since
    // the results are matched by position alone.
    const double cases[4][9] = {{0, 0, 0, 0, 0, 0, 1, 1, 1}, {0, 0, 0, 0, 0, 90, 1, 1, 1}, {5, -6, 7, 30, 45, 60, 2, 3, 4},
                                {1, 2, 3, -20, 110, 5, 0.5, 1, -2}};
    std::vector<double> want;
    std::string error;
    ASSERT_TRUE(PythonNumbers(kBuildOracle, &want, &error)) << error;
    // Four matrices of 16 numbers. Element i of case c is want[c * 16 + i], so case 2 starts at
    // 32.
    ASSERT_EQ(want.size(), 64u);
    for (int c = 0; c < 4; ++c) {
        std::vector<RValue> args;
        for (double d : cases[c])
            args.push_back(RValue_Real(d));
        std::vector<double> got = ArrayOf(CallBuiltin("matrix_build", args));
        ASSERT_EQ(got.size(), 16u);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(got[i], want[c * 16 + i], 1e-4) << "case " << c << " element " << i;
    }
    // Identity and the Z quarter turn as the built-in's own edge cases.
    std::vector<double> z90 = ArrayOf(CallBuiltin("matrix_build", Reals({0, 0, 0, 0, 0, 90, 1, 1, 1})));
    // The first row of a quarter turn about Z is cos 90, -sin 90 = 0, -1. The sign of element 1
    // pins the direction of rotation.
    EXPECT_NEAR(z90[0], 0.0, 1e-6);
    EXPECT_NEAR(z90[1], -1.0, 1e-6);
}

TEST_F(D3DMatrixTest, MultiplyAndGetSetRoundTrip)
{
    std::vector<double> id = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<double> t = id;
    // The translation sits in the last row, elements 12 to 14. Identity times t must give t
    // exactly; these small whole numbers leave no rounding to allow for.
    t[12] = 1, t[13] = 2, t[14] = 3;
    std::vector<double> product = ArrayOf(CallBuiltin("matrix_multiply", {MakeArray(id), MakeArray(t)}));
    EXPECT_EQ(product, t);

    std::vector<double> a(16), b(16);
    // The same formulas as in the script below: a runs from -3 to 4.5 in steps of 0.5, and b[7] is
    // 2 - 1.25 x 1 = 0.75. Neither matrix is symmetric, so swapped factors or a transposed result
    // would show.
    for (int i = 0; i < 16; ++i)
        a[i] = i * 0.5 - 3, b[i] = (i % 5) - 1.25 * (i % 3);
    std::vector<double> want;
    std::string error;
    std::string script = "import numpy as np\na = np.arange(16) * 0.5 - 3\nb = np.array([(i % 5) - 1.25 * (i % 3) for i in range(16)])\n"
                         "print(' '.join('%.6f' % v for v in (a.reshape(4,4).astype(np.float32) @ b.reshape(4,4).astype(np.float32)).flatten()))\n";
    ASSERT_TRUE(PythonNumbers(script, &want, &error)) << error;
    std::vector<double> got = ArrayOf(CallBuiltin("matrix_multiply", {MakeArray(a), MakeArray(b)}));
    ASSERT_EQ(got.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4) << i;

    // Each of the three matrix types is set and read back at once. The values of a are multiples
    // of 0.5, which a float holds exactly, so a difference cannot come from rounding.
    for (int type = 0; type < 3; ++type) {
        RValue r = CallBuiltin("matrix_set", {RValue_Real(type), MakeArray(a)});
        RValue_Free(&r);
        std::vector<double> back = ArrayOf(CallBuiltin("matrix_get", Reals({static_cast<double>(type)})));
        ASSERT_EQ(back.size(), 16u);
        for (int i = 0; i < 16; ++i) {
            // The projection carries the half-pixel offset in its last row.
            if (type == 1 && (i == 12 || i == 13))
                continue;
            EXPECT_FLOAT_EQ(static_cast<float>(back[i]), static_cast<float>(a[i])) << type << " " << i;
        }
    }
    // A misuse report in any call above would have left its text here.
    EXPECT_EQ(TakeLastError(), "");
}

TEST_F(D3DMatrixTest, MisuseIsReportedWithTheFixedMessages)
{
    struct Case {
        const char* name;
        std::vector<RValue> args;
        const char* message;
    };
    // One element short of a matrix and exactly a matrix: the first must be refused for its size,
    // while the second lets a case reach the check it is really about.
    std::vector<double> fifteen(15, 1.0), sixteen(16, 1.0);
    const Case cases[] = {
        {"matrix_get", Reals({3}), "Illegal matrix type"},
        {"matrix_get", Reals({-1}), "Illegal matrix type"},
        {"matrix_get", {}, "Illegal argument count"},
        {"matrix_get", {MakeArray(sixteen)}, "Illegal argument type"},
        {"matrix_set", {RValue_Real(0), MakeArray(fifteen)}, "Illegal matrix"},
        {"matrix_set", {RValue_Real(0), RValue_Real(1)}, "Illegal argument type"},
        {"matrix_set", {RValue_Real(5), MakeArray(sixteen)}, "Illegal matrix type"},
        {"matrix_multiply", {MakeArray(sixteen), MakeArray(fifteen)}, "Illegal matrix"},
        {"matrix_multiply", {MakeArray(sixteen)}, "Illegal argument count"},
        {"matrix_build", Reals({1, 2}), "Illegal argument count or type"},
        {"frustum_build", Reals({1}), "Illegal argument count or type"},
        {"frustum_test_sphere", Reals({1, 2, 3}), "Illegal argument count"},
        {"d3d_transform_vertex", Reals({1, 2}), "Illegal argument count or type"},
        {"d3d_transform_vertex", {RValue_Real(1), MakeArray(fifteen), RValue_Real(2)}, "Illegal argument type"},
    };
    for (const Case& c : cases) {
        std::vector<RValue> args = c.args;
        RValue r = CallBuiltin(c.name, args);
        RValue_Free(&r);
        for (RValue& v : args)
            RValue_Free(&v);
        // Taken after every case, so that each message is judged against its own call.
        const std::string e = TakeLastError();
        EXPECT_NE(e.find(c.message), std::string::npos) << c.name << ": " << e;
        // "Illegal matrix" is also the start of "Illegal matrix type", so the search above would
        // accept the wrong report. This check lets the longer text pass only where it is the one
        // expected.
        EXPECT_TRUE(e.find("Illegal matrix type") == std::string::npos || std::string(c.message) == "Illegal matrix type") << c.name;
    }
}

TEST_F(D3DMatrixTest, FrustumTestBeforeAndAfterBuildUnderAnOrthographicView)
{
    // No frustum has been built since SetUp reset it, so a sphere tests as outside rather than
    // being compared with unset planes.
    EXPECT_EQ(Call("frustum_test_sphere", {1, 1, 1, 1}), 0.0);
    Call("d3d_set_projection_ortho", {0, 0, 640, 480, 0});
    EXPECT_EQ(Call("frustum_build", {}), 0.0);
    EXPECT_EQ(Call("frustum_test_sphere", {320, 240, 0, 1}), 1.0);
    // With radius 1, the sphere at x = -10 ends at -9 and the one at 650 begins at 649, both clear
    // of the view from 0 to 640. At -0.5 the sphere reaches 0.5, and a partial overlap counts as
    // inside.
    EXPECT_EQ(Call("frustum_test_sphere", {-10, 240, 0, 1}), 0.0);
    EXPECT_EQ(Call("frustum_test_sphere", {650, 240, 0, 1}), 0.0);
    EXPECT_EQ(Call("frustum_test_sphere", {-0.5, 240, 0, 1}), 1.0);
    EXPECT_EQ(TakeLastError(), "");
}

// An all-zero matrix gives plane normals of length 0. Dividing by that length would yield NaN, and
// comparisons with NaN are false, so the planes must stay finite.
TEST_F(D3DMatrixTest, DegenerateMatricesGiveNoNaNPlanes)
{
    Matrix zero = {};
    FrustumPlanes planes;
    Frustum_ExtractPlanes(zero, &planes);
    for (const auto& p : planes.p)
        for (float v : p)
            EXPECT_TRUE(std::isfinite(v));
}

TEST_F(D3DMatrixTest, LightsStoreColoursAndDirectionsAsGiven)
{
    EXPECT_EQ(Call("d3d_light_define_direction", {0, 0, 0, 1, 0xFF}), -1.0);
    // A reference to the live state, so the checks below see the effect of each later call without
    // fetching it again.
    const LightState& l = GR_Light_State();
    EXPECT_FLOAT_EQ(l.colour[0][0], 1.0f);
    EXPECT_FLOAT_EQ(l.colour[0][1], 0.0f);
    EXPECT_FLOAT_EQ(l.colour[0][3], 1.0f);
    // Directions are stored negated and at unit length: 0, 0, 1 becomes 0, 0, -1, and 3, 0, 4 with
    // length 5 becomes -0.6, 0, -0.8. The fourth component is 1 for a directional light and 0 for
    // a point light.
    EXPECT_FLOAT_EQ(l.direction[0][2], -1.0f);
    EXPECT_FLOAT_EQ(l.direction[0][3], 1.0f);

    Call("d3d_light_define_direction", {1, 3, 0, 4, 0x804020});
    EXPECT_NEAR(l.direction[1][0], -0.6, 1e-6);
    EXPECT_NEAR(l.direction[1][2], -0.8, 1e-6);
    // Blue is the high byte of the colour, so 0x804020 puts 0x80 / 255 into component 2.
    EXPECT_NEAR(l.colour[1][2], 0x80 / 255.0, 1e-6);

    // A zero direction lights nothing instead of storing NaN.
    Call("d3d_light_define_direction", {2, 0, 0, 0, 0xFFFFFF});
    for (float v : l.direction[2])
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_EQ(l.direction[2][0], 0.0f);

    Call("d3d_light_define_point", {3, 10, 20, 30, 100, 0x00FF00});
    // The range of a point light is kept as the fourth component, next to its position.
    EXPECT_FLOAT_EQ(l.posRange[3][3], 100.0f);
    EXPECT_FLOAT_EQ(l.colour[3][1], 1.0f);
    EXPECT_EQ(l.direction[3][3], 0.0f);

    // The built-in answers -1 on success too, as the out-of-range call below does, so only the
    // error text tells the two apart.
    EXPECT_EQ(Call("d3d_light_enable", {3, 1}), -1.0);
    EXPECT_EQ(l.enable[3], 1.0f);
    Call("d3d_light_define_ambient", {0xFFFFFF});
    EXPECT_EQ(l.ambient, 0x00FFFFFFu);
    EXPECT_EQ(TakeLastError(), "");

    // 8 is the first index past the end and -1 the last one before the start; both must be refused
    // before they index the light arrays.
    EXPECT_EQ(Call("d3d_light_define_direction", {8, 0, 0, 1, 0xFF}), -1.0);
    EXPECT_NE(TakeLastError().find("Light index out of range - must be between 0 and 7 (inclusive)"), std::string::npos);
    Call("d3d_light_enable", {-1, 1});
    EXPECT_NE(TakeLastError().find("Light index out of range"), std::string::npos);
}

TEST_F(D3DMatrixTest, UncheckedArgumentsNeverReadStringsAsNumbers)
{
    // A depth other than 0 is set first, so the 0 read below proves that the string was stored as
    // 0: neither parsed to 12 nor ignored.
    GR_3D_SetDepth(5.0f);
    RValue s = RValue_String("12");
    RValue r = CallBuiltin("d3d_set_depth", {s});
    RValue_Free(&r);
    EXPECT_EQ(GR_3D_GetDepth(), 0.0f);
    RValue_Free(&s);
    // Fog start and end are 16-bit values: 70000 becomes 4464.
    Call("d3d_set_fog", {1, 0xFF, 70000, 1e300});
    // Only the low 16 bits are kept: 70000 - 65536 = 4464. The -1 for 1e300 is those bits all set,
    // read as a signed number.
    EXPECT_EQ(GR_State_GetFog().start, 4464.0f);
    EXPECT_EQ(GR_State_GetFog().end, -1.0f);
    // NaN has no integer value and must come out as 0. The start is stored even though this call
    // turns fog off.
    Call("d3d_set_fog", {0, 0, std::nan(""), 10});
    EXPECT_EQ(GR_State_GetFog().start, 0.0f);
}

}  // namespace
