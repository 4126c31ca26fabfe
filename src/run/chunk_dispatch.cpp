// The two passes over the package: the early header pass (header, code and
// string tables, variables, built-in registration) and the full pass that
// hands each chunk to the reader of its row; then the fixed preparation order.
#include <cstdio>
#include <cstring>

#include "core/alloc_log.h"
#include "run/code_refs.h"
#include "base/command_line.h"
#include "base/folders.h"
#include "base/game_header.h"
#include "base/game_options.h"
#include "run/language.h"
#include "run/package.h"
#include "run/package_chunks.h"
#include "base/run_log.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "script/code.h"
#include "script/object_base.h"
#include "script/script_package.h"

namespace {

// A package is loaded in stages that share the LoadedPackage from Game_Package. PreloadGameData
// walks the chunks once for the header, the table positions and the variables; LoadGameData clears
// the resource stores, walks again to run each chunk's reader, then links function references and
// verifies the code; PrepareResources runs the preparation steps. The stages must run in that
// order, because the second sizes the global object from counts the first one read. FreeGameData
// drops the package and the records made from it.
struct ChunkRef {
    char tag[5];
    uint32_t payload;
    uint32_t length;
};

bool Is(const ChunkRef& c, const char* tag) { return std::memcmp(c.tag, tag, 4) == 0; }

// Calls `visit` for each chunk of an image whose FORM length matches its size.
template <typename Visit>
void WalkChunks(const ByteView& v, Visit visit)
{
    // The FORM length leaves out its own 8-byte header, so an image of 108 bytes must state 100.
    // On a mismatch no chunk is visited.
    if (v.size < 8 || v.U32(4) != v.size - 8)
        return;
    // The position is 64-bit so that adding a large chunk length cannot wrap around. A chunk at 8
    // with 20 bytes of payload puts the next header at 8 + 8 + 20 = 36.
    for (uint64_t pos = 8; pos + 8 <= v.size;) {
        ChunkRef c;
        std::memcpy(c.tag, v.data + pos, 4);
        c.tag[4] = 0;
        c.length = v.U32(pos + 4);
        c.payload = static_cast<uint32_t>(pos + 8);
        visit(c);
        pos += 8ull + c.length;
    }
}

bool ReportLoadError(const std::string& error, std::string* message)
{
    *message = error;
    Script_ShowLoadError(error.c_str());
    return false;
}

}  // namespace

bool PreloadGameData(std::string* message)
{
    LoadedPackage& pkg = Game_Package();
    ByteView v = pkg.View();
    CommandLineOptions& cmd = CommandLine_Options();
    bool ok = true;
    WalkChunks(v, [&](const ChunkRef& c) {
        // The walk cannot be stopped from inside a visit, so after a failure the remaining visits
        // return here without doing anything.
        if (c.length == 0 || !ok)
            return;
        if (Is(c, "GEN7") || Is(c, "GEN8") || Is(c, "GENL")) {
            Log_Debug("Get Header Information\n");
            GameHeader_ReadEarly(v, c.payload, cmd.inAWindow, Startup_IsSubGame(), cmd.steam);
            std::string newer = GameHeader_NewerVersionNote(v, c.payload, pkg.path);
            // A package from a newer version only earns a note on stderr; loading continues.
            if (!newer.empty())
                std::fprintf(stderr, "%s", newer.c_str());
            Startup_RunStep(StartupStep::Header_Apply);
            const GameHeader& h = Game_Header();
            Folders_SetProject(h.projectName, (h.infoFlags & HEADER_ROAMING_SAVES) != 0);
            Log_Debug("InitCVLFunctions\n");
            InitCVLFunctions();
        } else if (Is(c, "CODE")) {
            Log_Debug("Code_Load()\n");
            // Only the position, length and entry count (the chunk's first word) are noted here.
            pkg.codeSeen = true;
            pkg.codeChunk = c.payload;
            pkg.codeChunkLength = c.length;
            pkg.codeCount = v.U32(c.payload);
        } else if (Is(c, "STRG")) {
            Log_Debug("ID_STRG\n");
            pkg.stringChunk = c.payload;
            pkg.stringCount = v.U32(c.payload);
        } else if (Is(c, "VARI")) {
            Log_Debug("VARI_Load()\n");
            std::string error;
            // The layout flag comes from the header, so the header chunk has to precede VARI in
            // the package. Variable ids are written straight into the loaded image.
            if (!VARI_Load(pkg.image.data(), pkg.image.size(), c.payload, c.length, Game_Header().newLayouts, &error))
                ok = ReportLoadError(error, message);
        }
    });
    if (ok)
        Script_TakePackageTables();
    return ok;
}

static bool ProcessChunks(std::string* message)
{
    LoadedPackage& pkg = Game_Package();
    ByteView v = pkg.View();
    Log_Debug("initialise everything!\n");
    static const StartupStep clears[] = {StartupStep::Sound_Clear, StartupStep::Sprite_Init, StartupStep::Background_Init, StartupStep::Path_ClearAll, StartupStep::Script_DeleteAll,
                                         StartupStep::Font_Init, StartupStep::TimeLine_Init, StartupStep::Object_Init, StartupStep::Room_Init};
    for (StartupStep step : clears)
        Startup_RunStep(step);
    Options_Init();
    Language_Clear();
    PackageChunks_Reset();
    const VariableCounts& counts = Code_VariableCounts();
    // The larger of the two counts wins: 10 globals and 25 instance variables create the object
    // with 25. Both were filled in by VARI_Load during the preload.
    GlobalObject_Create(counts.globals > counts.instances ? counts.globals : counts.instances);
    bool result = true;
    std::string failure;
    // A reader that fails names the first damaged chunk; the walk goes on.
    std::string readerError;
    auto readerOk = [&](const ChunkRef& c, bool ok) {
        if (!ok && result) {
            // A reader may already name its chunk. A text such as "bad size" from SPRT becomes
            // "chunk SPRT: bad size", while one that starts with "chunk " is used unchanged.
            std::string why = readerError.rfind("chunk ", 0) == 0 ? readerError : "chunk " + std::string(c.tag, 4) + ": " + readerError;
            failure = "The game package " + pkg.path + " is damaged: " + why;
            result = false;
        }
        // Cleared after every reader, so that text left by one chunk is not blamed on a later one.
        readerError.clear();
    };
    WalkChunks(v, [&](const ChunkRef& c) {
        Log_Debug("Process Chunk: %s   %d\n", c.tag, static_cast<int>(c.length));
        // The allocation log names what each chunk's reader allocates by its tag.
        MemoryContextScope context(c.tag);
        // An empty chunk is logged but never looked up, so even an unknown tag passes when its
        // length is 0.
        if (c.length == 0)
            return;
        uint8_t* image = pkg.image.data();
        PackageChunk chunk{image, pkg.image.size(), c.payload, c.length, &Game_Header()};
        // A known tag without a reader matches neither branch and is skipped silently; only an
        // unknown tag counts as damage.
        if (TChunkReader reader = PackageChunks_Reader(c.tag)) {
            readerOk(c, reader(chunk, &readerError));
        } else if (!PackageChunks_Known(c.tag)) {
            // The package check refuses such a package before this pass.
            int32_t asInt;
            std::memcpy(&asInt, c.tag, 4);
            Log_Debug("unknown Chunk %s:%d\n", c.tag, asInt);
            readerError = "this program does not know this chunk";
            readerOk(c, false);
        }
    });
    // A null image means that no function chunk was recorded. Linking runs even after a reader has
    // failed, and an unresolved function returns at once, so its message replaces the reader's.
    if (const PackageChunk& functions = PackageChunks_Functions(); functions.image != nullptr) {
        std::string error;
        if (!LoadFunctionReferences(pkg.image.data(), pkg.image.size(), static_cast<uint32_t>(functions.offset),
                                    static_cast<uint32_t>(functions.length), Game_Header().newLayouts, &error))
            return ReportLoadError(error, message);
    }
    // Verification waits until function indexes are in the bytecode, and is skipped when a reader
    // failed, which keeps the first failure as the reported one.
    if (result) {
        std::string error;
        if (!Script_VerifyCode(&error))
            return ReportLoadError("The game package " + pkg.path + " is damaged: chunk CODE: " + error, message);
    }
    if (Game_Header().jsMode)
        Startup_RunStep(StartupStep::JS_InitResourceObject);
    // Reader failures reach the caller through `message` alone; the two returns above also show
    // theirs through Script_ShowLoadError.
    if (!result)
        *message = failure;
    return result;
}

bool LoadGameData(std::string* message)
{
    Log_Debug("LoadGameData()\n");
    return ProcessChunks(message);
}

bool PrepareResources(std::string* message)
{
    struct Step {
        StartupStep step;
        const char* log;
        const char* failure;
    };
    // Steps run from top to bottom and stop at the first failure that has a text. Room_Prepare has
    // none, so its failure is ignored.
    static const Step steps[] = {
        {StartupStep::Extension_Prepare, "Extension_Prepare() \n", "Failed to prepare extension packages."},
        {StartupStep::Code_Constant_Prepare, "Code_Constant_Prepare() \n", "Failed to define the constants."},
        {StartupStep::Script_Prepare, "Script_Prepare() \n", "Failed to compile the scripts."},
        {StartupStep::TimeLine_Prepare, "TimeLine_Prepare() \n", "Failed to compile the actions in the time lines."},
        {StartupStep::Object_Prepare, "Object_Prepare() \n", "Failed to compile the actions in the objects."},
        {StartupStep::Room_Prepare, "Room_Prepare() \n", nullptr},
    };
    for (const Step& s : steps) {
        Log_Debug("%s", s.log);
        if (!Startup_RunStep(s.step) && s.failure != nullptr) {
            *message = s.failure;
            return false;
        }
    }
    Log_Debug("Sound_Prepare() \n");
    // The result of this step is ignored; only a failed Sound_RestoreAll ends the preparation.
    Startup_RunStep(StartupStep::Sound_Prepare);
    if (!Startup_RunStep(StartupStep::Sound_RestoreAll)) {
        *message = "Failed to prepare the sounds.";
        return false;
    }
    Startup_RunStep(StartupStep::Audio_Prepare);
    Log_Debug("InitGraphics() \n");
    Log_Debug("Finished PrepareGame() \n");
    return true;
}


void FreeGameData()
{
    Startup_RunStep(StartupStep::Path_FreeAll);
    Startup_RunStep(StartupStep::TimeLine_Free);
    LoadedPackage& pkg = Game_Package();
    pkg = LoadedPackage();
    // A PackageChunk carries a pointer into the image, so the records are reset together with the
    // package that owned it.
    PackageChunks_Reset();
    Language_Clear();
}
