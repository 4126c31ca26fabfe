// Game shaders are translated in a program of our own, kinet-shaderc,
// installed beside kinet: the translator libraries read the package's texts
// there, so a text that crashes them, eats memory or never ends costs that
// program and not the game. A run translates a batch of shaders under an
// address-space limit, time limits and a bound on its answer; a shader whose
// translation ends a run fails to compile with a message saying how, and the
// shaders after it go to a new run, as do the shaders a run did not reach in
// its time. Translations, and failures that would happen again (time-outs
// included), are cached between runs. A stop request ends the run at once
// and starts no other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/shader_program.h"

struct TranslatorLimits {
    uint64_t addressSpaceBytes = 1ull << 30;
    int shaderMilliseconds = 10000;  // longest one shader may take
    int runMilliseconds = 60000;     // longest one run of the program may take
    size_t answerBytes = 16u << 20;  // most one run may answer
};

struct TranslatorSetup {
    std::string program;       // the translator program
    std::string cacheFolder;   // "" for no cache
    TranslatorLimits limits;
    bool (*stop)() = nullptr;  // once true, the run going on is killed and no other starts
};

/// The environment variable that shortens the two time limits for tests of
/// slow shaders: "<shader ms> <run ms>"; it never lengthens them.
inline constexpr const char* kTranslatorTestLimits = "KINET_TEST_SHADER_LIMITS";

/// kinet-shaderc in the running program's folder, the user's cache folder,
/// the standard limits and the run's stop request.
TranslatorSetup TranslatorProcess_DefaultSetup();

/// How a batch went.
struct TranslatorCounts {
    size_t cached = 0;      // shaders answered from the cache
    size_t translated = 0;  // shaders given to the program
    size_t runs = 0;        // runs of the program
};

/// Translates every pair into `out` (one result each, in order): cached
/// results first, the rest by runs of the program.
TranslatorCounts TranslatorProcess_Translate(const TranslatorSetup& setup, const std::vector<ShaderSources>& sources,
                                             std::vector<ShaderTranslation>* out);

/// The runtime's translator (a ShaderTranslateFn): the default setup, with
/// one line about the batch in the debug log.
void TranslatorProcess_TranslateAll(const std::vector<ShaderSources>& sources, std::vector<ShaderTranslation>* out);
