// Shared helpers of the built-in tests: calling a registered built-in by name
// with owned argument values, capturing reported errors, and running Python
// as an independent oracle.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/rvalue.h"
#include "core/vm_state.h"
#include "script/builtins/math_functions.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace builtin_test {

inline std::vector<std::string>& FatalErrors()
{
    static std::vector<std::string> errors;
    return errors;
}

inline void CaptureFatal(const char* message) { FatalErrors().push_back(message); }

/// An owned argument list; values are released when it goes away.
class Args {
public:
    Args(std::initializer_list<RValue> values) : m_values(values) {}
    ~Args()
    {
        for (RValue& v : m_values)
            RValue_Clear(&v);
    }
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;
    RValue* data() { return m_values.data(); }
    int size() const { return static_cast<int>(m_values.size()); }
    RValue& operator[](size_t i) { return m_values[i]; }

private:
    std::vector<RValue> m_values;
};

/// Calls a registered built-in the way the interpreter does: the result
/// starts as the real 0 and the current built-in name is set for the call.
inline RValue CallWith(const char* name, RValue* args, int argc)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    const BuiltinFunctionEntry* entry = Function_GetEntryRecord(index);
    RValue result = RValue_Real(0.0);
    if (entry == nullptr)
        return result;
    const char* previous = g_VMState.builtinName;
    g_VMState.builtinName = entry->name;
    entry->function(&result, nullptr, nullptr, argc, args);
    g_VMState.builtinName = previous;
    return result;
}

/// Calls and releases the arguments; the caller releases the result.
inline RValue Call(const char* name, std::initializer_list<RValue> values)
{
    Args args(values);
    return CallWith(name, args.data(), args.size());
}

/// The real result of a call (fails the test for another kind).
inline double CallReal(const char* name, std::initializer_list<RValue> values)
{
    RValue r = Call(name, values);
    EXPECT_EQ(RValue_Kind(r), VALUE_REAL) << name;
    double d = r.val;
    RValue_Clear(&r);
    return d;
}

/// The string result of a call ("<not a string>" for another kind).
inline std::string CallText(const char* name, std::initializer_list<RValue> values)
{
    RValue r = Call(name, values);
    std::string text = "<not a string>";
    if (RValue_Kind(r) == VALUE_STRING)
        text = RValue_GetString(&r) != nullptr ? RValue_GetString(&r) : "<null>";
    RValue_Clear(&r);
    return text;
}

inline RValue Str(const char* text) { return RValue_String(text); }
inline RValue Num(double d) { return RValue_Real(d); }

/// Fixture: a registry holding exactly this family, and captured errors.
class BuiltinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Math_Init();
        FatalErrors().clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CaptureFatal, "script");
        g_ErrorState.lastError.clear();
        m_savedErrorState = g_ErrorState;
        g_ErrorState.headless = true;  // reports are logged, never shown
        g_ErrorState.stop = false;
    }
    void TearDown() override
    {
        g_ErrorState = m_savedErrorState;
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        Function_Clear();
    }
    ErrorState m_savedErrorState;
    /// Text of the last non-fatal report since the previous call ("" if none).
    static std::string TakeReport()
    {
        std::string text = g_ErrorState.lastError;
        g_ErrorState.lastError.clear();
        return text;
    }
};

/// Runs a Python program and returns its output lines.
inline std::vector<std::string> RunPython(const std::string& program)
{
    std::string dir = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp";
    std::string path = dir + "/kinet_oracle_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".py";
    {
        std::ofstream out(path);
        out << program;
    }
    std::vector<std::string> lines;
    FILE* pipe = popen(("python3 '" + path + "'").c_str(), "r");
    if (pipe == nullptr)
        return lines;
    std::string line;
    int c;
    while ((c = std::fgetc(pipe)) != EOF) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(static_cast<char>(c));
        }
    }
    if (!line.empty())
        lines.push_back(line);
    pclose(pipe);
    std::remove(path.c_str());
    return lines;
}

}  // namespace builtin_test
