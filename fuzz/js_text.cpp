// Fuzz target of the JavaScript-mode library's readers of text: the input is
// one string handed to JSON.parse (whose object goes back through
// JSON.stringify), Date.parse, parseInt (with the radix taken from the first
// byte), parseFloat, Number and String.prototype.split, each on a runtime
// started on a fresh global object and torn down again, so every input meets
// the same library. Thrown errors are dropped; built-in errors are silenced.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "js/js_call.h"
#include "js/js_collector.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_object.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/vm_exec.h"

namespace {

void Quiet(const char*) {}

RValue Member(const RValue& base, const char* name)
{
    RValue out = RValue_Undefined();
    if (JS_IsObject(base))
        JS_Get(base.pObj, &out, name);
    return out;
}

// Calls base.name(args) and returns the result (undefined when it threw).
RValue CallMember(const RValue& base, const char* name, std::vector<RValue> args)
{
    RValue function = Member(base, name);
    RValue result = RValue_Undefined();
    if (JS_IsObject(function) && JS_IsObject(base))
        JS_CallFunction(base.pObj, &result, function.pObj, static_cast<int32_t>(args.size()), args.data());
    JS_ExceptionReset();
    for (RValue& a : args)
        JS_Release(&a);
    JS_Release(&function);
    return result;
}

void Drop(RValue v) { JS_Release(&v); }

void Start()
{
    Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, Quiet, "script");
    g_VMJSMode = true;
    GlobalObject_Create(0);
    JS_InstallHooks();
    JS_ExceptionReset();
    JS_Init();
}

void Stop()
{
    JS_ExceptionReset();
    ForIn_ReleaseAll();
    g_GlobalObject->ClearNamedTable();
    g_GlobalObject->SetOuterScope(nullptr);
    g_ScopeChainHead = g_GlobalObject;
    JS_Reset();
    VM_CollectGarbage(nullptr);
    GlobalObject_Destroy();
    g_VMJSMode = false;
    Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const int radix = data[0] % 40;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Start();
    RValue global = JS_ObjectValue(g_GlobalObject);
    RValue json = Member(global, "JSON");
    RValue parsed = CallMember(json, "parse", {RValue_String(text.c_str())});
    if (JS_IsObject(parsed)) {
        RValue again = RValue_Unset();
        JS_CopyValue(&again, parsed);
        Drop(CallMember(json, "stringify", {again}));
    }
    JS_Release(&parsed);
    JS_Release(&json);
    RValue date = Member(global, "Date");
    Drop(CallMember(date, "parse", {RValue_String(text.c_str())}));
    JS_Release(&date);
    Drop(CallMember(global, "parseInt", {RValue_String(text.c_str()), RValue_Real(radix)}));
    Drop(CallMember(global, "parseFloat", {RValue_String(text.c_str())}));
    RValue string = RValue_String(text.c_str());
    RValue number = RValue_Unset();
    JS_ToNumber(&number, string);
    JS_Release(&number);
    // A string object's split on its own first half.
    RValue object = RValue_Unset();
    if (F_JS_ToObject(&object, string) == JS_DONE)
        Drop(CallMember(object, "split", {RValue_String(text.substr(0, text.size() / 2).c_str())}));
    JS_Release(&object);
    JS_Release(&string);
    Stop();
    return 0;
}
