// Calls a registered built-in by name with real, string or array values.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "script/error_report.h"
#include "script/function_registry.h"

inline RValue CallBuiltin(const char* name, std::vector<RValue> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(name, &index)) << name;
    TBuiltinFunction f = nullptr;
    Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
    RValue result = RValue_Real(0);
    if (f != nullptr)
        f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result;
}

inline double Call(const char* name, std::initializer_list<double> values)
{
    std::vector<RValue> args;
    for (double v : values)
        args.push_back(RValue_Real(v));
    return CallBuiltin(name, args).val;
}

/// The error text of the last report ("" when none); the error state is
/// cleared again, with reports kept headless.
inline std::string TakeLastError()
{
    std::string e = g_ErrorState.lastError;
    Error_ResetState();
    g_ErrorState.headless = true;
    return e;
}
