// Save-folder sandbox: name mapping onto the game and save folders, the
// allow-lists, and whole-file operations on mapped paths.
#include "core/file_sandbox.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/console.h"
#include "core/file_replace.h"
#include "core/memory_manager.h"
#include "core/process_dir.h"
#include "core/way_out.h"

PathWhitelist ReadWhitelist;
PathWhitelist WriteWhitelist;

static std::string s_gameFolder;
static std::string s_saveFolder;
static std::string s_workingDirectory;

void LoadSave_Log(const char* format, ...)
{
    char line[4096];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length >= static_cast<int>(sizeof line))
        line[sizeof line - 2] = '\n';  // a line cut short (a very long name) still ends its line
    DebugConsole->Output("%s", line);
}

// ---- Folders -------------------------------------------------------------------

bool Path_HasPrefix(const std::string& path, const std::string& dir)
{
    if (dir.empty() || path.compare(0, dir.size(), dir) != 0)
        return false;
    return dir.back() == '/' || path.size() == dir.size() || path[dir.size()] == '/';
}

// Folder texts are resolved once and end with "/" (empty stays empty).
static std::string NormaliseFolder(const char* folder)
{
    if (folder == nullptr || folder[0] == '\0')
        return std::string();
    std::string out = Path_Resolve(folder);
    if (out.back() != '/')
        out += '/';
    return out;
}

void LoadSave_SetFolders(const char* gameFolder, const char* saveFolder, const char* workingDirectory)
{
    s_gameFolder = NormaliseFolder(gameFolder);
    s_saveFolder = NormaliseFolder(saveFolder);
    s_workingDirectory = NormaliseFolder(workingDirectory);
}

const std::string& LoadSave_GameFolder() { return s_gameFolder; }
const std::string& LoadSave_SaveFolder() { return s_saveFolder; }
const std::string& LoadSave_WorkingDirectory() { return s_workingDirectory; }

void LoadSave_Init() {}

// ---- Allow-lists ----------------------------------------------------------------

static bool WhitelistMatch(const PathWhitelist& list, const char* path, bool prefixOnly)
{
    if (path == nullptr)
        return false;
    std::string p(path);
    for (auto it = list.entries.rbegin(); it != list.entries.rend(); ++it) {
        if (it->prefix ? Path_HasPrefix(p, it->text) : (!prefixOnly && p == it->text))
            return true;
    }
    return false;
}

bool PathWhitelist_Contains(const PathWhitelist& list, const char* path)
{
    return WhitelistMatch(list, path, false);
}

bool PathWhitelist_ContainsPrefix(const PathWhitelist& list, const char* path)
{
    return WhitelistMatch(list, path, true);
}

void PathWhitelist_Add(PathWhitelist& list, const char* path, bool prefix)
{
    if (path == nullptr || path[0] == '\0')
        return;
    list.entries.push_back({Path_Resolve(path), prefix});
}

void PathWhitelist_Clear(PathWhitelist& list) { list.entries.clear(); }

// ---- Mappings -------------------------------------------------------------------

// The part of `full` after folder `dir`, without a leading separator.
static std::string RestAfter(const std::string& full, const std::string& dir)
{
    size_t n = dir.size();
    while (n < full.size() && full[n] == '/')
        ++n;
    return full.substr(n);
}

// The entry of folder `at` whose name equals `name` but for ASCII case (the
// first in byte order when several do); empty when there is none.
static std::string EntryIgnoringCase(int at, const std::string& name)
{
    std::string found;
    int fd = openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = fd < 0 ? nullptr : fdopendir(fd);
    if (d == nullptr) {
        if (fd >= 0)
            close(fd);
        return found;
    }
    while (const struct dirent* e = readdir(d)) {
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (found.empty() || std::strcmp(e->d_name, found.c_str()) < 0))
            found = e->d_name;
    }
    closedir(d);
    return found;
}

// Names of files the game reaches ignore case, as they do on the system games
// are made for: each component of `rest` (below `folder`, which ends with
// "/") that is not there as written takes the name of an entry that differs
// only in case. A game thus finds its files, and replaces them, whatever case
// it writes their names in; a new name keeps the case it was given. Each
// component is looked up in the folder before it.
static std::string MatchCase(const std::string& folder, const std::string& rest)
{
    PathFd at(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    bool walking = at.Get() >= 0;
    std::string out;
    for (size_t i = 0; i < rest.size();) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos)
            j = rest.size();
        std::string part = rest.substr(i, j - i);
        struct stat st;
        if (walking && !part.empty()) {
            if (fstatat(at.Get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                std::string found = EntryIgnoringCase(at.Get(), part);
                walking = !found.empty();
                if (walking)
                    part = found;
            }
            if (walking && j < rest.size()) {
                at.Reset(openat(at.Get(), part.c_str(), O_PATH | O_CLOEXEC));
                walking = at.Get() >= 0;
            }
        }
        out += part;
        if (j < rest.size())
            out += '/';
        i = j + 1;
    }
    return out;
}

// A rebased result is resolved again: links inside the folder must not lead out.
static std::string Confine(const std::string& folder, const std::string& rest)
{
    std::string result = Path_Resolve((folder + MatchCase(folder, rest)).c_str());
    std::string bare = folder.substr(0, folder.size() - 1);
    if (result == bare || Path_HasPrefix(result, folder))
        return result;
    return std::string();
}

std::string LoadSave_BundlePath(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string full = Path_Resolve(name);
    std::string cwd = File_GetCurrentDirectory();
    if (!s_gameFolder.empty()) {
        if (Path_HasPrefix(full, s_gameFolder))
            return Confine(s_gameFolder, RestAfter(full, s_gameFolder));
        if (Path_HasPrefix(full, cwd))
            return Confine(s_gameFolder, RestAfter(full, cwd));
        if (!s_workingDirectory.empty() && Path_HasPrefix(full, s_workingDirectory))
            return Confine(s_gameFolder, RestAfter(full, s_workingDirectory));
    }
    if (PathWhitelist_Contains(ReadWhitelist, full.c_str()))
        return full;
    return std::string();
}

std::string LoadSave_SavePath(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return std::string();
    std::string full = Path_Resolve(name);
    bool listed = PathWhitelist_Contains(WriteWhitelist, full.c_str());
    std::string cwd = File_GetCurrentDirectory();
    std::string result;
    bool mapped = false;
    // Without a save folder nothing is rebased: a write must not land in the
    // current directory instead.
    if (!s_saveFolder.empty()) {
        // The save folder is tested first: it may itself lie below the
        // current directory, and must not be nested into itself.
        const std::string* base = nullptr;
        if (Path_HasPrefix(full, s_saveFolder))
            base = &s_saveFolder;
        else if (Path_HasPrefix(full, cwd))
            base = &cwd;
        else if (!s_workingDirectory.empty() && Path_HasPrefix(full, s_workingDirectory))
            base = &s_workingDirectory;
        if (base != nullptr) {
            result = Confine(s_saveFolder, RestAfter(full, *base));
            mapped = !result.empty();
        }
    }
    if (!mapped && listed)
        result = full;
    if (!mapped && !listed) {
        LoadSave_Log("Error! not allowing save with filename '%s'\n", full.c_str());
        return std::string();
    }
    // A name the file system cannot hold is refused here, before any folder
    // is made for it, so that every open for writing fails at once.
    if (!Path_FitsFileSystem(result)) {
        LoadSave_Log("Error! the file system cannot hold the name '%s'\n", result.c_str());
        return std::string();
    }
    if (mapped && listed)
        LoadSave_Log("Warning! Save location - redirected to: '%s'\n", result.c_str());
    return result;
}

std::string LoadSave_ResolveExisting(const char* name, bool* foundOut)
{
    bool found = true;
    std::string path;
    if (LoadSave_SaveFileExists(name))
        path = LoadSave_SavePath(name);
    else if (LoadSave_BundleFileExists(name))
        path = LoadSave_BundlePath(name);
    else
        found = false;
    if (foundOut != nullptr)
        *foundOut = found;
    return path;
}

// ---- Whole files ------------------------------------------------------------------

// Opens a path for reading when it names a regular file. The open does not
// wait: a named pipe put in place of a file must not hang the game.
static int OpenForRead(const char* path, struct stat* st)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

uint8_t* LoadSave_ReadFile(const char* path, int32_t* sizeOut)
{
    struct stat st;
    int fd = OpenForRead(path, &st);
    if (fd < 0)
        return nullptr;
    // Sizes are 32-bit throughout the file layer; larger files are refused.
    if (st.st_size < 0 || st.st_size >= INT32_MAX) {
        close(fd);
        return nullptr;
    }
    int32_t size = static_cast<int32_t>(st.st_size);
    auto* block = static_cast<uint8_t*>(MemoryManager_Alloc(size > 0 ? size : 1, __FILE__, __LINE__, true));
    int32_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, block + got, static_cast<size_t>(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<int32_t>(n);
    }
    close(fd);
    if (sizeOut != nullptr)
        *sizeOut = got;
    return block;
}

bool LoadSave_FileExists(const char* path)
{
    struct stat st;
    int fd = OpenForRead(path, &st);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

int32_t LoadSave_FileSize(const char* path)
{
    struct stat st;
    int fd = OpenForRead(path, &st);
    if (fd < 0)
        return -1;
    close(fd);
    return st.st_size >= INT32_MAX ? -1 : static_cast<int32_t>(st.st_size);
}

uint8_t* LoadSave_ReadBundleFile(const char* name, int32_t* sizeOut)
{
    return LoadSave_ReadFile(LoadSave_BundlePath(name).c_str(), sizeOut);
}

uint8_t* LoadSave_ReadExistingFile(const char* name, int32_t* sizeOut)
{
    if (LoadSave_SaveFileExists(name))
        return LoadSave_ReadSaveFile(name, sizeOut);
    return LoadSave_ReadBundleFile(name, sizeOut);
}

bool LoadSave_BundleFileExists(const char* name) { return LoadSave_FileExists(LoadSave_BundlePath(name).c_str()); }
int32_t LoadSave_BundleFileSize(const char* name) { return LoadSave_FileSize(LoadSave_BundlePath(name).c_str()); }

uint8_t* LoadSave_ReadSaveFile(const char* name, int32_t* sizeOut)
{
    return LoadSave_ReadFile(LoadSave_SavePath(name).c_str(), sizeOut);
}

bool LoadSave_SaveFileExists(const char* name) { return LoadSave_FileExists(LoadSave_SavePath(name).c_str()); }
int32_t LoadSave_SaveFileSize(const char* name) { return LoadSave_FileSize(LoadSave_SavePath(name).c_str()); }

bool LoadSave_DeleteSaveFile(const char* name)
{
    std::string path = LoadSave_SavePath(name);
    return !path.empty() && unlink(path.c_str()) == 0;
}

bool File_CreateFolderFor(const char* path)
{
    if (path == nullptr)
        return false;
    std::string folder(path);
    size_t cut = folder.find_last_of('/');
    if (cut == std::string::npos)
        cut = folder.find_last_of('\\');
    if (cut == std::string::npos)
        return false;
    if (cut == 0)
        return true;  // the root
    folder.resize(cut);
    return Directory_Create(folder.c_str());
}

bool File_WriteWhole(const std::string& path, const void* data, size_t size)
{
    if (path.empty() || (data == nullptr && size > 0))
        return false;
    ReplaceFile file;
    if (!FileReplace_Begin(&file, path))
        return false;
    if (!FileReplace_Write(&file, data, size)) {
        FileReplace_Discard(&file);
        return false;
    }
    return FileReplace_Commit(&file);
}

static bool WriteMapped(const std::string& path, const void* data, int32_t size)
{
    if (size < 0 || path.empty())
        return false;
    File_CreateFolderFor(path.c_str());
    return File_WriteWhole(path, data, static_cast<size_t>(size));
}

bool LoadSave_WriteSaveFile(const char* name, const void* data, int32_t size)
{
    return WriteMapped(LoadSave_SavePath(name), data, size);
}

void LoadSave_ReportUnwritten(const char* shown)
{
    DebugConsole->Output("Error! failed to write file '%s'\n", shown != nullptr ? shown : "");
    WayOut_NameUnwritten(shown);
}

bool LoadSave_WriteGameFile(const char* name, const void* data, int32_t size)
{
    std::string path = LoadSave_SavePath(name);
    if (WriteMapped(path, data, size))
        return true;
    LoadSave_ReportUnwritten(path.empty() ? name : path.c_str());
    return false;
}
