// The queue of script calls that platform code asks for from any thread.
#include "store/builtins/script_callbacks.h"

#include <deque>
#include <utility>

#include "core/rvalue.h"
#include "core/threads.h"
#include "script/error_report.h"
#include "script/script.h"

ScriptCallbackHooks g_ScriptCallbackHooks;

namespace {

// Holds its own copy of the arguments, so the pushing thread may change or free its vector as soon
// as the push returns.
struct QueuedCall {
    int32_t script;
    std::vector<ScriptCallbackArg> args;
};

Mutex s_callbackLock("comscvlcallbacks");
std::deque<QueuedCall> s_calls;

// Swaps the queue out, so the lock is held only for the exchange and never while a script runs.
std::deque<QueuedCall> TakeCalls()
{
    std::deque<QueuedCall> taken;
    s_callbackLock.Lock();
    taken.swap(s_calls);
    s_callbackLock.Unlock();
    return taken;
}

}  // namespace

bool ScriptCallbacks_RunNoInstance(int32_t script, int32_t argc, RValue* args)
{
    // The script's return value is not used, but it is cleared because it may hold a string or
    // another reference.
    RValue result = RValue_Real(0.0);
    bool ok = Script_Perform(script, nullptr, nullptr, argc, &result, args);
    RValue_Clear(&result);
    return ok;
}

void ScriptCallbacks_Push(int32_t script, const std::vector<ScriptCallbackArg>& args)
{
    s_callbackLock.Lock();
    s_calls.push_back(QueuedCall{script, args});
    s_callbackLock.Unlock();
}

void ScriptCallbacks_Process()
{
    for (QueuedCall& call : TakeCalls()) {
        // A negative index means there is no script to run, and the call is dropped without an
        // error.
        if (call.script < 0)
            continue;
        std::vector<RValue> args;
        args.reserve(call.args.size());
        for (const ScriptCallbackArg& a : call.args) {
            if (const std::string* text = std::get_if<std::string>(&a))
                args.push_back(RValue_String(text->c_str()));
            else
                args.push_back(RValue_Real(std::get<double>(a)));
        }
        bool ok = g_ScriptCallbackHooks.run(call.script, static_cast<int32_t>(args.size()), args.data());
        for (RValue& v : args)
            RValue_Clear(&v);
        // Reported as not fatal, and the loop goes on with the next call.
        if (!ok)
            Error_Report(g_ErrorState.lastCompileError.c_str(), false);
    }
}

void ScriptCallbacks_Reset() { TakeCalls(); }
