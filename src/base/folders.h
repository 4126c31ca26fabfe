// Cached folders of a run: executable path, game folder, program folder
// (working_directory) and save folder. All but the executable path are
// recomputed for each pass of the restart loop.
#pragma once

#include <string>

const std::string& GetExecutablePath();
/// Folder of the package path with a trailing '/'.
const std::string& GetGameDirectory();
/// Folder of the loaded package including its last '/' (empty without one);
/// logged once per pass.
const std::string& ProgramDirectory_Init();
/// Save folder of the game, "" while the project name is empty or no data
/// folder is known (then the next call tries again).
const std::string& GetSavePrePend();

/// The package path the folders are computed from.
void Folders_SetPackagePath(const std::string& path);
const std::string& Folders_PackagePath();
/// Project name and roaming flag from the header.
void Folders_SetProject(const std::string& projectName, bool roaming);
/// A chained game's save folder, kept below the save root.
void Folders_SetChainedSaveFolder(const std::string& requested);
/// Forgets the cached game and program folders, package path and save folder.
void Folders_Free(bool keepSaveFolder);
