// What one subsystem hands to start-up: the hooks it installs, the start-up
// steps it provides, the rows of the package chunks it reads and checks and
// its built-in variable accessors. Start-up walks a fixed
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
/// One chunk of the package as every reader and check gets it: the whole
/// image (which stays in place for the run, so readers may keep pointers into
/// it), where the chunk's payload lies in it and the game header of the
/// package (not yet read while the package check runs). Offsets and lengths
/// are 64-bit, so offset + length never wraps.
struct PackageChunk {
    uint8_t* image = nullptr;
    uint64_t imageSize = 0;
    uint64_t offset = 0;  ///< of the payload, after the tag and length
    uint64_t length = 0;  ///< of the payload
    const GameHeader* header = nullptr;

    const uint8_t* Payload() const { return image + offset; }
    ByteView View() const { return ByteView{image, imageSize}; }
};

/// A chunk reader of the full pass. False, with `error` saying what is
/// wrong, fails the load: the loader puts "chunk TAG: " before the text
/// unless it already names a chunk.
typedef bool (*TChunkReader)(const PackageChunk& chunk, std::string* error);

/// What the package check knows about the package when a chunk's check
/// runs: the header and the code chunk are checked before any other chunk.
struct PackageFacts {
    uint8_t version = 0;     ///< the header's format version
    bool haveCode = false;   ///< the package has a checked code chunk
    uint32_t codeCount = 0;  ///< its entries
};

/// A chunk's structural check, run on the whole image before any reader:
/// false, with `error` in the reader's style, refuses the package.
typedef bool (*TChunkCheck)(const PackageChunk& chunk, const PackageFacts& facts, std::string* error);

/// Sets `error` from a printf format and returns false: the one way readers
/// and checks word a malformed chunk.
bool Chunk_Fail(std::string* error, const char* format, ...) __attribute__((format(printf, 2, 3)));
/// Checks a payload that is a u32 count and that many u32 offsets, each 0
/// (when allowed) or the start of `entrySize` bytes (at least one) inside
/// the image; false with `error` saying which part does not fit.
bool Chunk_CheckOffsetList(const PackageChunk& chunk, uint32_t entrySize, bool allowZero, uint32_t* count, std::string* error);

struct ModuleStep {
    StartupStep step;
    TStartupStep run;
};

/// The package check leaves a chunk with this entry size to its check.
constexpr int32_t kChunkNotListed = -1;

/// One row of a module's chunk table, read by the loader (the reader) and by
/// the package check (the entry list and the check): a new chunk is one row.
struct ChunkRow {
    const char* tag;
    /// Null for a chunk the loader reads nothing of (`skipped` says why).
    TChunkReader read = nullptr;
    /// Run by the package check after the entry list; null for none.
    TChunkCheck check = nullptr;
    /// The package check reads the payload as a count and offsets of
    /// entries of at least this many bytes before the check runs.
    int32_t entrySize = 0;
    /// The package check refuses a second non-empty chunk of this tag.
    bool once = false;
    /// The package check refuses the chunk before the game header, whose
    /// version decides its layout.
    bool afterHeader = false;
    /// Why a row without a reader reads nothing.
    const char* skipped = nullptr;
};

struct KinetModule {
    const char* name = nullptr;
    /// Sets the module's hooks into the layers below it; runs once, first.
    void (*installHooks)() = nullptr;
    const ModuleStep* steps = nullptr;
    size_t stepCount = 0;
    const ChunkRow* chunks = nullptr;
    size_t chunkCount = 0;
    /// Accessors installed over the registered built-in variables of the
    /// same names once the registry is filled; an unknown name fails start-up.
    const BuiltinAccessor* variables = nullptr;
    size_t variableCount = 0;
};

/// A module from its tables (the accessor table may be empty).
template <size_t S, size_t R>
KinetModule MakeModule(const char* name, void (*installHooks)(), const ModuleStep (&steps)[S],
                       const ChunkRow (&chunks)[R], std::span<const BuiltinAccessor> variables = {})
{
    return KinetModule{name, installHooks, steps, S, chunks, R, variables.data(), variables.size()};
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
