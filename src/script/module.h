// What one subsystem hands to start-up: the hooks it installs, the start-up
// steps it provides, the package chunks it reads and its built-in variable
// accessors. Start-up walks a fixed
// list of these in order (run/modules.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/byte_view.h"
#include "base/game_header.h"
#include "script/builtin_variables.h"
#include "script/startup_steps.h"

/// A start-up, preparation or shutdown step; false reports a failure.
typedef bool (*TStartupStep)();
/// One chunk of the package as every reader gets it: the whole image (which
/// stays in place for the run, so readers may keep pointers into it), where
/// the chunk's payload lies in it and the game header of the package.
struct PackageChunk {
    uint8_t* image = nullptr;
    uint64_t imageSize = 0;
    uint32_t offset = 0;  ///< of the payload, after the tag and length
    uint32_t length = 0;  ///< of the payload
    const GameHeader* header = nullptr;

    const uint8_t* Payload() const { return image + offset; }
    ByteView View() const { return ByteView{image, imageSize}; }
};

/// A chunk reader of the full pass. False, with `error` saying what is
/// wrong, fails the load.
typedef bool (*TChunkReader)(const PackageChunk& chunk, std::string* error);

struct ModuleStep {
    StartupStep step;
    TStartupStep run;
};

/// The package check leaves a chunk with this entry size to its reader.
constexpr int32_t kChunkNotListed = -1;

/// One row of a module's chunk table, read by the loader (the reader) and by
/// the package check (the entry list): a new chunk is one row.
struct ModuleChunkReader {
    const char* tag;
    /// Null for a chunk the loader reads itself.
    TChunkReader read;
    /// The package check reads the payload as a count and offsets of
    /// entries of at least this many bytes before any reader runs.
    int32_t entrySize = 0;
    /// The package check refuses a second non-empty chunk of this tag.
    bool once = false;
};

struct KinetModule {
    const char* name = nullptr;
    /// Sets the module's hooks into the layers below it; runs once, first.
    void (*installHooks)() = nullptr;
    const ModuleStep* steps = nullptr;
    size_t stepCount = 0;
    const ModuleChunkReader* readers = nullptr;
    size_t readerCount = 0;
    /// Accessors installed over the registered built-in variables of the
    /// same names once the registry is filled; an unknown name fails start-up.
    const BuiltinAccessor* variables = nullptr;
    size_t variableCount = 0;
};

/// A module from its tables (the accessor table may be empty).
template <size_t S, size_t R>
KinetModule MakeModule(const char* name, void (*installHooks)(), const ModuleStep (&steps)[S],
                       const ModuleChunkReader (&readers)[R], std::span<const BuiltinAccessor> variables = {})
{
    return KinetModule{name, installHooks, steps, S, readers, R, variables.data(), variables.size()};
}

/// A module that reads no chunk.
template <size_t S>
KinetModule MakeModule(const char* name, void (*installHooks)(), const ModuleStep (&steps)[S],
                       std::span<const BuiltinAccessor> variables = {})
{
    return KinetModule{name, installHooks, steps, S, nullptr, 0, variables.data(), variables.size()};
}

/// Adapts a void function to a step that always succeeds.
template <void (*F)()>
bool AlwaysStep()
{
    F();
    return true;
}
