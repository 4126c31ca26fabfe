// The 3D settings, primitive, shape, projection and transform built-ins:
// thin wrappers that read their arguments with the loose rules (numbers
// only, anything else and a missing argument 0), except textures, which take
// a number or a pointer and report any other kind.
#include "graphics/builtins/d3d_builtins_impl.h"

#include "graphics/d3d/light_state.h"
#include "graphics/d3d/primitive3d.h"
#include "graphics/mode3d.h"
#include "graphics/render_state.h"
#include "script/builtin_args.h"

// Turns script arguments into the C++ types the 3D functions expect and forwards them in script
// order. Each wrapper makes a BuiltinReader sized for the arguments it reads, converts by index
// and calls one GR_ function, so the wrappers keep no state of their own between calls. Vertices
// are sent one call at a time between a primitive begin and its end. Functions of the same
// signature share a helper or a macro. Only the start and end calls and the stack queries write a
// result; the rest leave it as they found it.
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
BUILTIN(F_D3DSetPerspective) { GR_State_SetPerspective(BuiltinReader<1>(argc, args).LooseFlag(0)); }
BUILTIN(F_D3DSetHidden) { GR_State_SetHiddenSurface(BuiltinReader<1>(argc, args).LooseFlag(0)); }
BUILTIN(F_D3DSetDepth) { GR_3D_SetDepth(BuiltinReader<1>(argc, args).LooseFloat(0)); }
BUILTIN(F_D3DSetLighting) { GR_Light_SetLighting(BuiltinReader<1>(argc, args).LooseFlag(0)); }
BUILTIN(F_D3DSetShading) { GR_State_SetShading(BuiltinReader<1>(argc, args).LooseFlag(0)); }
BUILTIN(F_D3DSetFog)
{
    // Four arguments are converted in three different ways here, so the reader is named and shared
    // with the lambda.
    BuiltinReader<4> a(argc, args);
    // Start and end are kept as 16-bit values: 70000 becomes 4464.
    const auto to16 = [&a](int i) {
        // The casts go through unsigned types so that the value wraps modulo 65536 before it gets
        // its sign: 40000 becomes -25536, and -1 stays -1.
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a.LooseTruncated(i))));
    };
    // The second argument is rounded while the last two are truncated, so 2.9 gives 3 in the
    // former and 2 in the latter.
    GR_State_SetFog(a.LooseFlag(0), a.LooseRounded(1), to16(2), to16(3));
}
BUILTIN(F_D3DSetCulling) { GR_State_SetCulling(BuiltinReader<1>(argc, args).LooseFlag(0)); }
BUILTIN(F_D3DSetZwriteenable) { GR_State_SetZWrite(BuiltinReader<1>(argc, args).LooseFlag(0)); }

// Passes -1 in the texture position, as this form has no texture argument; the textured form below
// calls the same function.
BUILTIN(F_D3DPrimitiveBegin) { GR_3D_PrimitiveBegin(BuiltinReader<1>(argc, args).LooseRounded(0), -1); }
BUILTIN(F_D3DPrimitiveBeginTexture)
{
    BuiltinReader<2> a(argc, args);
    // The primitive type is rounded, not truncated, so 3.9999 still selects type 4.
    GR_3D_PrimitiveBegin(a.LooseRounded(0), a.P(1));
}
BUILTIN(F_D3DPrimitiveEnd) { GR_3D_PrimitiveEnd(); }
BUILTIN(F_D3DVertex)
{
    BuiltinReader<3> a(argc, args);
    GR_3D_Vertex(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2));
}
BUILTIN(F_D3DVertexColour)
{
    BuiltinReader<5> a(argc, args);
    // The colour is rounded to an integer, while alpha goes on as a real and not as a float like
    // the coordinates.
    GR_3D_VertexColour(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseRounded(3), a.LooseReal(4));
}
BUILTIN(F_D3DVertexTexture)
{
    BuiltinReader<5> a(argc, args);
    GR_3D_VertexTexture(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}
BUILTIN(F_D3DVertexTextureColour)
{
    BuiltinReader<7> a(argc, args);
    // The vertex wrappers all keep one order: position, normal, texture coordinates, colour,
    // alpha, with absent parts left out. The index of the colour therefore depends on the variant:
    // 3 with position alone, 5 after texture coordinates, 6 after a normal and 8 after both. A
    // change to one variant must keep its indices and its reader size in step.
    GR_3D_VertexTextureColour(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                              a.LooseRounded(5), a.LooseReal(6));
}
BUILTIN(F_D3DVertexNormal)
{
    BuiltinReader<6> a(argc, args);
    GR_3D_VertexNormal(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                       a.LooseFloat(5));
}
BUILTIN(F_D3DVertexNormalColour)
{
    BuiltinReader<8> a(argc, args);
    GR_3D_VertexNormalColour(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                             a.LooseFloat(5), a.LooseRounded(6), a.LooseReal(7));
}
BUILTIN(F_D3DVertexNormalTexture)
{
    BuiltinReader<8> a(argc, args);
    GR_3D_VertexNormalTexture(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                              a.LooseFloat(5), a.LooseFloat(6), a.LooseFloat(7));
}
BUILTIN(F_D3DVertexNormalTextureColour)
{
    BuiltinReader<10> a(argc, args);
    // The fullest variant: 0 to 2 position, 3 to 5 normal, 6 and 7 texture coordinates, 8 colour,
    // 9 alpha.
    GR_3D_VertexNormalTextureColour(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                                    a.LooseFloat(5), a.LooseFloat(6), a.LooseFloat(7), a.LooseRounded(8),
                                    a.LooseReal(9));
}

namespace {

using BoxShape = void (*)(float, float, float, float, float, float, intptr_t, float, float);
using RoundShape = void (*)(float, float, float, float, float, float, intptr_t, float, float, bool, int);

/// Block, wall and floor: the box, texture and repeats.
void DrawBoxShape(BoxShape draw, int argc, RValue* args)
{
    // Block, wall and floor differ only in the function passed in, so a change to the argument
    // order here reaches all three. Missing repeats are read as 0 and passed on as 0, not replaced
    // with 1.
    BuiltinReader<9> a(argc, args);
    draw(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4), a.LooseFloat(5),
         a.P(6), a.LooseFloat(7), a.LooseFloat(8));
}

/// Cylinder and cone: the box, texture, repeats, closed flag and steps.
void DrawRoundShape(RoundShape draw, int argc, RValue* args)
{
    // The first nine arguments match DrawBoxShape; the closed flag and the step count follow at 9
    // and 10.
    BuiltinReader<11> a(argc, args);
    draw(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4), a.LooseFloat(5),
         a.P(6), a.LooseFloat(7), a.LooseFloat(8), a.LooseFlag(9), a.LooseRounded(10));
}

}  // namespace

BUILTIN(F_D3DDrawBlock) { DrawBoxShape(GR_3D_DrawBlock, argc, args); }
BUILTIN(F_D3DDrawCylinder) { DrawRoundShape(GR_3D_DrawCylinder, argc, args); }
BUILTIN(F_D3DDrawCone) { DrawRoundShape(GR_3D_DrawCone, argc, args); }
BUILTIN(F_D3DDrawEllipsoid)
{
    // Cannot go through DrawRoundShape: an ellipsoid has no closed flag, so its step count sits at
    // index 9 instead of 10.
    BuiltinReader<10> a(argc, args);
    GR_3D_DrawEllipsoid(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                        a.LooseFloat(5), a.P(6), a.LooseFloat(7), a.LooseFloat(8), a.LooseRounded(9));
}
BUILTIN(F_D3DDrawWall) { DrawBoxShape(GR_3D_DrawWall, argc, args); }
BUILTIN(F_D3DDrawFloor) { DrawBoxShape(GR_3D_DrawFloor, argc, args); }

BUILTIN(F_D3DSetProjection)
{
    BuiltinReader<9> a(argc, args);
    // Nine plain floats, in the order the script gave them; missing ones are passed as 0.
    GR_3D_SetProjectionLookAt(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                              a.LooseFloat(5), a.LooseFloat(6), a.LooseFloat(7), a.LooseFloat(8));
}
BUILTIN(F_D3DSetProjectionExt)
{
    BuiltinReader<13> a(argc, args);
    // Takes the nine arguments of F_D3DSetProjection first and four more after them, at 9 to 12.
    GR_3D_SetProjectionExt(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4),
                           a.LooseFloat(5), a.LooseFloat(6), a.LooseFloat(7), a.LooseFloat(8), a.LooseFloat(9),
                           a.LooseFloat(10), a.LooseFloat(11), a.LooseFloat(12));
}
BUILTIN(F_D3DSetProjectionOrtho)
{
    BuiltinReader<5> a(argc, args);
    GR_3D_SetProjectionOrtho(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}
BUILTIN(F_D3DSetProjectionPerspective)
{
    BuiltinReader<5> a(argc, args);
    GR_3D_SetProjectionPerspective(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}

BUILTIN(F_D3DTransformSetIdentity) { GR_3D_TransformSetIdentity(); }
// These three macros each define a whole built-in for one argument shape, so the Set and Add forms
// of a transform read their arguments alike. This one reads three floats, and a missing one counts
// as 0 even for scaling.
#define D3D_XYZ(name, call)                                      \
    BUILTIN(name)                                                \
    {                                                            \
        BuiltinReader<3> a(argc, args);                          \
        call(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2)); \
    }
// One float, passed on without any conversion of the angle here.
#define D3D_ANGLE(name, call) \
    BUILTIN(name) { call(BuiltinReader<1>(argc, args).LooseFloat(0)); }
// Four floats: the axis in the first three and the angle last.
#define D3D_AXIS(name, call)                                                     \
    BUILTIN(name)                                                                \
    {                                                                            \
        BuiltinReader<4> a(argc, args);                                          \
        call(a.LooseFloat(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3)); \
    }
// Set and Add variants are paired by argument shape; a new transform needs the macro whose reader
// size matches its function.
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
// The stack functions answer with a bool, which scripts receive as the real 1 or 0; Clear above
// gives no answer.
BUILTIN(F_D3DTransformStackEmpty) { result->val = GR_3D_TransformStackEmpty() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackPush) { result->val = GR_3D_TransformStackPush() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackPop) { result->val = GR_3D_TransformStackPop() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackTop) { result->val = GR_3D_TransformStackTop() ? 1.0 : 0.0; }
BUILTIN(F_D3DTransformStackDiscard) { result->val = GR_3D_TransformStackDiscard() ? 1.0 : 0.0; }
