// The file sandbox: maps script file names onto the game folder (reads) and the
// save folder (writes), with allow-lists, plus whole-file read/write helpers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/path_walk.h"

/// One allow-list of paths picked by the user or granted by the system.
/// Entries only grow while the game runs; the newest is consulted first.
struct PathWhitelist {
    struct Entry {
        std::string text;
        bool prefix;
    };
    std::vector<Entry> entries;
};
extern PathWhitelist ReadWhitelist;
extern PathWhitelist WriteWhitelist;

/// Start-up sets the folders once the package path and game name are known.
/// `gameFolder`: folder of the package; `saveFolder`: per-game save folder
/// (empty when unknown: writes are then refused); `workingDirectory`: the
/// `working_directory` text (package folder with its trailing separator).
void LoadSave_SetFolders(const char* gameFolder, const char* saveFolder, const char* workingDirectory);
/// Folders as normalised by LoadSave_SetFolders ("/"-terminated, or empty).
const std::string& LoadSave_GameFolder();
const std::string& LoadSave_SaveFolder();
const std::string& LoadSave_WorkingDirectory();
/// Start-up hook called while the package loads; nothing to do.
void LoadSave_Init();

/// True when `path` lies in folder `dir` (whole path components only).
bool Path_HasPrefix(const std::string& path, const std::string& dir);

bool PathWhitelist_Contains(const PathWhitelist& list, const char* path);
bool PathWhitelist_ContainsPrefix(const PathWhitelist& list, const char* path);
/// Adds a path (resolved like a mapped name); `prefix` admits everything below it.
void PathWhitelist_Add(PathWhitelist& list, const char* path, bool prefix);
/// Empties a list (tests and restart).
void PathWhitelist_Clear(PathWhitelist& list);

/// Read-side mapping onto the game folder; empty when the name is refused.
std::string LoadSave_BundlePath(const char* name);
/// Write-side mapping onto the save folder; empty when the name is refused,
/// or when the file system cannot hold it (a component longer than its
/// longest name, or a path past the system's limit).
std::string LoadSave_SavePath(const char* name);

/// Whole file as a new memory-manager block (at least 1 byte, no terminator
/// added); null when it cannot be read. `sizeOut` may be null.
uint8_t* LoadSave_ReadFile(const char* path, int32_t* sizeOut);
/// True when the path names a readable regular file.
bool LoadSave_FileExists(const char* path);
/// Size in bytes, -1 when the file cannot be opened.
int32_t LoadSave_FileSize(const char* path);

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* sizeOut);
bool LoadSave_BundleFileExists(const char* name);
int32_t LoadSave_BundleFileSize(const char* name);
uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* sizeOut);
bool LoadSave_SaveFileExists(const char* name);
int32_t LoadSave_SaveFileSize(const char* name);
bool LoadSave_DeleteSaveFile(const char* name);

/// Writes bytes under the save mapping of `name`, creating its folders. The
/// data goes to a temporary file that replaces the target only when every
/// byte was written and flushed; false on any failure.
bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t size);
/// LoadSave_WriteSaveFile for a file the game asked for: a failure is
/// reported with LoadSave_ReportUnwritten under the mapped path (the name
/// as given when the mapping refused it).
bool LoadSave_WriteGameFile(const char* name, const void* data, int32_t size);
/// Logs "Error! failed to write file '<shown>'" on the debug console and,
/// on a way out of the run, names the file in its report.
void LoadSave_ReportUnwritten(const char* shown);
/// The same replace-by-rename write on a path that is already mapped.
bool File_WriteWhole(const std::string& path, const void* data, size_t size);
/// Creates the folder part of `path` with all missing parents.
bool File_CreateFolderFor(const char* path);

/// Whole file of a name, save copy first, else the game folder's; null when
/// it is in neither place.
uint8_t* LoadSave_ReadExistingFile(const char* name, int32_t* sizeOut);
/// Name resolution of the file built-ins, save copy first: the save mapping
/// when the file exists there, else the bundle mapping when it exists there,
/// else empty. `foundOut` (may be null) tells whether either held.
std::string LoadSave_ResolveExisting(const char* name, bool* foundOut);

/// Log line on the debug console (printf-style).
void LoadSave_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
