// The interpreter's own disassembly listing (one line per instruction, as
// written to the debug console while the disassembly switch is on).
#pragma once

#include <cstdint>
#include <string>

#include "script/code.h"

/// Appends the line of the instruction at `offset` to out; returns the offset
/// of the next instruction (the buffer end when the instruction is cut off).
int32_t VM_DisassembleInstruction(const char* codeName, const VMBuffer* bytecode, int32_t offset, std::string* out);
/// The listing of a whole buffer.
std::string VM_Disassemble(const char* codeName, const VMBuffer* bytecode);

/// Names for the listing: built-in names by index, variable names by
/// (scope, id). Installed by the registry users; null entries print numbers.
extern const char* (*g_VMDisasmVariableName)(int32_t scope, int32_t id);
