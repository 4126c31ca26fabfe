// The 3D settings, primitive, shape, projection and transform built-ins:
// thin wrappers that read their arguments as reals.
#include "graphics/builtins/d3d_builtins_impl.h"

#include "graphics/d3d/d3d_args.h"
#include "graphics/d3d/light_state.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/mode3d.h"
#include "graphics/render_state.h"

#define D3D_ARGS D3DArgs a(argc, args)

BUILTIN(F_D3DStart)
{
    GR_3D_SetEnabled(true);
    result->val = 1.0;
}
BUILTIN(F_D3DEnd)
{
    GR_3D_SetEnabled(false);
    result->val = 1.0;
}
BUILTIN(F_D3DSetPerspective) { GR_State_SetPerspective(D3DArgs(argc, args).flag(0)); }
BUILTIN(F_D3DSetHidden) { GR_State_SetHiddenSurface(D3DArgs(argc, args).flag(0)); }
BUILTIN(F_D3DSetDepth) { GR_3D_SetDepth(D3DArgs(argc, args).f(0)); }
BUILTIN(F_D3DSetLighting) { GR_Light_SetLighting(D3DArgs(argc, args).flag(0)); }
BUILTIN(F_D3DSetShading) { GR_State_SetShading(D3DArgs(argc, args).flag(0)); }
BUILTIN(F_D3DSetFog)
{
    D3D_ARGS;
    // Start and end are kept as 16-bit values: 70000 becomes 4464.
    const auto to16 = [&a](int i) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a.trunc(i)))); };
    GR_State_SetFog(a.flag(0), a.round(1), to16(2), to16(3));
}
BUILTIN(F_D3DSetCulling) { GR_State_SetCulling(D3DArgs(argc, args).flag(0)); }
BUILTIN(F_D3DSetZwriteenable) { GR_State_SetZWrite(D3DArgs(argc, args).flag(0)); }

BUILTIN(F_D3DPrimitiveBegin) { GR_3D_PrimitiveBegin(D3DArgs(argc, args).round(0), -1); }
BUILTIN(F_D3DPrimitiveBeginTexture)
{
    D3D_ARGS;
    GR_3D_PrimitiveBegin(a.round(0), a.texture(1));
}
BUILTIN(F_D3DPrimitiveEnd) { GR_3D_PrimitiveEnd(); }
BUILTIN(F_D3DVertex)
{
    D3D_ARGS;
    GR_3D_Vertex(a.f(0), a.f(1), a.f(2));
}
BUILTIN(F_D3DVertexColour)
{
    D3D_ARGS;
    GR_3D_VertexColour(a.f(0), a.f(1), a.f(2), a.round(3), a.r(4));
}
BUILTIN(F_D3DVertexTexture)
{
    D3D_ARGS;
    GR_3D_VertexTexture(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4));
}
BUILTIN(F_D3DVertexTextureColour)
{
    D3D_ARGS;
    GR_3D_VertexTextureColour(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.round(5), a.r(6));
}
BUILTIN(F_D3DVertexNormal)
{
    D3D_ARGS;
    GR_3D_VertexNormal(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5));
}
BUILTIN(F_D3DVertexNormalColour)
{
    D3D_ARGS;
    GR_3D_VertexNormalColour(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.round(6), a.r(7));
}
BUILTIN(F_D3DVertexNormalTexture)
{
    D3D_ARGS;
    GR_3D_VertexNormalTexture(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7));
}
BUILTIN(F_D3DVertexNormalTextureColour)
{
    D3D_ARGS;
    GR_3D_VertexNormalTextureColour(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.round(8), a.r(9));
}

namespace {

using BoxShape = void (*)(float, float, float, float, float, float, intptr_t, float, float);
using RoundShape = void (*)(float, float, float, float, float, float, intptr_t, float, float, bool, int);

/// Block, wall and floor: the box, texture and repeats.
void DrawBoxShape(BoxShape draw, int argc, RValue* args)
{
    D3D_ARGS;
    draw(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.texture(6), a.f(7), a.f(8));
}

/// Cylinder and cone: the box, texture, repeats, closed flag and steps.
void DrawRoundShape(RoundShape draw, int argc, RValue* args)
{
    D3D_ARGS;
    draw(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.texture(6), a.f(7), a.f(8), a.flag(9), a.round(10));
}

}  // namespace

BUILTIN(F_D3DDrawBlock) { DrawBoxShape(GR_3D_DrawBlock, argc, args); }
BUILTIN(F_D3DDrawCylinder) { DrawRoundShape(GR_3D_DrawCylinder, argc, args); }
BUILTIN(F_D3DDrawCone) { DrawRoundShape(GR_3D_DrawCone, argc, args); }
BUILTIN(F_D3DDrawEllipsoid)
{
    D3D_ARGS;
    GR_3D_DrawEllipsoid(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.texture(6), a.f(7), a.f(8), a.round(9));
}
BUILTIN(F_D3DDrawWall) { DrawBoxShape(GR_3D_DrawWall, argc, args); }
BUILTIN(F_D3DDrawFloor) { DrawBoxShape(GR_3D_DrawFloor, argc, args); }

BUILTIN(F_D3DSetProjection)
{
    D3D_ARGS;
    GR_3D_SetProjectionLookAt(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.f(8));
}
BUILTIN(F_D3DSetProjectionExt)
{
    D3D_ARGS;
    GR_3D_SetProjectionExt(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4), a.f(5), a.f(6), a.f(7), a.f(8), a.f(9), a.f(10), a.f(11),
                           a.f(12));
}
BUILTIN(F_D3DSetProjectionOrtho)
{
    D3D_ARGS;
    GR_3D_SetProjectionOrtho(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4));
}
BUILTIN(F_D3DSetProjectionPerspective)
{
    D3D_ARGS;
    GR_3D_SetProjectionPerspective(a.f(0), a.f(1), a.f(2), a.f(3), a.f(4));
}

BUILTIN(F_D3DTransformSetIdentity) { GR_3D_TransformSetIdentity(); }
#define D3D_XYZ(name, call)                \
    BUILTIN(name)                          \
    {                                      \
        D3D_ARGS;                          \
        call(a.f(0), a.f(1), a.f(2));      \
    }
#define D3D_ANGLE(name, call) \
    BUILTIN(name) { call(D3DArgs(argc, args).f(0)); }
#define D3D_AXIS(name, call)                   \
    BUILTIN(name)                              \
    {                                          \
        D3D_ARGS;                              \
        call(a.f(0), a.f(1), a.f(2), a.f(3));  \
    }
D3D_XYZ(F_D3DTransformSetTranslation, GR_3D_TransformSetTranslation)
D3D_XYZ(F_D3DTransformSetScaling, GR_3D_TransformSetScaling)
D3D_ANGLE(F_D3DTransformSetRotationX, GR_3D_TransformSetRotationX)
D3D_ANGLE(F_D3DTransformSetRotationY, GR_3D_TransformSetRotationY)
D3D_ANGLE(F_D3DTransformSetRotationZ, GR_3D_TransformSetRotationZ)
D3D_AXIS(F_D3DTransformSetRotationAxis, GR_3D_TransformSetRotationAxis)
D3D_XYZ(F_D3DTransformAddTranslation, GR_3D_TransformAddTranslation)
D3D_XYZ(F_D3DTransformAddScaling, GR_3D_TransformAddScaling)
D3D_ANGLE(F_D3DTransformAddRotationX, GR_3D_TransformAddRotationX)
D3D_ANGLE(F_D3DTransformAddRotationY, GR_3D_TransformAddRotationY)
D3D_ANGLE(F_D3DTransformAddRotationZ, GR_3D_TransformAddRotationZ)
D3D_AXIS(F_D3DTransformAddRotationAxis, GR_3D_TransformAddRotationAxis)

BUILTIN(F_D3DTransformStackClear) { GR_3D_TransformStackClear(); }
BUILTIN(F_D3DTransformStackEmpty) { result->val = GR_3D_TransformStackEmpty() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackPush) { result->val = GR_3D_TransformStackPush() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackPop) { result->val = GR_3D_TransformStackPop() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackTop) { result->val = GR_3D_TransformStackTop() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackDiscard) { result->val = GR_3D_TransformStackDiscard() ? 1.0 : 0.0; }
