// The script table (SCPT), start-up compilation and Script_Perform.
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/byte_view.h"
#include "core/hook_table.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/module.h"
#include "script/object_base.h"
#include "script/vm_exec.h"

// Script_Perform swaps this pointer and the count below for the length of one run, then puts the
// caller's pair back.
RValue* g_ScriptArgs = nullptr;
int32_t g_ScriptArgCount = 0;
// Decides how the second word of a script entry is read, as a code index or a text offset, so it
// must be set before the chunk is loaded.
bool g_ScriptHasCodeChunk = true;

std::vector<CScript*> g_ScriptTable;
// Private name copies, index for index with g_ScriptTable. CScript::name points into the package
// image, while these blocks are owned here and freed in Script_DeleteAll.
static std::vector<char*> s_names;

CScript::CScript(const char* scriptName) : name(scriptName) {}

CScript::~CScript() { Clear(); }

// Frees the code object and the text, which the script owns, and nulls both so that a second call
// or the destructor does no harm. The name is borrowed and stays as it is.
void CScript::Clear()
{
    delete code;
    code = nullptr;
    delete[] text;
    text = nullptr;
    sourceStream = nullptr;
    codeIndex = -1;
}

bool CScript::LoadFromChunk(const ByteView& view, uint64_t at)
{
    Clear();
    // An entry is two 32-bit words, hence 8 bytes.
    if (!view.Has(at, 8))
        return false;
    const char* n = view.Text(view.U32(at));
    if (n == nullptr)
        return false;
    name = n;
    uint32_t second = view.U32(at + 4);
    if (g_ScriptHasCodeChunk) {
        codeIndex = static_cast<int32_t>(second);
    } else {
        // Offset 0 stands for an empty source, which still gets its own one-byte block, so text is
        // non-null after a successful load without code.
        const char* t = second == 0 ? "" : view.Text(second);
        if (t == nullptr)
            return false;
        size_t len = std::strlen(t);
        text = new char[len + 1];
        std::memcpy(text, t, len + 1);
    }
    return true;
}

bool CScript::Compile()
{
    if (!g_ScriptHasCodeChunk)
        return false;
    // A script compiled before (or given its code by a tool) keeps it.
    if (code == nullptr)
        code = new CCode(codeIndex, 0);
    return true;
}

char* CScript::GetText() const
{
    const char* t = (!g_ScriptHasCodeChunk && text != nullptr) ? text : "";
    return VM_StrDup(t);
}

static void ClearTable()
{
    // Only empties the vectors; the scripts and name blocks must have been freed first.
    g_ScriptTable.clear();
    s_names.clear();
}

bool Script_Load(const PackageChunk& chunk, std::string* error)
{
    Script_DeleteAll();
    // A malformed entry drops the scripts loaded before it too, so a failed load leaves an empty
    // table.
    auto fail = [&](const char* message) {
        Script_DeleteAll();
        return Chunk_Fail(error, "%s", message);
    };
    ByteView view = chunk.View();
    if (chunk.length < 4 || !view.Has(chunk.offset, chunk.length))
        return fail("SCPT chunk is too short");
    uint32_t count = view.U32(chunk.offset);
    // Dividing the room left after the count avoids overflow from multiplying an untrusted count:
    // a 12-byte chunk has room for 2 offsets, so a count of 3 fails.
    if (count > (chunk.length - 4) / 4)
        return fail("SCPT script count exceeds the chunk");
    g_ScriptTable.assign(count, nullptr);
    s_names.assign(count, nullptr);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = view.U32(chunk.offset + 4 + 4ull * i);
        // The slot stays null instead of being squeezed out, so later scripts keep their index.
        if (offset == 0)
            continue;
        if (!view.Has(offset, 8))
            return fail("SCPT entry offset outside the package");
        auto* script = new CScript(nullptr);
        if (!script->LoadFromChunk(view, offset)) {
            delete script;
            return fail("SCPT entry names text outside the package");
        }
        g_ScriptTable[i] = script;
        s_names[i] = VM_StrDup(script->name);
    }
    Script_InstallLookup();
    return true;
}

bool Script_CheckChunk(const PackageChunk& chunk, const PackageFacts& facts, std::string* error)
{
    // Reads the count and entries without bounds checks of its own, relying on the entry list
    // having been checked before.
    ByteView view = chunk.View();
    uint32_t count = view.U32(chunk.offset);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t entry = view.U32(chunk.offset + 4 + 4ull * i);
        if (entry == 0)
            continue;
        if (view.Text(view.U32(entry)) == nullptr)
            return Chunk_Fail(error, "script %u has no readable name", i);
        uint32_t code = view.U32(entry + 4ull);
        // With code the word is an index, so for a codeCount of 10 the last valid value is 9;
        // without code it must be the offset of readable text.
        if (facts.haveCode ? code >= facts.codeCount : !view.TextOk(code))
            return Chunk_Fail(error, "script %u names code %u, which does not exist", i, code);
    }
    return true;
}

// The table takes ownership: Script_DeleteAll deletes the script. A null script still takes up an
// index.
int32_t Script_Add(CScript* script)
{
    g_ScriptTable.push_back(script);
    s_names.push_back(script != nullptr ? VM_StrDup(script->name) : nullptr);
    Script_InstallLookup();
    return static_cast<int32_t>(g_ScriptTable.size()) - 1;
}

int32_t Script_Count() { return static_cast<int32_t>(g_ScriptTable.size()); }

bool Script_Exists(int32_t index) { return Script_Get(index) != nullptr; }


const char* Script_GetName(int32_t index)
{
    if (index < 0 || index >= Script_Count() || s_names[static_cast<size_t>(index)] == nullptr)
        return "<undefined>";
    return s_names[static_cast<size_t>(index)];
}

void Script_InstallLookup()
{
    Hooks_Set(g_ScriptFunctionHooks, &ScriptFunctionHooks::find, Script_Find, "script");
}

int32_t Script_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // Searching from the end makes the newest of duplicate names win: with the same name at 2 and
    // 5, the result is 5.
    for (int32_t i = Script_Count() - 1; i >= 0; --i) {
        const char* n = s_names[static_cast<size_t>(i)];
        if (g_ScriptTable[static_cast<size_t>(i)] != nullptr && n != nullptr && std::strcmp(n, name) == 0)
            return i;
    }
    return -1;
}

void Script_Release(CScript* script) { delete script; }

void Script_DeleteAll()
{
    for (CScript* s : g_ScriptTable)
        delete s;
    for (char* n : s_names)
        VM_Free(n);
    ClearTable();
}

void Script_FreeAll() { Script_DeleteAll(); }
void Script_Shutdown() { Script_FreeAll(); }

bool Script_Prepare()
{
    for (size_t i = 0; i < g_ScriptTable.size(); ++i) {
        CScript* script = g_ScriptTable[i];
        // Without a code chunk Compile returns false, so the first non-null script ends start-up
        // here.
        if (script == nullptr || script->Compile())
            continue;
        char text[2048];
        std::snprintf(text, sizeof text, "COMPILATION ERROR in Script: %s\n%s", s_names[i],
                      g_ErrorState.lastCompileError.c_str());
        Error_Show(text, true);
        return false;
    }
    // JavaScript mode: each script that starts at the top of its code runs
    // once, for the global object.
    if (g_VMJSMode) {
        auto* global = reinterpret_cast<CInstance*>(g_GlobalObject);
        // Starts only after every script has its code object, so one script's top-level code can
        // call another. The index and the size reread each turn stay valid if a run appends
        // scripts.
        for (size_t i = 0; i < g_ScriptTable.size(); ++i) {
            CScript* script = g_ScriptTable[i];
            if (script != nullptr && script->code != nullptr && script->code->entryOffset == 0) {
                // Script_Perform can return without writing a result, so it begins as a valid
                // value that can be cleared.
                RValue result = RValue_Real(0.0);
                Script_Perform(static_cast<int32_t>(i), global, global, 0, &result, nullptr);
                RValue_Clear(&result);
            }
        }
    }
    return true;
}

bool Script_Perform(int32_t index, CInstance* self, CInstance* other, int32_t argc, RValue* result, RValue* args)
{
    CScript* script = Script_Get(index);
    if (script == nullptr)
        return false;
    CCode* code = script->GetCode();
    // Having no bytecode to run counts as success, and result keeps what the caller put there.
    if (code == nullptr || code->nativeEntry != nullptr || code->bytecode == nullptr || code->bytecode->size == 0)
        return true;
    RValue* savedArgs = g_ScriptArgs;
    int32_t savedCount = g_ScriptArgCount;
    g_ScriptArgs = args;
    g_ScriptArgCount = argc;
    bool ok = Code_ExecuteArgs(self, other, code, result, self != nullptr ? 1 : 0, args != nullptr ? argc : 0, args);
    if (!ok || g_ErrorState.errorFlag) {
        char text[1024];
        // The old message is formatted into a local buffer before it is replaced. When nested runs
        // both see the error, the outer script's line ends up first; text beyond 1023 characters
        // is cut.
        std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(index),
                      g_ErrorState.lastCompileError.c_str());
        g_ErrorState.lastCompileError = text;
    }
    // Runs after failures as well, so the argument values are released on either outcome of the
    // execution.
    for (int32_t i = 0; args != nullptr && i < argc; ++i)
        RValue_Clear(&args[i]);
    g_ScriptArgs = savedArgs;
    g_ScriptArgCount = savedCount;
    return ok;
}
