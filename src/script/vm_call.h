// Script calls inside one execution context and the extension call seam.
#pragma once

#include <cstdint>

#include "script/vm_exec.h"

class CScript;

/// Pushes a frame below the arguments and switches the context to the
/// script's code; returns the new stack pointer (the frame).
uint8_t* VM_CallScript(CScript* script, int32_t argc, uint8_t* args, VMExec* ctx, QVObjectBase* locals,
                       RValue* callValue);

/// Calls extension function `id` (the extension layer installs it).
typedef void (*TExtensionCallHook)(int32_t id, int32_t argc, RValue* args, RValue* result);
extern TExtensionCallHook g_VMExtensionCall;
