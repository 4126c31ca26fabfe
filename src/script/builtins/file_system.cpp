// File and folder operations and the directory search: names read from the
// save copy first, else the game folder; changes only in the save area.
#include <cstdio>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "core/process_dir.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// Maps script file names to the save area and the game folder, and carries out checks, copies,
// renames and deletions on the result. Lookups try the save area first and fall back to the game
// folder, while changes use save paths alone. The directory search is the one part with state:
// file_find_first collects all matches into s_find, file_find_next hands them out one by one, and
// a new search or a close discards them.
struct FileFindList {
    size_t index = 0;
    std::vector<std::string> names;
    bool active = false;
};

FileFindList s_find;

}  // namespace

void FileFind_Clear() { s_find = FileFindList(); }

BUILTIN(F_FileExists)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    result->val = name != nullptr && (LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name)) ? 1 : 0;
}

BUILTIN(F_FileDelete)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    // Shipped files are never deleted.
    if (name != nullptr && LoadSave_SaveFileExists(name))
        result->val = LoadSave_DeleteSaveFile(name) ? 1 : 0;
}

BUILTIN(F_FileRename)
{
    BuiltinReader<2> a(argc, args);
    const char* from = a.OptS(0, nullptr);
    const char* to = a.OptS(1, nullptr);
    // A file that exists only in the game folder cannot be renamed; the call then returns with the
    // result untouched.
    if (from == nullptr || to == nullptr || !LoadSave_SaveFileExists(from))
        return;
    std::string src = LoadSave_SavePath(from);
    std::string dst = LoadSave_SavePath(to);
    // A destination the save area refuses yields an empty path and gives 0 without trying the
    // rename.
    result->val = !dst.empty() && std::rename(src.c_str(), dst.c_str()) == 0 ? 1 : 0;
}

BUILTIN(F_FileCopy)
{
    BuiltinReader<2> a(argc, args);
    // Holds for every failure below; 0 is stored only once the destination has been written.
    result->val = -1;
    const char* from = a.OptS(0, nullptr);
    const char* to = a.OptS(1, nullptr);
    if (from == nullptr || to == nullptr)
        return;
    std::string src = LoadSave_ResolveExisting(from, nullptr);
    std::string dst = LoadSave_SavePath(to);
    File_CreateFolderFor(dst.c_str());
    int32_t size = 0;
    uint8_t* block = LoadSave_ReadFile(src.c_str(), &size);
    // The second attempt uses the script's own name, not the resolved path, because the bundle
    // reader does its own lookup.
    if (block == nullptr)
        block = LoadSave_ReadBundleFile(from, &size);
    if (block == nullptr) {
        DebugConsole->Output("Unable to open source file %s\n", from);
        return;
    }
    bool written = File_WriteWhole(dst, block, static_cast<size_t>(size));
    // Freed before the outcome is checked, so the failure return does not leak the block.
    MemoryManager_Free(block);
    if (!written) {
        DebugConsole->Output("Unable to open destination file %s\n", to);
        return;
    }
    result->val = 0;
}

BUILTIN(F_DirectoryExists)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr)
        return;
    result->val = Directory_Exists(LoadSave_SavePath(name).c_str()) || Directory_Exists(LoadSave_BundlePath(name).c_str()) ? 1 : 0;
}

BUILTIN(F_DirectoryCreate)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    result->val = name != nullptr && Directory_Create(LoadSave_SavePath(name).c_str()) ? 1 : 0;
}

BUILTIN(F_DirectoryDestroy)
{
    BuiltinReader<1> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr)
        return;
    std::string path = LoadSave_SavePath(name);
    // An empty path means the name was refused, and nothing is removed.
    if (!path.empty())
        Directory_Destroy(path.c_str());
}

BUILTIN(F_FileAttributes)
{
    BuiltinReader<2> a(argc, args);
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr)
        return;
    int bits = File_GetAttributes(LoadSave_SavePath(name).c_str());
    // Zero from the save area counts as no answer, so the game folder is asked next.
    if (bits == 0)
        bits = File_GetAttributes(LoadSave_BundlePath(name).c_str());
    result->val = bits;
}

BUILTIN(F_FileFindFirst)
{
    BuiltinReader<2> a(argc, args);
    // The old search ends even when the new mask is null or matches nothing.
    FileFind_Clear();
    const char* mask = a.OptS(0, nullptr);
    int attributes = a.OptI(1, 0);
    if (mask != nullptr)
        File_FindAll(s_find.names, LoadSave_SavePath(mask).c_str(), LoadSave_BundlePath(mask).c_str(), attributes);
    if (s_find.names.empty()) {
        FileFn_SetString(result, "");
        return;
    }
    s_find.active = true;
    // The index of the next name to hand out, as name 0 is returned right here. With two matches,
    // file_find_next gives the second and moves the index to 2, and later calls give an empty
    // string.
    s_find.index = 1;
    FileFn_SetString(result, s_find.names[0]);
}

BUILTIN(F_FileFindNext)
{
    // Without an active search the result is left untouched, whereas an exhausted one returns an
    // empty string.
    if (!s_find.active)
        return;
    FileFn_SetString(result, s_find.index < s_find.names.size() ? s_find.names[s_find.index++] : std::string());
}

BUILTIN(F_FileFindClose)
{
    if (s_find.active)
        FileFind_Clear();
}
