// The script-callback queue: calls run in order with their arguments, bad
// script indexes are skipped, failures are reported, and the drain never
// holds the queue while a script runs.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/hook_table.h"
#include "script/builtins_test_util.h"
#include "store/builtins/script_callbacks.h"

using namespace builtin_test;

namespace {

// Tests the queue without running real scripts: the fixture hooks RecordCall in as the runner, and
// ScriptCallbacks_Process hands it each queued call. Calls are kept here as text such as 0(),
// which the tests compare as a whole list. Script 7 queues more calls while it runs, and script 5
// fails. The list and the queue outlive a test, so SetUp empties both.
std::vector<std::string> s_ran;

std::string ShowCallbackArg(const RValue& v)
{
    if (RValue_Kind(v) == VALUE_STRING)
        return "\"" + std::string(RValue_GetString(&v)) + "\"";
    char text[32];
    std::snprintf(text, sizeof text, "%g", v.val);
    return text;
}

bool RecordCall(int32_t script, int32_t argc, RValue* args)
{
    std::string line = std::to_string(script) + "(";
    for (int32_t i = 0; i < argc; ++i)
        line += (i > 0 ? "," : "") + ShowCallbackArg(args[i]);
    s_ran.push_back(line + ")");
    if (script == 7) {
        // Queues from this thread and from another one while running.
        ScriptCallbacks_Push(8, {});
        // Joined inside the hook on purpose: if the drain held the queue's lock here, this push
        // would wait for it and the join would never return.
        std::thread other([] { ScriptCallbacks_Push(9, {std::string("late")}); });
        other.join();
    }
    if (script == 5) {
        // The error text is set before returning false, so that the report can carry "boom".
        g_ErrorState.lastCompileError = "In script five:\nboom";
        return false;
    }
    return true;
}

class ScriptCallbacksTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        s_ran.clear();
        ScriptCallbacks_Reset();
        Hooks_Set(g_ScriptCallbackHooks, &ScriptCallbackHooks::run, RecordCall, "store");
    }
    void TearDown() override
    {
        Hooks_Reset(g_ScriptCallbackHooks);
        ScriptCallbacks_Reset();
        BuiltinTest::TearDown();
    }
};

TEST_F(ScriptCallbacksTest, CallsRunInOrderWithTheirArguments)
{
    ScriptCallbacks_Push(3, {1.5, std::string("two"), std::string("")});
    // Index -1 is dropped but 0 is a valid script, so only 3 and 0 appear.
    ScriptCallbacks_Push(-1, {4.0});
    ScriptCallbacks_Push(0, {});
    ScriptCallbacks_Process();
    EXPECT_EQ(s_ran, std::vector<std::string>({"3(1.5,\"two\",\"\")", "0()"}));
    s_ran.clear();
    ScriptCallbacks_Process();
    EXPECT_TRUE(s_ran.empty());
}

TEST_F(ScriptCallbacksTest, CallsQueuedWhileAScriptRunsWaitForTheNextFrame)
{
    ScriptCallbacks_Push(7, {});
    ScriptCallbacks_Process();
    EXPECT_EQ(s_ran, std::vector<std::string>({"7()"}));
    // The second drain runs 8 before 9, the order they were pushed in, and does not repeat 7.
    ScriptCallbacks_Process();
    EXPECT_EQ(s_ran, std::vector<std::string>({"7()", "8()", "9(\"late\")"}));
}

TEST_F(ScriptCallbacksTest, AFailedCallIsReportedAndTheNextStillRuns)
{
    ScriptCallbacks_Push(5, {});
    ScriptCallbacks_Push(6, {});
    ScriptCallbacks_Process();
    EXPECT_EQ(s_ran, std::vector<std::string>({"5()", "6()"}));
    EXPECT_NE(TakeReport().find("boom"), std::string::npos);
}

}  // namespace
