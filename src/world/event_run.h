// Running one handler's code: the relative flag of the action built-ins is
// cleared for the run and restored after it.
#pragma once

#include "script/code.h"
#include "script/vm_exec.h"
#include "world/event_globals.h"

inline void Event_ExecuteCode(CCode* code, CInstance* self, CInstance* other)
{
    const bool relative = g_ArgumentRelative;
    g_ArgumentRelative = false;
    // Bytecode, the usual case, goes straight to the interpreter.
    if (Code_IsPlainBytecode(code)) [[likely]]
        VM_ExecuteHandler(code, self, other);
    else
        Code_ExecuteHandler(self, other, code);
    g_ArgumentRelative = relative;
}
