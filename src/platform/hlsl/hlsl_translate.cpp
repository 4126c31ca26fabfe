// HLSL -> SPIR-V -> GLSL 330 for game shaders.
#include "platform/hlsl/hlsl_translate.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <cstring>
#include <memory>

#include "core/shared_library.h"
#include "platform/hlsl/hlsl_semantics.h"

namespace {

// The translator's second half is opened at the first translation: a game
// without shaders never loads it.
#define KINET_SPVC_FUNCTIONS(X) \
    X(compiler_compile) \
    X(compiler_create_compiler_options) \
    X(compiler_create_shader_resources) \
    X(compiler_get_declared_struct_member_size) \
    X(compiler_get_declared_struct_size) \
    X(compiler_get_decoration) \
    X(compiler_get_decoration_string) \
    X(compiler_get_member_name) \
    X(compiler_get_type_handle) \
    X(compiler_install_compiler_options) \
    X(compiler_options_set_bool) \
    X(compiler_options_set_uint) \
    X(compiler_set_decoration) \
    X(compiler_set_name) \
    X(compiler_type_struct_member_array_stride) \
    X(compiler_type_struct_member_offset) \
    X(context_create) \
    X(context_create_compiler) \
    X(context_destroy) \
    X(context_get_last_error_string) \
    X(context_parse_spirv) \
    X(resources_get_resource_list_for_type) \
    X(type_get_array_dimension) \
    X(type_get_basetype) \
    X(type_get_columns) \
    X(type_get_member_type) \
    X(type_get_num_array_dimensions) \
    X(type_get_num_member_types) \
    X(type_get_vector_size)

// One pointer for each name in the list above. decltype takes the exact signature from the
// library's header without calling the function or needing it at link time, so a new function only
// has to be added to the list.
struct SpvcFunctions {
#define KINET_SPVC_MEMBER(name) decltype(&::spvc_##name) name = nullptr;
    KINET_SPVC_FUNCTIONS(KINET_SPVC_MEMBER)
#undef KINET_SPVC_MEMBER
};
// Shared by all translations and null until LoadSpvc has filled it. Code that calls through it
// must run after LoadSpvc returned true; TranslateStage sees to that before anything else.
SpvcFunctions s_spvc;

// Loads the library and fills the table once (translations may run on
// several threads); false with the reason in `error`.
bool LoadSpvc(std::string* error)
{
    // Kept for the life of the process: the load is tried once, and later callers after a failure
    // get the same reason without another attempt.
    static std::string s_error;
    // The static's initialiser does the loading. The language lets one thread run it while others
    // wait, so no caller sees a half-filled table.
    static const bool s_loaded = [] {
// Pairs a symbol with its slot: context_create becomes the string "spvc_context_create" and the
// address of s_spvc.context_create. Using the same list as the struct keeps names and slots in
// step.
#define KINET_SPVC_SLOT(name) SharedLibrary_Slot("spvc_" #name, &s_spvc.name),
        return SharedLibrary_OpenAll("libspirv-cross-c-shared.so.0", {KINET_SPVC_FUNCTIONS(KINET_SPVC_SLOT)}, &s_error);
#undef KINET_SPVC_SLOT
    }();
    if (!s_loaded)
        *error = s_error;
    return s_loaded;
}

// What TranslateStage hands back for one stage. ok starts false and turns true only at the very
// end, so any early return counts as a failure, with the reason in error.
struct StageResult {
    bool ok = false;
    std::string error;
    std::string glsl;
};

// Takes one stage from HLSL text to SPIR-V words: parse, link, assign bindings and locations,
// generate. The text is measured with strlen and so must not be null; Hlsl_Translate swaps null
// for "" beforehand.
bool CompileToSpirv(const char* text, bool vertex, std::vector<unsigned>* spirv, std::string* error)
{
    // The process-wide setup must precede the first TShader. As a function-local static it happens
    // once, also when translations start on several threads together.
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
    // Lets mapIO fill in bindings and locations that the HLSL leaves out. Vertex input locations
    // assigned this way are only provisional, since TranslateStage overwrites them from the
    // semantic table.
    shader.setAutoMapBindings(true);
    shader.setAutoMapLocations(true);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslDX9Compatible);
    const bool parsed = shader.parse(GetDefaultResources(), 100, false, messages);
    std::string log = shader.getInfoLog();
    // An otherwise successful parse is rejected if it logged anything, so warnings count as
    // errors. A failure with an empty log still gets a message.
    if (!parsed || !log.empty()) {
        *error = log.empty() ? "compile failed\n" : log;
        return false;
    }
    // Holds a pointer to the shader, so it has to be destroyed before it; the order of the two
    // declarations guarantees this.
    glslang::TProgram program;
    program.addShader(&shader);
    // mapIO works on the linked program, so it runs only if the link succeeded. Either failure
    // reports through the program's own log, not the shader's.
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

// Owns the SPIRV-Cross context and all that hangs from it: compiler, options, resource lists and
// returned strings. Its destructor calls through the table, so a non-null context may exist only
// once the library is loaded.
struct Context {
    spvc_context context = nullptr;
    ~Context()
    {
        if (context != nullptr)
            s_spvc.context_destroy(context);
    }
};

/// Names a stage input or output by its semantic, so both stages agree.
std::string SemanticOf(spvc_compiler compiler, SpvId id, std::string* name, int* index)
{
    const char* text = s_spvc.compiler_get_decoration_string(compiler, id, SpvDecorationUserSemantic);
    std::string semantic = text != nullptr ? text : "";
    Hlsl_SplitSemantic(semantic, name, index);
    return semantic;
}

// Describes a stage's constant block for the caller: its size under index 0 for vertex or 1 for
// fragment, then one entry per member with offset, type and register layout. Entries from both
// stages share one list and are told apart by their vertex flag.
bool ReflectBlock(spvc_compiler compiler, const spvc_reflected_resource& block, bool vertex, TranslatedShader* out, std::string* error)
{
    spvc_type type = s_spvc.compiler_get_type_handle(compiler, block.base_type_id);
    size_t size = 0;
    s_spvc.compiler_get_declared_struct_size(compiler, type, &size);
    out->blockBytes[vertex ? 0 : 1] = static_cast<uint32_t>(size);
    const unsigned members = s_spvc.type_get_num_member_types(type);
    for (unsigned i = 0; i < members; ++i) {
        ShaderUniformInfo u;
        // The name belongs to the struct type, not to the variable, hence base_type_id. A null
        // name becomes an empty string.
        const char* name = s_spvc.compiler_get_member_name(compiler, block.base_type_id, i);
        u.name = name != nullptr ? name : "";
        u.vertex = vertex;
        unsigned offset = 0;
        s_spvc.compiler_type_struct_member_offset(compiler, type, i, &offset);
        u.offset = offset;
        size_t bytes = 0;
        s_spvc.compiler_get_declared_struct_member_size(compiler, type, i, &bytes);
        u.bytes = static_cast<uint32_t>(bytes);
        spvc_type member = s_spvc.compiler_get_type_handle(compiler, s_spvc.type_get_member_type(type, i));
        switch (s_spvc.type_get_basetype(member)) {
        case SPVC_BASETYPE_FP32: u.type = SHADER_FLOAT; break;
        case SPVC_BASETYPE_INT32: u.type = SHADER_INT; break;
        // Booleans sit in blocks as 32-bit unsigned values.
        case SPVC_BASETYPE_UINT32:
        case SPVC_BASETYPE_BOOLEAN: u.type = SHADER_BOOL; break;
        default:
            *error = "unsupported constant type: " + u.name + "\n";
            return false;
        }
        const unsigned vecsize = s_spvc.type_get_vector_size(member);
        const unsigned columns = s_spvc.type_get_columns(member);
        // Only plain values and one-dimensional arrays can be expressed as a count and a stride,
        // so deeper arrays fail the stage with the constant's name.
        if (s_spvc.type_get_num_array_dimensions(member) > 1) {
            *error = "unsupported constant array: " + u.name + "\n";
            return false;
        }
        // For an array of 8 four-component vectors this gives 8 elements and a stride of 16 bytes,
        // and the count further down comes to 8 registers.
        if (s_spvc.type_get_num_array_dimensions(member) == 1) {
            u.elements = s_spvc.type_get_array_dimension(member, 0);
            unsigned stride = 16;
            s_spvc.compiler_type_struct_member_array_stride(compiler, type, i, &stride);
            u.arrayStride = stride;
        }
        u.matrix = columns > 1;
        // Matrices are row-major here: one register per declared row of the
        // program's view, which is GL's vector size.
        u.rows = u.matrix ? columns : 1;
        u.columns = u.matrix ? vecsize : vecsize;
        // Registers for one item: 1 for a scalar or vector, the vector size for a matrix. A matrix
        // with 4 columns and vector size 3 needs 3, so 20 of them in an array make 60.
        const uint32_t registersPerItem = u.matrix ? vecsize : 1;
        u.registerCount = u.elements * registersPerItem;
        // A single item has no array step, so the stride is set to its full size in 16-byte
        // registers, 48 bytes for a matrix that takes 3.
        if (u.elements == 1)
            u.arrayStride = registersPerItem * 16;
        out->uniforms.push_back(u);
    }
    return true;
}

// Turns one stage's SPIR-V into GLSL 330 and adds its constants and samplers to `out`. The order
// matters: load the library, build the compiler, reflect, rename, compile, and for a vertex
// program wrap the entry last, since that step edits the finished text.
StageResult TranslateStage(const std::vector<unsigned>& spirv, bool vertex, TranslatedShader* out)
{
    StageResult r;
    // Comes before the Context and any call through s_spvc, whose pointers are null until this
    // succeeds.
    if (!LoadSpvc(&r.error))
        return r;
    Context ctx;
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    // Each step needs the handle from the one before, and || stops at the first failure. The error
    // string can be asked for only if a context exists.
    if (s_spvc.context_create(&ctx.context) != SPVC_SUCCESS ||
        s_spvc.context_parse_spirv(ctx.context, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        s_spvc.context_create_compiler(ctx.context, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) != SPVC_SUCCESS) {
        r.error = ctx.context != nullptr ? s_spvc.context_get_last_error_string(ctx.context) : "translation failed";
        return r;
    }
    spvc_compiler_options options = nullptr;
    s_spvc.compiler_create_compiler_options(compiler, &options);
    s_spvc.compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    s_spvc.compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    // GLSL 330 has no binding qualifier of its own, and this keeps the extension that adds one out
    // of the text. The caller gets sampler registers from the reflected list.
    s_spvc.compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    s_spvc.compiler_install_compiler_options(compiler, options);

    spvc_resources resources = nullptr;
    s_spvc.compiler_create_shader_resources(compiler, &resources);
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;

    // Constants: one block per stage, renamed so the two stages' blocks
    // (both "_Global") do not clash when GL links them.
    s_spvc.resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    // A stage may have no block at all, when it uses no constants, or exactly one. A second would
    // have no name or size slot, as only one of each is kept per stage.
    if (count > 1) {
        r.error = "constant buffers are not supported\n";
        return r;
    }
    if (count == 1) {
        if (!ReflectBlock(compiler, list[0], vertex, out, &r.error))
            return r;
        // Both names are changed before the compile call so that the generated text uses them. The
        // block name comes from a shared array, which lets other code find the block by the same
        // string.
        s_spvc.compiler_set_name(compiler, list[0].base_type_id, kShaderBlockNames[vertex ? 0 : 1]);
        s_spvc.compiler_set_name(compiler, list[0].id, vertex ? "k_vc" : "k_fc");
    }

    // Samplers keep their names; the register is the binding.
    s_spvc.resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        if (!vertex) {
            ShaderSamplerInfo s;
            s.name = list[i].name;
            s.stage = static_cast<int>(s_spvc.compiler_get_decoration(compiler, list[i].id, SpvDecorationBinding));
            out->samplers.push_back(s);
        }
    }

    // Inputs and outputs take their semantics' names; vertex inputs take
    // their semantics' locations.
    std::string positionName;
    s_spvc.resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        int index = 0;
        std::string semantic = SemanticOf(compiler, list[i].id, &name, &index);
        if (vertex) {
            // Walks the shared semantic table, so program and vertex layout agree: COLOR0 is 1,
            // COLOR1 is 4 and TEXCOORD2 is 6. A semantic without a slot returns -1, which must not
            // reach the unsigned cast below.
            int location = Hlsl_InputLocation(name, index);
            if (location < 0) {
                r.error = "unsupported vertex input semantic: " + semantic + "\n";
                return r;
            }
            s_spvc.compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, static_cast<unsigned>(location));
            s_spvc.compiler_set_name(compiler, list[i].id, ("k_in_" + name + std::to_string(index)).c_str());
        } else {
            s_spvc.compiler_set_name(compiler, list[i].id, ("k_v_" + name + std::to_string(index)).c_str());
        }
    }
    s_spvc.resources_get_resource_list_for_type(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        std::string name;
        int index = 0;
        SemanticOf(compiler, list[i].id, &name, &index);
        // The appended main needs to read this output by a known name, so it is kept apart from
        // the k_v_ outputs. Those match the fragment inputs by name: COLOR0 is k_v_COLOR0 in both
        // stages.
        if (vertex && name == "POSITION" && index == 0) {
            positionName = "k_out_POSITION";
            s_spvc.compiler_set_name(compiler, list[i].id, positionName.c_str());
        } else if (vertex) {
            s_spvc.compiler_set_name(compiler, list[i].id, ("k_v_" + name + std::to_string(index)).c_str());
        } else {
            // A fragment output's location is its semantic index, so COLOR0 goes to location 0 and
            // COLOR2 to location 2.
            s_spvc.compiler_set_decoration(compiler, list[i].id, SpvDecorationLocation, static_cast<unsigned>(index));
            s_spvc.compiler_set_name(compiler, list[i].id, ("k_out_" + name + std::to_string(index)).c_str());
        }
    }

    const char* source = nullptr;
    if (s_spvc.compiler_compile(compiler, &source) != SPVC_SUCCESS || source == nullptr) {
        r.error = s_spvc.context_get_last_error_string(ctx.context);
        r.error += "\n";
        return r;
    }
    // The source text belongs to the context, which is destroyed on return, so it is copied here.
    r.glsl = source;
    if (vertex) {
        // The translated entry leaves the POSITION output an ordinary
        // output; a new main places it as the fixed-function stand-in does:
        // half a pixel over (xy of the fix-up, in clip units) and, without
        // clip control, y flipped and depth mapped to GL's range (z set).
        const std::string entry = "\nvoid main()\n";
        // Looks for main's definition on a line of its own. It must be renamed before the new main
        // is appended, otherwise the program would define main twice.
        size_t at = r.glsl.find(entry);
        if (at == std::string::npos) {
            r.error = "translated vertex program has no entry\n";
            return r;
        }
        r.glsl.replace(at, entry.size(), "\nvoid k_entry()\n");
        if (positionName.empty())
            positionName = "gl_Position";  // written as the built-in already
        // The offset is scaled by w so the later divide by w leaves it as given. With the fix-up's
        // z above 0.5, y changes sign and depth 0..w is stretched to -w..w: for w 2, z 0 becomes
        // -2, z 1 becomes 0 and z 2 stays 2.
        r.glsl += "\nuniform vec4 " + std::string(kShaderPositionFix) + ";\n"
                  "void main()\n{\n    k_entry();\n    vec4 p = " + positionName + ";\n"
                  "    p.xy += " + kShaderPositionFix + ".xy * p.w;\n"
                  "    if (" + kShaderPositionFix + ".z > 0.5)\n    {\n        p.y = -p.y;\n        p.z = 2.0 * p.z - p.w;\n    }\n"
                  "    gl_Position = p;\n}\n";
    }
    r.ok = true;
    return r;
}

}  // namespace

// Runs the vertex stage and then the fragment stage into one result and returns at the first
// failure, so a broken vertex program hides errors in the fragment text. A null text is compiled
// as an empty one.
ShaderTranslation Hlsl_Translate(const char* vertexHlsl, const char* fragmentHlsl)
{
    ShaderTranslation t;
    const char* texts[2] = {vertexHlsl, fragmentHlsl};
    for (int stage = 0; stage < 2; ++stage) {
        // Stored before the work starts, so both early returns below leave the right stage number
        // behind.
        t.failedStage = stage;
        std::vector<unsigned> spirv;
        if (!CompileToSpirv(texts[stage] != nullptr ? texts[stage] : "", stage == 0, &spirv, &t.error))
            return t;
        StageResult r = TranslateStage(spirv, stage == 0, &t.shader);
        if (!r.ok) {
            t.error = r.error;
            return t;
        }
        (stage == 0 ? t.shader.vertexSource : t.shader.fragmentSource) = r.glsl;
    }
    // Reached only when both stages are in. The stage number goes back to 0, which is also the
    // value for a vertex failure, so ok has to be checked first.
    t.failedStage = 0;
    t.ok = true;
    return t;
}
