// Disassembler: instruction words to assembly text that assembles back to the
// same bytes. An instruction the text form cannot reproduce is written as
// .word lines.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "asm.h"
#include "asm_internal.h"
#include "asm_syntax.h"
#include "script/opcodes.h"

using namespace asm_detail;

namespace {

// Turns bytecode into assembly text in two passes: the first finds instruction starts and branch
// targets, the second prints one instruction after another. Each printed line is a candidate that
// goes through the assembler's own encoder and is kept only if it yields the same bytes; otherwise
// the raw words are written. Accepted string literals feed a running index map, so instructions
// must be handled in code order.
uint32_t Word(const uint8_t* p) { uint32_t w; std::memcpy(&w, p, 4); return w; }

// Byte size of the instruction at off, or 0 when it runs past the end.
size_t InstructionSize(const uint8_t* code, size_t size, size_t off)
{
    if (off + 4 > size)
        return 0;
    uint32_t w = Word(code + off);
    // The operand size follows from the first type. A complete instruction takes at least 4 bytes,
    // which leaves 0 free to mean failure.
    size_t n = 4 + (VM_HasExtraOperand(w) ? static_cast<size_t>(g_VMOperandSize[VM_Type1(w)]) : 0);
    return off + n <= size ? n : 0;
}

// This form of popenv has no branch target, so it gets no label and prints the word unwind.
bool IsUnwind(uint32_t w) { return VM_Opcode(w) == OP_POPENV && ((w >> 16) & 0xFF) == 0xF0; }

std::string LabelName(size_t offset)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "L%04zx", offset);
    return buf;
}

std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%x", v);
    return buf;
}

class Disassembler {
public:
    Disassembler(const uint8_t* c, size_t s, const std::vector<std::string>* strs, const AsmResolver* r)
        : code(c), size(s), strings(strs), resolver(r) {}

    std::string Run()
    {
        // Labels must be complete before printing starts, because a backward branch comes after
        // the place where its label has to stand.
        CollectLabels();
        std::string out;
        size_t off = 0;
        while (off < size) {
            if (labels.count(off) != 0)
                out += LabelName(off) + ":\n";
            size_t n = InstructionSize(code, size, off);
            if (n == 0) {
                // A trailing partial word or an operand cut off by the end.
                for (; off + 4 <= size; off += 4)
                    out += "    .word " + Hex(Word(code + off)) + "\n";
                break;
            }
            out += "    " + Instruction(off, n) + "\n";
            off += n;
        }
        // A branch may jump just past the last instruction, an offset the loop never visits.
        if (labels.count(size) != 0)
            out += LabelName(size) + ":\n";
        return out;
    }

private:
    const uint8_t* code;
    size_t size;
    const std::vector<std::string>* strings;
    const AsmResolver* resolver;
    std::set<size_t> boundaries;
    std::set<size_t> labels;
    std::map<std::string, int32_t> assigned;  // literal -> index the assembler will give it

    void CollectLabels()
    {
        for (size_t off = 0; off < size;) {
            size_t n = InstructionSize(code, size, off);
            if (n == 0)
                break;
            boundaries.insert(off);
            off += n;
        }
        // The end of the code counts as a valid target, though no instruction starts there; the
        // loop below skips it to avoid reading past the buffer.
        boundaries.insert(size);
        for (size_t off : boundaries) {
            if (off >= size)
                continue;
            uint32_t w = Word(code + off);
            if (!VM_IsBranch(VM_Opcode(w)) || IsUnwind(w))
                continue;
            // Offsets count 4-byte words from the branch itself: a branch at 0x10 with offset 3
            // targets 0x1C. Signed 64-bit arithmetic keeps a target before the start negative
            // instead of wrapping.
            int64_t target = static_cast<int64_t>(off) + 4 * int64_t(VM_BranchOffset(w));
            // A target inside another instruction's operand gets no label; Candidate prints such a
            // branch as a raw @offset.
            if (target >= 0 && boundaries.count(static_cast<size_t>(target)) != 0)
                labels.insert(static_cast<size_t>(target));
        }
    }

    std::string Mnemonic(uint32_t w)
    {
        uint8_t op = VM_Opcode(w);
        std::string m = VM_OpcodeName(op);
        int32_t count = op == OP_BREAK ? 2 : AsmSyntax_SuffixCount(op);
        if (count >= 1)
            m += VM_TypeSuffix(VM_Type1(w));
        if (count >= 2)
            m += VM_TypeSuffix(VM_Type2(w));
        return m;
    }

    std::string VariableText(uint32_t operand, int32_t imm)
    {
        // Either of these bits has no symbolic spelling, so the whole operand is printed raw.
        if ((operand & 0x50000000u) != 0)
            return "var(" + Hex(operand) + ")";
        int32_t id = static_cast<int32_t>(operand & 0x0FFFFFFFu);
        // This bit says the scope sits in the instruction's immediate. With immediate -5,
        // 0xA0000005 prints as global.#5 and 0x20000005 as global.#5[], since a clear top bit
        // means an index is taken from the stack.
        bool inImmediate = (operand & 0x20000000u) != 0;
        std::string scope = inImmediate ? AsmSyntax_ScopeName(imm) : "stack";
        if (scope.empty())
            scope = std::to_string(imm);
        std::string name;
        if (resolver != nullptr && resolver->variableName)
            name = resolver->variableName(imm, id);
        if (name.empty())
            name = std::string("#") + std::to_string(id);
        return scope + "." + name + ((operand & 0x80000000u) != 0 ? "" : "[]");
    }

    std::string StringText(int32_t index)
    {
        if (strings == nullptr || index < 0 || index >= static_cast<int32_t>(strings->size()))
            return std::string("#") + std::to_string(index);
        const std::string& s = (*strings)[static_cast<size_t>(index)];
        auto it = assigned.find(s);
        // The assembler numbers strings by first use, so a literal is right only if it would
        // receive this very index. With strings a and b, code that uses index 1 first prints #1,
        // because b as the first literal would become 0.
        int32_t expect = it != assigned.end() ? it->second : static_cast<int32_t>(assigned.size());
        if (expect != index)
            return std::string("#") + std::to_string(index);
        return AsmSyntax_Quote(s);
    }

    std::string OperandText(uint32_t w, const uint8_t* p)
    {
        uint8_t op = VM_Opcode(w);
        char buf[64];
        switch (VM_Type1(w)) {
        // 17 significant digits are enough to read back the same double, and 9 do the same for a
        // float.
        case VT_DOUBLE: { double d; std::memcpy(&d, p, 8); std::snprintf(buf, sizeof buf, "%.17g", d); return buf; }
        case VT_FLOAT: { float f; std::memcpy(&f, p, 4); std::snprintf(buf, sizeof buf, "%.9g", double(f)); return buf; }
        case VT_INT: {
            int32_t v; std::memcpy(&v, p, 4);
            if (op == OP_CALL && resolver != nullptr && resolver->functionName) {
                std::string name = resolver->functionName(v);
                if (!name.empty())
                    return name;
            }
            return std::to_string(v);
        }
        case VT_LONG: { int64_t v; std::memcpy(&v, p, 8); return std::to_string(v); }
        case VT_BOOL: { int32_t v; std::memcpy(&v, p, 4); return v == 1 ? "true" : v == 0 ? "false" : std::to_string(v); }
        case VT_VARIABLE: return VariableText(Word(p), VM_Imm16(w));
        case VT_STRING: { int32_t v; std::memcpy(&v, p, 4); return StringText(v); }
        case VT_DSTRING: { int32_t v; std::memcpy(&v, p, 4); return std::string("#") + std::to_string(v); }
        default: return "";
        }
    }

    std::string Candidate(size_t off, size_t n)
    {
        uint32_t w = Word(code + off);
        uint8_t op = VM_Opcode(w);
        std::string text = Mnemonic(w);
        if (VM_IsBranch(op)) {
            if (IsUnwind(w))
                return text + " unwind";
            if (op == OP_PUSHENV && (w & 0x800000u) != 0)
                text += " js";
            int64_t target = static_cast<int64_t>(off) + 4 * int64_t(VM_BranchOffset(w));
            if (target >= 0 && labels.count(static_cast<size_t>(target)) != 0)
                return text + " " + LabelName(static_cast<size_t>(target));
            return text + " @" + std::to_string(VM_BranchOffset(w));
        }
        bool printed = false;
        if (n > 4) {
            text += ' ';
            text += OperandText(w, code + off + 4);
            // A symbolic variable operand carries the scope immediate itself.
            uint32_t operand = Word(code + off + 4);
            // This mask matches exactly the operands whose scope VariableText took from the
            // immediate. For stack and var(...) operands a nonzero immediate must still be printed
            // below.
            printed = VM_Type1(w) == VT_VARIABLE && (operand & 0x70000000u) == 0x20000000u;
        }
        int32_t imm = VM_Imm16(w);
        if (op == OP_PUSHI || (op == OP_PUSH && VM_Type1(w) == VT_ERROR) || op == OP_CALL || op == OP_CALLV
            || op == OP_DUP || op == OP_BREAK) {
            // Counts are shown unsigned, so 0xFFFF reads 65535 rather than -1. For dup, a value
            // with high bits set is clearer in hex: 2 stays 2, but 0x8001 is kept as such.
            int32_t shown = (op == OP_CALL || op == OP_CALLV || op == OP_DUP) ? int32_t(w & 0xFFFF) : imm;
            text += ' ';
            text += (op == OP_DUP && (w & 0xFF00) != 0 ? Hex(w & 0xFFFF) : std::to_string(shown));
            // The name is used only when the low half holds nothing outside bits 8 to 11;
            // otherwise the imm= form below keeps the extra bits.
            printed = true;
        } else if (op == OP_SET && (w & 0xFFFF) == (w & 0x0F00) && AsmSyntax_CompareName(VM_Mode(w))[0] != '\0') {
            text += std::string(" ") + AsmSyntax_CompareName(VM_Mode(w));
            printed = true;
        } else if (AsmSyntax_HasJSForm(op) && (w & 0x70FF) == 0 && (VM_Mode(w) == 1 || VM_Mode(w) == 2) &&
                   ((w & 0x8000) == 0 || op == OP_SHR)) {
            text += VM_Mode(w) == 1 ? " js" : " js2";
            if ((w & 0x8000) != 0)
                text += " unsigned";
            printed = true;
        }
        // A mnemonic with one suffix has no place for the second type, so a nonzero one is spelled
        // out.
        if (AsmSyntax_SuffixCount(op) == 1 && op != OP_BREAK && VM_Type2(w) != 0)
            text += " t2=" + std::to_string(VM_Type2(w));
        if (!printed && (w & 0xFFFF) != 0)
            text += " imm=" + Hex(w & 0xFFFF);
        return text;
    }

    // The candidate text when it encodes back to the same bytes, else words.
    std::string Instruction(size_t off, size_t n)
    {
        std::string text = Candidate(off, n);
        Encoder enc;
        enc.resolver = resolver;
        // Known labels are loaded up front so that a branch can be encoded at once; a leftover
        // fixup makes the check below fail.
        for (size_t l : labels)
            enc.labels[LabelName(l)] = static_cast<int64_t>(l);
        std::string pendingLiteral;
        // The callback only proposes an index and records nothing. If a rejected candidate claimed
        // one, later literals would be numbered differently from what the assembler does, since
        // .word lines add no strings.
        enc.stringIndex = [&](const std::string& s) {
            pendingLiteral = s;
            auto it = assigned.find(s);
            return it != assigned.end() ? it->second : static_cast<int32_t>(assigned.size());
        };
        enc.position = off;
        std::vector<Token> tokens;
        std::vector<uint8_t> bytes;
        std::string error;
        // The order matters: the size is compared before memcmp, so a short encoding is never read
        // past its end.
        bool same = Tokenize(text, &tokens, &error) && !tokens.empty() && enc.Line(tokens, 0, &bytes, &error)
                    && enc.fixups.empty() && bytes.size() == n && std::memcmp(bytes.data(), code + off, n) == 0;
        if (same) {
            // Looking for a quote also catches the empty literal, which leaves pendingLiteral
            // empty. A literal seen before keeps its first index, as emplace does not overwrite.
            if (!pendingLiteral.empty() || text.find('"') != std::string::npos)
                assigned.emplace(pendingLiteral, static_cast<int32_t>(assigned.size()));
            return text;
        }
        std::string words = ".word";
        for (size_t k = 0; k < n; k += 4) {
            words += ' ';
            words += Hex(Word(code + off + k));
        }
        return words;
    }
};

}  // namespace

std::string Asm_Disassemble(const uint8_t* code, size_t size, const std::vector<std::string>* strings,
                            const AsmResolver* resolver)
{
    return Disassembler(code, size, strings, resolver).Run();
}
