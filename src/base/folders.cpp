// Folder cache of the entry: computed on first use, freed per pass.
#include "base/folders.h"

#include "platform/posix/entry_paths.h"
#include "platform/posix/save_folder_posix.h"
#include "base/run_log.h"

namespace {
// Works out folders on first request and holds them for the rest of the pass: the game and program
// folders come from the package path, the save folder from the project name or a chained request.
// A new package path does not drop folders already computed, so Folders_SetPackagePath has to run
// before the first getter, with Folders_Free between passes. The separate flags are needed because
// an empty string can be a finished result.
std::string s_executable;
std::string s_package;
std::string s_gameDir;
bool s_gameDirSet = false;
std::string s_programDir;
bool s_programDirSet = false;
std::string s_save;
std::string s_project;
}  // namespace

const std::string& GetExecutablePath()
{
    if (s_executable.empty())
        s_executable = Entry_ExecutablePath();
    return s_executable;
}

void Folders_SetPackagePath(const std::string& path) { s_package = path; }
const std::string& Folders_PackagePath() { return s_package; }

const std::string& GetGameDirectory()
{
    if (!s_gameDirSet) {
        s_gameDir = Entry_FolderOf(s_package);
        if (s_gameDir.empty())
            s_gameDir.push_back('/');
        s_gameDirSet = true;
    }
    return s_gameDir;
}

const std::string& ProgramDirectory_Init()
{
    if (!s_programDirSet) {
        s_programDir = Entry_FolderOf(s_package);
        s_programDirSet = true;
        if (!s_programDir.empty()) {
            std::string hashes(73, '#');
            Log_Debug("%s\n", hashes.c_str());
            Log_Debug("####!!!!$$$$$$ pwd - %s\n", s_programDir.c_str());
            Log_Debug("%s\n", hashes.c_str());
        }
    }
    return s_programDir;
}

void Folders_SetProject(const std::string& projectName, bool)
{
    // Linux keeps local and roaming application data in the same XDG folder.
    s_project = projectName;
}

const std::string& GetSavePrePend()
{
    // A folder already held wins, including one set by Folders_SetChainedSaveFolder; the project
    // name matters only while s_save is empty.
    if (!s_save.empty() || s_project.empty())
        return s_save;
    s_save = SaveFolder_ForGame(s_project);
    if (!s_save.empty())
        Log_Debug("SavePrePend = %s\n", s_save.c_str());
    return s_save;
}

void Folders_SetChainedSaveFolder(const std::string& requested)
{
    s_save = SaveFolder_Confine(SaveFolder_Root(), requested);
}

void Folders_Free(bool keepSaveFolder)
{
    s_package.clear();
    s_gameDir.clear();
    s_gameDirSet = false;
    s_programDir.clear();
    s_programDirSet = false;
    // The project name stays with the save folder, because GetSavePrePend still needs it if that
    // folder is empty.
    if (!keepSaveFolder) {
        s_save.clear();
        s_project.clear();
    }
}
