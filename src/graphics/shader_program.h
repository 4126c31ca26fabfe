// The compiled form of a game shader as the renderer sees it: the two stage
// programs in the device's language and the layout of their constants.
// A translator (installed by the platform layer) makes it from the two
// Direct3D 9 HLSL texts; a device turns it into a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum ShaderValueType : uint8_t {
    SHADER_FLOAT = 0,
    SHADER_INT = 1,
    SHADER_BOOL = 2,
};

/// One top-level constant of a stage. Each stage keeps its constants in one
/// std140 block; an array element and a matrix row take one 16-byte register.
struct ShaderUniformInfo {
    std::string name;
    bool vertex = true;          // constant of the vertex stage, else of the fragment stage
    uint32_t offset = 0;         // byte offset in the stage's block
    uint32_t bytes = 0;          // bytes the whole member spans in the block
    uint32_t registerCount = 1;  // 16-byte registers it spans
    ShaderValueType type = SHADER_FLOAT;
    bool matrix = false;
    uint32_t rows = 1;           // as declared: rows x columns values per item
    uint32_t columns = 1;
    uint32_t elements = 1;       // array elements (1 for a plain constant)
    uint32_t arrayStride = 16;   // bytes between array elements
};

struct ShaderSamplerInfo {
    std::string name;
    int stage = 0;  // sampler register
};

struct TranslatedShader {
    std::string vertexSource, fragmentSource;
    std::vector<ShaderUniformInfo> uniforms;  // vertex stage first
    std::vector<ShaderSamplerInfo> samplers;
    uint32_t blockBytes[2] = {0, 0};  // constant block sizes: vertex, fragment
};

/// Result of a translation: on failure `error` holds the messages and
/// `failedStage` is 0 for the vertex program, 1 for the fragment program.
struct ShaderTranslation {
    bool ok = false;
    int failedStage = 0;
    std::string error;
    TranslatedShader shader;
};

/// The two Direct3D 9 HLSL texts of one shader.
struct ShaderSources {
    const char* vertex = "";
    const char* fragment = "";
};

/// Translates every pair of `sources` in one go (a package's shaders at
/// load), filling `out` with one result per pair, in order.
using ShaderTranslateFn = void (*)(const std::vector<ShaderSources>& sources, std::vector<ShaderTranslation>* out);

/// The translator shaders are compiled with, installed by the platform
/// layer; the null row translates nothing (shaders then fail to compile).
struct ShaderHooks {
    static constexpr const char* kName = "shader translator";
    ShaderTranslateFn translateAll = [](const std::vector<ShaderSources>&, std::vector<ShaderTranslation>*) {};
};
extern ShaderHooks g_ShaderHooks;

/// Names of the constant blocks of the two stages and of the vertex stage's
/// position fix-up, as the translated programs declare them.
inline constexpr const char* kShaderBlockNames[2] = {"k_VertexConstants", "k_FragmentConstants"};
inline constexpr const char* kShaderPositionFix = "k_PositionFix";
