// Binary files by slot number (file_bin_*): mode 0 reads, 1 writes a new
// file, any other mode reads and writes the existing content.
#include "core/console.h"
#include "core/file_handle.h"
#include "core/file_sandbox.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

namespace {

// Keeps a fixed table of binary files that scripts address by slot number. F_FileBinOpen claims a
// free slot and returns its index; the other built-ins pass that number through SlotOf, which
// yields the slot or reports an error. Closing resets the slot, so its number can be handed out
// again. Usable numbers run from 1 to 31, because both the open and the lookup leave slot 0 out.
constexpr int kSlots = 32;

struct BinSlot {
    std::string name;
    int32_t mode = 0;
    LoadSaveFile* handle = nullptr;
    bool inUse = false;
};

BinSlot s_bin[kSlots];

// A missing argument becomes -1 and is refused like 0, 32 or a closed slot. Callers must test for
// null, as the error has only been reported.
BinSlot* SlotOf(const ArgReader& a, const char* message)
{
    int slot = a.OptI(0, -1);
    if (slot < 1 || slot >= kSlots || !s_bin[slot].inUse) {
        FileFn_Report(message);
        return nullptr;
    }
    return &s_bin[slot];
}

BinSlot* Opened(const ArgReader& a) { return SlotOf(a, "File is not opened."); }

}  // namespace

void FileBin_NameUnwritten()
{
    for (const BinSlot& s : s_bin)
        FileFn_NameUnwritten(s.handle, s.name);
}

void FileBin_CloseAll(bool save)
{
    for (BinSlot& s : s_bin) {
        // Unused slots are visited too; their null handle passes through without effect.
        FileFn_ReleaseHandle(s.handle, s.name, save);
        s = BinSlot();
    }
}

BUILTIN(F_FileBinOpen)
{
    BuiltinReader<2> a(argc, args);
    // Stays -1 on every early return; only the last line stores a slot number.
    result->val = -1;
    int slot = -1;
    for (int i = 1; i < kSlots && slot < 0; ++i)
        if (!s_bin[i].inUse)
            slot = i;
    if (slot < 0) {
        FileFn_Report("Cannot open another file (maximum exceeded).");
        return;
    }
    const char* name = a.OptS(0, nullptr);
    int32_t mode = a.OptI(1, 0);
    if (name == nullptr)
        return;
    bool found = false;
    std::string path = LoadSave_ResolveExisting(name, &found);
    // A name found nowhere is pointed at the save area, where a writing mode can create it.
    if (!found)
        path = LoadSave_SavePath(name);
    BinSlot& s = s_bin[slot];
    s.name = path;
    // A writing mode needs a name the save area accepts: otherwise every
    // byte written would be dropped at close.
    bool refused = mode != 0 && (path.empty() || LoadSave_SavePath(path.c_str()).empty());
    if (mode != 0 && !refused)
        File_CreateFolderFor(path.c_str());
    s.handle = refused ? nullptr : LoadSave_fopen(path.c_str(), mode == 0 ? "rb" : mode == 1 ? "wb" : "rw");
    if (s.handle == nullptr) {
        DebugConsole->Output("Error opening binary file %s\n", name);
        // Drops the name stored above, so a failed open leaves the slot blank and free.
        s = BinSlot();
        return;
    }
    s.mode = mode;
    s.inUse = true;
    result->val = slot;
}

BUILTIN(F_FileBinRewrite)
{
    BuiltinReader<1> a(argc, args);
    BinSlot* s = SlotOf(a, "Trying to rewrite unopened file.");
    if (s == nullptr)
        return;
    // The previous content is written before the slot starts empty.
    FileFn_CloseHandle(s->handle, s->name);
    s->handle = LoadSave_fopen(s->name.c_str(), "wb+");
    LoadSave_fseek(s->handle, 0, 0);
    // From here on reads of this slot are refused and writes accepted, whatever mode it was opened
    // with.
    s->mode = 1;
}

BUILTIN(F_FileBinClose)
{
    BuiltinReader<1> a(argc, args);
    BinSlot* s = SlotOf(a, "Trying to close unopened file.");
    if (s == nullptr)
        return;
    FileFn_CloseHandle(s->handle, s->name);
    *s = BinSlot();
}

BUILTIN(F_FileBinPosition)
{
    BuiltinReader<1> a(argc, args);
    if (BinSlot* s = Opened(a))
        result->val = LoadSave_ftell(s->handle);
}

BUILTIN(F_FileBinSize)
{
    BuiltinReader<1> a(argc, args);
    if (BinSlot* s = Opened(a))
        result->val = LoadSave_fsize(s->handle);
}

BUILTIN(F_FileBinSeek)
{
    BuiltinReader<2> a(argc, args);
    if (BinSlot* s = Opened(a))
        LoadSave_fseek(s->handle, a.OptI(1, 0), 0);
}

BUILTIN(F_FileBinReadByte)
{
    BuiltinReader<1> a(argc, args);
    BinSlot* s = Opened(a);
    if (s == nullptr)
        return;
    // Any mode other than 1 was opened for reading.
    uint8_t byte = 0;
    // The mode is tested first, so a write-only slot is not read at all; a read past the end takes
    // the same path.
    if (s->mode == 1 || LoadSave_fread(&byte, 1, 1, s->handle) != 1) {
        FileFn_Report("Error reading byte.");
        result->val = 0;
        return;
    }
    result->val = byte;
}

BUILTIN(F_FileBinWriteByte)
{
    BuiltinReader<2> a(argc, args);
    BinSlot* s = Opened(a);
    if (s == nullptr || (s->mode != 1 && s->mode != 2))
        return;
    // Keeps the low eight bits: 256 writes 0 and -1 writes 255.
    auto byte = static_cast<uint8_t>(a.OptI(1, 0));
    LoadSave_fwrite(&byte, 1, 1, s->handle);
}
