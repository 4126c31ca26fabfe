// Variable forms of the instruction set and the object services the
// interpreter loop needs: pushes and pops of variables, with blocks, locals
// objects. The dispatch loop calls these; the variable layer implements them.
#pragma once

#include <cstdint>

#include "script/vm_exec.h"

// Bits of a variable operand (the 4 bytes after a push/pop word).
constexpr uint32_t REF_ID_MASK = 0x0FFFFFFFu;
constexpr uint32_t REF_CLEAR_DELETABLE = 0x10000000u;
constexpr uint32_t REF_SCOPE_IN_WORD = 0x20000000u;   ///< scope is the word's immediate
constexpr uint32_t REF_ADD_INSTANCE_BASE = 0x40000000u;
constexpr uint32_t REF_NO_INDEX = 0x80000000u;        ///< no element index on the stack

// Handlers (same contract as every VMHandler).
/// push with type .v (a variable of any scope); DoPush calls it for .v.
uint8_t* VM_PushVariable(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// push.l: a local slot.
uint8_t* DoPushLocal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// push.g: a global slot.
uint8_t* DoPushGlobal(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// push.b: a built-in variable.
uint8_t* DoPushBuiltin(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// pop / popv: stores into a variable, or rearranges the stack (first type .e).
uint8_t* DoPop(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// The end of a read of built-in variable `id` of self (scope SCOPE_SELF or
/// SCOPE_SELF_OR_GLOBAL) whose getter gave `ok` and `result`: stores the
/// value at `at` and reports a failed or unset read as push.v does.
void VM_FinishBuiltinPush(int32_t id, int32_t scope, bool ok, const RValue& result, uint8_t* at, VMExec* ctx);
/// Reports a store into built-in variable `id` of self that its setter
/// refused (ok false) or that recorded an element error, as pop does.
void VM_ReportBuiltinStore(VMExec* ctx, bool ok, int32_t scope, int32_t id);
/// pushenv: starts a with block (branch-class instruction).
uint8_t* DoPushEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);
/// popenv: next target of a with block, or its end/unwinding.
uint8_t* DoPopEnv(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx);

// Locals objects.
/// New object with slotCount unset slots and no outer scope.
QVObjectBase* VM_NewLocalsObject(int32_t slotCount);
/// Frees an object made by VM_NewLocalsObject (releases its slot values).
void VM_FreeLocalsObject(QVObjectBase* locals);
