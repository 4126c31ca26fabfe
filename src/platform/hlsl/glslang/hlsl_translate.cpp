// HLSL -> SPIR-V -> GLSL 330 for game shaders.
#include "platform/hlsl/glslang/hlsl_translate.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cstring>
#include <memory>

#include "platform/hlsl/hlsl_semantics.h"

namespace {

// Outcome of one stage's SPIR-V to GLSL step. TranslateStage sets ok just before its last return,
// so an early return reads as a failure and glsl counts only when ok is true.
struct StageResult {
    bool ok = false;
    std::string error;
    std::string glsl;
};

// Parses the HLSL text, links a program of that single shader and generates SPIR-V words from the
// linked result. The text must not be null, since strlen reads it; Hlsl_TranslateStage passes ""
// in place of null.
bool CompileToSpirv(const char* text, bool vertex, std::vector<unsigned>* spirv, std::string* error)
{
    // glslang needs its process-wide setup before the first TShader. A function-local static runs
    // it once, even when several threads arrive together.
    static const bool initialised = glslang::InitializeProcess();
    (void)initialised;
    const EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(stage);
    const int length = static_cast<int>(std::strlen(text));
    shader.setStringsWithLengths(&text, &length, 1);
    shader.setEntryPoint("main");
    shader.setSourceEntryPoint("main");
    shader.setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // Keeps each input's and output's semantic in the SPIR-V.
    shader.setEnvTargetHlslFunctionality1();
    // The HLSL need not spell out bindings or locations: with these two flags mapIO assigns the
    // missing ones after linking. They have to be set before the parse.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    std::string log = shader.getInfoLog();
    // Text in the log fails the stage even when the parse succeeded, so a mere warning stops here.
    // The fixed message covers a failed parse that logged nothing.
    if (!parsed || !log.empty()) {
        *error = log.empty() ? "compile failed\n" : log;
        return false;
    }
    // The program keeps a pointer to the shader rather than a copy. Declaring it after the shader
    // means it is destroyed first and never points at a dead object.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages) || !program.mapIO()) {
        *error = program.getInfoLog();
        if (error->empty())
            *error = "link failed\n";
        return false;
    }
    glslang::SpvOptions options;
    options.disableOptimizer = false;
    glslang::GlslangToSpv(*program.getIntermediate(stage), *spirv, &options);
    return !spirv->empty();
}

// Frees the SPIRV-Cross context on each way out of TranslateStage. The compiler, the resource
// lists and the strings handed out belong to that context, so whatever must outlive it is copied
// into a std::string first.
struct Context {
    spvc_context context = nullptr;
    ~Context()
    {
        if (context != nullptr)
            spvc_context_destroy(context);
    }
};

/// Names a stage input or output by its semantic, so both stages agree.
std::string SemanticOf(spvc_compiler compiler, SpvId id, std::string* name, int* index)
{
    const char* text = spvc_compiler_get_decoration_string(compiler, id, SpvDecorationUserSemantic);
    std::string semantic = text != nullptr ? text : "";
    // "texcoord3" gives the name TEXCOORD and index 3, while "COLOR" gives index 0. The unsplit
    // text is returned as well, for use in error messages.
    Hlsl_SplitSemantic(semantic, name, index);
    return semantic;
}

// Records the size of a stage's constant block and appends one ShaderUniformInfo per member to the
// shared list. It stops at the first member it cannot describe, so after a failure the list may
// already hold the members before it.
bool ReflectBlock(spvc_compiler compiler, const spvc_reflected_resource& block, bool vertex, TranslatedShader* out, std::string* error)
{
    spvc_type type = spvc_compiler_get_type_handle(compiler, block.base_type_id);
    size_t size = 0;
    spvc_compiler_get_declared_struct_size(compiler, type, &size);
    out->blockBytes[vertex ? 0 : 1] = static_cast<uint32_t>(size);
    const unsigned members = spvc_type_get_num_member_types(type);
    for (unsigned i = 0; i < members; ++i) {
        ShaderUniformInfo u;
        // Member names are stored on the struct type itself, which is why base_type_id is passed
        // here and not the id of the block variable.
        const char* name = spvc_compiler_get_member_name(compiler, block.base_type_id, i);
        u.name = name != nullptr ? name : "";
        u.vertex = vertex;
        unsigned offset = 0;
        spvc_compiler_type_struct_member_offset(compiler, type, i, &offset);
        u.offset = offset;
        size_t bytes = 0;
        spvc_compiler_get_declared_struct_member_size(compiler, type, i, &bytes);
        u.bytes = static_cast<uint32_t>(bytes);
        spvc_type member = spvc_compiler_get_type_handle(compiler, spvc_type_get_member_type(type, i));
        switch (spvc_type_get_basetype(member)) {
        case SPVC_BASETYPE_FP32: u.type = SHADER_FLOAT; break;
        case SPVC_BASETYPE_INT32: u.type = SHADER_INT; break;
        // Booleans sit in blocks as 32-bit unsigned values.
        case SPVC_BASETYPE_UINT32:
        case SPVC_BASETYPE_BOOLEAN: u.type = SHADER_BOOL; break;
        default:
            *error = "unsupported constant type: " + u.name + "\n";
            return false;
        }
        const unsigned vecsize = spvc_type_get_vector_size(member);
        const unsigned columns = spvc_type_get_columns(member);
        if (spvc_type_get_num_array_dimensions(member) > 1) {
            *error = "unsupported constant array: " + u.name + "\n";
            return false;
        }
        // A one-dimensional array takes its length and byte stride from the SPIR-V layout. The 16
        // is the size of one four-component register and stands if the stride query writes
        // nothing.
        if (spvc_type_get_num_array_dimensions(member) == 1) {
            u.elements = spvc_type_get_array_dimension(member, 0);
            unsigned stride = 16;
            spvc_compiler_type_struct_member_array_stride(compiler, type, i, &stride);
            u.arrayStride = stride;
        }
        u.matrix = columns > 1;
        // Matrices are row-major here: one register per declared row of the
        // program's view, which is GL's vector size.
        u.rows = u.matrix ? columns : 1;
        u.columns = u.matrix ? vecsize : vecsize;
        // A vector or scalar fills one register. A matrix reported with 4 columns and vector size
        // 3 takes 3 registers, so an array of 10 such matrices has a registerCount of 30.
        const uint32_t registersPerItem = u.matrix ? vecsize : 1;
        u.registerCount = u.elements * registersPerItem;
        // With a single element the stride is simply the item's own size: 16 bytes for a vector,
        // 64 for a matrix of vector size 4. This also replaces the stride read above for an array
        // of length one.
        if (u.elements == 1)
            u.arrayStride = registersPerItem * 16;
        out->uniforms.push_back(u);
    }
    return true;
}

// Loads the SPIR-V, reflects constants and samplers into `out`, renames the interface, then writes
// the GLSL. Renaming has to come before the compile call, because the names and decorations in
// force at that moment are the ones that reach the text.
StageResult TranslateStage(const std::vector<unsigned>& spirv, bool vertex, TranslatedShader* out)
{
    StageResult r;
    Context ctx;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // The calls depend on one another and stop at the first failure. If even the context could not
    // be created there is nothing to ask for an error string, hence the fixed text.
    if (spvc_context_create(&ctx.context) != SPVC_SUCCESS ||
        spvc_context_parse_spirv(ctx.context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(ctx.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) != SPVC_SUCCESS) {
        r.error = ctx.context != nullptr ? spvc_context_get_last_error_string(ctx.context) : "translation failed";
        return r;
    }
    spvc_compiler_options options = nullptr;
    spvc_compiler_create_compiler_options(compiler, &options);
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // Binding qualifiers are not part of GLSL 330, so the text is kept free of the 420pack
    // extension. Sampler registers reach the caller through the reflected list instead.
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);

    spvc_resources resources = nullptr;
    spvc_compiler_create_shader_resources(compiler, &resources);
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;

    // Constants: one block per stage, renamed so the two stages' blocks
    // (both "_Global") do not clash when GL links them.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    if (count > 1) {
        r.error = "constant buffers are not supported\n";
        return r;
    }
    if (count == 1) {
        if (!ReflectBlock(compiler, list[0], vertex, out, &r.error))
            return r;
        spvc_compiler_set_name(compiler, list[0].base_type_id, kShaderBlockNames[vertex ? 0 : 1]);
        spvc_compiler_set_name(compiler, list[0].id, vertex ? "k_vc" : "k_fc");
    }

    // Samplers keep their names; the register is the binding.
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        // Samplers are listed for the fragment stage only, so running the vertex stage first adds
        // nothing to this list.
        if (!vertex) {
            ShaderSamplerInfo s;
            s.name = list[i].name;
            s.stage = static_cast<int>(spvc_compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding));
            out->samplers.push_back(s);
        }
    }

    // Inputs and outputs take their semantics' names; vertex inputs take
    // their semantics' locations.
    std::string positionName;
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        int index = 0;
        std::string semantic = SemanticOf(compiler, list[i].id, &name, &index);
        if (vertex) {
            // The location comes from the shared table, so it matches the one vertex layouts use:
            // TEXCOORD3 lands on 7, and NORMAL1, which has no slot, gives -1 and fails the stage.
            int location = Hlsl_InputLocation(name, index);
            if (location < 0) {
                r.error = "unsupported vertex input semantic: " + semantic + "\n";
                return r;
            }
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, static_cast<unsigned>(location));
            spvc_compiler_set_name(compiler, list[i].id, ("k_in_" + name + std::to_string(index)).c_str());
        } else {
            spvc_compiler_set_name(compiler, list[i].id, ("k_v_" + name + std::to_string(index)).c_str());
        }
    }
    spvc_resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        int index = 0;
        SemanticOf(compiler, list[i].id, &name, &index);
        // POSITION with index 0 is set apart because the appended main reads it back. Other vertex
        // outputs get the k_v_ prefix that fragment inputs also use, so TEXCOORD0 is k_v_TEXCOORD0
        // on both sides and GL can match the two by name.
        if (vertex && name == "POSITION" && index == 0) {
            positionName = "k_out_POSITION";
            spvc_compiler_set_name(compiler, list[i].id, positionName.c_str());
        } else if (vertex) {
            spvc_compiler_set_name(compiler, list[i].id, ("k_v_" + name + std::to_string(index)).c_str());
        } else {
            // The semantic's index becomes the output location: COLOR1 is written to location 1.
            spvc_compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, static_cast<unsigned>(index));
            spvc_compiler_set_name(compiler, list[i].id, ("k_out_" + name + std::to_string(index)).c_str());
        }
    }

    const char* source = nullptr;
    if (spvc_compiler_compile(compiler, &source) != SPVC_SUCCESS || source == nullptr) {
        r.error = spvc_context_get_last_error_string(ctx.context);
        r.error += "\n";
        return r;
    }
    r.glsl = source;
    if (vertex) {
        // The translated entry leaves the POSITION output an ordinary
        // output; a new main places it as the fixed-function stand-in does:
        // half a pixel over (xy of the fix-up, in clip units) and, without
        // clip control, y flipped and depth mapped to GL's range (z set).
        const std::string entry = "\nvoid main()\n";
        // The search includes both line breaks, so it finds the definition of main and nothing
        // shorter. Without a match the wrapper below would have no function to call, so the stage
        // fails.
        size_t at = r.glsl.find(entry);
        if (at == std::string::npos) {
            r.error = "translated vertex program has no entry\n";
            return r;
        }
        r.glsl.replace(at, entry.size(), "\nvoid k_entry()\n");
        if (positionName.empty())
            positionName = "gl_Position";  // written as the built-in already
        // The shift is multiplied by w so that it survives the perspective divide unchanged: with
        // w 2, a shift of 0.01 adds 0.02 and divides back to 0.01. The depth line sends z 0 to -w
        // and z w to w.
        r.glsl += "\nuniform vec4 " + std::string(kShaderPositionFix) + ";\n"
                  "void main()\n{\n    k_entry();\n    vec4 p = " + positionName + ";\n"
                  "    p.xy += " + kShaderPositionFix + ".xy * p.w;\n"
                  "    p.y = -p.y;\n"
                  "    if (" + kShaderPositionFix + ".z > 0.5)\n        p.z = 2.0 * p.z - p.w;\n"
                  "    gl_Position = p;\n}\n";
    }
    r.ok = true;
    return r;
}

}  // namespace

// Both stages go into the same `t`, so the vertex call must come first and the fragment call adds
// to what it left. The stage number is stored before any work, which lets an early return leave it
// as the failed stage.
bool Hlsl_TranslateStage(const char* hlsl, int stage, ShaderTranslation* t)
{
    t->failedStage = stage;
    std::vector<unsigned> spirv;
    if (!CompileToSpirv(hlsl != nullptr ? hlsl : "", stage == 0, &spirv, &t->error))
        return false;
    StageResult r = TranslateStage(spirv, stage == 0, &t->shader);
    if (!r.ok) {
        t->error = r.error;
        return false;
    }
    (stage == 0 ? t->shader.vertexSource : t->shader.fragmentSource) = r.glsl;
    // Success puts failedStage back to 0, the same value a vertex failure leaves, so it means
    // something only after a failure. After the vertex stage alone ok is still false.
    t->failedStage = 0;
    t->ok = stage == 1;
    return true;
}

ShaderTranslation Hlsl_Translate(const char* vertexHlsl, const char* fragmentHlsl)
{
    ShaderTranslation t;
    // The fragment text is not compiled when the vertex stage fails. The second result can be
    // ignored because `t` already carries ok, the error and the failed stage.
    if (Hlsl_TranslateStage(vertexHlsl, 0, &t))
        Hlsl_TranslateStage(fragmentHlsl, 1, &t);
    return t;
}

void Hlsl_TranslateAll(const std::vector<ShaderSources>& sources, std::vector<ShaderTranslation>* out)
{
    // Old results are dropped first, and a failed pair still gets an entry, so entry i of `out`
    // belongs to entry i of `sources`.
    out->clear();
    for (const ShaderSources& s : sources)
        out->push_back(Hlsl_Translate(s.vertex, s.fragment));
}
