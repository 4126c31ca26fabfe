// Fuzz target of game shader texts as the runtime translates them: the
// input's NUL-separated pieces are vertex and fragment texts in turn (up to
// four shaders in one batch), and the translator client hands them to the
// translator program, kinet-shaderc, under short limits. Every shader gets one
// result: a translation with both stage programs, or a failure with an error
// text (a crash, limit or time-out of the program included). Each result
// reads back unchanged through the answer wire and from the translation
// cache, which lives in a scratch folder; the input's bytes are also read as
// an answer, as a hostile program could write them.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/hlsl/translation_cache.h"
#include "platform/hlsl/translation_wire.h"
#include "platform/hlsl/translator_process.h"

namespace {

constexpr size_t kMostShaders = 4;

std::string g_scratch;

TranslatorSetup MakeSetup()
{
    char pattern[] = "/tmp/kinet_fuzz_shader_XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        __builtin_trap();
    g_scratch = pattern;
    std::atexit([] { std::filesystem::remove_all(g_scratch); });
    setenv("XDG_CACHE_HOME", g_scratch.c_str(), 1);
    TranslatorSetup setup = TranslatorProcess_DefaultSetup();
    if (setup.cacheFolder.rfind(g_scratch, 0) != 0)
        __builtin_trap();
    // The program built beside the fuzz programs' folder, with shorter limits
    // than the runtime's so that a hostile text ends its run sooner.
    setup.program = KINET_BINARY_DIR "/kinet-shaderc";
    if (access(setup.program.c_str(), X_OK) != 0)
        __builtin_trap();
    setup.limits.shaderMilliseconds = 2000;
    setup.limits.runMilliseconds = 6000;
    setup.limits.addressSpaceBytes = 256u << 20;
    return setup;
}

bool Same(const ShaderTranslation& a, const ShaderTranslation& b)
{
    const TranslatedShader& x = a.shader;
    const TranslatedShader& y = b.shader;
    if (a.ok != b.ok || a.failedStage != b.failedStage || a.error != b.error || x.vertexSource != y.vertexSource ||
        x.fragmentSource != y.fragmentSource || x.uniforms.size() != y.uniforms.size() || x.samplers.size() != y.samplers.size() ||
        x.blockBytes[0] != y.blockBytes[0] || x.blockBytes[1] != y.blockBytes[1])
        return false;
    for (size_t i = 0; i < x.uniforms.size(); ++i) {
        const ShaderUniformInfo& u = x.uniforms[i];
        const ShaderUniformInfo& v = y.uniforms[i];
        if (u.name != v.name || u.vertex != v.vertex || u.offset != v.offset || u.bytes != v.bytes || u.registerCount != v.registerCount ||
            u.type != v.type || u.matrix != v.matrix || u.rows != v.rows || u.columns != v.columns || u.elements != v.elements ||
            u.arrayStride != v.arrayStride)
            return false;
    }
    for (size_t i = 0; i < x.samplers.size(); ++i)
        if (x.samplers[i].name != y.samplers[i].name || x.samplers[i].stage != y.samplers[i].stage)
            return false;
    return true;
}

/// Whether `t` reads back unchanged from an answer that marks its vertex
/// stage done and then gives it.
bool ReadsBack(const ShaderTranslation& t)
{
    const TranslationAnswers read = TranslationWire_ReadAnswers(std::string(1, kWireVertexDone) + TranslationWire_ResultPiece(t));
    return !read.malformed && read.results.size() == 1 && !read.vertexDone && Same(read.results[0], t);
}

/// The input's pieces as texts: vertex, fragment, vertex, ...
std::vector<std::string> Pieces(const std::string& input)
{
    std::vector<std::string> pieces;
    size_t at = 0;
    while (pieces.size() < 2 * kMostShaders) {
        const size_t end = input.find('\0', at);
        pieces.push_back(input.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    if (pieces.size() % 2 != 0)
        pieces.emplace_back();
    return pieces;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TranslatorSetup setup = MakeSetup();
    static const std::string version = TranslationCache_Version(setup.program, setup.limits.shaderMilliseconds);
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The bytes as an answer: whatever they hold, every result read is whole.
    const TranslationAnswers hostile = TranslationWire_ReadAnswers(input);
    for (const ShaderTranslation& t : hostile.results)
        if (!ReadsBack(t))
            __builtin_trap();

    const std::vector<std::string> texts = Pieces(input);
    std::vector<ShaderSources> sources;
    for (size_t i = 0; i < texts.size(); i += 2)
        sources.push_back({texts[i].c_str(), texts[i + 1].c_str()});
    std::vector<ShaderTranslation> out;
    const TranslatorCounts counts = TranslatorProcess_Translate(setup, sources, &out);
    if (out.size() != sources.size() || counts.cached + counts.translated != sources.size())
        __builtin_trap();
    for (size_t i = 0; i < out.size(); ++i) {
        const ShaderTranslation& t = out[i];
        if (t.ok ? t.shader.vertexSource.empty() || t.shader.fragmentSource.empty() : t.error.empty() || (t.failedStage != 0 && t.failedStage != 1))
            __builtin_trap();
        // Through the answer wire as the program writes it, and from the cache
        // when it was kept there.
        if (!ReadsBack(t))
            __builtin_trap();
        ShaderTranslation cached;
        if (TranslationCache_Load(setup.cacheFolder, TranslationCache_Key(version, sources[i]), &cached) && !Same(cached, t))
            __builtin_trap();
    }
    return 0;
}
