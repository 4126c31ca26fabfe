// Registration of the file family, its shared helpers, shutdown, and the
// built-ins that stand in for the HTTP ones.
#include <cstdio>
#include <utility>

#include "core/console.h"
#include "core/csv.h"
#include "core/file_handle.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "core/way_out.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"
#include "script/error_report.h"

// Ties the file family together: it registers the script functions and holds the handle helpers
// that the binary and legacy modules build on. InitFileFunctions first drops what is open, then
// adds the table, then swaps in the HTTP functions held in s_http. File_CloseAll is the
// counterpart at shutdown and saves instead of dropping. Both directions meet in
// FileFn_ReleaseHandle, whose flag chooses between a close that writes and a plain delete.
void FileFn_Report(const char* text) { Error_Report(text, false); }

void FileFn_CloseHandle(LoadSaveFile* handle, const std::string& name)
{
    if (handle == nullptr)
        return;
    // Read before the close, because the handle must not be touched afterwards.
    bool writable = handle->writable;
    // A failed close matters only for a writable handle; for a read-only one there is no content
    // to lose, so nothing is logged.
    if (!LoadSave_fclose(handle) && writable)
        LoadSave_ReportUnwritten(name.c_str());
}

void FileFn_NameUnwritten(const LoadSaveFile* handle, const std::string& name)
{
    if (handle != nullptr && handle->writable)
        WayOut_NameUnwritten(name.c_str());
}

// With save false the handle is deleted without LoadSave_fclose, so its content is not passed on
// for writing. A null handle is accepted either way. The caller still holds the old pointer and
// has to reset it, as FileBin_CloseAll and FileLegacy_Close do.
void FileFn_ReleaseHandle(LoadSaveFile* handle, const std::string& name, bool save)
{
    if (save)
        FileFn_CloseHandle(handle, name);
    else
        delete handle;
}

void FileFn_SetString(RValue* result, const std::string& text) { RValue_SetString(result, text.c_str()); }

void FileFn_CopyShippedForAppend(const char* name)
{
    // An existing save copy must win: copying again on a second append would replace the text
    // added by the first one.
    if (LoadSave_SaveFileExists(name) || !LoadSave_BundleFileExists(name))
        return;
    int32_t size = 0;
    uint8_t* block = LoadSave_ReadBundleFile(name, &size);
    if (block != nullptr)
        LoadSave_WriteGameFile(name, block, size);
    MemoryManager_Free(block);
}

// Covers the same modules as File_CloseAll except the directory search, which holds no content to
// write.
void File_NameUnwritten()
{
    FileBin_NameUnwritten();
    FileText_NameUnwritten();
    FileLegacy_NameUnwritten();
    Ini_NameUnwritten();
}

void File_CloseAll()
{
    // Binary slots and the legacy file are reset as they close, so a second call finds nothing of
    // theirs to write again.
    FileBin_CloseAll(true);
    FileText_CloseAll(true);
    FileLegacy_Close(true);
    FileFind_Clear();
    Ini_CloseCurrent(true);
}

// ---- Built-ins whose own subsystems come later --------------------------------

static FileHttpBuiltins s_http;

// Replaces the whole set, including fields left null. The functions reach scripts when
// InitFileFunctions next reads s_http, so a call made after it changes nothing by itself.
void File_SetHttpBuiltins(const FileHttpBuiltins& builtins) { s_http = builtins; }

static void NotAvailable(const char* name)
{
    char text[128];
    // snprintf cuts a long name so that the text fits the buffer with its terminator.
    std::snprintf(text, sizeof text, "%s is not available in this build", name);
    FileFn_Report(text);
}

// The four stubs keep the HTTP names callable and their places in the table filled when no client
// is installed; each reports the function name and returns -1.
static BUILTIN(F_HttpPostStringStub) { NotAvailable("http_post_string"); result->val = -1; }
static BUILTIN(F_HttpGetStub) { NotAvailable("http_get"); result->val = -1; }
static BUILTIN(F_HttpGetFileStub) { NotAvailable("http_get_file"); result->val = -1; }
static BUILTIN(F_HttpRequestStub) { NotAvailable("http_request"); result->val = -1; }

BUILTIN(F_LoadCsv)
{
    BuiltinReader<1> a(argc, args);
    // The kind is checked before the argument is read as a string, so a number passed by mistake
    // gives a report and -1.
    if (a.Kind(0) != VALUE_STRING) {
        FileFn_Report("load_csv - parameter should be a filename");
        result->val = -1;
        return;
    }
    result->val = LoadCsv(a.S(0));
}

// ---- Registration ------------------------------------------------------------------

namespace {

// The order fixes the function indices that compiled code refers to.
const BuiltinRegistration kFileFunctions[] = {
    {"file_bin_open", F_FileBinOpen, 2, 0},
    {"file_bin_rewrite", F_FileBinRewrite, 1, 0},
    {"file_bin_close", F_FileBinClose, 1, 0},
    {"file_bin_position", F_FileBinPosition, 1, 0},
    {"file_bin_size", F_FileBinSize, 1, 0},
    {"file_bin_seek", F_FileBinSeek, 2, 0},
    {"file_bin_read_byte", F_FileBinReadByte, 1, 0},
    {"file_bin_write_byte", F_FileBinWriteByte, 2, 0},
    {"file_text_open_from_string", F_FileTextOpenFromString, 1, 0},
    {"file_text_open_read", F_FileTextOpenRead, 1, 0},
    {"file_text_open_write", F_FileTextOpenWrite, 1, 0},
    {"file_text_open_append", F_FileTextOpenAppend, 1, 0},
    {"file_text_close", F_FileTextClose, 1, 0},
    {"file_text_read_string", F_FileTextReadString, 1, 0},
    {"file_text_read_real", F_FileTextReadReal, 1, 0},
    {"file_text_readln", F_FileTextReadln, 1, 0},
    {"file_text_eof", F_FileTextEof, 1, 0},
    {"file_text_eoln", F_FileTextEoln, 1, 0},
    {"file_text_write_string", F_FileTextWriteString, 2, 0},
    {"file_text_write_real", F_FileTextWriteReal, 2, 0},
    {"file_text_writeln", F_FileTextWriteln, 1, 0},
    {"file_open_read", F_FileOpenRead, 1, 0},
    {"file_open_write", F_FileOpenWrite, 1, 0},
    {"file_open_append", F_FileOpenAppend, 1, 0},
    {"file_close", F_FileClose, 0, 0},
    {"file_read_string", F_FileReadString, 0, 0},
    {"file_read_real", F_FileReadReal, 0, 0},
    {"file_readln", F_FileReadln, 0, 0},
    {"file_eof", F_FileEof, 0, 0},
    {"file_write_string", F_FileWriteString, 1, 0},
    {"file_write_real", F_FileWriteReal, 1, 0},
    {"file_writeln", F_FileWriteln, 0, 0},
    {"file_exists", F_FileExists, 1, 0},
    {"file_delete", F_FileDelete, 1, 0},
    {"file_rename", F_FileRename, 2, 0},
    {"file_copy", F_FileCopy, 2, 0},
    {"directory_exists", F_DirectoryExists, 1, 0},
    {"directory_create", F_DirectoryCreate, 1, 0},
    {"directory_destroy", F_DirectoryDestroy, 1, 0},
    {"file_find_first", F_FileFindFirst, 2, 0},
    {"file_find_next", F_FileFindNext, 0, 0},
    {"file_find_close", F_FileFindClose, 0, 0},
    {"file_attributes", F_FileAttributes, 2, 0},
    {"filename_name", F_FilenameName, 1, 0},
    {"filename_path", F_FilenamePath, 1, 0},
    {"filename_dir", F_FilenameDir, 1, 0},
    {"filename_drive", F_FilenameDrive, 1, 0},
    {"filename_ext", F_FilenameExt, 1, 0},
    {"filename_change_ext", F_FilenameChangeExt, 2, 0},
    {"execute_program", F_ExecuteProgram, 3, 0},
    {"execute_shell", F_ExecuteShell, 2, 0},
    {"parameter_count", F_ParameterCount, 0, 0},
    {"parameter_string", F_ParameterString, 1, 0},
    {"environment_get_variable", F_EnvironmentGetVariable, 1, 0},
    {"ini_open_from_string", F_IniOpenFromString, 1, 0},
    {"ini_open", F_IniOpen, 1, 0},
    {"ini_close", F_IniClose, 0, 0},
    {"ini_read_string", F_IniReadString, 3, 0},
    {"ini_read_real", F_IniReadReal, 3, 0},
    {"ini_write_string", F_IniWriteString, 3, 0},
    {"ini_write_real", F_IniWriteReal, 3, 0},
    {"ini_key_exists", F_IniKeyExists, 2, 0},
    {"ini_section_exists", F_IniSectionExists, 1, 0},
    {"ini_key_delete", F_IniKeyDelete, 2, 0},
    {"ini_section_delete", F_IniSectionDelete, 1, 0},
    {"http_post_string", F_HttpPostStringStub, 2, 0},
    {"http_get", F_HttpGetStub, 1, 0},
    {"http_get_file", F_HttpGetFileStub, 2, 0},
    {"http_request", F_HttpRequestStub, 4, 0},
    {"json_encode", F_JsonEncode, 1, 0},
    {"json_decode", F_JsonDecode, 1, 0},
    {"zip_unzip", F_ZipUnzip, 2, 0},
    {"load_csv", F_LoadCsv, 1, 1},
};

}  // namespace

void InitFileFunctions()
{
    // The false flag makes this a reset: files still open from before lose their unsaved content
    // instead of writing it.
    FileBin_CloseAll(false);
    FileText_CloseAll(false);
    FileLegacy_Close(false);
    FileFind_Clear();
    // Must precede the replacements below, which work by name on the entries added here. Swapping
    // an entry afterwards leaves the table order alone.
    Function_AddTable(kFileFunctions);
    const std::pair<const char*, TBuiltinFunction> http[] = {{"http_post_string", s_http.postString},
                                                             {"http_get", s_http.get},
                                                             {"http_get_file", s_http.getFile},
                                                             {"http_request", s_http.request}};
    // A null function keeps its stub: with only s_http.get set, http_get is replaced and the other
    // three go on reporting that they are not available.
    for (const auto& [name, function] : http)
        if (function != nullptr)
            Function_Replace(name, function);
}
