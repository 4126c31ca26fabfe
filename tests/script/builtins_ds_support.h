// Step tables for the ds_* built-in tests: each step calls one built-in with
// owned arguments and states the result and the error or console line expected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/hook_table.h"
#include "core/error_hook.h"
#include "core/vm_state.h"
#include "script/builtins/ds_builtins.h"

namespace ds_test {

// WANT_ANY skips the check of the result, but Run still compares the reported text for such a
// step.
enum WantKind { WANT_REAL, WANT_STRING, WANT_UNDEFINED, WANT_ANY };

// The kind decides which of the other two fields Run reads; the helpers below fill the unused one
// with 0 or "".
struct Want {
    WantKind kind;
    double real;
    std::string text;
};
inline Want R(double d) { return Want{WANT_REAL, d, ""}; }
inline Want Str(const char* t) { return Want{WANT_STRING, 0, t}; }
inline Want Undef() { return Want{WANT_UNDEFINED, 0, ""}; }
inline Want Any() { return Want{WANT_ANY, 0, ""}; }

/// Arguments are created per step and released after it.
struct Step {
    // Appended to each expectation of the step, so a failure can be traced to its row.
    const char* what;
    TBuiltinFunction fn;
    std::vector<RValue> args;
    Want want;
    std::string report;  // error text, console line, or "" for none
};

inline RValue Rv(double d) { return RValue_Real(d); }
inline RValue Sv(const char* t) { return RValue_String(t); }

// The hooks are plain functions with no context argument, so they record into this one shared
// list. As a local static of an inline function it is a single object even when several test files
// include the header.
inline std::vector<std::string>& Reports()
{
    static std::vector<std::string> r;
    return r;
}
// The prefixes keep the channels apart in Step::report: a fatal "x" is expected as "FATAL x" and
// an argument error as "TYPE x", while non-fatal errors and console lines carry none.
inline void OnError(const char* message, bool fatal) { Reports().push_back(std::string(fatal ? "FATAL " : "") + message); }
inline void OnLine(bool, const char* text) { Reports().push_back(text); }
inline void OnBuiltinError(const char* message) { Reports().push_back(std::string("TYPE ") + message); }

class DsBuiltinTest : public testing::Test {
protected:
    void SetUp() override
    {
        Reports().clear();
        Hooks_Set(g_DsHooks, &DsHooks::error, OnError, "script");
        Hooks_Set(g_DsHooks, &DsHooks::line, OnLine, "script");
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, OnBuiltinError, "script");
    }
    void TearDown() override
    {
        // Destroyed while the recording hooks are still set, so a report made during clean-up
        // cannot reach the default handlers.
        Ds_DestroyAll();
        Hooks_ResetField(g_DsHooks, &DsHooks::error);
        Hooks_ResetField(g_DsHooks, &DsHooks::line);
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
    }

    /// Runs the steps in order; every failure names the step.
    static void Run(std::vector<Step> steps)
    {
        for (Step& s : steps) {
            // Cleared per step, so a message is charged to the step that caused it.
            Reports().clear();
            RValue result = RValue_Real(0);
            g_VMState.builtinName = "ds";
            s.fn(&result, nullptr, nullptr, static_cast<int>(s.args.size()), s.args.data());
            switch (s.want.kind) {
            case WANT_REAL:
                // Only the bits under KIND_MASK count here, whereas the undefined check below
                // compares the whole field.
                EXPECT_EQ(result.kind & KIND_MASK, VALUE_REAL) << s.what;
                EXPECT_EQ(result.val, s.want.real) << s.what;
                break;
            case WANT_STRING: {
                const char* t = RValue_GetString(&result);
                EXPECT_EQ(std::string(t != nullptr ? t : "<none>"), s.want.text) << s.what;
                break;
            }
            case WANT_UNDEFINED:
                EXPECT_EQ(result.kind, VALUE_UNDEFINED) << s.what;
                break;
            case WANT_ANY:
                break;
            }
            std::string got;
            // Joined without a separator: reports "a" and "b" must be expected as "ab", and ""
            // demands silence.
            for (const std::string& r : Reports())
                got += r;
            EXPECT_EQ(got, s.report) << s.what;
            // Released only after the checks, because the compared text belongs to the result.
            RValue_Clear(&result);
            for (RValue& a : s.args)
                RValue_Clear(&a);
        }
    }
};

}  // namespace ds_test
