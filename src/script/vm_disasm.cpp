// Disassembly listing: "%08x : " offset, the bytes, the mnemonic with its
// type suffixes at column 36 and the operand at column 46.
#include "script/vm_disasm.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/vm_string_table.h"

// Turns bytecode into text, one line per instruction. VM_Disassemble walks the buffer by feeding
// each returned offset into the next VM_DisassembleInstruction call, which appends its line to the
// shared output string. The first word decides everything else: operand length, type suffixes and
// how the operand is printed. Variable names come through this hook, and while it is null
// variables print as $unknown$.
const char* (*g_VMDisasmVariableName)(int32_t scope, int32_t id) = nullptr;

static void PadTo(std::string* line, size_t column)
{
    if (line->size() < column)
        line->append(column - line->size(), ' ');
}

// A null buffer returns 0; a negative offset, or fewer than 4 bytes left, returns the buffer size
// and appends nothing, which ends the caller's loop.
int32_t VM_DisassembleInstruction(const char*, const VMBuffer* bytecode, int32_t offset, std::string* out)
{
    if (bytecode == nullptr || offset < 0 || offset + 4 > bytecode->size)
        return bytecode != nullptr ? bytecode->size : 0;
    const uint8_t* p = bytecode->data + offset;
    uint32_t word;
    std::memcpy(&word, p, 4);
    uint8_t op = VM_Opcode(word);
    int32_t t1 = VM_Type1(word), t2 = VM_Type2(word);
    int32_t extra = VM_HasExtraOperand(word) ? g_VMOperandSize[t1] : 0;
    // Dropping a truncated operand keeps the byte dump and the operand reads inside the buffer.
    if (offset + 4 + extra > bytecode->size)
        extra = 0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%08x : ", static_cast<unsigned>(offset));
    std::string line = buf;
    for (int32_t i = 0; i < 4 + extra; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", p[i]);
        line += buf;
    }
    // The longest dump still fits: 11 characters of offset plus 24 hex digits for 12 bytes make
    // 35.
    PadTo(&line, 36);
    line += VM_OpcodeName(op);
    // Bit 0x20 set means no suffix; with it clear, bit 0x80 selects one suffix instead of two.
    if ((op & 0xA0) == 0x80) {
        line += VM_TypeSuffix(t1);
    } else if ((op & 0xA0) == 0) {
        line += VM_TypeSuffix(t1);
        line += VM_TypeSuffix(t2);
    }
    PadTo(&line, 46);
    const uint8_t* operand = p + 4;
    if (extra > 0) {
        switch (t1) {
        case VT_DOUBLE: { double d; std::memcpy(&d, operand, 8); std::snprintf(buf, sizeof buf, "%f", d); line += buf; break; }
        case VT_FLOAT: { float f; std::memcpy(&f, operand, 4); std::snprintf(buf, sizeof buf, "%f", double(f)); line += buf; break; }
        case VT_INT: {
            int32_t v; std::memcpy(&v, operand, 4);
            // Only call operands below 100000 are looked up; those without an entry print as
            // numbers.
            const BuiltinFunctionEntry* e = op == OP_CALL && v < 100000 ? Function_GetEntryRecord(v) : nullptr;
            if (e != nullptr)
                line += e->name;
            else
                line += std::to_string(v);
            break;
        }
        case VT_LONG: { int64_t v; std::memcpy(&v, operand, 8); std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v)); line += buf; break; }
        case VT_BOOL: { int32_t v; std::memcpy(&v, operand, 4); line += v == 1 ? "true" : "false"; break; }
        case VT_VARIABLE: {
            uint32_t v; std::memcpy(&v, operand, 4);
            const char* name = nullptr;
            if ((v & 0x20000000u) != 0 && g_VMDisasmVariableName != nullptr) {
                // With a 16-bit field of 3 and v = 0x60000005, the hook gets scope 100003 and id
                // 5.
                int32_t scope = VM_Imm16(word) + ((v & 0x40000000u) != 0 ? 100000 : 0);
                name = g_VMDisasmVariableName(scope, static_cast<int32_t>(v & 0x0FFFFFFFu));
            }
            line += "$";
            line += name != nullptr ? name : "unknown";
            line += "$";
            break;
        }
        case VT_STRING: case VT_DSTRING: {
            int32_t v; std::memcpy(&v, operand, 4);
            const char* text = t1 == VT_STRING ? VM_PackageString(v) : VM_DebugString(v);
            line += "\"";
            line += text != nullptr ? text : "";
            line += "\"";
            break;
        }
        default: break;
        }
    } else if (t1 == VT_ERROR && VM_HasExtraOperand(word)) {
        line += std::to_string(VM_Imm16(word));
    } else if ((op & 0x20) != 0 && VM_IsBranch(op)) {
        // Branch offsets count words from the branch itself: -4 at 0x20 gives 0x10.
        std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(offset + 4 * VM_BranchOffset(word)));
        line += buf;
    }
    *out += line + "\n";
    return offset + 4 + extra;
}

std::string VM_Disassemble(const char* codeName, const VMBuffer* bytecode)
{
    std::string out;
    if (bytecode == nullptr)
        return out;
    // Each step advances by at least 4 bytes or jumps to the end, so the loop terminates.
    for (int32_t off = 0; off < bytecode->size;)
        off = VM_DisassembleInstruction(codeName, bytecode, off, &out);
    return out;
}
