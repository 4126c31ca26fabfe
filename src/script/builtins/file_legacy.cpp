// The legacy single-file interface (file_open_read ... file_writeln): one
// file at a time, read and written in text mode, its name mapped like every
// other file name.
#include <cstdio>

#include "core/file_handle.h"
#include "core/file_sandbox.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// Runs the one legacy file through three states: free, reading or writing. The open functions
// close whatever was open before, then set handle, name and state together in s_legacy. Each read
// or write built-in calls Check first, so a file opened for writing cannot be read and the
// reverse. FileLegacy_Close returns everything to the free state, with the content saved or
// dropped as its flag says.
enum LegacyState { LEGACY_FREE = 0, LEGACY_READ = 1, LEGACY_WRITE = 2 };
// Limit in bytes for one read call; a longer line continues in the next one. With file_read_string
// a line of 2500 characters arrives as 1024, 1024 and 452.
constexpr size_t kMaxRead = 1024;

struct LegacyFile {
    std::string name;
    int state = LEGACY_FREE;
    LoadSaveFile* handle = nullptr;
};

LegacyFile s_legacy;

bool Check(int state, const char* message)
{
    if (s_legacy.state != state) {
        FileFn_Report(message);
        return false;
    }
    return true;
}

// Text-mode reading: a CR before an LF is not seen.
void DropCarriageReturns(LoadSaveFile* file)
{
    uint8_t* d = file->buffer->GetData();
    int32_t size = LoadSave_fsize(file), out = 0;
    // Compacts in place: `out` cannot pass `i`, so no byte is overwritten before it is read. A CR
    // without an LF after it is kept, also at the very end.
    for (int32_t i = 0; i < size; ++i)
        if (!(d[i] == '\r' && i + 1 < size && d[i + 1] == '\n'))
            d[out++] = d[i];
    // Cuts off the leftover tail: "a\r\nb" shrinks from 4 bytes to 3, and without the cut it would
    // read "a\nbb".
    LoadSave_Truncate(file, out);
}

void OpenWritable(const ArgReader& a, const char* mode, const char* failMessage)
{
    const char* name = a.OptS(0, nullptr);
    if (name == nullptr) {
        FileFn_Report(failMessage);
        return;
    }
    // Comes after the null check, so a null name leaves the current file open. It also precedes
    // the copy and the open below, so reopening the same file finds its content written.
    FileLegacy_Close(true);
    std::string path = LoadSave_SavePath(name);
    if (path.empty()) {
        // The save area refuses the name: the file stays closed.
        FileFn_Report(failMessage);
        return;
    }
    if (mode[0] == 'a')
        FileFn_CopyShippedForAppend(name);
    File_CreateFolderFor(path.c_str());
    s_legacy.handle = LoadSave_fopen(path.c_str(), mode);
    s_legacy.name = path;
    s_legacy.state = LEGACY_WRITE;
}

}  // namespace

void FileLegacy_NameUnwritten() { FileFn_NameUnwritten(s_legacy.handle, s_legacy.name); }

void FileLegacy_Close(bool save)
{
    FileFn_ReleaseHandle(s_legacy.handle, s_legacy.name, save);
    s_legacy = LegacyFile();
}

BUILTIN(F_FileOpenRead)
{
    BuiltinReader<1> a(argc, args);
    // Closes before looking at the name: a file just written can be found and read back, and a
    // failed open still ends the previous file.
    FileLegacy_Close(true);
    const char* name = a.OptS(0, nullptr);
    bool found = false;
    std::string path = name != nullptr ? LoadSave_ResolveExisting(name, &found) : std::string();
    if (!found)
        return;
    s_legacy.handle = LoadSave_fopen(path.c_str(), "rt");
    if (s_legacy.handle == nullptr)
        return;
    DropCarriageReturns(s_legacy.handle);
    s_legacy.name = path;
    s_legacy.state = LEGACY_READ;
}

BUILTIN(F_FileOpenWrite) { BuiltinReader<1> a(argc, args); OpenWritable(a, "w", "Error opening file for writing."); }
BUILTIN(F_FileOpenAppend) { BuiltinReader<1> a(argc, args); OpenWritable(a, "a+", "Error opening file for appending."); }

BUILTIN(F_FileClose)
{
    if (s_legacy.state != LEGACY_FREE)
        FileLegacy_Close(true);
}

BUILTIN(F_FileEof)
{
    if (Check(LEGACY_READ, "File is not opened for reading."))
        result->val = LoadSave_feof(s_legacy.handle) ? 1 : 0;
}

BUILTIN(F_FileReadString)
{
    if (!Check(LEGACY_READ, "File not opened for reading."))
        return;
    std::string text;
    while (text.size() < kMaxRead && !LoadSave_feof(s_legacy.handle)) {
        uint8_t c = LoadSave_fgetc(s_legacy.handle);
        // The line end has been consumed but is not returned, so the next read starts on the
        // following line.
        if (c == '\n' || c == '\r')
            break;
        text += static_cast<char>(c);
    }
    FileFn_SetString(result, text);
}

BUILTIN(F_FileReadReal)
{
    if (!Check(LEGACY_READ, "File not opened for reading."))
        return;
    double value = 0;
    // The result is 0 unless a number is stored here.
    LoadSave_ReadReal(s_legacy.handle, &value);
    result->val = value;
}

BUILTIN(F_FileReadln)
{
    if (!Check(LEGACY_READ, "File not opened for reading."))
        return;
    std::string text;
    while (text.size() < kMaxRead && !LoadSave_feof(s_legacy.handle)) {
        uint8_t c = LoadSave_fgetc(s_legacy.handle);
        // Added before the test, so the LF is part of the result; a lone CR does not end the line
        // here, unlike in file_read_string.
        text += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    FileFn_SetString(result, text);
}

BUILTIN(F_FileWriteString)
{
    BuiltinReader<1> a(argc, args);
    if (!Check(LEGACY_WRITE, "File not opened for writing."))
        return;
    if (const char* text = a.OptS(0, nullptr))
        LoadSave_fputs(s_legacy.handle, text);
}

BUILTIN(F_FileWriteReal)
{
    if (!Check(LEGACY_WRITE, "File not opened for writing."))
        return;
    char text[512];
    // At least ten characters with four decimals, padded on the left: 3.5 becomes four spaces and
    // "3.5000". Even the largest double, with 309 digits before the point, fits the buffer.
    std::snprintf(text, sizeof text, "%10.4f", BuiltinReader<1>(argc, args).OptR(0, 0.0));
    LoadSave_fputs(s_legacy.handle, text);
}

BUILTIN(F_FileWriteln)
{
    if (Check(LEGACY_WRITE, "File not opened for writing."))
        LoadSave_fputs(s_legacy.handle, "\n");
}
