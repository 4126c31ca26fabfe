// Compiled code objects: a view onto one CODE entry's bytecode (never copied:
// buffers point into the package image), its name, and optional debug data.
// Code_Execute is the one entry point that runs a code object for an instance.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"

class CInstance;

/// A byte buffer: bytecode (32-bit little-endian words) or a line table.
struct VMDecoded;

struct VMBuffer {
    VMBuffer() = default;
    VMBuffer(const VMBuffer&) = delete;
    VMBuffer& operator=(const VMBuffer&) = delete;
    virtual ~VMBuffer();
    int32_t size = 0;            ///< bytes in data
    int32_t localsCount = 0;
    int32_t argumentsCount = 0;
    const uint8_t* data = nullptr;
    bool ownsData = false;       ///< data is a new[] block this buffer frees
    VMDecoded* decoded = nullptr;  ///< interpreter's decoded form, built on first run
};

/// Where the package loader found the code and debug tables. Offsets are file
/// offsets into the image; every one is checked before use.
struct CodePackageInfo {
    const uint8_t* image = nullptr;
    uint32_t imageSize = 0;
    const uint8_t* codeChunk = nullptr;    ///< u32 count, then count u32 entry offsets
    uint32_t codeChunkSize = 0;
    bool compiledCodePresent = false;
    bool newLayout = false;                 ///< bytecode version above 14
    int32_t majorVersion = 0;               ///< the header's major version (resource layouts)
    // Debug-symbol image (optional): per code index, offsets into dbgImage.
    const uint8_t* dbgImage = nullptr;
    uint32_t dbgSize = 0;
    const uint32_t* sourceOffsets = nullptr;
    const uint32_t* lineOffsets = nullptr;
    int32_t dbgCount = 0;
};

class CCode {
public:
    CCode(int32_t codeIndex, int32_t flag);
    /// An unlisted code object over a buffer made elsewhere (tests, tools).
    CCode(const char* name, VMBuffer* bytecode, int32_t entryOffset = 0);
    virtual ~CCode();
    CCode(const CCode&) = delete;
    CCode& operator=(const CCode&) = delete;

    CCode* next = nullptr;
    CCode* prev = nullptr;            ///< doubly linked: any code leaves the list at once
    int32_t kind = 1;                 ///< 1 or 2 bytecode; 3 constant
    const char* sourceText = nullptr;
    RValue constantValue;
    VMBuffer* bytecode = nullptr;
    VMBuffer* lineTable = nullptr;
    const char* source = nullptr;
    const char* name = nullptr;
    int32_t codeIndex = -1;
    void* nativeEntry = nullptr;      ///< precompiled entry {name, function}; never set here
    int32_t unlisted = 0;
    int32_t entryOffset = 0;
    uint16_t localsCount = 0;
    uint16_t argumentsCount = 0;
    /// JavaScript mode: 1 when a call of this code frees its locals and
    /// Arguments object at return, 0 when it must leave them to the
    /// collector, -1 not yet decided.
    int8_t jsCallObjectsFreeable = -1;
    bool ownsBuffers = false;         ///< the buffers were made for this object
};

/// Native function of a precompiled entry.
typedef void (*TNativeCodeFunction)(CInstance* self, CInstance* other);
struct NativeCodeEntry {
    const char* name;
    TNativeCodeFunction function;
};

/// Installs what the package loader found (copied). Resets nothing else.
void Code_SetPackage(const CodePackageInfo& info);
const CodePackageInfo& Code_Package();
/// Number of CODE entries (0 without a code chunk).
int32_t Code_EntryCount();

/// Head and count of the list of listed code objects (newest first).
CCode* Code_ListHead();
int32_t Code_ListCount();

/// Adds a code object to the code table; returns its table index.
int32_t Code_Add(int32_t codeIndex, int32_t flag);
/// Entry of the code table; null outside it.
CCode* Code_Get(int32_t index);
/// Deletes every table entry and empties the table.
void Code_TableClear();

/// Runs a code object (always true). flags bit 0: self joins the scope chain.
bool Code_Execute(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags);
/// Code_Execute with arguments made current for the run (borrowed).
bool Code_ExecuteArgs(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags,
                      int32_t argc, RValue* args);
/// Code_Execute of an event handler's code, its result dropped.
void Code_ExecuteHandler(CInstance* self, CInstance* other, CCode* code);
/// Whether a handler's code can go straight to the interpreter
/// (VM_ExecuteHandler) instead of through Code_ExecuteHandler: bytecode with
/// instructions, the executor on.
inline bool Code_IsPlainBytecode(const CCode* code);
bool Code_Execute_Report(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags);
bool Code_Execute_ErrorValue(CInstance* self, CInstance* other, CCode* code, RValue* result, uint32_t flags);

/// "-oldexec" turns this off; while off nothing runs.
extern bool g_CodeExecutorEnabled;
/// Precompiled mode and its native code table (per code index).
extern bool g_CodePrecompiled;
extern const NativeCodeEntry* g_CodeNativeTable;
extern int32_t g_CodeNativeCount;
/// The empty text shared by code objects without source.
extern const char g_CodeEmptyText[];

inline bool Code_IsPlainBytecode(const CCode* code)
{
    return g_CodeExecutorEnabled && code != nullptr && (code->kind == 1 || code->kind == 2) &&
           code->nativeEntry == nullptr && code->bytecode != nullptr && code->bytecode->size > 0;
}
