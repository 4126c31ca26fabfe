// Debugger watches: code patched with the game's numbers, verified and run on a budget.
#include "debug/debug_watch.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/game_header.h"
#include "core/console.h"
#include "debug/debug_breakpoints.h"
#include "debug/debug_dumps.h"
#include "js/js_exception.h"
#include "script/builtin_variables.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/script.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"
#include "script/vm_handlers.h"
#include "script/vm_string_table.h"
#include "script/vm_verify.h"
#include "world/instance.h"

namespace {

// Fewest bytes of a watch record: id, six counts and lengths.
constexpr size_t kWatchRecordMin = 28;
// The break patch written over the word before each patch offset.
constexpr uint32_t kWatchBreakPatch = 0xC0070000u;

struct WatchReference {
    std::string name;
    std::vector<uint32_t> offsets;
};

struct WatchRecord {
    uint32_t id = 0;
    std::vector<uint8_t> code;
    std::vector<WatchReference> variables;
    std::vector<WatchReference> functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> breaks;
};

CInstance* s_watchInstance = nullptr;
int64_t s_budgetLeft = 0;
bool s_budgetOut = false;

bool ReadWatchReferences(DebugReader& args, std::vector<WatchReference>* out)
{
    uint32_t n = 0;
    if (!args.U32(&n) || !args.Fits(n, 8))
        return false;
    for (uint32_t r = 0; r < n; ++r) {
        WatchReference ref;
        uint32_t offsets = 0;
        if (!args.Text(&ref.name) || !args.U32(&offsets) || !args.Fits(offsets, 4))
            return false;
        ref.offsets.resize(offsets);
        for (uint32_t& at : ref.offsets)
            args.U32(&at);
        out->push_back(std::move(ref));
    }
    return true;
}

// False when the request runs short.
bool ReadWatchRecord(DebugReader& args, WatchRecord* w)
{
    std::vector<uint8_t> expression;
    uint32_t codeSize = 0;
    if (!args.U32(&w->id) || !args.Bytes(&expression) || !args.U32(&codeSize) || !args.Fits(codeSize, 1))
        return false;
    args.Raw(codeSize, &w->code);
    if (!ReadWatchReferences(args, &w->variables) || !ReadWatchReferences(args, &w->functions))
        return false;
    uint32_t strings = 0;
    if (!args.U32(&strings) || !args.Fits(strings, 4))
        return false;
    w->strings.resize(strings);
    for (std::string& text : w->strings)
        if (!args.Text(&text))
            return false;
    uint32_t breaks = 0;
    if (!args.U32(&breaks) || !args.Fits(breaks, 4))
        return false;
    w->breaks.resize(breaks);
    for (uint32_t& at : w->breaks)
        args.U32(&at);
    return args.Ok();
}

// The word at `at` when it is 4-aligned and inside the code, else null.
uint8_t* WatchWord(std::vector<uint8_t>& code, int64_t at)
{
    if (at < 0 || at % 4 != 0 || at + 4 > static_cast<int64_t>(code.size()))
        return nullptr;
    return code.data() + at;
}

// Writes the game's numbers into the code; false when an offset falls
// outside the code or a name is unknown. Names are looked up, never added.
bool PatchWatch(WatchRecord& w)
{
    for (const WatchReference& ref : w.variables) {
        int32_t id = Variable_FindInScope(ref.name.c_str(), -1);
        if (id < 0)
            id = Variable_FindInScope(ref.name.c_str(), -5);
        if (id < 0)
            return false;
        for (uint32_t k : ref.offsets) {
            uint8_t* p = WatchWord(w.code, int64_t(k) + 4);
            if (p == nullptr)
                return false;
            uint32_t word = VM_Load<uint32_t>(p);
            VM_Store<uint32_t>(p, (word & 0xF0000000u) | ((static_cast<uint32_t>(id) + 1) & 0x0FFFFFFFu));
        }
    }
    for (const WatchReference& ref : w.functions) {
        int32_t index = -1;
        if (!Function_Find(ref.name.c_str(), &index) || index < 0)
            return false;
        for (uint32_t k : ref.offsets) {
            uint8_t* p = WatchWord(w.code, int64_t(k) + 4);
            if (p == nullptr)
                return false;
            VM_Store<int32_t>(p, index);
        }
    }
    for (uint32_t k : w.breaks) {
        uint8_t* p = WatchWord(w.code, int64_t(k) - 4);
        if (p == nullptr)
            return false;
        VM_Store<uint32_t>(p, kWatchBreakPatch);
    }
    return true;
}

// Break words other than the array-index check would stop in the
// debugger's own request.
bool HasBreakWord(const std::vector<uint8_t>& code)
{
    for (size_t at = 0; at + 4 <= code.size();) {
        uint32_t word = VM_Load<uint32_t>(code.data() + at);
        if ((word >> 24) == 0xFFu && (word & 0xFFFFu) != 0xFFFFu)
            return true;
        at += 4 + (VM_HasExtraOperand(word) ? static_cast<size_t>(g_VMOperandSize[VM_Type1(word)]) : 0);
    }
    return false;
}

bool VerifyWatch(const WatchRecord& w)
{
    VMVerifyLimits limits;
    limits.stringCount = VM_PackageStringCount();
    limits.builtinCount = Function_GetCount();
    limits.scriptCount = Script_Count();
    limits.builtinVariableCount = g_BuiltinVariableCount;
    limits.oldNumbering = !Game_Header().newLayouts;
    std::string error;
    if (HasBreakWord(w.code))
        error = "break word in the code";
    else if (VM_Verify(w.code.data(), static_cast<int32_t>(w.code.size()), 0, limits, &error))
        return true;
    DebugConsole->Output("Watch %u: %s\n", w.id, error.c_str());
    return false;
}

VMDebugAction WatchBudget(VMExec*)
{
    if (s_budgetLeft-- > 0)
        return VMDebugAction::Run;
    s_budgetOut = true;
    return VMDebugAction::End;
}

// Runs the verified code as "watch" for the stopped code's self, other and
// locals (or a private instance when no code runs); false when it failed.
bool RunWatch(WatchRecord& w, RValue* result)
{
    VMBuffer buffer;
    buffer.data = w.code.data();
    buffer.size = static_cast<int32_t>(w.code.size());
    CCode code("watch", &buffer, 0);
    VMExec* stopped = Debug_PausedContext();
    CInstance* self = stopped != nullptr ? stopped->self : nullptr;
    CInstance* other = stopped != nullptr ? stopped->other : nullptr;
    if (self == nullptr) {
        if (s_watchInstance == nullptr)
            s_watchInstance = new CInstance(0, 0, 0, 0, false);
        self = s_watchInstance;
    }
    if (other == nullptr)
        other = self;
    std::vector<const char*> texts;
    for (const std::string& text : w.strings)
        texts.push_back(text.c_str());
    VM_SetDebugStrings(texts.data(), static_cast<int32_t>(texts.size()));

    // Errors are trapped for the run and leave the game's error state as it
    // was. So does an exception the watch throws: the stopped code may sit in
    // a try block, whose catch must not take it.
    JSExceptionState savedException = JS_ExceptionKeep();
    const bool savedTrapped = g_ErrorState.trapped, savedDisplay = g_ErrorState.displayErrors,
               savedFlag = g_ErrorState.errorFlag;
    std::string savedLast = g_ErrorState.lastCompileError;
    auto savedCheck = g_VMState.debugStepCheck;
    g_ErrorState.trapped = true;
    g_ErrorState.displayErrors = false;
    g_ErrorState.errorFlag = false;
    s_budgetLeft = DEBUG_WATCH_BUDGET;
    s_budgetOut = false;
    g_VMState.debugStepCheck = WatchBudget;
    VM_Execute(&code, self, other, result, stopped != nullptr ? stopped->locals : nullptr, 0, nullptr, 0, nullptr);
    g_VMState.debugStepCheck = savedCheck;
    bool failed = g_ErrorState.errorFlag || s_budgetOut || JS_ExceptionUnwinding();
    // A watch that exhausted the native stack ends there: the stopped code
    // below it goes on.
    if (g_VMState.stackExhausted)
        VM_EndStackExhaustion();
    JS_ExceptionPutBack(savedException);
    g_ErrorState.trapped = savedTrapped;
    g_ErrorState.displayErrors = savedDisplay;
    g_ErrorState.errorFlag = savedFlag;
    g_ErrorState.lastCompileError = std::move(savedLast);
    VM_SetDebugStrings(nullptr, 0);
    return !failed;
}

}  // namespace

DebugReadResult Debug_Watches(DebugReader& args, DebugWriter& out)
{
    uint32_t n = 0;
    if (!args.U32(&n) || !args.Fits(n, kWatchRecordMin))
        return DebugReadResult::Short;
    // Every record is read before any runs: a short request answers nothing.
    std::vector<WatchRecord> records(n);
    for (WatchRecord& w : records)
        if (!ReadWatchRecord(args, &w))
            return DebugReadResult::Short;
    out.U32(n);
    for (WatchRecord& w : records) {
        RValue result = RValue_Undefined();
        if (!PatchWatch(w) || !VerifyWatch(w) || !RunWatch(w, &result)) {
            RValue_Clear(&result);
            result = RValue_String("Unable to evaluate");
        }
        out.U32(w.id);
        VMDebug_WriteRValue(out, result);
        RValue_Clear(&result);
    }
    return DebugReadResult::Done;
}

void Debug_FreeWatchInstance()
{
    delete s_watchInstance;
    s_watchInstance = nullptr;
}
