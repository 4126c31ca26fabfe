// Text files by slot number (file_text_*): slots 1 to 31 over buffered
// handles; written text reaches the save area when its slot is closed.
#include <cstdio>
#include <cstring>

#include "core/console.h"
#include "core/file_handle.h"
#include "core/file_sandbox.h"
#include "core/value_text.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// Scripts hold a text file as a slot number, and this code maps that number to an entry of one
// static table. An open call looks for a free entry, opens a handle and lets Occupy record both
// with a read or write state. Later calls turn the number back into an entry only if its state
// suits the operation, then work on its handle. Closing resets the entry, so its number can be
// given out again.
constexpr int kSlots = 32;
// A slot has one mode at a time, so the state also serves as the access check: reading calls
// refuse a slot opened for writing, and the other way round.
enum TextState { TEXT_FREE = 0, TEXT_READ = 1, TEXT_WRITE = 2 };

struct TextSlot {
    std::string name;
    // This field, not the handle, decides whether the slot is taken.
    int state = TEXT_FREE;
    LoadSaveFile* handle = nullptr;
};

TextSlot s_text[kSlots];  // entry 0 is never handed out

// Returns the lowest free slot without reserving it. The slot is taken only when Occupy sets its
// state, so a caller that gives up in between has nothing to undo.
int FreeSlot()
{
    for (int i = 1; i < kSlots; ++i) {
        if (s_text[i].state == TEXT_FREE) {
            s_text[i].name.clear();
            return i;
        }
    }
    FileFn_Report("Cannot open another file (maximum exceeded).");
    return -1;
}

// The slot of argument 0 when it is open in `state`; else reports `message`.
TextSlot* SlotIn(const ArgReader& a, int state, const char* message)
{
    int slot = a.OptI(0, -1);
    // The range tests must come first: they stop the condition before the table is indexed with a
    // bad number, including the -1 default.
    if (slot < 1 || slot >= kSlots || s_text[slot].state != state) {
        FileFn_Report(message);
        return nullptr;
    }
    return &s_text[slot];
}

TextSlot* Reading(const ArgReader& a) { return SlotIn(a, TEXT_READ, "File is not opened for reading."); }
TextSlot* Writing(const ArgReader& a) { return SlotIn(a, TEXT_WRITE, "File not opened for writing."); }

// Setting the state here is what hides the slot from FreeSlot; the slot number replaces the -1 the
// open calls put in the result beforehand.
void Occupy(RValue* result, int slot, LoadSaveFile* handle, const std::string& name, int state)
{
    s_text[slot].name = name;
    s_text[slot].handle = handle;
    s_text[slot].state = state;
    result->val = slot;
}

// Opens a slot for writing; `append` keeps the existing content.
void OpenForWriting(RValue* result, const ArgReader& a, bool append)
{
    result->val = -1;
    // Looked up before the name is checked, so a full table is reported even when there is no
    // name.
    int slot = FreeSlot();
    const char* name = a.OptS(0, nullptr);
    if (slot < 0 || name == nullptr)
        return;
    std::string path = LoadSave_SavePath(name);
    if (path.empty()) {
        // The save area refuses the name: nothing written could be kept.
        DebugConsole->Output("ERROR!!! :: Failed to open file for writing: %s\n", name);
        return;
    }
    // This has to precede the open, so that "a+" finds the content it is to extend.
    if (append)
        FileFn_CopyShippedForAppend(name);
    File_CreateFolderFor(path.c_str());
    // The slot keeps the save path rather than the script's name, and that path is what the
    // closing helpers receive later.
    Occupy(result, slot, LoadSave_fopen(path.c_str(), append ? "a+" : "w"), path, TEXT_WRITE);
}

}  // namespace

// Visits every entry, free ones included, so the helper is also called with null handles and empty
// names.
void FileText_NameUnwritten()
{
    for (const TextSlot& s : s_text)
        FileFn_NameUnwritten(s.handle, s.name);
}

void FileText_CloseAll(bool save)
{
    for (TextSlot& s : s_text) {
        // The handle is released before the entry is overwritten, because the reset drops the
        // table's pointer to it.
        FileFn_ReleaseHandle(s.handle, s.name, save);
        s = TextSlot();
    }
}

BUILTIN(F_FileTextOpenRead)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    int slot = FreeSlot();
    const char* name = a.OptS(0, nullptr);
    if (slot < 0 || name == nullptr)
        return;
    bool found = false;
    std::string path = LoadSave_ResolveExisting(name, &found);
    // Not finding the name is only logged; the open is still tried with the resolved path, and a
    // null handle is what ends the call.
    if (!found)
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
    LoadSaveFile* handle = LoadSave_fopen(path.c_str(), "rt");
    if (handle == nullptr) {
        DebugConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    Occupy(result, slot, handle, path, TEXT_READ);
}

BUILTIN(F_FileTextOpenWrite) { BuiltinReader<1> a(argc, args); OpenForWriting(result, a, false); }
BUILTIN(F_FileTextOpenAppend) { BuiltinReader<1> a(argc, args); OpenForWriting(result, a, true); }

BUILTIN(F_FileTextOpenFromString)
{
    BuiltinReader<1> a(argc, args);
    result->val = -1;
    int slot = FreeSlot();
    if (slot < 0)
        return;
    // A number is refused here, not converted to text.
    if (a.Kind(0) != VALUE_STRING) {
        DebugConsole->Output("ERROR!!! :: wrong type for filename\n");
        return;
    }
    const char* text = a.S(0);
    // The length ends at the first zero byte, and a null text counts as empty.
    size_t length = text != nullptr ? std::strlen(text) : 0;
    Occupy(result, slot, LoadSave_fopenMemory(text, length), "FileFromString", TEXT_READ);
}

// Only numbers outside 1 to 31 are reported. Closing a free slot within the range is silent, as
// the reset changes nothing.
BUILTIN(F_FileTextClose)
{
    BuiltinReader<1> a(argc, args);
    int slot = a.OptI(0, -1);
    if (slot < 1 || slot >= kSlots) {
        FileFn_Report("Trying to close text file that has not been opened.");
        return;
    }
    TextSlot& s = s_text[slot];
    if (s.state != TEXT_FREE)
        FileFn_CloseHandle(s.handle, s.name);
    s = TextSlot();
}

BUILTIN(F_FileTextEof)
{
    BuiltinReader<1> a(argc, args);
    if (TextSlot* s = Reading(a))
        result->val = LoadSave_feof(s->handle) ? 1 : 0;
}

BUILTIN(F_FileTextEoln)
{
    BuiltinReader<1> a(argc, args);
    if (TextSlot* s = Reading(a))
        result->val = LoadSave_AtEndOfLine(s->handle) ? 1 : 0;
}

BUILTIN(F_FileTextReadString)
{
    BuiltinReader<1> a(argc, args);
    TextSlot* s = Reading(a);
    if (s == nullptr)
        return;
    std::string text;
    // With "ab\r\n" unread, this gives "ab" and stops before the "\r"; a second call gives an
    // empty string and does not move on, so readln is needed to reach the next line.
    for (;;) {
        uint8_t c = LoadSave_fgetc(s->handle);
        if (c == '\r' || c == '\n') {
            // The line end stays unread for readln.
            LoadSave_fseek(s->handle, -1, 1);
            break;
        }
        // An end-of-file value of -1 turns into 0xFF in a uint8_t, so that byte is left out;
        // well-formed UTF-8 does not contain it.
        if (c != 0xFF)
            text += static_cast<char>(c);
        // Tested after the byte is handled, so a last line without a line end is still returned.
        if (LoadSave_feof(s->handle))
            break;
    }
    FileFn_SetString(result, text);
}

BUILTIN(F_FileTextReadReal)
{
    BuiltinReader<1> a(argc, args);
    if (TextSlot* s = Reading(a)) {
        double value = 0;
        LoadSave_ReadReal(s->handle, &value);
        result->val = value;
    }
}

BUILTIN(F_FileTextReadln)
{
    BuiltinReader<1> a(argc, args);
    TextSlot* s = Reading(a);
    if (s == nullptr)
        return;
    // The newline is kept in the result: after a ReadString that stopped at "\r\n", this returns
    // those two bytes.
    std::string text;
    while (!LoadSave_feof(s->handle)) {
        uint8_t c = LoadSave_fgetc(s->handle);
        text += static_cast<char>(c);
        if (c == '\n')
            break;
    }
    FileFn_SetString(result, text);
}

BUILTIN(F_FileTextWriteString)
{
    BuiltinReader<2> a(argc, args);
    TextSlot* s = Writing(a);
    if (s == nullptr)
        return;
    // A null text writes nothing and is not reported.
    if (const char* text = a.OptS(1, nullptr))
        LoadSave_fputs(s->handle, text);
}

// The blank keeps successive numbers apart: writing 1 and then 2.5 gives "1 2.5 ".
BUILTIN(F_FileTextWriteReal)
{
    BuiltinReader<2> a(argc, args);
    TextSlot* s = Writing(a);
    if (s == nullptr)
        return;
    // "%g " (a blank follows), with more digits where "%g" would change the number
    std::string text = Text_RealThatReadsBack("%g", a.OptR(1, 0.0)) + " ";
    LoadSave_fputs(s->handle, text.c_str());
}

BUILTIN(F_FileTextWriteln)
{
    BuiltinReader<1> a(argc, args);
    if (TextSlot* s = Writing(a))
        LoadSave_fputs(s->handle, "\n");
}
