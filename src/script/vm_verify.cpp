// Structural checks of bytecode before it may run. The interpreter itself
// keeps the value stack inside its block at run time (growth, underflow and
// item-count checks), so the checks here are about what the words name.
#include "script/vm_verify.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "script/code_entry.h"
#include "script/opcodes.h"
#include "script/vm_stack_shape.h"

static bool Fail(std::string* error, int32_t offset, const char* format, long long value)
{
    if (error != nullptr) {
        char text[200];
        char detail[120];
        std::snprintf(detail, sizeof detail, format, value);
        std::snprintf(text, sizeof text, "at byte %d: %s", offset, detail);
        *error = text;
    }
    return false;
}

static bool CheckVariable(uint32_t word, uint32_t operand, const VMVerifyLimits& limits, int32_t offset,
                          std::string* error)
{
    int32_t id = static_cast<int32_t>(operand & 0x0FFFFFFFu);
    // Scope -13 packs a slot and a level count into the id.
    if ((operand & 0x20000000u) != 0 && VM_Imm16(word) == -13)
        return true;
    if (id >= 100000) {
        if (limits.variableIdLimit > 0 && id >= limits.variableIdLimit)
            return Fail(error, offset, "variable id %lld out of range", id);
    } else if (id >= 10000) {
        // Scope -13 packs slot and level numbers into the low bits; any other
        // id between the two ranges names nothing.
        return Fail(error, offset, "variable id %lld names no variable", id);
    } else if (limits.builtinVariableCount > 0 && id >= limits.builtinVariableCount) {
        return Fail(error, offset, "built-in variable %lld out of range", id);
    }
    return true;
}

bool VM_Verify(const uint8_t* code, int32_t size, int32_t entryOffset, const VMVerifyLimits& limits,
               std::string* error)
{
    if (size < 0 || size % 4 != 0)
        return Fail(error, 0, "code length %lld is not a whole number of words", size);
    std::vector<uint8_t> boundary(static_cast<size_t>(size / 4) + 1, 0);
    // First pass: instruction boundaries and operands.
    int32_t off = 0;
    while (off < size) {
        boundary[static_cast<size_t>(off / 4)] = 1;
        uint32_t word;
        std::memcpy(&word, code + off, 4);
        // The interpreter dispatches on the handler bits alone. Packages of the
        // older numbering keep their own class bits after renumbering, so only
        // current-numbering code must use the exact opcode bytes.
        int32_t handler = VM_HandlerIndex(word);
        if (!limits.oldNumbering && std::strcmp(VM_OpcodeName(VM_Opcode(word)), "unknown") == 0)
            return Fail(error, off, "unknown opcode 0x%02llx", VM_Opcode(word));
        int32_t t1 = VM_Type1(word);
        int32_t extra = VM_HasExtraOperand(word) ? g_VMOperandSize[t1] : 0;
        if (off + 4 + extra > size)
            return Fail(error, off, "operand runs past the end of the code (%lld bytes)", extra);
        const uint8_t* operand = code + off + 4;
        int32_t value = 0;
        if (extra == 4)
            std::memcpy(&value, operand, 4);
        if (extra > 0 && t1 == VT_STRING && (value < 0 || value >= limits.stringCount))
            return Fail(error, off, "string index %lld out of range", value);
        if (extra > 0 && t1 == VT_VARIABLE && !CheckVariable(word, static_cast<uint32_t>(value), limits, off, error))
            return false;
        if (handler == H_CALL && extra == 4 && t1 == VT_INT) {
            bool ok;
            if (value >= 0 && value < 100000)
                ok = value < limits.builtinCount;
            else if (value >= 100000 && value < 499999)
                ok = value - 100000 < limits.scriptCount;
            else
                ok = value == 499999 || value >= 500000;
            if (!ok)
                return Fail(error, off, "function index %lld out of range", value);
        }
        off += 4 + extra;
    }
    boundary[static_cast<size_t>(size / 4)] = 1;
    if (entryOffset < 0 || entryOffset > size || entryOffset % 4 != 0 || (size > 0 && entryOffset == size)
        || boundary[static_cast<size_t>(entryOffset / 4)] == 0)
        return Fail(error, entryOffset, "entry offset %lld is not an instruction", entryOffset);
    // Second pass: branch targets.
    for (off = 0; off < size;) {
        uint32_t word;
        std::memcpy(&word, code + off, 4);
        int32_t handler = VM_HandlerIndex(word);
        bool branch = handler == H_B || handler == H_BT || handler == H_BF || handler == H_PUSHENV || handler == H_POPENV;
        bool unwind = handler == H_POPENV && ((word >> 16) & 0xFF) == 0xF0;
        if (branch && !unwind) {
            int64_t target = int64_t(off) + 4 * int64_t(VM_BranchOffset(word));
            if (target < 0 || target > size || boundary[static_cast<size_t>(target / 4)] == 0)
                return Fail(error, off, "branch target %lld is not an instruction of this code", target);
        }
        off += 4 + (VM_HasExtraOperand(word) ? g_VMOperandSize[VM_Type1(word)] : 0);
    }
    // Third pass: items of the kinds each instruction takes, where the stack
    // layout is certain.
    int32_t wrongAt = 0;
    std::string wrong;
    if (VM_FindWrongItem(code, size, entryOffset, &wrongAt, &wrong)) {
        if (error != nullptr)
            *error = "at byte " + std::to_string(wrongAt) + ": " + wrong;
        return false;
    }
    return true;
}

bool Code_VerifyAll(const VMVerifyLimits& limits, std::string* error)
{
    const CodePackageInfo& pkg = Code_Package();
    int32_t count = Code_EntryCount();
    for (int32_t i = 0; i < count; ++i) {
        CodeEntryView view;
        std::string detail;
        bool ok = CodeEntry_Read(pkg, i, &view, &detail);
        if (ok) {
            // Shared blocks are checked from their start, so the entry offset
            // is checked against the whole block's instruction boundaries.
            ok = VM_Verify(view.bytecode, static_cast<int32_t>(view.length), static_cast<int32_t>(view.entryOffset),
                           limits, &detail);
            if (!ok)
                detail = "CODE entry " + std::to_string(i) + " (" + view.name + "): " + detail;
        }
        if (!ok) {
            if (error != nullptr)
                *error = detail;
            return false;
        }
    }
    return true;
}
