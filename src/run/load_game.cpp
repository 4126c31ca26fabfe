// Finding and reading the game package, "options.ini" and the debug-symbol
// file. The image is checked as a whole before any reader sees it.
#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

#include "input/virtual_buttons.h"
#include "run/command_line.h"
#include "run/folders.h"
#include "run/package.h"
#include "run/package_check.h"
#include "run/platform_backend.h"
#include "run/run_log.h"

static LoadedPackage s_package;
static std::string s_firstPath;

IniLookup (*g_OpenIniHook)(const std::string& path) = nullptr;

LoadedPackage& Game_Package() { return s_package; }
const std::string& Game_FirstPackagePath() { return s_firstPath; }

static bool IsPlainFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool Package_ReadFile(const std::string& path, std::vector<uint8_t>* out)
{
    if (!IsPlainFile(path))
        return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    std::vector<uint8_t> data;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (ok)
        *out = std::move(data);
    return ok;
}

static void ReadOptionsIni(const std::string& packagePath)
{
    size_t slash = packagePath.rfind('/');
    if (slash == std::string::npos)
        return;
    std::string ini = packagePath.substr(0, slash) + "/options.ini";
    Log_Debug("Checking if INIFile %s Exists\n", ini.c_str());
    s_package.iniPath = ini;
    if (!IsPlainFile(ini)) {
        Log_Debug("!!!!No INI File %s\n", ini.c_str());
        return;
    }
    if (g_OpenIniHook == nullptr)
        return;
    IniLookup lookup = g_OpenIniHook(ini);
    if (!lookup)
        return;
    s_package.hasIni = true;
    IO_ReadVirtualButtons(lookup);
    Options_ReadDefaults(lookup, CommandLine_Options());
}

void DebugSymbols_Load(std::vector<uint8_t> image)
{
    s_package.debugImage = std::move(image);
    ByteView v{s_package.debugImage.data(), s_package.debugImage.size()};
    for (uint64_t pos = 8; pos + 8 <= v.size;) {
        uint32_t length = v.U32(pos + 4);
        char tag[5] = {static_cast<char>(v.data[pos]), static_cast<char>(v.data[pos + 1]),
                       static_cast<char>(v.data[pos + 2]), static_cast<char>(v.data[pos + 3]), 0};
        Log_Debug("Process Chunk: %s   %d\n", tag, static_cast<int>(length));
        uint32_t payload = static_cast<uint32_t>(pos + 8);
        if (length >= 4) {
            std::string t(tag);
            if (t == "DBGI")
                s_package.debugLines = payload;
            else if (t == "SCPT")
                s_package.debugSources = payload;
            else if (t == "INST") {
                s_package.debugInst = payload;
                s_package.debugInstCount = v.U32(payload);
            }
        }
        pos = payload + static_cast<uint64_t>(length);
    }
}

static void ReadDebugSymbols(const std::string& packagePath)
{
    size_t dot = packagePath.rfind('.');
    size_t slash = packagePath.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return;
    std::vector<uint8_t> image;
    if (!Package_ReadFile(packagePath.substr(0, dot) + ".qvdebug", &image))
        return;
    // A file that does not hold together is ignored without a message.
    if (DebugSymbols_Check(image.data(), image.size()))
        DebugSymbols_Load(std::move(image));
}

bool Package_Adopt(std::vector<uint8_t> image, const std::string& path, std::string* message)
{
    FreeGameData();
    s_package.path = path;
    s_package.image = std::move(image);
    std::string fault;
    if (!Package_Check(s_package.image.data(), s_package.image.size(), &fault)) {
        *message = "The game package " + path + " is damaged: " + fault;
        return false;
    }
    return true;
}

LoadStatus KinetLoadGame(std::string* message)
{
    CommandLineOptions& cmd = CommandLine_Options();
    std::string path = cmd.hasPackagePath ? cmd.packagePath : std::string();
    Log_Debug("KinetLoadGame: %s\n", path.empty() ? "data.win" : path.c_str());
    if (path.empty()) {
        if (!Platform_Current().choosePackage(&path, message))
            return LoadStatus::NoPackage;
    }
    Folders_SetPackagePath(path);
    ProgramDirectory_Init();
    Log_Debug("KinetLoadGame() - %s\n", path.c_str());
    s_package = LoadedPackage();
    s_package.path = path;
    ReadOptionsIni(path);
    ReadDebugSymbols(path);
    Log_Debug("Reading File %s\n", path.c_str());
    std::vector<uint8_t> image;
    if (!Package_ReadFile(path, &image)) {
        Log_Debug("FAILED to load File %s\n", path.c_str());
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            *message = "The game package " + path + " is a folder, not a file: name the package file inside it.";
        else
            *message = "Unable to find game!!: " + path;
        return LoadStatus::Unreadable;
    }
    Log_Debug("Loaded File %s(%d)\n", path.c_str(), static_cast<int>(image.size()));
    if (image.size() >= 4 && (std::equal(image.begin(), image.begin() + 4, "FORM") || std::equal(image.begin(), image.begin() + 4, "MROF")))
        Log_Debug("IFF wad found\n");
    s_package.image = std::move(image);
    std::string fault;
    if (!Package_Check(s_package.image.data(), s_package.image.size(), &fault)) {
        *message = "The game package " + path + " is damaged: " + fault;
        return LoadStatus::Invalid;
    }
    if (s_firstPath.empty())
        s_firstPath = path;
    return LoadStatus::Loaded;
}
