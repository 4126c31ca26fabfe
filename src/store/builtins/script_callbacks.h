// The script-callback queue: platform code on any thread asks for a script to
// run on the main thread with some arguments; the asynchronous phase of each
// frame runs the queued calls.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/rvalue.h"

/// A callback argument: strings stay strings, everything else is a real.
using ScriptCallbackArg = std::variant<double, std::string>;

/// Queues a call; any thread.
void ScriptCallbacks_Push(int32_t script, const std::vector<ScriptCallbackArg>& args);
/// Runs the queued calls in order (main thread). The queue is taken out
/// first, so a script that queues another call, or a thread queueing while
/// a script runs, never waits on the drain: their calls run next frame.
void ScriptCallbacks_Process();

/// Runs the script with no instances; false when an error is left pending.
bool ScriptCallbacks_RunNoInstance(int32_t script, int32_t argc, RValue* args);
/// Runs one call: (script, argc, args consumed) -> false when an error is
/// left pending. Only tests install another; the null row runs the script
/// with no instances.
struct ScriptCallbackHooks {
    static constexpr const char* kName = "script callbacks";
    bool (*run)(int32_t script, int32_t argc, RValue* args) = ScriptCallbacks_RunNoInstance;
};
extern ScriptCallbackHooks g_ScriptCallbackHooks;
/// Drops every queued call (new run, tests).
void ScriptCallbacks_Reset();
