// The JavaScript runtime as a module: interpreter seam hooks, library start-up, collector phase.
#include "js/js_module.h"

#include "js/js_call_scope.h"
#include "js/js_collector.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_ops.h"
#include "js/js_resource.h"
#include "js/js_roots.h"
#include "js/js_variables.h"
#include "base/frame_phases.h"
#include "script/builtin_args.h"
#include "script/js_seam.h"
#include "script/startup_registry.h"
#include "script/vm_exec.h"

namespace {

int ToNumberForArguments(RValue* out, const RValue* value)
{
    int status = JS_ToNumber(out, *value);
    return status == JS_DONE ? 0 : 1;
}

void CollectPhase() { VM_CollectGarbage(nullptr); }

bool StepInit()
{
    if (!g_VMJSMode) {
        Args_SetToNumberHook(nullptr);
        g_ValueHooks.objectToString = nullptr;
        return true;
    }
    JS_ExceptionReset();
    JS_Init();
    Args_SetToNumberHook(ToNumberForArguments);
    // string(), show_debug_message and array texts call an object's toString.
    g_ValueHooks.objectToString = JS_ObjectToText;
    return true;
}

bool StepResourceObject()
{
    if (g_VMJSMode) {
        JS_InitResourceObject();
        JS_CheckCallObjects();
    }
    return true;
}

// The run ended: its objects go with it.
bool StepFreeAll()
{
    if (g_VMJSMode)
        JS_FreeAllObjects();
    g_ValueHooks.objectToString = nullptr;
    return true;
}

const ModuleStep kSteps[] = {
    {StartupStep::JS_Init, StepInit},
    {StartupStep::JS_InitResourceObject, StepResourceObject},
    {StartupStep::JS_FreeAll, StepFreeAll},
};

}  // namespace

void JS_InstallHooks()
{
    Hooks_Claim("javascript", "javascript");
    Hooks_Claim("frame phase: garbage collection", "javascript");
    Hooks_Claim("value text: objects", "javascript");
    VMJSHooks hooks = g_VMJSHooks;
    hooks.valueOp = JS_ValueOp;
    VM_SetJSHooks(hooks);
    JS_InstallExceptionHooks();
    JS_InstallVariableHooks();
    Run_FramePhases().collectGarbage = CollectPhase;
    JS_AddRootVisitor(JS_VisitDataStructureRoots);
}

const KinetModule g_JSModule = MakeModule("javascript", JS_InstallHooks, kSteps);
