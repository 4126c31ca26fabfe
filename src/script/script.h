// Scripts: named, callable code of the game (the SCPT chunk), their table and
// lookups, start-up compilation, and Script_Perform to run one by index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/rvalue.h"

class CCode;
class CInstance;
struct ByteView;
struct PackageChunk;
struct PackageFacts;

class CScript {
public:
    explicit CScript(const char* name);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    /// Fills the script from an SCPT entry {u32 name offset, u32 code index or text offset}.
    bool LoadFromChunk(const ByteView& image, uint64_t at);
    /// Creates the code object of the script's code index; false without a code chunk.
    bool Compile();
    /// Source text: the kept text of packages without a code chunk, else "" (new block).
    char* GetText() const;
    CCode* GetCode() const { return code; }
    void Clear();

    void* sourceStream = nullptr;  ///< legacy stream form; never produced here
    CCode* code = nullptr;
    int32_t codeIndex = -1;
    char* text = nullptr;          ///< private source copy (packages without code)
    const char* name = nullptr;
};

/// SCPT reader: the scripts of the chunk (offsets are relative to the
/// image). False, with `error` saying what is wrong, on a malformed chunk.
bool Script_Load(const PackageChunk& chunk, std::string* error);
/// SCPT check, after the entry list: every entry has a readable name and
/// names existing code (or, without a code chunk, a readable text).
bool Script_CheckChunk(const PackageChunk& chunk, const PackageFacts& facts, std::string* error);
/// Appends a script (tests and tools); returns its index.
int32_t Script_Add(CScript* script);

/// The script table (index = script index; empty slots null). Read it
/// through Script_Get; it is inline because every script call looks it up.
extern std::vector<CScript*> g_ScriptTable;

int32_t Script_Count();
bool Script_Exists(int32_t index);
/// The script of an index, or null outside the table.
inline CScript* Script_Get(int32_t index)
{
    return static_cast<uint32_t>(index) < g_ScriptTable.size() ? g_ScriptTable[static_cast<size_t>(index)] : nullptr;
}
/// Name copy, or "<undefined>" outside the table or for an empty slot.
const char* Script_GetName(int32_t index);
/// Last script of that name; -1 when none.
int32_t Script_Find(const char* name);
/// Points the function registry's script lookup at Script_Find (the module
/// install; loading and adding scripts put it back).
void Script_InstallLookup();
void Script_DeleteAll();
void Script_FreeAll();
void Script_Shutdown();
void Script_Release(CScript* script);

/// Compiles every script (start-up); false after a compilation failure.
bool Script_Prepare();
/// Runs a script by index with its own argument block; the argc values are
/// consumed (left undefined).
bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args);

/// The argument block installed by Script_Perform (argument0.. of built-ins).
extern RValue* g_ScriptArgs;
extern int32_t g_ScriptArgCount;
/// Whether the package has a code chunk (scripts compile only then).
extern bool g_ScriptHasCodeChunk;
