// Whether a function's call may free its locals and Arguments at return, decided per code.
#include "js/js_call_scope.h"

#include <cstring>
#include <vector>

#include "script/code.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_variable_ops.h"

namespace {

struct Calls {
    int32_t scriptRef = -1;
    int32_t tryHook = -1;
};

// A variable operand that may reach the locals' slot 0 (the Arguments
// object) or an argument of an enclosing function. A scope taken from the
// stack could be any of them.
bool ReachesCallObjects(uint32_t word, int32_t handler, uint32_t bits)
{
    int32_t id = static_cast<int32_t>(bits & REF_ID_MASK);
    if (handler == H_PUSHLOC)
        return id == VARIABLE_ID_BASE;
    if (handler == H_PUSHGLB || handler == H_PUSHBLTN)
        return false;
    if ((bits & REF_SCOPE_IN_WORD) == 0)
        return id == VARIABLE_ID_BASE || id < VARIABLE_ID_BASE;
    if ((bits & REF_ADD_INSTANCE_BASE) != 0)
        return false;
    int32_t scope = VM_Imm16(word);
    if (scope == SCOPE_OUTER_ARGUMENT)
        return true;
    return id == VARIABLE_ID_BASE && (scope == SCOPE_LOCAL || scope == SCOPE_LOCAL_OR_SELF || scope == SCOPE_LOCALS_CHAIN);
}

enum class Step { Next, Keep, Odd };

// Looks at the instruction at off; `size` its length in bytes.
Step Inspect(const uint8_t* code, int32_t limit, int32_t off, const Calls& calls, bool* tries, int32_t* size)
{
    if (off < 0 || off % 4 != 0 || off + 4 > limit)
        return Step::Odd;
    uint32_t word;
    std::memcpy(&word, code + off, 4);
    int32_t extra = VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0;
    if (off + 4 + extra > limit)
        return Step::Odd;
    *size = 4 + extra;
    int32_t handler = VM_HandlerIndex(word);
    if (extra != 4)
        return Step::Next;
    uint32_t operand;
    std::memcpy(&operand, code + off + 4, 4);
    if (VM_Type1(word) == VT_VARIABLE && ReachesCallObjects(word, handler, operand))
        return Step::Keep;
    if (handler == H_CALL && VM_Type1(word) == VT_INT) {
        auto index = static_cast<int32_t>(operand);
        if (index == calls.scriptRef)
            return Step::Keep;
        if (index == calls.tryHook)
            *tries = true;
    }
    return Step::Next;
}

// Every instruction of the block, in order.
bool WholeBlockKeeps(const uint8_t* code, int32_t limit, const Calls& calls)
{
    bool tries = false;
    for (int32_t off = 0, size = 0; off < limit; off += size)
        if (Inspect(code, limit, off, calls, &tries, &size) != Step::Next)
            return true;
    return false;
}

// The instructions reachable from the entry by falling through and
// branching. A try block's handlers are reached only through the exception,
// so code that hooks one is judged by its whole block.
bool KeepsCallObjects(const uint8_t* code, int32_t limit, int32_t entry, const Calls& calls)
{
    std::vector<uint8_t> seen(static_cast<size_t>(limit / 4) + 1, 0);
    std::vector<int32_t> todo{entry};
    bool tries = false;
    while (!todo.empty()) {
        int32_t off = todo.back();
        todo.pop_back();
        if (off == limit)
            continue;  // running off the end returns
        if (off >= 0 && off < limit && off % 4 == 0 && seen[static_cast<size_t>(off / 4)] != 0)
            continue;
        int32_t size = 0;
        if (Inspect(code, limit, off, calls, &tries, &size) != Step::Next)
            return true;
        seen[static_cast<size_t>(off / 4)] = 1;
        uint32_t word;
        std::memcpy(&word, code + off, 4);
        int32_t handler = VM_HandlerIndex(word);
        int32_t target = off + 4 * VM_BranchOffset(word);
        switch (handler) {
        case H_RET: case H_EXIT: break;
        case H_B: todo.push_back(target); break;
        case H_BT: case H_BF: case H_PUSHENV: case H_POPENV:
            if (!(handler == H_POPENV && ((word >> 16) & 0xFF) == 0xF0))  // unwinding form: no target
                todo.push_back(target);
            todo.push_back(off + size);
            break;
        default: todo.push_back(off + size); break;
        }
    }
    return tries && WholeBlockKeeps(code, limit, calls);
}

Calls FindCalls()
{
    Calls calls;
    Function_Find("@@script_ref@@", &calls.scriptRef);
    Function_Find("@@try_hook@@", &calls.tryHook);
    return calls;
}

int8_t Decide(const CCode* code, const Calls& calls)
{
    const VMBuffer* b = code->bytecode;
    if (b == nullptr || b->data == nullptr || b->size <= 0)
        return 0;
    return KeepsCallObjects(b->data, b->size, code->entryOffset, calls) ? 0 : 1;
}

}  // namespace

bool JS_DecideCallObjects(CCode* code)
{
    code->jsCallObjectsFreeable = Decide(code, FindCalls());
    return code->jsCallObjectsFreeable > 0;
}

void JS_CheckCallObjects()
{
    Calls calls = FindCalls();
    for (CCode* code = Code_ListHead(); code != nullptr; code = code->next)
        code->jsCallObjectsFreeable = Decide(code, calls);
}
