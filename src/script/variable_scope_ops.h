// Load and store of a variable by scope: one small helper per scope of
// VariableScope, dispatched from the scope code. Push and pop decode the
// operand and report errors; the scope helpers do the access. The
// JavaScript-mode scopes go through the variable hooks of js_seam.h.
#pragma once

#include <cstdint>

#include "script/vm_exec.h"

// A decoded variable operand and what the access took from the stack.
struct VariableAccess {
    int32_t id;
    int32_t index;          ///< ARRAY_NO_INDEX when the access has no element index
    int32_t scope;
    const char* name;       ///< for error texts; looked up on demand
    RValue object;          ///< member scopes: the object value taken from the stack
    RValue key;             ///< computed member: the key value
};

enum VariableStatus : int32_t {
    VARIABLE_OK,
    VARIABLE_FAILED,    ///< the caller reports the failure
    VARIABLE_REPORTED,  ///< already reported; the caller only finishes the instruction
};

enum VariableStore : int32_t {
    VARIABLE_STORE,
    VARIABLE_DELETE,    ///< may push the delete result
};

/// Reads the variable into *out (may set a->name).
VariableStatus VariableScope_Load(VariableAccess* a, VMExec* ctx, RValue* out);
/// Stores *value into (or deletes) the variable; returns the stack pointer,
/// moved when a delete result was pushed.
uint8_t* VariableScope_Store(VariableAccess* a, RValue* value, VariableStore kind, uint8_t* sp, VMExec* ctx,
                             VariableStatus* status);

/// Pushes a boolean result (the answer of a delete).
inline uint8_t* VariableScope_PushBool(uint8_t* sp, bool b)
{
    sp -= 16;
    VM_StoreValue(sp, RValue_Bool(b));
    return sp;
}
