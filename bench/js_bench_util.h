// Starts the JavaScript library once for a benchmark program.
#pragma once

#include "js/js_exception.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "script/object_base.h"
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
