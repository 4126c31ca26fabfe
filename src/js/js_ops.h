// The JavaScript forms of the interpreter's value handlers (arithmetic,
// bitwise, comparisons, conversions) and calls of function values.
#pragma once

#include <cstdint>

#include "script/js_seam.h"

uint8_t* JS_ValueOp(VMJSOp op, uint32_t word, uint8_t* sp, VMExec* ctx);
