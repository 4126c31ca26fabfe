// The "Shaders.." built-ins: shader_*, texture_set_stage and the texel sizes.
#include <algorithm>
#include <vector>

#include "graphics/batch.h"
#include "graphics/render_device.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_value.h"
#include "graphics/transforms.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

/// The shader of an argument; reports "Illegal shader handle".
bool ShaderArg(const ArgReader& args, int index, ShaderEntry** out)
{
    *out = Shader_Get(args.I(index));
    // The output is written before this test, so on failure the caller's pointer is null as well
    // as the answer false.
    if (*out != nullptr)
        return true;
    Error_Report("Illegal shader handle", false);
    return false;
}

/// Uniform built-ins upload to the shader that draws next.
void PrepareUpload()
{
    // The flush must come before the commit and the upload: geometry already batched has to be
    // drawn with the old shader and the old uniform values. Committing a pending shader change
    // then makes the upload reach the newly set shader.
    FlushBatch();
    if (Shader_Changed())
        Shader_Commit();
}

BUILTIN(F_ShaderSet)
{
    BuiltinReader<1> a(argc, args);
    Shader_SetByIndex(a.I(0));
    (void)result;
}

BUILTIN(F_ShaderReset)
{
    (void)args;
    (void)result;
    if (argc != 0) {
        Error_Report("shader_reset: Illegal argument count", false);
        return;
    }
    Shader_Reset();
}

/// shader, name: a lookup in that shader; -1 for a bad handle.
template <int (*Find)(const ShaderEntry*, const char*)>
void FindInShader(RValue* result, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    // Set before the handle check, so a bad handle gives -1 along with the report from ShaderArg.
    result->val = -1.0;
    ShaderEntry* e = nullptr;
    if (ShaderArg(a, 0, &e))
        result->val = Find(e, a.S(1));
}

BUILTIN(F_ShaderGetUniform) { FindInShader<Shader_FindUniform>(result, argc, args); }
BUILTIN(F_ShaderGetSamplerIndex) { FindInShader<Shader_FindSampler>(result, argc, args); }

/// uniform, then 1 to 4 values.
template <bool (*Set)(int, int, const double[4])>
void SetVector(int argc, RValue* args)
{
    BuiltinReader<5> a(argc, args);
    PrepareUpload();
    // Up to four values: more would run past one register.
    const int count = std::min(argc - 1, 4);
    // Set receives an array of four, so unused places are zero. A call with a uniform, 0.5 and 1
    // has argc 3, which gives count 2 and values 0.5, 1, 0, 0.
    double values[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i)
        values[i] = a.R(i + 1);
    Set(a.I(0), count, values);
}

BUILTIN(F_ShaderSetUniformI) { SetVector<Shader_SetUniformI>(argc, args); (void)result; }
BUILTIN(F_ShaderSetUniformF) { SetVector<Shader_SetUniformF>(argc, args); (void)result; }

/// The first row of an array argument; null after the error report.
const RefArrayRow* ArrayRowArg(const ArgReader& args, int index)
{
    const RValue& v = *args.V(index);
    // The kind is tested first because the array pointer has meaning only for an array value.
    if (RValue_Kind(v) != VALUE_ARRAY || v.pRefArray == nullptr) {
        Error_Report("Illegal argument type", false);
        return nullptr;
    }
    // The row count is tested before the length, so rows[0] is not touched in an array without
    // rows. Callers can rely on a length of at least 1.
    if (v.pRefArray->rowCount < 1 || v.pRefArray->rows[0].length < 1) {
        Error_Report("Illegal array count", false);
        return nullptr;
    }
    // Points into the script's array and copies nothing, so the row is usable only while that
    // array lives unchanged.
    return &v.pRefArray->rows[0];
}

// T, Get and Set must agree on the element type: int32_t goes with the integer getter, float with
// the float one.
template <typename T, T (ArgReader::*Get)(int) const, bool (*Set)(int, int, const T*)>
void SetArray(int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    // The array is checked before PrepareUpload, so a bad argument neither flushes the batch nor
    // commits a shader.
    const RefArrayRow* row = ArrayRowArg(a, 1);
    if (row == nullptr)
        return;
    PrepareUpload();
    std::vector<T> values(static_cast<size_t>(row->length));
    // Wrapping the row lets its elements pass through the same getters as ordinary arguments, so
    // both follow the same conversion rules.
    ValueRules elements(row->values, row->length);
    for (int32_t i = 0; i < row->length; ++i)
        values[static_cast<size_t>(i)] = (elements.*Get)(i);
    Set(a.I(0), row->length, values.data());
}

BUILTIN(F_ShaderSetUniformIArray) { SetArray<int32_t, &ArgReader::I, Shader_SetUniformIArray>(argc, args); (void)result; }
BUILTIN(F_ShaderSetUniformFArray) { SetArray<float, &ArgReader::F, Shader_SetUniformFArray>(argc, args); (void)result; }

BUILTIN(F_ShaderSetUniformMatrix)
{
    BuiltinReader<1> a(argc, args);
    PrepareUpload();
    Matrix world;
    Render_GetMatrix(2, &world);
    // Uploads one matrix, read at the moment of the call. The local copy is what is sent, so a
    // later change of the transform needs another call to reach the shader.
    Shader_SetMatrixUniform(a.I(0), 1, &world.m[0][0]);
    (void)result;
}

BUILTIN(F_ShaderSetUniformMatrixArray)
{
    BuiltinReader<2> a(argc, args);
    (void)result;
    const RefArrayRow* row = ArrayRowArg(a, 1);
    if (row == nullptr)
        return;
    // Integer division rounds the length down to whole matrices of 16: 40 elements give 32, and
    // the last 8 are ignored. A length of 15 gives 0 and is reported below.
    const int32_t count = row->length / 16 * 16;
    if (count < 16) {
        Error_Report("Illegal array count", false);
        return;
    }
    PrepareUpload();
    std::vector<float> values(static_cast<size_t>(count));
    ValueRules elements(row->values, count);
    for (int32_t i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = elements.F(i);
    // The count passed here is in matrices and not in floats, so 32 values are sent as 2.
    Shader_SetMatrixUniform(a.I(0), count / 16, values.data());
}

BUILTIN(F_ShaderIsCompiled)
{
    BuiltinReader<1> a(argc, args);
    // A bad handle is reported and also answers 0, so the script cannot tell it from a failed
    // compile by the result alone.
    result->val = 0.0;
    ShaderEntry* e = nullptr;
    if (ShaderArg(a, 0, &e))
        result->val = e->hasError ? 0.0 : 1.0;
}

BUILTIN(F_ShadersAreSupported)
{
    (void)argc;
    (void)args;
    result->val = Render_Device().SupportsPrograms() ? 1.0 : 0.0;
}

BUILTIN(F_TextureSetStage)
{
    BuiltinReader<2> a(argc, args);
    (void)result;
    // Geometry already batched must be drawn before the stage changes, or it would pick up the new
    // texture.
    FlushBatch();
    const int32_t stage = a.I(0);
    DeviceTexture* texture = nullptr;
    // A value that cannot be resolved leaves the stage as it was.
    if (!Texture_ResolveValue(a.P(1), &texture))
        return;
    // Only stages 0 to 7 are accepted; any other number is ignored without a report.
    if (stage >= 0 && stage < 8)
        Render_Device().SetTexture(stage, texture);
}

template <bool Width>
void TexelSize(int argc, RValue* args, RValue* result)
{
    BuiltinReader<1> a(argc, args);
    // 1 is the answer whenever no size can be had: an unresolved value, a null texture or a side
    // of zero.
    result->val = 1.0;
    DeviceTexture* texture = nullptr;
    if (!Texture_ResolveValue(a.P(0), &texture) || texture == nullptr)
        return;
    int w = 0, h = 0;
    Render_Device().GetTextureSize(texture, &w, &h);
    const int side = Width ? w : h;
    // Guards the division. A side of 256 gives 1 / 256 = 0.00390625.
    if (side > 0)
        result->val = 1.0 / side;
}

BUILTIN(F_TextureGetTexelWidth) { TexelSize<true>(argc, args, result); }
BUILTIN(F_TextureGetTexelHeight) { TexelSize<false>(argc, args, result); }

// The two rows with -1 belong to the built-ins that take a varying number of values and count them
// from argc.
const BuiltinRegistration kEntries[] = {
    {"shader_set", F_ShaderSet, 1, 1},
    {"shader_reset", F_ShaderReset, 1, 1},
    {"shader_get_uniform", F_ShaderGetUniform, 2, 1},
    {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2, 1},
    {"shader_set_uniform_i", F_ShaderSetUniformI, -1, 1},
    {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2, 1},
    {"shader_set_uniform_f", F_ShaderSetUniformF, -1, 1},
    {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2, 1},
    {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1, 1},
    {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2, 1},
    {"shader_is_compiled", F_ShaderIsCompiled, 1, 1},
    {"shaders_are_supported", F_ShadersAreSupported, 0, 1},
    {"texture_set_stage", F_TextureSetStage, 2, 1},
    {"texture_get_texel_width", F_TextureGetTexelWidth, 1, 1},
    {"texture_get_texel_height", F_TextureGetTexelHeight, 1, 1},
};

}  // namespace

// The family table in graphic_functions.cpp does not start with this registrar in any slot, so by
// default InitGraphicFunctions does not add these names.
void Shader_RegisterFunctions()
{
    Function_AddTable(kEntries);
}
