// Stack layouts of code at the places its runs end, from each instruction's
// effect on the stack, and the release of what a finished run left there.
// Only instructions whose effect follows from the word alone are known: any
// other (with blocks, JavaScript forms, calls of function values, scopes
// taken from the stack) makes the layout unknown, and nothing is released.
#include "script/vm_stack_shape.h"

#include <cstring>
#include <string>
#include <utility>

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

// Where an instruction takes an item other than its type says (or one the
// stack does not hold), the kind it wanted; null while none was wrong.
thread_local const char* t_wrong = nullptr;
thread_local const char* t_found = nullptr;  ///< the kind found instead; null: none left
// Set while code is checked before it runs: scripts may still get their
// code then, so what a call of one leaves is not known.
thread_local bool t_checking = false;

const char* ItemName(VMStackItem item)
{
    switch (item) {
    case VMStackItem::Plain4: return "a 4-byte item";
    case VMStackItem::Plain8: return "an 8-byte item";
    case VMStackItem::Value: return "a value";
    default: return "a text";
    }
}

// Records that `want` was taken where the stack holds `found`. A take from
// the run's empty stack is not recorded: the run reports it as its own
// error, reading nothing it should not.
bool Wrong(VMStackItem want, const VMStackItem* found)
{
    t_wrong = found != nullptr ? ItemName(want) : nullptr;
    t_found = found != nullptr ? ItemName(*found) : nullptr;
    return false;
}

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

int64_t StackBytes(const Stack& s)
{
    int64_t bytes = 0;
    for (VMStackItem item : s)
        bytes += ItemSize(item);
    return bytes;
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

bool PopItem(Stack* s, VMStackItem want)
{
    if (s->empty() || s->back() != want)
        return Wrong(want, s->empty() ? nullptr : &s->back());
    s->pop_back();
    return true;
}

// Takes the top item, which must be of `type`.
bool Pop(Stack* s, int32_t type)
{
    VMStackItem want;
    return ItemOfType(type, &want) && PopItem(s, want);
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
        if (argumentsStay && t_checking)
            return false;
    }
    if (static_cast<size_t>(argc) > s->size())
        return Wrong(VMStackItem::Value, nullptr);
    for (size_t i = s->size() - static_cast<size_t>(argc); i < s->size(); ++i)
        if ((*s)[i] != VMStackItem::Value)
            return Wrong(VMStackItem::Value, &(*s)[i]);
    // a script without code puts its 0 on top of the arguments, which stay
    if (!argumentsStay)
        s->resize(s->size() - static_cast<size_t>(argc));
    return Push(s, VMStackItem::Value);
}

enum class Flow { Next, Branch, BranchOrNext, End, Unknown, Wrong };

// Where a run ends without a typed result (exit, the end of the code), the
// top 16 bytes, when there are that many, are taken as its value: a text
// handle there is no value. (A script's exit takes nothing, so what it leaves
// is still released; only the check before running refuses such an end.)
bool EndsWithValueOrNone(const Stack& s)
{
    if (!t_checking)
        return true;
    if (StackBytes(s) < 16 || s.back() != VMStackItem::Text)
        return true;
    return Wrong(VMStackItem::Value, &s.back());
}

// The effect of the instruction `word` on the stack and where it goes.
Flow ApplyKnown(uint32_t word, const uint8_t* operand, Stack* s)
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
        return next(typedMode && ItemOfType(t1, &item) && PopItem(s, item) && Push(s, item));
    case H_SET:
        return next(VM_Mode(word) < 7 && Pop(s, t1) && Pop(s, t2) && Push(s, VMStackItem::Plain4));
    case H_B:
        return Flow::Branch;
    case H_BT: case H_BF:
        return PopItem(s, VMStackItem::Plain4) ? Flow::BranchOrNext : Flow::Unknown;
    case H_CALL:
        return next(Call(word, operand, s));
    case H_RET: {
        // ret.e returns undefined, pushed first; a typed ret returns an item
        // of its type, which must be on top
        const int32_t type = (word >> 16) & 0xFF;
        if (type == 0x0F && !Push(s, VMStackItem::Value))
            return Flow::Unknown;
        if (type != 0x0F && ItemOfType(type, &item) && (s->empty() || s->back() != item))
            return Wrong(item, s->empty() ? nullptr : &s->back()) ? Flow::End : Flow::Unknown;
        return Flow::End;
    }
    case H_EXIT:
        return EndsWithValueOrNone(*s) ? Flow::End : Flow::Unknown;
    case H_POPZ:
        return next(!ItemOfType(t1, &item) || PopItem(s, item));
    default:
        return Flow::Unknown;
    }
}

// The instruction's name with the types it is written with ("popz.v").
std::string Mnemonic(uint32_t word)
{
    std::string text = VM_OpcodeName(VM_Opcode(word));
    switch (VM_HandlerIndex(word)) {
    case H_BT: case H_BF: case H_CALL:
        return text;
    case H_CONV: case H_POP: case H_SET: case H_MUL: case H_DIV: case H_REM: case H_MOD: case H_ADD: case H_SUB:
    case H_AND: case H_OR: case H_XOR: case H_SHL: case H_SHR:
        return text + VM_TypeSuffix(VM_Type1(word)) + VM_TypeSuffix(VM_Type2(word));
    default:
        return text + VM_TypeSuffix(VM_Type1(word));
    }
}

// Apply, telling an instruction that takes the wrong item (Wrong) from one
// whose effect is not known here (Unknown).
Flow Apply(uint32_t word, const uint8_t* operand, Stack* s)
{
    t_wrong = nullptr;
    Flow flow = ApplyKnown(word, operand, s);
    return flow == Flow::Unknown && t_wrong != nullptr ? Flow::Wrong : flow;
}

}  // namespace

namespace {

// A walk over the code from its entry, following each path with the stack
// it holds. Where `doubts` is null the walk stops at the first doubt (an
// unknown effect, paths meeting with different stacks, a wrong item);
// otherwise it goes on along the other paths and records, per word, a doubt
// that makes the stacks from there on uncertain, and the wrong items found.
struct WalkDoubts {
    std::vector<uint8_t> after;  ///< 1: the stacks after this word are not known
    std::vector<uint8_t> at;     ///< 1: the stack at this word is not known
    std::vector<std::pair<int32_t, std::string>> wrong;  ///< offset, what is wrong there
};

bool Walk(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset, std::vector<Stack>* ends,
          WalkDoubts* doubts)
{
    if (codeData == nullptr || codeSize <= 0 || codeSize % 4 != 0 || entryOffset < 0 || entryOffset > codeSize ||
        entryOffset % 4 != 0)
        return false;
    // The stack at each word (and at the end of the code), once known.
    const size_t words = static_cast<size_t>(codeSize / 4);
    std::vector<Stack> at(words + 1);
    std::vector<bool> known(words + 1, false);
    std::vector<size_t> work;
    size_t held = 0;
    if (doubts != nullptr) {
        doubts->after.assign(words + 1, 0);
        doubts->at.assign(words + 1, 0);
    }
    auto reach = [&](int64_t pc, const Stack& s) {
        if (pc < 0 || pc > codeSize || pc % 4 != 0)
            return false;
        size_t w = static_cast<size_t>(pc / 4);
        if (known[w]) {
            if (at[w] == s)
                return true;
            if (doubts == nullptr)
                return false;
            doubts->at[w] = 1;
            return true;
        }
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
        Stack s = at[w];
        uint32_t word = 0;
        int32_t extra = 0;
        Flow flow = Flow::End;
        t_wrong = nullptr;
        if (pc < codeSize) {
            std::memcpy(&word, codeData + pc, 4);
            extra = VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0;
            if (pc + 4 + extra > codeSize)
                return false;
            flow = Apply(word, codeData + pc + 4, &s);
        } else if (!EndsWithValueOrNone(s)) {
            flow = Flow::Wrong;
        }
        switch (flow) {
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
            if (ends != nullptr)
                ends->push_back(s);
            break;
        case Flow::Wrong:
            if (doubts != nullptr) {
                std::string what = pc < codeSize ? Mnemonic(word) : std::string("the end of the code");
                what += std::string(" takes ") + t_wrong + " but ";
                what += std::string("finds ") + t_found;
                doubts->wrong.emplace_back(pc, what);
            }
            [[fallthrough]];
        case Flow::Unknown:
            if (doubts == nullptr)
                return false;
            doubts->after[w] = 1;
            break;
        }
    }
    return true;
}

}  // namespace

bool VM_StacksAtEnds(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset,
                     std::vector<std::vector<VMStackItem>>* ends)
{
    ends->clear();
    return Walk(codeData, codeSize, entryOffset, ends, nullptr);
}

bool VM_FindWrongItem(const uint8_t* codeData, int32_t codeSize, int32_t entryOffset, int32_t* offset,
                      std::string* what)
{
    WalkDoubts doubts;
    t_checking = true;
    bool walked = Walk(codeData, codeSize, entryOffset, nullptr, &doubts);
    t_checking = false;
    if (!walked || doubts.wrong.empty())
        return false;
    // Every word a doubt can reach has an uncertain stack: follow each
    // word's possible successors from the doubts.
    const size_t words = static_cast<size_t>(codeSize / 4);
    std::vector<uint8_t> uncertain(doubts.at);
    std::vector<size_t> work;
    auto mark = [&](int64_t pc) {
        if (pc < 0 || pc > codeSize || pc % 4 != 0)
            return;
        size_t w = static_cast<size_t>(pc / 4);
        if (uncertain[w] == 0) {
            uncertain[w] = 1;
            work.push_back(w);
        }
    };
    auto successors = [&](size_t w) {
        const int32_t pc = static_cast<int32_t>(w * 4);
        if (pc >= codeSize)
            return;
        uint32_t word;
        std::memcpy(&word, codeData + pc, 4);
        int32_t extra = VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0;
        mark(pc + 4 + extra);
        int32_t handler = VM_HandlerIndex(word);
        if (handler == H_B || handler == H_BT || handler == H_BF || handler == H_PUSHENV || handler == H_POPENV)
            mark(pc + 4 * int64_t{VM_BranchOffset(word)});
    };
    for (size_t w = 0; w <= words; ++w) {
        if (doubts.after[w] != 0)
            successors(w);
        if (doubts.at[w] != 0)
            work.push_back(w);
    }
    while (!work.empty()) {
        size_t w = work.back();
        work.pop_back();
        successors(w);
    }
    const std::pair<int32_t, std::string>* first = nullptr;
    for (const auto& wrong : doubts.wrong)
        if (uncertain[static_cast<size_t>(wrong.first / 4)] == 0 && (first == nullptr || wrong.first < first->first))
            first = &wrong;
    if (first == nullptr)
        return false;
    *offset = first->first;
    *what = first->second;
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
        if (StackBytes(end) != total)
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
