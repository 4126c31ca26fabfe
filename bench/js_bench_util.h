// Starts the JavaScript library once for a benchmark program, and scripts
// assembled from text for benchmarks that call script code.
#pragma once

#include <initializer_list>
#include <string>

#include "asm/asm.h"
#include "js/js_builtins.h"
#include "js/js_call.h"
#include "js/js_collector.h"
#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_object.h"
#include "script/code.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/script.h"
#include "script/vm_exec.h"

inline void JSBench_Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    g_VMJSMode = true;
    GlobalObject_Create(0);
    JS_InstallHooks();
    JS_ExceptionReset();
    JS_Init();
}

// A script over assembled text, its code object kept alive by the caller.
struct BenchScript {
    AsmProgram program;
    VMBuffer buffer;
    CCode* code = nullptr;
    CScript* script = nullptr;
    int32_t index = -1;

    bool Assemble(const char* name, const char* text, int32_t locals, std::string* error)
    {
        AsmResolver resolver;
        resolver.functionIndex = [](const std::string& f) {
            int32_t i = -1;
            Function_Find(f.c_str(), &i);
            return i;
        };
        if (!Asm_Assemble(text, &program, error, &resolver))
            return false;
        buffer.data = program.code.data();
        buffer.size = static_cast<int32_t>(program.code.size());
        buffer.localsCount = locals;
        code = new CCode(name, &buffer, 0);
        script = new CScript(name);
        script->code = code;
        index = Script_Add(script);
        return true;
    }
    // Runs the script with the global object as self.
    void Run() const
    {
        RValue result = RValue_Unset();
        VM_Execute(code, JS_AsInstance(g_GlobalObject), JS_AsInstance(g_GlobalObject), &result, nullptr, 0, nullptr, 0,
                   nullptr);
        JS_Release(&result);
    }
    // The function value of the script, as @@script_ref@@ makes it.
    RValue Function() const
    {
        RValue id = RValue_Real(100000 + index);
        RValue f = RValue_Unset();
        F_JS_ScriptRef(&f, nullptr, nullptr, 1, &id);
        return f;
    }
};

inline void StartCallBench()
{
    JSBench_Start();
    if (!Function_Find("@@script_ref@@", nullptr))
        JS_RegisterBuiltins();
}

// The scripts' code objects go with the bench; the collector takes the rest.
inline void EndCallBench(std::initializer_list<BenchScript*> scripts)
{
    for (BenchScript* s : scripts)
        s->script->code = nullptr;
    Script_DeleteAll();
    for (BenchScript* s : scripts)
        delete s->code;
    VM_CollectGarbage(nullptr);
}
