// Locals objects of calls that free them at return (OBJECT_KIND_CALL_LOCALS:
// code that makes no function value and never sees its Arguments object, so
// nothing refers to the object once the call is over). A returned one keeps
// its slot array, all unset, for the next call that needs as many slots.
#pragma once

#include <cstdint>

#include "script/code.h"
#include "script/vm_exec.h"

class QVObjectBase;

/// Slots of a call's locals object: every local the code declares and every
/// local id the package numbers, and slot 0 (the Arguments object) always.
inline int32_t VM_CallLocalsSlots(const CCode* code)
{
    int32_t slots = code != nullptr ? code->localsCount : 0;
    if (slots < g_VMLocalVariableCount)
        slots = g_VMLocalVariableCount;
    return slots > 1 ? slots : 1;
}

/// A call-locals object with slotCount unset slots and no outer scope:
/// one kept from an earlier call, else a new one. Counts against the
/// object ceiling either way.
QVObjectBase* VM_TakeCallLocals(int32_t slotCount);
/// Takes back a call-locals object at its call's return: its values are
/// released and it is kept for the next call, or freed when there is no
/// room (or it holds more than plain slots).
void VM_ReturnCallLocals(QVObjectBase* locals);
