// The matrix, frustum, point-transform and light built-ins. The matrix and
// frustum ones check their arguments and treat misuse as fatal.
#include <cmath>

#include "graphics/builtins/d3d_builtins_impl.h"
#include "graphics/d3d/frustum.h"
#include "graphics/d3d/light_state.h"
#include "graphics/mode3d.h"
#include "graphics/transforms.h"
#include "script/builtin_args.h"
#include "script/error_report.h"

namespace {

// Moves matrices between script arrays and the renderer, and forwards point, frustum and light
// calls. The matrix path checks the argument count, then the kinds, then the contents, and does
// its work only once all have passed. The check helpers return false after reporting through Fail,
// so callers chain them with || and stop at the first report. A matrix travels as 16 consecutive
// reals, four per row. The light built-ins take no part in these checks.
constexpr float kDegToRad = 0.017453292f;

// The kind is masked before the comparison, and a null array reference is refused, so callers can
// go on to index the array.
bool IsArray(const RValue& v) { return (v.kind & KIND_MASK) == VALUE_ARRAY && v.pRefArray != nullptr; }

/// Fatal report; always false so callers can return it.
bool Fail(const char* message)
{
    Error_Report(message, true);
    return false;
}

void ReturnReals(RValue* result, const float* values, int n)
{
    // Writes from the last index down: n = 3 sets 2, 1, 0. The test comes before the decrement, so
    // 0 is included and n = 0 writes nothing.
    for (int i = n; i-- > 0;) {
        RValue v = RValue_Real(values[i]);
        RValue_Set(result, &v, i);
    }
}

// Reads on from the first element through all 16, so Matrix must keep its rows next to each other
// without gaps.
void ReturnMatrix(RValue* result, const Matrix& m) { ReturnReals(result, &m.m[0][0], 16); }

/// The first 16 elements of the array's first row; false ("Illegal matrix")
/// when the row is shorter.
bool ReadMatrix(const RValue& array, Matrix* out)
{
    // Finding element 15 proves that the row is long enough, which lets the loop dereference every
    // lower index without a check.
    if (Array_GetElementPtr(&array, 15) == nullptr)
        return Fail("Illegal matrix");
    // Row by row: element 6 goes to row 1, column 2.
    for (int i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = static_cast<float>(Args_LooseReal(*Array_GetElementPtr(&array, i)));
    return true;
}

/// The matrix type 0..2 of the first argument truncated; else the fatal report.
bool MatrixType(const ArgReader& a, int* type)
{
    *type = a.LooseTruncated(0);
    // The range is tested after truncation, so 2.9 passes as 2 and -0.5 as 0, while 3 is refused.
    return (*type >= 0 && *type <= 2) || Fail("Illegal matrix type");
}

bool CheckCount(int argc, int expected, const char* message) { return argc == expected || Fail(message); }

/// The first `count` arguments are numbers; else the fatal type report.
bool CheckReals(const ArgReader& a, int count)
{
    for (int i = 0; i < count; ++i)
        if (!a.IsNumber(i))
            return Fail("Illegal argument type");
    return true;
}

}  // namespace

BUILTIN(F_D3DTransformVertex)
{
    BuiltinReader<3> a(argc, args);
    // The count comes first, so a wrong count gives one report and the argument types are not
    // looked at.
    if (!CheckCount(argc, 3, "Illegal argument count or type") || !CheckReals(a, 3))
        return;
    float v[3] = {a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2)};
    // Transforms the local copy in place, and the same three floats are then returned as the
    // array.
    GR_3D_TransformVertex(&v[0], &v[1], &v[2]);
    ReturnReals(result, v, 3);
}

BUILTIN(F_MatrixGet)
{
    BuiltinReader<1> a(argc, args);
    int type = 0;
    if (!CheckCount(argc, 1, "Illegal argument count") || !CheckReals(a, 1) || !MatrixType(a, &type))
        return;
    Matrix m;
    Render_GetMatrix(type, &m);
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixSet)
{
    BuiltinReader<2> a(argc, args);
    if (!CheckCount(argc, 2, "Illegal argument count"))
        return;
    if (!a.IsNumber(0) || !IsArray(*a.V(1))) {
        Fail("Illegal argument type");
        return;
    }
    int type = 0;
    Matrix m;
    // Both arguments are fully read before the renderer is touched, so a bad type or a short array
    // leaves its matrices as they were.
    if (!MatrixType(a, &type) || !ReadMatrix(*a.V(1), &m))
        return;
    Render_SetMatrix(type, m);
    // Has to follow the set, as bounds derived from the previous matrix no longer apply.
    GR_InvalidateViewBounds();
}

BUILTIN(F_MatrixBuild)
{
    BuiltinReader<9> a(argc, args);
    if (!CheckCount(argc, 9, "Illegal argument count or type") || !CheckReals(a, 9))
        return;
    Matrix m;
    // Only the three angles are converted, from degrees to radians with the sign flipped: 90
    // becomes about -1.5708. The other six values pass unchanged.
    Matrix_Build(&m, a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), -a.LooseFloat(3) * kDegToRad,
                 -a.LooseFloat(4) * kDegToRad, -a.LooseFloat(5) * kDegToRad, a.LooseFloat(6), a.LooseFloat(7),
                 a.LooseFloat(8));
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixMultiply)
{
    BuiltinReader<2> a(argc, args);
    if (!CheckCount(argc, 2, "Illegal argument count"))
        return;
    if (!IsArray(*a.V(0)) || !IsArray(*a.V(1))) {
        Fail("Illegal argument type");
        return;
    }
    Matrix first, second, product;
    if (!ReadMatrix(*a.V(0), &first) || !ReadMatrix(*a.V(1), &second))
        return;
    // Matrix multiplication depends on order: the script's first argument is the left operand
    // here.
    Matrix_Multiply(&product, &first, &second);
    ReturnMatrix(result, product);
}

BUILTIN(F_FrustumBuild)
{
    if (!CheckCount(argc, 0, "Illegal argument count or type"))
        return;
    Matrix view, projection, vp;
    Render_GetMatrix(MATRIX_VIEW, &view);
    Render_GetMatrix(MATRIX_PROJECTION, &projection);
    // View comes before projection, and the planes are taken from the combined matrix. They
    // reflect the matrices at the time of this call, so a script has to call it again after
    // changing either one.
    Matrix_Multiply(&vp, &view, &projection);
    Frustum_ExtractPlanes(vp, &Frustum_Planes());
}

BUILTIN(F_FrustumTestSphere)
{
    BuiltinReader<4> a(argc, args);
    if (!CheckCount(argc, 4, "Illegal argument count") || !CheckReals(a, 1))
        return;
    result->val = Frustum_TestSphere(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3)) ? 1.0 : 0.0;
}

BUILTIN(F_D3DLightDefineAmbient)
{
    BuiltinReader<1> a(argc, args);
    // Anything but a number is ignored without a report, and the ambient light stays as it is.
    if (a.IsNumber(0))
        GR_Light_DefineAmbient(static_cast<uint32_t>(a.LooseTruncated(0)));
}

BUILTIN(F_D3DLightDefineDirection)
{
    BuiltinReader<5> a(argc, args);
    // Set before the call and not changed by its outcome, so the script gets -1 in every case.
    result->val = -1.0;
    GR_Light_DefineDirection(a.LooseTruncated(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3),
                             static_cast<uint32_t>(a.LooseTruncated(4)));
}

BUILTIN(F_D3DLightDefinePoint)
{
    BuiltinReader<6> a(argc, args);
    result->val = -1.0;
    // Light number first, then four floats, then the colour, truncated and passed as unsigned
    // bits.
    GR_Light_DefinePoint(a.LooseTruncated(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                         static_cast<uint32_t>(a.LooseTruncated(5)));
}

BUILTIN(F_D3DLightEnable)
{
    BuiltinReader<2> a(argc, args);
    result->val = -1.0;
    GR_Light_Enable(a.LooseTruncated(0), a.LooseFlag(1));
}
