// The package module's chunk rows: the chunks the loader reads itself (the
// header, options, code, function references, texture page entries and
// languages) with the checks of options, strings and languages, and the rows
// of chunks that are read by the early pass or hold nothing this program
// uses. The header, code, variable and function chunks are checked by the
// package check itself, which needs them for the reference chains.
#include "run/package_chunks.h"

#include <cstring>
#include <iterator>

#include "base/command_line.h"
#include "base/game_header.h"
#include "base/game_options.h"
#include "base/package_image.h"
#include "run/code_refs.h"
#include "run/language.h"
#include "run/modules.h"
#include "run/package.h"
#include "script/code.h"
#include "script/startup_registry.h"

namespace {

// The function chunk of the full pass: its names resolve through the script
// and extension tables, so they are patched once every chunk has been read.
PackageChunk s_functions;

// Readers of the chunks the loader reads itself.
bool ReadHeader(const PackageChunk& chunk, std::string* error)
{
    bool ok = GameHeader_ReadFull(chunk.View(), static_cast<uint32_t>(chunk.offset), CommandLine_Options().inAWindow);
    if (Game_Header().jsMode)
        Startup_RunStep(StartupStep::JS_Init);
    // Resource readers choose their layouts by the major version.
    CodePackageInfo info = Code_Package();
    info.majorVersion = Game_Header().majorVersion;
    Code_SetPackage(info);
    return ok || Chunk_Fail(error, "the room order runs past the end of the file.");
}

// GEN7 and GENL are the older header forms: format number 700.
bool ReadOlderHeader(const PackageChunk& chunk, std::string* error)
{
    Game_Header().formatNumber = 700;
    return ReadHeader(chunk, error);
}

bool ReadOptions(const PackageChunk& chunk, std::string*)
{
    const CommandLineOptions& cmd = CommandLine_Options();
    Options_Load(chunk.View(), static_cast<uint32_t>(chunk.offset), Game_Header().version, cmd.inAWindow);
    if (cmd.noErrors)
        Game_Options().displayErrors = false;
    return true;
}

bool ReadCode(const PackageChunk& chunk, std::string*)
{
    Code_PatchOpcodes(chunk.image, chunk.imageSize, static_cast<uint32_t>(chunk.offset), static_cast<uint32_t>(chunk.length),
                      Game_Header().newLayouts);
    return true;
}

bool KeepFunctions(const PackageChunk& chunk, std::string*)
{
    s_functions = chunk;
    return true;
}

// TXTR follows TPAG: the texture pages read the entries where TPAG lies.
bool KeepTexturePageEntries(const PackageChunk& chunk, std::string*)
{
    Game_Package().tpagChunk = static_cast<uint32_t>(chunk.offset);
    return true;
}

bool ReadLanguages(const PackageChunk& chunk, std::string*)
{
    Language_Load(chunk.View(), static_cast<uint32_t>(chunk.offset));
    return true;
}

// Checks of the chunks the loader reads itself, in the readers' style.
bool CheckOptions(const PackageChunk& chunk, const PackageFacts&, std::string* error)
{
    ByteView view = chunk.View();
    uint32_t payload = static_cast<uint32_t>(chunk.offset);
    uint32_t length = static_cast<uint32_t>(chunk.length);
    uint64_t needed = 0;
    if (!Options_NeededSize(view, payload, length, &needed) || length < needed)
        return Chunk_Fail(error, "payload of %u bytes is too short for its options and constants", length);
    if (view.I32(payload) < 0 && view.I32(payload + 4ull) != 2)
        return true;  // rejected by the reader without reading further
    uint64_t countAt = view.I32(payload) < 0 ? 60 : 140;
    uint32_t n = view.U32(payload + countAt);
    for (uint32_t i = 0; i < 2 * n; ++i)
        if (!view.TextOk(view.U32(payload + countAt + 4 + 4ull * i)))
            return Chunk_Fail(error, "constant %u has a text offset outside the file", i / 2);
    return true;
}

bool CheckStrings(const PackageChunk& chunk, const PackageFacts&, std::string* error)
{
    // An entry of 0 is a string the package leaves out: pushing it gives the
    // null string.
    uint32_t count = 0;
    if (!Chunk_CheckOffsetList(chunk, 4, true, &count, error))
        return false;
    ByteView view = chunk.View();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t off = view.U32(chunk.offset + 4 + 4ull * i);
        if (off != 0 && view.Text(off + 4ull) == nullptr)
            return Chunk_Fail(error, "string %u is not terminated inside the file", i);
    }
    return true;
}

bool CheckLanguages(const PackageChunk& chunk, const PackageFacts&, std::string* error)
{
    ByteView view = chunk.View();
    uint32_t payload = static_cast<uint32_t>(chunk.offset);
    uint32_t length = static_cast<uint32_t>(chunk.length);
    uint64_t needed = 0;
    if (!Language_NeededSize(view, payload, length, &needed) || length < needed)
        return Chunk_Fail(error, "payload of %u bytes is too short for its tables", length);
    if (!Language_TextsOk(view, payload))
        return Chunk_Fail(error, "a text offset lies outside the file");
    return true;
}

const char* const kEarlyPass = "read by the early pass";
const char* const kUnused = "holds nothing this program uses";

const ChunkRow kPackageChunks[] = {
    {.tag = "GEN8", .read = ReadHeader, .entrySize = kChunkNotListed, .once = true},
    {.tag = "GEN7", .read = ReadOlderHeader, .entrySize = kChunkNotListed},
    {.tag = "GENL", .read = ReadOlderHeader, .entrySize = kChunkNotListed},
    {.tag = "OPTN", .read = ReadOptions, .check = CheckOptions, .entrySize = kChunkNotListed, .once = true, .afterHeader = true},
    {.tag = "CODE", .read = ReadCode, .entrySize = kChunkNotListed, .once = true, .afterHeader = true},
    {.tag = "VARI", .entrySize = kChunkNotListed, .once = true, .afterHeader = true, .skipped = kEarlyPass},
    {.tag = "FUNC", .read = KeepFunctions, .entrySize = kChunkNotListed, .once = true, .afterHeader = true},
    {.tag = "STRG", .check = CheckStrings, .entrySize = kChunkNotListed, .once = true, .skipped = kEarlyPass},
    {.tag = "TPAG", .read = KeepTexturePageEntries},
    {.tag = "LANG", .read = ReadLanguages, .check = CheckLanguages, .entrySize = kChunkNotListed, .once = true},
    {.tag = "DAFL", .entrySize = kChunkNotListed, .skipped = kUnused},
    {.tag = "HELP", .entrySize = kChunkNotListed, .skipped = kUnused},
    {.tag = "RASP", .entrySize = kChunkNotListed, .skipped = kUnused},
    {.tag = "PSPS", .entrySize = kChunkNotListed, .skipped = kUnused},
    {.tag = "STAT", .entrySize = kChunkNotListed, .skipped = kUnused},
};

}  // namespace

TChunkReader PackageChunks_Reader(const char* tag)
{
    if (TChunkReader reader = Package_GetChunkReader(tag))
        return reader;
    for (const ChunkRow& row : kPackageChunks)
        if (std::strcmp(row.tag, tag) == 0)
            return row.read;
    return nullptr;
}

bool PackageChunks_Known(const char* tag)
{
    return PackageChunks_Reader(tag) != nullptr || Modules_FindChunk(tag) != nullptr;
}

const PackageChunk& PackageChunks_Functions() { return s_functions; }

void PackageChunks_Reset() { s_functions = PackageChunk(); }

const KinetModule g_PackageModule = {.name = "package", .chunks = kPackageChunks, .chunkCount = std::size(kPackageChunks)};
