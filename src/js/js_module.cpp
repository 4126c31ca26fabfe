// The JavaScript runtime as a module: interpreter seam hooks, library start-up, collector phase.
#include "js/js_module.h"

#include "core/process_dir.h"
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
#include "script/object_base.h"
#include "script/startup_registry.h"
#include "script/vm_exec.h"

namespace {

int ToNumberForArguments(RValue* out, const RValue* value)
{
    int status = JS_ToNumber(out, *value);
    return status == JS_DONE ? 0 : 1;
}

void CollectPhase() { VM_CollectGarbage(nullptr); }

// The value-text hook's object field is claimed on its own: the script
// module owns the rest of the table.
constexpr const char* kObjectTextClaim = "value text: objects";

// Most script objects a JavaScript-mode game may hold at once. The collector
// runs between frames only, so a loop that makes objects within one frame
// ends at this ceiling instead of exhausting the machine.
// KINET_JS_OBJECT_MAX may set a lower one.
constexpr int32_t kObjectCeiling = 1 << 24;

int32_t ObjectCeiling() { return Environment_GetLoweredLimit("KINET_JS_OBJECT_MAX", kObjectCeiling); }

bool StepInit()
{
    if (!g_VMJSMode) {
        Hooks_ResetField(g_ArgsHooks, &ArgsHooks::toNumber);
        Hooks_ResetField(g_ValueHooks, &ValueHooks::objectToString);
        QVObjectBase_SetCeiling(0);
        return true;
    }
    QVObjectBase_SetCeiling(ObjectCeiling());
    JS_ExceptionReset();
    JS_Init();
    Hooks_Set(g_ArgsHooks, &ArgsHooks::toNumber, ToNumberForArguments, "javascript");
    // string(), show_debug_message and array texts call an object's toString.
    Hooks_Set(g_ValueHooks, &ValueHooks::objectToString, JS_ObjectToText, "javascript", kObjectTextClaim);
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
    Hooks_ResetField(g_ValueHooks, &ValueHooks::objectToString);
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
    const char* jsModeOnly = "set by the JavaScript start-up step, in a JavaScript-mode game only";
    Hooks_SetLater(g_ValueHooks, &ValueHooks::objectToString, "javascript", jsModeOnly, kObjectTextClaim);
    Hooks_SetLater(g_ArgsHooks, &ArgsHooks::toNumber, "javascript", jsModeOnly);
    Hooks_Set(g_VMJSHooks, &VMJSHooks::valueOp, JS_ValueOp, "javascript");
    JS_InstallExceptionHooks();
    JS_InstallVariableHooks();
    const char* ownForms = "the interpreter's own form serves JavaScript mode as it is";
    Hooks_LeaveUnset(g_VMJSVariableHooks, &VMJSVariableHooks::clearLocal, ownForms);
    Hooks_LeaveUnset(g_VMJSVariableHooks, &VMJSVariableHooks::rejectUnsetStore, ownForms);
    Hooks_Fill(Run_FramePhases(), "javascript", "frame phase: garbage collection").collectGarbage = CollectPhase;
    JS_AddRootVisitor(JS_VisitDataStructureRoots);
    Hooks_Set(g_VMJSHooks, &VMJSHooks::forgetDeadInstances, JS_ForgetDeadInstances, "javascript");
}

const KinetModule g_JSModule = MakeModule("javascript", JS_InstallHooks, kSteps);
