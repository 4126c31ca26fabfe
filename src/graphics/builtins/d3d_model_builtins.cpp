// The d3d_model_* built-ins and the three drawing built-ins of the family.
#include <cstring>

#include "core/file_sandbox.h"
#include "graphics/batch.h"
#include "graphics/builtins/d3d_builtins_impl.h"
#include "graphics/d3d/d3d_args.h"
#include "graphics/d3d/d3d_model.h"
#include "graphics/render_state.h"
#include "script/error_report.h"

namespace {

constexpr size_t kMaxModelPath = 1024;

bool IsString(const RValue& v) { return (v.kind & KIND_MASK) == VALUE_STRING && v.pRefString != nullptr; }

/// Adds a record of `type` whose values are the arguments after the id, the
/// integer slots rounded.
template <int Type, int Count>
void AddRecord(int argc, RValue* args)
{
    D3DArgs a(argc, args);
    double v[10] = {};
    for (int i = 0; i < Count && i < 10; ++i)
        v[i] = a.r(i + 1);
    GR_Model_Add(a.round(0), Type, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

/// Cylinder and cone records: the closed slot holds the flag as 0 or 1.
template <int Type>
void AddRoundShape(int argc, RValue* args)
{
    D3DArgs a(argc, args);
    GR_Model_Add(a.round(0), Type, {a.r(1), a.r(2), a.r(3), a.r(4), a.r(5), a.r(6), a.r(7), a.r(8), a.flag(9) ? 1.0 : 0.0, a.r(10)});
}

}  // namespace

BUILTIN(F_D3DModelCreate) { result->val = GR_Model_Create(); }
BUILTIN(F_D3DModelDestroy) { GR_Model_Destroy(D3DArgs(argc, args).round(0)); }
BUILTIN(F_D3DModelClear) { GR_Model_Clear(D3DArgs(argc, args).round(0)); }

BUILTIN(F_D3DModelLoad)
{
    result->val = -1.0;
    if (argc < 2 || !D3D_IsNumber(args[0]) || !IsString(args[1]))
        return;
    const char* name = args[1].pRefString->text;
    std::string path;
    // A name that does not fit the path buffer is refused, never shortened
    // into the name of another file.
    if (std::strlen(name) < kMaxModelPath) {
        if (LoadSave_SaveFileExists(name))
            path = LoadSave_SavePath(name);
        else if (LoadSave_BundleFileExists(name))
            path = LoadSave_BundlePath(name);
    }
    if (path.empty() || path.size() >= kMaxModelPath) {
        result->val = 0.0;
        LoadSave_Log("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    result->val = 1.0;
    GR_Model_Load(D3DArgs(argc, args).round(0), path.c_str());
}

BUILTIN(F_D3DModelSave)
{
    result->val = -1.0;
    if (argc < 2 || !D3D_IsNumber(args[0]) || !IsString(args[1]))
        return;
    const std::string path = LoadSave_SavePath(args[1].pRefString->text);
    if (path.empty() || !File_CreateFolderFor(path.c_str()))
        return;
    GR_Model_Save(D3DArgs(argc, args).round(0), path.c_str());
}

BUILTIN(F_D3DModelDraw)
{
    D3DArgs a(argc, args);
    GR_Model_Draw(a.round(0), a.f(1), a.f(2), a.f(3), a.texture(4));
}

BUILTIN(F_D3DModelPrimitiveBegin)
{
    D3DArgs a(argc, args);
    GR_Model_Add(a.round(0), 0, {static_cast<double>(a.round(1))});
}
BUILTIN(F_D3DModelPrimitiveEnd) { GR_Model_Add(D3DArgs(argc, args).round(0), 1, {}); }
BUILTIN(F_D3DModelVertex) { AddRecord<2, 3>(argc, args); }
BUILTIN(F_D3DModelVertexColour) { AddRecord<3, 5>(argc, args); }
BUILTIN(F_D3DModelVertexTexture) { AddRecord<4, 5>(argc, args); }
BUILTIN(F_D3DModelVertexTextureColour) { AddRecord<5, 7>(argc, args); }
BUILTIN(F_D3DModelVertexNormal) { AddRecord<6, 6>(argc, args); }
BUILTIN(F_D3DModelVertexNormalColour) { AddRecord<7, 8>(argc, args); }
BUILTIN(F_D3DModelVertexNormalTexture) { AddRecord<8, 8>(argc, args); }
BUILTIN(F_D3DModelVertexNormalTextureColour) { AddRecord<9, 10>(argc, args); }
BUILTIN(F_D3DModelBlock) { AddRecord<10, 8>(argc, args); }
BUILTIN(F_D3DModelCylinder) { AddRoundShape<11>(argc, args); }
BUILTIN(F_D3DModelCone) { AddRoundShape<12>(argc, args); }
BUILTIN(F_D3DModelEllipsoid) { AddRecord<13, 9>(argc, args); }
BUILTIN(F_D3DModelWall) { AddRecord<14, 8>(argc, args); }
BUILTIN(F_D3DModelFloor) { AddRecord<15, 8>(argc, args); }

BUILTIN(F_DrawEnableAlphablend)
{
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!D3D_IsNumber(args[0])) {
        Error_Report("Illegal argument type: true/false expected", false);
        return;
    }
    RenderStateCache::SetRenderState(12, static_cast<uint32_t>(D3D_SaturateInt(D3D_ArgReal(args[0]))));
}

BUILTIN(F_DrawTextureFlush) { FlushBatch(); }
BUILTIN(F_DrawFlush) { FlushBatch(); }
