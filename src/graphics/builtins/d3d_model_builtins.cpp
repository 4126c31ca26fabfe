// The d3d_model_* built-ins and the three drawing built-ins of the family.
#include <cstring>

#include "core/file_sandbox.h"
#include "graphics/batch.h"
#include "graphics/builtins/d3d_builtins_impl.h"
#include "graphics/d3d/d3d_model.h"
#include "graphics/render_state.h"
#include "script/builtin_args.h"
#include "script/error_report.h"

namespace {

// Turns script calls into operations on models that the GR_Model functions keep under an integer
// id. Shape and vertex calls append a numbered record of up to ten real values through AddRecord
// or AddRoundShape, while primitive begin and end append theirs directly. Load and save first turn
// the script's file name into a path through the LoadSave functions. The last three built-ins
// touch no model: one sets a render state and two flush the batch.
constexpr size_t kMaxModelPath = 1024;

bool IsString(const RValue& v) { return (v.kind & KIND_MASK) == VALUE_STRING && v.pRefString != nullptr; }

/// Adds a record of `type` whose values are the arguments after the id, the
/// integer slots rounded.
template <int Type, int Count>
void AddRecord(int argc, RValue* args)
{
    BuiltinReader<Count + 1> a(argc, args);
    // All ten slots start at zero, so a short record has defined values in its tail. AddRecord<2,
    // 3> puts arguments 1 to 3 in v[0] to v[2] and leaves v[3] to v[9] at 0.
    double v[10] = {};
    for (int i = 0; i < Count && i < 10; ++i)
        v[i] = a.LooseReal(i + 1);
    GR_Model_Add(a.LooseRounded(0), Type, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]});
}

/// Cylinder and cone records: the closed slot holds the flag as 0 or 1.
template <int Type>
void AddRoundShape(int argc, RValue* args)
{
    BuiltinReader<11> a(argc, args);
    // Argument 9 is the flag and lands in slot 8, since the id in argument 0 shifts every value
    // down by one.
    GR_Model_Add(a.LooseRounded(0), Type,
                 {a.LooseReal(1), a.LooseReal(2), a.LooseReal(3), a.LooseReal(4), a.LooseReal(5), a.LooseReal(6),
                  a.LooseReal(7), a.LooseReal(8), a.LooseFlag(9) ? 1.0 : 0.0, a.LooseReal(10)});
}

}  // namespace

BUILTIN(F_D3DModelCreate) { result->val = GR_Model_Create(); }
BUILTIN(F_D3DModelDestroy) { GR_Model_Destroy(BuiltinReader<1>(argc, args).LooseRounded(0)); }
BUILTIN(F_D3DModelClear) { GR_Model_Clear(BuiltinReader<1>(argc, args).LooseRounded(0)); }

BUILTIN(F_D3DModelLoad)
{
    BuiltinReader<2> a(argc, args);
    result->val = -1.0;
    // The count and both kinds are checked before the string is touched, so a malformed call
    // leaves here with -1.
    if (argc < 2 || !a.IsNumber(0) || !IsString(*a.V(1)))
        return;
    const char* name = a.V(1)->pRefString->text;
    std::string path;
    // A name that does not fit the path buffer is refused, never shortened
    // into the name of another file.
    if (std::strlen(name) < kMaxModelPath) {
        // The save area is searched before the bundle, so a saved file hides a bundled one of the
        // same name.
        if (LoadSave_SaveFileExists(name))
            path = LoadSave_SavePath(name);
        else if (LoadSave_BundleFileExists(name))
            path = LoadSave_BundlePath(name);
    }
    // The path is still empty when the name was too long or neither place has the file. A resolved
    // path of 1024 characters or more is refused too.
    if (path.empty() || path.size() >= kMaxModelPath) {
        result->val = 0.0;
        LoadSave_Log("d3d_model_load - unable to find file %s\n", name);
        return;
    }
    // 1 means that a file was found; the answer is set before the load and does not depend on its
    // outcome.
    result->val = 1.0;
    GR_Model_Load(a.LooseRounded(0), path.c_str());
}

BUILTIN(F_D3DModelSave)
{
    BuiltinReader<2> a(argc, args);
    result->val = -1.0;
    if (argc < 2 || !a.IsNumber(0) || !IsString(*a.V(1)))
        return;
    const int id = a.LooseRounded(0);
    const std::string path = LoadSave_SavePath(a.V(1)->pRefString->text);
    if (path.empty())
        return;
    bool folder = File_CreateFolderFor(path.c_str());
    // The report is given only for an id that has a model. If the folder could not be made, the
    // save is not tried and the report follows directly.
    if (GR_Model_Get(id) != nullptr && (!folder || !GR_Model_Save(id, path.c_str())))
        LoadSave_ReportUnwritten(path.c_str());
}

BUILTIN(F_D3DModelDraw)
{
    BuiltinReader<5> a(argc, args);
    GR_Model_Draw(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.P(4));
}

BUILTIN(F_D3DModelPrimitiveBegin)
{
    BuiltinReader<2> a(argc, args);
    // The primitive kind is rounded to an integer first and then stored as a real like any other
    // record value.
    GR_Model_Add(a.LooseRounded(0), 0, {static_cast<double>(a.LooseRounded(1))});
}
BUILTIN(F_D3DModelPrimitiveEnd) { GR_Model_Add(BuiltinReader<1>(argc, args).LooseRounded(0), 1, {}); }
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
    BuiltinReader<1> a(argc, args);
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!a.IsNumber(0)) {
        Error_Report("Illegal argument type: true/false expected", false);
        return;
    }
    RenderStateCache::SetRenderState(12, static_cast<uint32_t>(a.LooseTruncated(0)));
}

BUILTIN(F_DrawTextureFlush) { FlushBatch(); }
BUILTIN(F_DrawFlush) { FlushBatch(); }
