// Fuzz target of the game package loader: the structural check, then both
// passes over every image the check accepts, with every module's chunk
// readers installed (sprites, backgrounds, fonts, texture pages, paths,
// timelines, extensions, sounds) and stand-in name resolvers.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_game.h"
#include "run/code_refs.h"
#include "run/language.h"
#include "run/modules.h"
#include "script/startup_registry.h"
#include "run/package.h"
#include "base/run_log.h"
#include "script/variable_scope.h"

static int32_t AnyFunction(const char*) { return 1; }
static int32_t AnySlot(const char*, int32_t scope, int32_t id) { return scope == SCOPE_SELF_OR_GLOBAL ? 0 : 100000 + (id & 0xFFFF); }
static int32_t AnyVariable(const char*) { return 100000; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        Log_Configure(true, nullptr, nullptr);
        Modules_Install();
        // The resolvers are replaced after the modules, which install their own.
        CodeRefResolvers& r = Code_Resolvers();
        r.findFunction = AnyFunction;
        r.defineSlot = AnySlot;
        r.lookupVariable = AnyVariable;
        ready = true;
    }
    std::string message;
    if (Package_Adopt(std::vector<uint8_t>(data, data + size), "/fuzz/data.win", &message)) {
        if (PreloadGameData(&message))
            LoadGameData(&message);
        Language_Select("en", "US");
    }
    // What the readers built goes with the game, as between two games of a
    // restart.
    FuzzGame_FreeAll();
    return 0;
}
