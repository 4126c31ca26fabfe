// Load-time verification of package bytecode. Bytecode is outside input: a
// bad entry fails the load with a clear message instead of misbehaving when
// it runs.
#pragma once

#include <cstdint>
#include <string>

#include "script/code.h"

struct VMVerifyLimits {
    int32_t stringCount = 0;      ///< package strings (STRG)
    int32_t builtinCount = 0;     ///< registered built-ins
    int32_t scriptCount = 0;      ///< SCPT slots
    int32_t variableIdLimit = 0;  ///< ids of ordinary variables lie below this (0: not checked)
    int32_t builtinVariableCount = 0;  ///< built-in variable ids lie below this (0: not checked)
    bool oldNumbering = false;    ///< renumbered code of an older package: class bits are not checked
};

/// Checks one bytecode block: every word a known instruction whose operand
/// fits, branch targets on instruction boundaries inside the code, string,
/// function and variable indices in range, the entry on a boundary.
bool VM_Verify(const uint8_t* code, int32_t size, int32_t entryOffset, const VMVerifyLimits& limits,
               std::string* error);

/// Checks every CODE entry of the installed package (layout and bytecode).
/// The message names the entry: "CODE entry 12 (cvl_Script_x): ...".
bool Code_VerifyAll(const VMVerifyLimits& limits, std::string* error);
