// What one subsystem hands to start-up: the hooks it installs, the start-up
// steps it provides and the package chunks it reads. Start-up walks a fixed
// list of these in order (run/modules.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/startup_steps.h"

/// A start-up, preparation or shutdown step; false reports a failure.
typedef bool (*TStartupStep)();
/// A chunk reader of the full pass: (payload, payload length, image address).
typedef void (*TChunkReader)(const uint8_t* payload, uint32_t length, uint8_t* image);

struct ModuleStep {
    StartupStep step;
    TStartupStep run;
};

struct ModuleChunkReader {
    const char* tag;
    TChunkReader read;
};

struct KinetModule {
    const char* name;
    /// Sets the module's hooks into the layers below it; runs once, first.
    void (*installHooks)();
    const ModuleStep* steps;
    size_t stepCount;
    const ModuleChunkReader* readers;
    size_t readerCount;
};

template <size_t S, size_t R>
constexpr KinetModule MakeModule(const char* name, void (*installHooks)(), const ModuleStep (&steps)[S],
                                 const ModuleChunkReader (&readers)[R])
{
    return KinetModule{name, installHooks, steps, S, readers, R};
}

template <size_t S>
constexpr KinetModule MakeModule(const char* name, void (*installHooks)(), const ModuleStep (&steps)[S])
{
    return KinetModule{name, installHooks, steps, S, nullptr, 0};
}

/// Adapts a void function to a step that always succeeds.
template <void (*F)()>
bool AlwaysStep()
{
    F();
    return true;
}
