// Stack layouts of code at the places its runs end, from each instruction's
// effect on the stack, and the release of what a finished run left there.
// Only instructions whose effect follows from the word alone are known: any
// other (with blocks, JavaScript forms, calls of function values, scopes
// taken from the stack) makes the layout unknown, and nothing is released.
#include "script/vm_stack_shape.h"

#include <cstring>

#include "core/rvalue.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/script.h"
#include "script/vm_exec.h"
#include "script/vm_string_table.h"
#include "script/vm_variable_ops.h"

namespace {

using Stack = std::vector<VMStackItem>;

// Deeper stacks than this are not followed (a loop that pushes each time
// round meets itself with a different stack anyway).
constexpr size_t kMaxItems = 4096;
// Items the layouts of one code may hold in all, so that working them out
// for large code with deep stacks stays cheap: beyond it nothing is known.
constexpr size_t kMaxItemsInAll = size_t{1} << 20;

int32_t ItemSize(VMStackItem item)
{
    switch (item) {
    case VMStackItem::Plain8: return 8;
    case VMStackItem::Value: return 16;
    default: return 4;
    }
}

// The item a typed push leaves, by type; false for types that are no item.
bool ItemOfType(int32_t type, VMStackItem* out)
{
    switch (type) {
    case VT_DOUBLE: case VT_LONG: *out = VMStackItem::Plain8; return true;
    case VT_FLOAT: case VT_INT: case VT_BOOL: *out = VMStackItem::Plain4; return true;
    case VT_VARIABLE: *out = VMStackItem::Value; return true;
    case VT_STRING: *out = VMStackItem::Text; return true;
    default: return false;
    }
}

// Takes the top item, which must be of `type`.
bool Pop(Stack* s, int32_t type)
{
    VMStackItem want;
    if (!ItemOfType(type, &want) || s->empty() || s->back() != want)
        return false;
    s->pop_back();
    return true;
}

bool PopItem(Stack* s, VMStackItem want)
{
    if (s->empty() || s->back() != want)
        return false;
    s->pop_back();
    return true;
}

bool Push(Stack* s, VMStackItem item)
{
    if (s->size() >= kMaxItems)
        return false;
    s->push_back(item);
    return true;
}

// The index and instance a variable operand takes from the stack: only
// forms with the scope in the word, outside the JavaScript scopes.
bool TakeVariableOperands(uint32_t word, const uint8_t* operand, Stack* s)
{
    if (!VM_HasExtraOperand(word))
        return VM_Imm16(word) > -9;
    uint32_t bits;
    std::memcpy(&bits, operand, 4);
    if ((bits & REF_SCOPE_IN_WORD) == 0)
        return false;
    if ((bits & REF_ADD_INSTANCE_BASE) == 0 && VM_Imm16(word) <= -9)
        return false;
    return (bits & REF_NO_INDEX) != 0 || PopItem(s, VMStackItem::Plain4);
}

// The result item of a typed two-operand operation, by the item types.
bool BinaryResult(int32_t right, int32_t left, VMStackItem* out)
{
    auto number = [](int32_t t) { return t == VT_DOUBLE || t == VT_INT || t == VT_LONG; };
    if (right == VT_VARIABLE || left == VT_VARIABLE)
        *out = VMStackItem::Value;
    else if ((right == VT_INT && left == VT_INT) || (right == VT_BOOL && left == VT_BOOL))
        *out = VMStackItem::Plain4;
    else if (number(right) && number(left))
        *out = VMStackItem::Plain8;
    else
        return false;  // a text result depends on the values
    return true;
}

// dup: copies of items of the word's type, which the top items must be.
bool Dup(uint32_t word, Stack* s)
{
    int32_t type = VM_Type1(word);
    uint32_t imm = word & 0xFFFF;
    VMStackItem item;
    if (!ItemOfType(type, &item))
        return false;
    if ((imm & 0x7F00) != 0) {
        // swap mode exchanges values with values: the layout stays
        size_t n = ((imm >> 4) & 0xF) + (imm & 0xF);
        if (type != VT_VARIABLE || n > s->size())
            return false;
        for (size_t i = s->size() - n; i < s->size(); ++i)
            if ((*s)[i] != VMStackItem::Value)
                return false;
        return true;
    }
    // both forms read the n + 1 top items: one copies them all, the other
    // (bit 15) only the lowest of them
    size_t n = imm & 0x7FFF;
    size_t reach = n + 1;
    size_t count = (imm & 0x8000) != 0 ? 1 : n + 1;
    if (reach > s->size())
        return false;
    for (size_t i = s->size() - reach; i < s->size(); ++i)
        if ((*s)[i] != item)
            return false;
    for (size_t i = 0; i < count; ++i)
        if (!Push(s, item))
            return false;
    return true;
}

// call.i: arguments (values) off, one value on. A script without code
// leaves its arguments and puts its 0 below them.
bool Call(uint32_t word, const uint8_t* operand, Stack* s)
{
    if (VM_Type1(word) != VT_INT || !VM_HasExtraOperand(word))
        return false;
    int32_t index;
    std::memcpy(&index, operand, 4);
    int32_t argc = word & 0xFFFF;
    bool argumentsStay = false;
    if (index == FUNCTION_SCRIPT_EXECUTE || index < 0) {
        return false;  // which script runs is a value
    } else if (index >= FUNCTION_SCRIPT_BASE && index < FUNCTION_EXTENSION_BASE) {
        CScript* script = Script_Get(index - FUNCTION_SCRIPT_BASE);
        CCode* code = script != nullptr ? script->GetCode() : nullptr;
        if (script == nullptr)
            return false;
        argumentsStay = code == nullptr || code->bytecode == nullptr || code->bytecode->size <= 0;
    }
    if (static_cast<size_t>(argc) > s->size())
        return false;
    for (size_t i = s->size() - static_cast<size_t>(argc); i < s->size(); ++i)
        if ((*s)[i] != VMStackItem::Value)
            return false;
    // a script without code puts its 0 on top of the arguments, which stay
    if (!argumentsStay)
        s->resize(s->size() - static_cast<size_t>(argc));
    return Push(s, VMStackItem::Value);
}

enum class Flow { Next, Branch, BranchOrNext, End, Unknown };

// The effect of the instruction `word` on the stack and where it goes.
Flow Apply(uint32_t word, const uint8_t* operand, Stack* s)
{
    const int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    const bool typedMode = VM_Mode(word) == 0;
    VMStackItem item;
    auto next = [](bool ok) { return ok ? Flow::Next : Flow::Unknown; };
    if (word >= 0xFF000000u)  // break words: only the array-index check is known
        return next((word & 0xFFFF) == 0xFFFF);
    switch (VM_HandlerIndex(word)) {
    case H_PUSH:
        if (t1 == VT_VARIABLE)
            return next(TakeVariableOperands(word, operand, s) && Push(s, VMStackItem::Value));
        if (t1 == VT_DSTRING)
            return next(Push(s, VMStackItem::Text));
        if (t1 == VT_ERROR)
            return next(Push(s, VMStackItem::Plain4));
        return next(!ItemOfType(t1, &item) || Push(s, item));
    case H_PUSHLOC: case H_PUSHGLB: case H_PUSHBLTN:
        return next(Push(s, VMStackItem::Value));
    case H_PUSHI:
        return next(Push(s, VMStackItem::Plain4));
    case H_POP:
        if (t1 == VT_INT)
            return next(Pop(s, t2) && TakeVariableOperands(word, operand, s));
        return next(t1 == VT_VARIABLE && TakeVariableOperands(word, operand, s) && Pop(s, t2));
    case H_DUP:
        return next(Dup(word, s));
    case H_CONV:
        return next((VM_Mode(word) & 3) == 0 && Pop(s, t1) && ItemOfType(t2, &item) && Push(s, item));
    case H_MUL: case H_DIV: case H_REM: case H_MOD: case H_ADD: case H_SUB:
    case H_AND: case H_OR: case H_XOR: case H_SHL: case H_SHR:
        return next(typedMode && Pop(s, t1) && Pop(s, t2) && BinaryResult(t1, t2, &item) && Push(s, item));
    case H_NEG: case H_NOT:
        return next(typedMode && ItemOfType(t1, &item) && !s->empty() && s->back() == item);
    case H_SET:
        return next(VM_Mode(word) < 7 && Pop(s, t1) && Pop(s, t2) && Push(s, VMStackItem::Plain4));
    case H_B:
        return Flow::Branch;
    case H_BT: case H_BF:
        return PopItem(s, VMStackItem::Plain4) ? Flow::BranchOrNext : Flow::Unknown;
    case H_CALL:
        return next(Call(word, operand, s));
    case H_RET:
        // ret.e returns undefined, pushed first
        if (((word >> 16) & 0xFF) == 0x0F && !Push(s, VMStackItem::Value))
            return Flow::Unknown;
        return Flow::End;
    case H_EXIT:
        return Flow::End;
    case H_POPZ:
        return next(!ItemOfType(t1, &item) || PopItem(s, item));
    default:
        return Flow::Unknown;
    }
}

}  // namespace

bool VM_StacksAtEnds(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset,
                     std::vector<std::vector<VMStackItem>>* ends)
{
    ends->clear();
    if (codeData == nullptr || codeSize <= 0 || codeSize % 4 != 0 || entryOffset < 0 || entryOffset > codeSize ||
        entryOffset % 4 != 0)
        return false;
    // The stack at each word (and at the end of the code), once known.
    const size_t words = static_cast<size_t>(codeSize / 4);
    std::vector<Stack> at(words + 1);
    std::vector<bool> known(words + 1, false);
    std::vector<size_t> work;
    size_t held = 0;
    auto reach = [&](int64_t pc, const Stack& s) {
        if (pc < 0 || pc > codeSize || pc % 4 != 0)
            return false;
        size_t w = static_cast<size_t>(pc / 4);
        if (known[w])
            return at[w] == s;
        held += s.size();
        if (held > kMaxItemsInAll)
            return false;
        known[w] = true;
        at[w] = s;
        work.push_back(w);
        return true;
    };
    reach(entryOffset, Stack{});
    while (!work.empty()) {
        size_t w = work.back();
        work.pop_back();
        const int32_t pc = static_cast<int32_t>(w * 4);
        if (pc == codeSize) {
            ends->push_back(at[w]);
            continue;
        }
        uint32_t word;
        std::memcpy(&word, codeData + pc, 4);
        int32_t extra = VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0;
        if (pc + 4 + extra > codeSize)
            return false;
        Stack s = at[w];
        switch (Apply(word, codeData + pc + 4, &s)) {
        case Flow::Next:
            if (!reach(pc + 4 + extra, s))
                return false;
            break;
        case Flow::Branch:
            if (!reach(pc + 4 * int64_t{VM_BranchOffset(word)}, s))
                return false;
            break;
        case Flow::BranchOrNext:
            if (!reach(pc + 4 * int64_t{VM_BranchOffset(word)}, s) || !reach(pc + 4 + extra, s))
                return false;
            break;
        case Flow::End:
            ends->push_back(s);
            break;
        case Flow::Unknown:
            return false;
        }
    }
    return true;
}

void VM_ReleaseLeftItems(VMExec* ctx, uint8_t* sp, int32_t taken)
{
    const int64_t total = ctx->framePointer - sp;
    if (ctx->code == nullptr || total <= taken)
        return;
    std::vector<Stack> ends;
    if (!VM_StacksAtEnds(ctx->codeData, ctx->codeSize, ctx->code->entryOffset, &ends))
        return;
    // The ends whose stack fits what is there, less the item the result
    // took, must all tell the same layout.
    const Stack* left = nullptr;
    Stack rest;
    for (Stack& end : ends) {
        int64_t bytes = 0;
        for (VMStackItem item : end)
            bytes += ItemSize(item);
        if (bytes != total)
            continue;
        if (taken > 0) {
            if (end.empty() || ItemSize(end.back()) != taken)
                return;
            end.pop_back();
        }
        if (left != nullptr && *left != end)
            return;
        left = &end;
    }
    if (left == nullptr)
        return;
    // Bottom first: the bottom item lies right below the base frame.
    uint8_t* at = ctx->framePointer;
    for (VMStackItem item : *left) {
        at -= ItemSize(item);
        if (item == VMStackItem::Value) {
            RValue v = VM_LoadValue(at);
            if (RValue_NeedsFree(v))
                RValue_Free(&v);
            VM_StoreValue(at, RValue_Undefined());
        } else if (item == VMStackItem::Text) {
            RefString_Free(VMStr_Take(VM_Load<uint32_t>(at)));
            VM_Store<uint32_t>(at, 0u);
        }
    }
}
