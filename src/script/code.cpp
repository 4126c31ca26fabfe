// Code objects over CODE chunk entries, the code table and Code_Execute.
#include "script/code.h"

#include <cstring>
#include <vector>

#include "script/code_entry.h"
#include "script/error_report.h"
#include "script/vm_decode.h"
#include "script/vm_exec.h"

// Builds code objects from the installed package or the native table, keeps them in a table
// indexed by Code_Add and in a linked list, and runs them. Code_SetPackage has to come before
// Code_Add, because the constructor reads the stored package description. The run functions all
// end in Code_ExecuteArgs, which picks the native function, the interpreter or the stored
// constant.
bool g_CodeExecutorEnabled = true;
bool g_CodePrecompiled = false;
const NativeCodeEntry* g_CodeNativeTable = nullptr;
int32_t g_CodeNativeCount = 0;
const char g_CodeEmptyText[] = "";

static CodePackageInfo s_package;
static CCode* s_listHead = nullptr;
static int32_t s_listCount = 0;
static std::vector<CCode*> s_table;

// The decoded form belongs to the buffer in either case; the bytes are freed only with ownsData
// set, so a wrapper over the package image leaves the image alone.
VMBuffer::~VMBuffer()
{
    VM_FreeDecoded(decoded);
    if (ownsData)
        delete[] data;
}

// The struct is copied but its pointers are not followed, so the image, the debug image and the
// offset arrays must outlive the code objects made from them.
void Code_SetPackage(const CodePackageInfo& info) { s_package = info; }
const CodePackageInfo& Code_Package() { return s_package; }

int32_t Code_EntryCount()
{
    if (s_package.codeChunk == nullptr || s_package.codeChunkSize < 4)
        return 0;
    uint32_t count;
    std::memcpy(&count, s_package.codeChunk, 4);
    // The stored count is capped by what the chunk can hold: a 20-byte chunk has room for (20 - 4)
    // / 4 = 4 offsets, so a count of 9 yields 4.
    uint32_t fit = (s_package.codeChunkSize - 4) / 4;
    return static_cast<int32_t>(count < fit ? count : fit);
}

CCode* Code_ListHead() { return s_listHead; }
int32_t Code_ListCount() { return s_listCount; }

// Text at a debug-image offset, when it is NUL-terminated inside the image.
static const char* DebugText(uint32_t offset)
{
    if (offset == 0 || offset >= s_package.dbgSize)
        return nullptr;
    const char* p = reinterpret_cast<const char*>(s_package.dbgImage) + offset;
    // The search stops at the end of the image, so an unterminated text gives null instead of
    // being read past the end.
    return std::memchr(p, 0, s_package.dbgSize - offset) != nullptr ? p : nullptr;
}

static void LoadDebugData(CCode* code, int32_t index)
{
    if (s_package.dbgImage == nullptr || index >= s_package.dbgCount)
        return;
    // Two steps lead to the text: the per-index offset finds a 4-byte record, and that record
    // holds the offset of the text itself.
    if (s_package.sourceOffsets != nullptr) {
        uint32_t record = s_package.sourceOffsets[index];
        if (record != 0 && record <= s_package.dbgSize - 4) {
            uint32_t textOffset;
            std::memcpy(&textOffset, s_package.dbgImage + record, 4);
            if (const char* text = DebugText(textOffset))
                code->sourceText = text;
        }
    }
    if (s_package.lineOffsets != nullptr) {
        uint32_t table = s_package.lineOffsets[index];
        if (table != 0 && table <= s_package.dbgSize - 4) {
            uint32_t words;
            std::memcpy(&words, s_package.dbgImage + table, 4);
            // Widened to 64 bits so that a huge word count cannot wrap to a small size and pass
            // the bounds test.
            uint64_t bytes = uint64_t(words) * 4;
            if (bytes <= s_package.dbgSize - table - 4) {
                auto* lines = new VMBuffer;
                // Rounded down to whole 8-byte units: 5 words are 20 bytes and give a size of 16.
                lines->size = static_cast<int32_t>(bytes & ~uint64_t(7));
                lines->data = s_package.dbgImage + table + 4;
                code->lineTable = lines;
            }
        }
    }
}

CCode::CCode(int32_t index, int32_t flag) : codeIndex(index)
{
    constantValue = RValue_Undefined();
    ownsBuffers = true;
    if (g_CodePrecompiled) {
        if (index >= 0 && index < g_CodeNativeCount) {
            name = g_CodeNativeTable[index].name;
            nativeEntry = const_cast<NativeCodeEntry*>(&g_CodeNativeTable[index]);
        }
        sourceText = g_CodeEmptyText;
    } else {
        CodeEntryView view;
        // An entry that cannot be read still yields an object, but without bytecode, so running it
        // does nothing.
        if (index < 0 || index >= Code_EntryCount() || !CodeEntry_Read(s_package, index, &view, nullptr)) {
            sourceText = g_CodeEmptyText;
        } else {
            bytecode = new VMBuffer;
            bytecode->size = static_cast<int32_t>(view.length);
            bytecode->localsCount = view.localsCount;
            bytecode->argumentsCount = view.argumentsCount;
            bytecode->data = view.bytecode;
            name = view.name;
            entryOffset = static_cast<int32_t>(view.entryOffset);
            localsCount = view.localsCount;
            argumentsCount = view.argumentsCount;
            LoadDebugData(this, index);
        }
    }
    source = sourceText;
    kind = flag == 1 ? 2 : 1;
    // A negative index leaves the object off the list although unlisted stays 0; the destructor
    // allows for that.
    if (codeIndex >= 0) {
        next = s_listHead;
        if (s_listHead != nullptr)
            s_listHead->prev = this;
        s_listHead = this;
        ++s_listCount;
    }
}

// ownsBuffers stays false here, so the caller keeps ownership of the buffer and must keep it alive
// as long as this object.
CCode::CCode(const char* codeName, VMBuffer* buffer, int32_t entry)
    : bytecode(buffer), name(codeName), unlisted(1), entryOffset(entry)
{
    constantValue = RValue_Undefined();
    sourceText = g_CodeEmptyText;
    source = sourceText;
    if (buffer != nullptr) {
        localsCount = static_cast<uint16_t>(buffer->localsCount);
        argumentsCount = static_cast<uint16_t>(buffer->argumentsCount);
    }
}

CCode::~CCode()
{
    // An object with no prev that is not the head was never linked; unlinking it would overwrite
    // the head and lower the count wrongly.
    if (unlisted == 0 && (prev != nullptr || s_listHead == this)) {
        if (prev != nullptr)
            prev->next = next;
        else
            s_listHead = next;
        if (next != nullptr)
            next->prev = prev;
        --s_listCount;
    }
    // Buffers made by the package constructor only wrap image memory; the
    // wrappers themselves are ours.
    if (ownsBuffers) {
        delete bytecode;
        delete lineTable;
    }
    RValue_Clear(&constantValue);
}

int32_t Code_Add(int32_t codeIndex, int32_t flag)
{
    CCode* code = nullptr;
    // A null entry is still pushed, so table indexes advance by one per call, and Code_Get can
    // return null for a valid index.
    if ((s_package.compiledCodePresent || g_CodePrecompiled) && codeIndex != -1)
        code = new CCode(codeIndex, flag);
    s_table.push_back(code);
    return static_cast<int32_t>(s_table.size()) - 1;
}

CCode* Code_Get(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_table.size()))
        return nullptr;
    return s_table[static_cast<size_t>(index)];
}

void Code_TableClear()
{
    // Each destructor also takes its object off the list. Pointers obtained from Code_Get are
    // dangling afterwards.
    for (CCode* code : s_table)
        delete code;
    s_table.clear();
}

bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags)
{
    return Code_ExecuteArgs(self, other, code, result, flags, 0, nullptr);
}

bool Code_ExecuteArgs(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags,
                      int32_t argc, RValue* args)
{
    if (!g_CodeExecutorEnabled || code == nullptr)
        return true;
    // Reset on each run that gets this far, nested ones included, so an error flag left by earlier
    // code does not survive into this one.
    g_ErrorState.errorFlag = false;
    if (code->kind == 1 || code->kind == 2) {
        // A native entry takes precedence over bytecode and receives only self and other;
        // arguments, flags and result are not passed to it.
        if (code->nativeEntry != nullptr) {
            auto* entry = static_cast<const NativeCodeEntry*>(code->nativeEntry);
            if (entry->function != nullptr)
                entry->function(self, other);
        } else if (code->bytecode != nullptr && code->bytecode->size > 0) {
            VM_Execute(code, self, other, result, nullptr, argc, args, flags, nullptr);
        }
    } else if (code->kind == 3 && result != nullptr) {
        RValue_Clear(result);
        RValue_Copy(result, &code->constantValue);
    }
    return true;
}

void Code_ExecuteHandler(CInstance* self, CInstance* other, CCode* code)
{
    // A local result gives the handler's return value a place to go and is cleared afterwards to
    // release whatever it holds.
    RValue result = RValue_Undefined();
    Code_Execute(self, other, code, &result, 0);
    RValue_Clear(&result);
}

// Forwards unchanged to Code_Execute, so it returns true even for a null code or with the executor
// off.
bool Code_Execute_Report(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags)
{
    return Code_Execute(self, other, code, result, flags);
}

bool Code_Execute_ErrorValue(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags)
{
    return Code_Execute(self, other, code, result, flags);
}
