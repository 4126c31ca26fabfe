#include "platform/hlsl/translator_process.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "core/console.h"
#include "core/stop_request.h"
#include "platform/hlsl/translation_cache.h"
#include "platform/hlsl/translation_wire.h"
#include "platform/posix/child_process_posix.h"
#include "platform/posix/entry_paths.h"

namespace {

constexpr const char* kProgramName = "kinet-shaderc";
constexpr const char* kStoppedText = "The shader translator was stopped.\n";

/// "16 MB", or the bytes for a size that is no whole number of MB.
std::string SizeText(uint64_t bytes)
{
    return bytes % (1u << 20) == 0 ? std::to_string(bytes >> 20) + " MB" : std::to_string(bytes) + " bytes";
}

/// Why a run ended before it answered for the shader it was on.
std::string FailureText(const ChildRun& run, const TranslatorSetup& setup)
{
    const TranslatorLimits& limits = setup.limits;
    switch (run.end) {
    case ChildEnd::SIGNALLED: {
        const char* name = strsignal(run.code);
        return "The shader translator crashed (signal " + std::to_string(run.code) + (name != nullptr ? std::string(", ") + name : "") +
               ").\n";
    }
    case ChildEnd::TIMED_OUT:
        return "The shader translator took longer than " + std::to_string(limits.shaderMilliseconds / 1000) + " seconds.\n";
    case ChildEnd::TIME_UP:
        return "The shader translator took longer than " + std::to_string(limits.runMilliseconds / 1000) + " seconds.\n";
    case ChildEnd::STOPPED:
        return kStoppedText;
    case ChildEnd::OUTPUT_LIMIT:
        return "The shader translator's answer exceeded " + SizeText(limits.answerBytes) + ".\n";
    case ChildEnd::NOT_STARTED:
        return "The shader translator could not be started (" + (setup.program.empty() ? kProgramName : setup.program) + ": " +
               std::strerror(run.code) + ").\n";
    case ChildEnd::EXITED:
        if (run.code == kTranslatorOutOfMemory)
            return "The shader translator ran out of memory (limit " + SizeText(limits.addressSpaceBytes) + ").\n";
        return "The shader translator stopped unexpectedly (exit status " + std::to_string(run.code) + ").\n";
    }
    return "The shader translator failed.\n";
}

/// Whether another run would end the same way for the same text (so the
/// failure may be cached). A time-out is the text's when the program spent
/// a good part of the limit working on it; one that was mostly waiting for a
/// busy machine is not remembered.
bool Lasting(const ChildRun& run, const TranslatorLimits& limits)
{
    return (run.end == ChildEnd::SIGNALLED && run.code != SIGKILL) || run.end == ChildEnd::OUTPUT_LIMIT ||
           (run.end == ChildEnd::EXITED && run.code == kTranslatorOutOfMemory) ||
           (run.end == ChildEnd::TIMED_OUT && run.cpuMilliseconds >= limits.shaderMilliseconds / 4);
}

bool Stopped(const TranslatorSetup& setup) { return setup.stop != nullptr && setup.stop(); }

/// Lowers `limit` to the milliseconds at `text` (advanced past them), if
/// that is a positive number below it.
void LowerTo(const char** text, int* limit)
{
    char* end = nullptr;
    const long value = std::strtol(*text, &end, 10);
    if (end != *text && value > 0 && value < *limit)
        *limit = static_cast<int>(value);
    *text = end;
}

ShaderTranslation Failed(std::string text, bool vertexDone)
{
    ShaderTranslation t;
    t.error = std::move(text);
    t.failedStage = vertexDone ? 1 : 0;
    return t;
}

}  // namespace

TranslatorSetup TranslatorProcess_DefaultSetup()
{
    TranslatorSetup setup;
    // Only ever beside the running program: with its path unknown there is
    // no program (a bare name would be looked up in the working folder).
    const std::string self = Entry_ExecutablePath();
    if (!self.empty())
        setup.program = Entry_FolderOf(self) + kProgramName;
    setup.cacheFolder = TranslationCache_DefaultFolder();
    setup.stop = StopRequest_Pending;
    if (const char* text = std::getenv(kTranslatorTestLimits)) {
        LowerTo(&text, &setup.limits.shaderMilliseconds);
        LowerTo(&text, &setup.limits.runMilliseconds);
    }
    return setup;
}

TranslatorCounts TranslatorProcess_Translate(const TranslatorSetup& setup, const std::vector<ShaderSources>& sources,
                                             std::vector<ShaderTranslation>* out)
{
    TranslatorCounts counts;
    out->assign(sources.size(), ShaderTranslation());
    const TranslatorLimits& limits = setup.limits;
    const std::string version = TranslationCache_Version(setup.program, limits.shaderMilliseconds);
    std::vector<std::string> keys;
    std::vector<size_t> pending;
    for (size_t i = 0; i < sources.size(); ++i) {
        keys.push_back(TranslationCache_Key(version, sources[i]));
        if (TranslationCache_Load(setup.cacheFolder, keys[i], &(*out)[i]))
            ++counts.cached;
        else
            pending.push_back(i);
    }
    counts.translated = pending.size();
    auto keep = [&](size_t i, ShaderTranslation t, bool lasting) {
        if (lasting)
            TranslationCache_Store(setup.cacheFolder, keys[i], t);
        (*out)[i] = std::move(t);
    };
    size_t next = 0;
    // Every shader left fails with `text`, and none is remembered.
    auto failRest = [&](const std::string& text) {
        for (; next < pending.size(); ++next)
            keep(pending[next], Failed(text, false), false);
    };
    while (next < pending.size()) {
        if (Stopped(setup)) {
            failRest(kStoppedText);
            break;
        }
        std::vector<ShaderSources> batch;
        for (size_t k = next; k < pending.size(); ++k)
            batch.push_back(sources[pending[k]]);
        ChildLimits child;
        child.addressSpaceBytes = limits.addressSpaceBytes;
        child.cpuSeconds = static_cast<unsigned>(limits.runMilliseconds / 1000 + 1);
        child.idleMilliseconds = limits.shaderMilliseconds;
        child.totalMilliseconds = limits.runMilliseconds;
        child.outputBytes = limits.answerBytes;
        child.stop = setup.stop;
        ++counts.runs;
        const ChildRun run = ChildProcess_Run(setup.program, {}, TranslationWire_Request(batch), child);
        TranslationAnswers answers = TranslationWire_ReadAnswers(run.output);
        for (ShaderTranslation& t : answers.results)
            if (next < pending.size())
                keep(pending[next++], std::move(t), true);
        if (next == pending.size())
            break;
        if (run.end == ChildEnd::NOT_STARTED || run.end == ChildEnd::STOPPED) {
            failRest(FailureText(run, setup));  // nothing else will start it, or may
            break;
        }
        // A run that answered for some shaders and then reached its own time
        // or size limit is no fault of the shader it was on: a new run takes it.
        if ((run.end == ChildEnd::TIME_UP || run.end == ChildEnd::OUTPUT_LIMIT) && !answers.results.empty() && !answers.malformed)
            continue;
        std::string text = answers.malformed ? "The shader translator's answer was malformed.\n" : FailureText(run, setup);
        const bool lasting = !answers.malformed && Lasting(run, limits);
        keep(pending[next++], Failed(std::move(text), answers.vertexDone), lasting);
    }
    return counts;
}

void TranslatorProcess_TranslateAll(const std::vector<ShaderSources>& sources, std::vector<ShaderTranslation>* out)
{
    const TranslatorCounts counts = TranslatorProcess_Translate(TranslatorProcess_DefaultSetup(), sources, out);
    DebugConsole->Output("Shader translations: %zu from the cache, %zu translated, translator runs: %zu\n", counts.cached, counts.translated,
                         counts.runs);
}
