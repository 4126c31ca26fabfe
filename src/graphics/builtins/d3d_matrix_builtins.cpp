// The matrix, frustum, point-transform and light built-ins. The matrix and
// frustum ones check their arguments and treat misuse as fatal.
#include <cmath>

#include "graphics/builtins/d3d_builtins_impl.h"
#include "graphics/d3d/d3d_args.h"
#include "graphics/d3d/frustum.h"
#include "graphics/d3d/light_state.h"
#include "graphics/mode3d.h"
#include "graphics/transforms.h"
#include "script/error_report.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

bool IsArray(const RValue& v) { return (v.kind & KIND_MASK) == VALUE_ARRAY && v.pRefArray != nullptr; }

/// Fatal report; always false so callers can return it.
bool Fail(const char* message)
{
    Error_Report(message, true);
    return false;
}

void ReturnReals(RValue* result, const float* values, int n)
{
    for (int i = n; i-- > 0;) {
        RValue v = RValue_Real(values[i]);
        RValue_Set(result, &v, i);
    }
}

void ReturnMatrix(RValue* result, const Matrix& m) { ReturnReals(result, &m.m[0][0], 16); }

/// The first 16 elements of the array's first row; false ("Illegal matrix")
/// when the row is shorter.
bool ReadMatrix(const RValue& array, Matrix* out)
{
    if (Array_GetElementPtr(&array, 15) == nullptr)
        return Fail("Illegal matrix");
    for (int i = 0; i < 16; ++i)
        out->m[i / 4][i % 4] = static_cast<float>(D3D_ArgReal(*Array_GetElementPtr(&array, i)));
    return true;
}

/// The matrix type 0..2 of a real argument truncated; else the fatal report.
bool MatrixType(const RValue& v, int* type)
{
    *type = D3D_SaturateInt(D3D_ArgReal(v));
    return (*type >= 0 && *type <= 2) || Fail("Illegal matrix type");
}

bool CheckCount(int argc, int expected, const char* message) { return argc == expected || Fail(message); }

bool CheckReals(int argc, const RValue* args)
{
    for (int i = 0; i < argc; ++i)
        if (!D3D_IsNumber(args[i]))
            return Fail("Illegal argument type");
    return true;
}

}  // namespace

BUILTIN(F_D3DTransformVertex)
{
    if (!CheckCount(argc, 3, "Illegal argument count or type") || !CheckReals(argc, args))
        return;
    D3DArgs a(argc, args);
    float v[3] = {a.f(0), a.f(1), a.f(2)};
    GR_3D_TransformVertex(&v[0], &v[1], &v[2]);
    ReturnReals(result, v, 3);
}

BUILTIN(F_MatrixGet)
{
    int type = 0;
    if (!CheckCount(argc, 1, "Illegal argument count") || !CheckReals(1, args) || !MatrixType(args[0], &type))
        return;
    Matrix m;
    Render_GetMatrix(type, &m);
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixSet)
{
    if (!CheckCount(argc, 2, "Illegal argument count"))
        return;
    if (!D3D_IsNumber(args[0]) || !IsArray(args[1])) {
        Fail("Illegal argument type");
        return;
    }
    int type = 0;
    Matrix m;
    if (!MatrixType(args[0], &type) || !ReadMatrix(args[1], &m))
        return;
    Render_SetMatrix(type, m);
    GR_InvalidateViewBounds();
}

BUILTIN(F_MatrixBuild)
{
    if (!CheckCount(argc, 9, "Illegal argument count or type") || !CheckReals(argc, args))
        return;
    D3DArgs a(argc, args);
    Matrix m;
    Matrix_Build(&m, a.f(0), a.f(1), a.f(2), -a.f(3) * kDegToRad, -a.f(4) * kDegToRad, -a.f(5) * kDegToRad, a.f(6), a.f(7),
                 a.f(8));
    ReturnMatrix(result, m);
}

BUILTIN(F_MatrixMultiply)
{
    if (!CheckCount(argc, 2, "Illegal argument count"))
        return;
    if (!IsArray(args[0]) || !IsArray(args[1])) {
        Fail("Illegal argument type");
        return;
    }
    Matrix first, second, product;
    if (!ReadMatrix(args[0], &first) || !ReadMatrix(args[1], &second))
        return;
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
    Matrix_Multiply(&vp, &view, &projection);
    Frustum_ExtractPlanes(vp, &Frustum_Planes());
}

BUILTIN(F_FrustumTestSphere)
{
    if (!CheckCount(argc, 4, "Illegal argument count") || !CheckReals(1, args))
        return;
    D3DArgs a(argc, args);
    result->val = Frustum_TestSphere(a.f(0), a.f(1), a.f(2), a.f(3)) ? 1.0 : 0.0;
}

BUILTIN(F_D3DLightDefineAmbient)
{
    if (argc >= 1 && D3D_IsNumber(args[0]))
        GR_Light_DefineAmbient(static_cast<uint32_t>(D3D_SaturateInt(D3D_ArgReal(args[0]))));
}

BUILTIN(F_D3DLightDefineDirection)
{
    D3DArgs a(argc, args);
    result->val = -1.0;
    GR_Light_DefineDirection(a.trunc(0), a.f(1), a.f(2), a.f(3), static_cast<uint32_t>(a.trunc(4)));
}

BUILTIN(F_D3DLightDefinePoint)
{
    D3DArgs a(argc, args);
    result->val = -1.0;
    GR_Light_DefinePoint(a.trunc(0), a.f(1), a.f(2), a.f(3), a.f(4), static_cast<uint32_t>(a.trunc(5)));
}

BUILTIN(F_D3DLightEnable)
{
    D3DArgs a(argc, args);
    result->val = -1.0;
    GR_Light_Enable(a.trunc(0), a.flag(1));
}
