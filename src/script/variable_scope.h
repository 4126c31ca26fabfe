// Scope codes of a variable operand: the sign-extended 16-bit operand of push
// and pop, or the instance value popped for it. Codes 0 to 99,999 are object
// indices, 100,000 and above instance ids.
#pragma once

#include <cstdint>

enum VariableScope : int32_t {
    SCOPE_SELF = -1,
    SCOPE_OTHER = -2,
    SCOPE_ALL = -3,             ///< reading: the first live instance of the room
    SCOPE_NOONE = -4,
    SCOPE_GLOBAL = -5,
    SCOPE_SELF_OR_GLOBAL = -6,  ///< global when declared global, else self
    SCOPE_LOCAL = -7,
    SCOPE_LOCAL_OR_SELF = -8,   ///< the local slot when it exists, else self
    // JavaScript-mode forms
    SCOPE_MEMBER = -9,          ///< member of an object value taken from the stack
    SCOPE_COMPUTED_MEMBER = -10,///< object value and key taken from the stack
    SCOPE_CHAIN = -11,
    SCOPE_LOCALS_CHAIN = -12,
    SCOPE_OUTER_ARGUMENT = -13, ///< argument slot of an enclosing function
    SCOPE_UNSET = -14,
};
