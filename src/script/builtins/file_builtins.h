// The file, INI, HTTP, JSON and CSV built-ins registered by InitFileFunctions,
// with the helpers their files share.
#pragma once

#include <string>
#include <vector>

#include "script/function_registry.h"

/// Clears the slot tables and registers the family in its fixed order.
void InitFileFunctions();
/// Shutdown: closes every open binary, text and legacy file and the open INI,
/// writing what was written to them into the save area.
void File_CloseAll();
/// Names (on a way out of the run) every file still open for writing and a
/// changed INI: those File_CloseAll has not written yet. Takes no memory.
void File_NameUnwritten();

/// Implementations of http_post_string, http_get, http_get_file and
/// http_request, installed by the HTTP client before the family registers;
/// a null one reports that HTTP is not available.
struct FileHttpBuiltins {
    TBuiltinFunction postString = nullptr;
    TBuiltinFunction get = nullptr;
    TBuiltinFunction getFile = nullptr;
    TBuiltinFunction request = nullptr;
};
void File_SetHttpBuiltins(const FileHttpBuiltins& builtins);

/// The null row's parameter list: empty (the command line is not known).
const std::vector<std::string>& File_NoParameters();
/// The command-line arguments behind parameter_count/parameter_string; the
/// start-up code installs its token list.
struct FileParameterHooks {
    static constexpr const char* kName = "parameter list";
    const std::vector<std::string>& (*parameters)() = File_NoParameters;
};
extern FileParameterHooks g_FileParameterHooks;

// Binary files (file_binary.cpp)
BUILTIN(F_FileBinOpen);
BUILTIN(F_FileBinRewrite);
BUILTIN(F_FileBinClose);
BUILTIN(F_FileBinPosition);
BUILTIN(F_FileBinSize);
BUILTIN(F_FileBinSeek);
BUILTIN(F_FileBinReadByte);
BUILTIN(F_FileBinWriteByte);
// Text files (file_text.cpp)
BUILTIN(F_FileTextOpenFromString);
BUILTIN(F_FileTextOpenRead);
BUILTIN(F_FileTextOpenWrite);
BUILTIN(F_FileTextOpenAppend);
BUILTIN(F_FileTextClose);
BUILTIN(F_FileTextReadString);
BUILTIN(F_FileTextReadReal);
BUILTIN(F_FileTextReadln);
BUILTIN(F_FileTextEof);
BUILTIN(F_FileTextEoln);
BUILTIN(F_FileTextWriteString);
BUILTIN(F_FileTextWriteReal);
BUILTIN(F_FileTextWriteln);
// The legacy single file (file_legacy.cpp)
BUILTIN(F_FileOpenRead);
BUILTIN(F_FileOpenWrite);
BUILTIN(F_FileOpenAppend);
BUILTIN(F_FileClose);
BUILTIN(F_FileReadString);
BUILTIN(F_FileReadReal);
BUILTIN(F_FileReadln);
BUILTIN(F_FileEof);
BUILTIN(F_FileWriteString);
BUILTIN(F_FileWriteReal);
BUILTIN(F_FileWriteln);
// Files and folders (file_system.cpp)
BUILTIN(F_FileExists);
BUILTIN(F_FileDelete);
BUILTIN(F_FileRename);
BUILTIN(F_FileCopy);
BUILTIN(F_DirectoryExists);
BUILTIN(F_DirectoryCreate);
BUILTIN(F_DirectoryDestroy);
BUILTIN(F_FileFindFirst);
BUILTIN(F_FileFindNext);
BUILTIN(F_FileFindClose);
BUILTIN(F_FileAttributes);
// Names, programs and environment (file_names.cpp)
BUILTIN(F_FilenameName);
BUILTIN(F_FilenamePath);
BUILTIN(F_FilenameDir);
BUILTIN(F_FilenameDrive);
BUILTIN(F_FilenameExt);
BUILTIN(F_FilenameChangeExt);
BUILTIN(F_ExecuteProgram);
BUILTIN(F_ExecuteShell);
BUILTIN(F_ParameterCount);
BUILTIN(F_ParameterString);
BUILTIN(F_EnvironmentGetVariable);
// INI files (ini_functions.cpp)
BUILTIN(F_IniOpenFromString);
BUILTIN(F_IniOpen);
BUILTIN(F_IniClose);
BUILTIN(F_IniReadString);
BUILTIN(F_IniReadReal);
BUILTIN(F_IniWriteString);
BUILTIN(F_IniWriteReal);
BUILTIN(F_IniKeyExists);
BUILTIN(F_IniSectionExists);
BUILTIN(F_IniKeyDelete);
BUILTIN(F_IniSectionDelete);
// JSON, archives and CSV (file_functions.cpp); the HTTP ones are installed
// through File_SetHttpBuiltins
BUILTIN(F_JsonEncode);
BUILTIN(F_JsonDecode);
BUILTIN(F_ZipUnzip);
BUILTIN(F_LoadCsv);

// ---- Shared by the files of the family ----------------------------------------

struct LoadSaveFile;

/// Non-fatal script error report.
void FileFn_Report(const char* text);
/// Closes a handle, writing a writable one; a failed write is logged.
void FileFn_CloseHandle(LoadSaveFile* handle, const std::string& name);
/// Closes a handle with its content saved (shutdown) or dropped (reset).
void FileFn_ReleaseHandle(LoadSaveFile* handle, const std::string& name, bool save);
/// Names a handle open for writing as unwritten (WayOut_NameUnwritten).
void FileFn_NameUnwritten(const LoadSaveFile* handle, const std::string& name);
void FileFn_SetString(RValue* result, const std::string& text);
/// Before a file is opened for appending: a file shipped with the game and
/// not yet in the save area is copied there, so the appended text follows
/// its content; a copy that cannot be written is reported.
void FileFn_CopyShippedForAppend(const char* name);

/// Per-module shutdown and reset, called by File_CloseAll / InitFileFunctions.
void FileBin_CloseAll(bool save);
void FileText_CloseAll(bool save);
void FileLegacy_Close(bool save);
void FileFind_Clear();
void Ini_CloseCurrent(bool save);
/// The per-module parts of File_NameUnwritten.
void FileBin_NameUnwritten();
void FileText_NameUnwritten();
void FileLegacy_NameUnwritten();
void Ini_NameUnwritten();
