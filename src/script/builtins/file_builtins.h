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

/// The command-line arguments behind parameter_count/parameter_string; the
/// start-up code installs its token list.
typedef const std::vector<std::string>& (*TParameterListHook)();
void File_SetParameterListHook(TParameterListHook hook);

#define FILE_BUILTIN(name)                                                                               \
    void name([[maybe_unused]] RValue* result, [[maybe_unused]] CInstance* self, [[maybe_unused]] CInstance* other, \
              [[maybe_unused]] int argc, [[maybe_unused]] RValue* args)

// Binary files (file_binary.cpp)
FILE_BUILTIN(F_FileBinOpen);
FILE_BUILTIN(F_FileBinRewrite);
FILE_BUILTIN(F_FileBinClose);
FILE_BUILTIN(F_FileBinPosition);
FILE_BUILTIN(F_FileBinSize);
FILE_BUILTIN(F_FileBinSeek);
FILE_BUILTIN(F_FileBinReadByte);
FILE_BUILTIN(F_FileBinWriteByte);
// Text files (file_text.cpp)
FILE_BUILTIN(F_FileTextOpenFromString);
FILE_BUILTIN(F_FileTextOpenRead);
FILE_BUILTIN(F_FileTextOpenWrite);
FILE_BUILTIN(F_FileTextOpenAppend);
FILE_BUILTIN(F_FileTextClose);
FILE_BUILTIN(F_FileTextReadString);
FILE_BUILTIN(F_FileTextReadReal);
FILE_BUILTIN(F_FileTextReadln);
FILE_BUILTIN(F_FileTextEof);
FILE_BUILTIN(F_FileTextEoln);
FILE_BUILTIN(F_FileTextWriteString);
FILE_BUILTIN(F_FileTextWriteReal);
FILE_BUILTIN(F_FileTextWriteln);
// The legacy single file (file_legacy.cpp)
FILE_BUILTIN(F_FileOpenRead);
FILE_BUILTIN(F_FileOpenWrite);
FILE_BUILTIN(F_FileOpenAppend);
FILE_BUILTIN(F_FileClose);
FILE_BUILTIN(F_FileReadString);
FILE_BUILTIN(F_FileReadReal);
FILE_BUILTIN(F_FileReadln);
FILE_BUILTIN(F_FileEof);
FILE_BUILTIN(F_FileWriteString);
FILE_BUILTIN(F_FileWriteReal);
FILE_BUILTIN(F_FileWriteln);
// Files and folders (file_system.cpp)
FILE_BUILTIN(F_FileExists);
FILE_BUILTIN(F_FileDelete);
FILE_BUILTIN(F_FileRename);
FILE_BUILTIN(F_FileCopy);
FILE_BUILTIN(F_DirectoryExists);
FILE_BUILTIN(F_DirectoryCreate);
FILE_BUILTIN(F_DirectoryDestroy);
FILE_BUILTIN(F_FileFindFirst);
FILE_BUILTIN(F_FileFindNext);
FILE_BUILTIN(F_FileFindClose);
FILE_BUILTIN(F_FileAttributes);
// Names, programs and environment (file_names.cpp)
FILE_BUILTIN(F_FilenameName);
FILE_BUILTIN(F_FilenamePath);
FILE_BUILTIN(F_FilenameDir);
FILE_BUILTIN(F_FilenameDrive);
FILE_BUILTIN(F_FilenameExt);
FILE_BUILTIN(F_FilenameChangeExt);
FILE_BUILTIN(F_ExecuteProgram);
FILE_BUILTIN(F_ExecuteShell);
FILE_BUILTIN(F_ParameterCount);
FILE_BUILTIN(F_ParameterString);
FILE_BUILTIN(F_EnvironmentGetVariable);
// INI files (ini_functions.cpp)
FILE_BUILTIN(F_IniOpenFromString);
FILE_BUILTIN(F_IniOpen);
FILE_BUILTIN(F_IniClose);
FILE_BUILTIN(F_IniReadString);
FILE_BUILTIN(F_IniReadReal);
FILE_BUILTIN(F_IniWriteString);
FILE_BUILTIN(F_IniWriteReal);
FILE_BUILTIN(F_IniKeyExists);
FILE_BUILTIN(F_IniSectionExists);
FILE_BUILTIN(F_IniKeyDelete);
FILE_BUILTIN(F_IniSectionDelete);
// HTTP, JSON, archives and CSV (file_functions.cpp)
FILE_BUILTIN(F_HttpPostString);
FILE_BUILTIN(F_HttpGet);
FILE_BUILTIN(F_HttpGetFile);
FILE_BUILTIN(F_HttpRequest);
FILE_BUILTIN(F_JsonEncode);
FILE_BUILTIN(F_JsonDecode);
FILE_BUILTIN(F_ZipUnzip);
FILE_BUILTIN(F_LoadCsv);

// ---- Shared by the files of the family ----------------------------------------

struct LoadSaveFile;

/// Non-fatal script error report.
void FileFn_Report(const char* text);
/// Closes a handle, writing a writable one; a failed write is logged.
void FileFn_CloseHandle(LoadSaveFile* handle, const std::string& name);
/// Closes a handle with its content saved (shutdown) or dropped (reset).
void FileFn_ReleaseHandle(LoadSaveFile* handle, const std::string& name, bool save);
/// Argument `index` as a string (null when it is not one; reported).
const char* FileFn_String(RValue* args, int argc, int index);
void FileFn_SetString(RValue* result, const std::string& text);

/// Per-module shutdown and reset, called by File_CloseAll / InitFileFunctions.
void FileBin_CloseAll(bool save);
void FileText_CloseAll(bool save);
void FileLegacy_Close(bool save);
void FileFind_Clear();
void Ini_CloseCurrent(bool save);
