// Bytecode assembler and disassembler for tests and tools: one instruction
// per line, labels for branches, the interpreter's mnemonics and type
// suffixes. Disassembling assembled code and assembling the text again gives
// the same bytes.
//
//   ; comment                      label:
//   push.d 1.5                     push.s "text"        push.i.e -3
//   push.v self.#100001            pop.v.d global.score[]
//   add.d.i                        set.d.d lt           conv.i.v
//   call.i my_script 2             b loop               bf @+3
//   dup.v 0x8001                   shr.i.i imm=0x8000   ret.v
//
// Variable operands are <scope>.<name or #id>, with "[]" when the element
// index is taken from the stack; scope is a word (self other all noone global
// builtin local), a number, or "stack" when the instance is popped.
// Anything else is written raw: var(0x...) with imm=N.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct AsmResolver {
    /// Function index of a name (-1 unknown).
    std::function<int32_t(const std::string&)> functionIndex;
    /// Name of a function index ("" unknown).
    std::function<std::string(int32_t)> functionName;
    /// Variable id of a name in a scope (-1 unknown).
    std::function<int32_t(int32_t scope, const std::string&)> variableId;
    /// Name of a variable id ("" unknown).
    std::function<std::string(int32_t scope, int32_t id)> variableName;
};

struct AsmProgram {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;  ///< string constants, in first-use order
    /// (byte offset, text line from 1) of each line that emits code, in order.
    std::vector<std::pair<size_t, int>> lineStarts;
};

/// Text line of the instruction at byte offset `at` (0 when none is known).
int Asm_LineAt(const AsmProgram& program, size_t at);

/// Assembles text; false with "line N: message" in error.
bool Asm_Assemble(const std::string& text, AsmProgram* out, std::string* error, const AsmResolver* resolver = nullptr);

/// Disassembles code. With strings, .s operands print as literals, else as #N.
std::string Asm_Disassemble(const uint8_t* code, size_t size, const std::vector<std::string>* strings,
                            const AsmResolver* resolver = nullptr);
