// Finding and reading the game package, "options.ini" and the debug-symbol
// file. The image is checked as a whole before any reader sees it.
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>


#include "core/alloc_log.h"
#include "core/clock.h"
#include "core/process_dir.h"
#include "input/virtual_buttons.h"
#include "base/command_line.h"
#include "base/folders.h"
#include "run/package.h"
#include "run/package_check.h"
#include "run/platform_backend.h"
#include "base/run_log.h"

// Set by the first KinetLoadGame that succeeds and kept by later ones; empty until then.
static std::string s_firstPath;


const std::string& Game_FirstPackagePath() { return s_firstPath; }


static void ReadOptionsIni(const std::string& packagePath)
{
    // A path without a slash names no folder, so no ini file is looked for and iniPath is left as
    // it was.
    size_t slash = packagePath.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string ini = packagePath.substr(0, slash) + "/options.ini";
    Log_Debug("Checking if INIFile %s Exists\n", ini.c_str());
    // The path is stored even when the file is absent; hasIni is what tells that the file was
    // opened.
    Game_Package().iniPath = ini;
    if (!File_Exists(ini.c_str())) {
        Log_Debug("!!!!No INI File %s\n", ini.c_str());
        return;
    }
    IniLookup lookup = Options_OpenIni(ini);
    if (!lookup)
        return;
    Game_Package().hasIni = true;
    IO_ReadVirtualButtons(lookup);
    // Works on the same options object that KinetLoadGame holds as cmd, so values read here are
    // seen there.
    Options_ReadDefaults(lookup, CommandLine_Options());
}

void DebugSymbols_Load(PackageImage image)
{
    // The image moves into the package before the view is made, so the view covers the bytes that
    // stay. What is kept of each chunk is its payload offset, not a pointer.
    Game_Package().debugImage = std::move(image);
    ByteView v{Game_Package().debugImage.data(), Game_Package().debugImage.size()};
    // Chunks begin after the 8-byte file header, and each has a 4-byte tag and a 4-byte length. A
    // chunk at 8 with length 20 has its payload at 16, and the next chunk starts at 36.
    for (uint64_t pos = 8; pos + 8 <= v.size;) {
        uint32_t length = v.U32(pos + 4);
        char tag[5] = {static_cast<char>(v.data[pos]), static_cast<char>(v.data[pos + 1]),
                       static_cast<char>(v.data[pos + 2]), static_cast<char>(v.data[pos + 3]), 0};
        Log_Debug("Process Chunk: %s   %d\n", tag, static_cast<int>(length));
        uint32_t payload = static_cast<uint32_t>(pos + 8);
        // A shorter payload cannot hold even one 32-bit word, such as the count read for INST, so
        // it is passed over.
        if (length >= 4) {
            std::string t(tag);
            if (t == "DBGI")
                Game_Package().debugLines = payload;
            else if (t == "SCPT")
                Game_Package().debugSources = payload;
            else if (t == "INST") {
                Game_Package().debugInst = payload;
                Game_Package().debugInstCount = v.U32(payload);
            }
        }
        // The sum is made in 64 bits, so a huge length moves pos past the end and stops the loop
        // instead of wrapping back into the file.
        pos = payload + static_cast<uint64_t>(length);
    }
}

static void ReadDebugSymbols(const std::string& packagePath)
{
    size_t dot = packagePath.rfind('.');
    size_t slash = packagePath.rfind('/');
    // The dot must lie in the file name, not in a folder name: "games.d/data" has no extension and
    // is skipped, while "games/data.win" leads to "games/data.qvdebug".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return;
    // A file that does not hold together is ignored without a message; its
    // chunk headers are judged before it is read whole.
    PackageImage image;
    auto check = [](uint64_t fileSize, const PackageFileRead& read) { return DebugSymbols_CheckFile(fileSize, read); };
    if (Package_ReadImage(packagePath.substr(0, dot) + ".qvdebug", &image, check) != PackageRead::Read)
        return;
    // The earlier check saw only the headers; this one judges the whole image, and only then is it
    // handed over.
    if (DebugSymbols_Check(image.data(), image.size()))
        DebugSymbols_Load(std::move(image));
}

bool Package_Adopt(const std::vector<uint8_t>& image, const std::string& path, std::string* message)
{
    // The previous game is freed before anything of the new package is stored. The path is set
    // ahead of the checks, so it names this package even when it is refused.
    FreeGameData();
    Game_Package().path = path;
    if (image.size() > PACKAGE_IMAGE_MAX) {
        *message = Package_RefusalLine(path, PACKAGE_TOO_LARGE);
        return false;
    }
    // The caller keeps its own bytes. The check below runs on the stored copy, which is the one
    // later readers use.
    Game_Package().image = PackageImage::Copy(image.data(), image.size());
    std::string fault;
    if (!Package_Check(Game_Package().image.data(), Game_Package().image.size(), &fault)) {
        *message = Package_RefusalLine(path, fault);
        return false;
    }
    return true;
}

LoadStatus KinetLoadGame(std::string* message)
{
    MemoryContextScope context("WAD file");
    CommandLineOptions& cmd = CommandLine_Options();
    std::string path = cmd.hasPackagePath ? cmd.packagePath : std::string();
    Log_Debug("KinetLoadGame: %s\n", path.empty() ? "data.win" : path.c_str());
    // Without a path from the command line the platform is asked to choose one; it supplies either
    // the path or the message. The "data.win" above is only log text.
    if (path.empty()) {
        if (!Platform_Current().choosePackage(&path, message))
            return LoadStatus::NoPackage;
    }
    Folders_SetPackagePath(path);
    ProgramDirectory_Init();
    Log_Debug("KinetLoadGame() - %s\n", path.c_str());
    // The reset must come before the ini file and debug symbols are read, since both store their
    // results in this object and a later reset would lose them.
    Game_Package() = LoadedPackage();
    Game_Package().path = path;
    // Must run before the sleep margin is applied, because the ini defaults are written into the
    // options that cmd refers to.
    ReadOptionsIni(path);
    // The frame wait's spun part, from "-sleepmargin" or else options.ini.
    Timing_SetSleepMargin(cmd.sleepMargin);
    ReadDebugSymbols(path);
    Log_Debug("Reading File %s\n", path.c_str());
    PackageImage image;
    // A header or chunk header that refuses the file is found before the
    // file is read whole.
    std::string fault;
    // The lambda writes its reason into fault, which the refusal message below uses when the
    // result is Refused.
    PackageRead read = Package_ReadImage(path, &image, [&fault](uint64_t fileSize, const PackageFileRead& readAt) {
        return Package_CheckFile(fileSize, readAt, &fault);
    });
    if (read == PackageRead::Stopped) {
        Log_Debug("Stopped while loading\n");
        *message = "The run was stopped while the game package " + path + " was read.";
        return LoadStatus::Unreadable;
    }
    if (read != PackageRead::Read) {
        Log_Debug("FAILED to load File %s\n", path.c_str());
        // Files that were found but turned down are Invalid and name the reason; other failures
        // are Unreadable.
        if (read == PackageRead::TooLarge || read == PackageRead::Refused) {
            *message = Package_RefusalLine(path, read == PackageRead::TooLarge ? PACKAGE_TOO_LARGE : fault);
            return LoadStatus::Invalid;
        }
        // Consulted only to word the message: a folder given as the package gets its own hint
        // instead of "Unable to find game".
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            *message = "The game package " + path + " is a folder, not a file: name the package file inside it.";
        else
            *message = "Unable to find game!!: " + path;
        return LoadStatus::Unreadable;
    }
    Log_Debug("Loaded File %s(%d)\n", path.c_str(), static_cast<int>(image.size()));
    // The size test keeps the comparison inside the image. Either byte order of the tag is logged,
    // and nothing is decided here; Package_Check accepts or refuses.
    if (image.size() >= 4 && (std::equal(image.begin(), image.begin() + 4, "FORM") || std::equal(image.begin(), image.begin() + 4, "MROF")))
        Log_Debug("IFF wad found\n");
    Game_Package().image = std::move(image);
    // Second stage of checking: the header check ran while reading, and this one covers the
    // complete image where it will stay.
    if (!Package_Check(Game_Package().image.data(), Game_Package().image.size(), &fault)) {
        *message = Package_RefusalLine(path, fault);
        return LoadStatus::Invalid;
    }
    // Reached only after every check has passed, so a refused package never becomes the first
    // path.
    if (s_firstPath.empty())
        s_firstPath = path;
    return LoadStatus::Loaded;
}
