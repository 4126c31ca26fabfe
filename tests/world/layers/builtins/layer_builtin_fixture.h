// A current room with layers on, instances in it, built-ins called as
// scripts call them, and the debug console and error reports captured.
#pragma once

#include <gtest/gtest.h>
#include "test_dirs.h"
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/capturing_console.h"
#include "core/stream_python_oracle.h"
#include "script/error_report.h"
#include "world/layers/builtins/layer_builtins.h"
#include "world/layers/layer.h"
#include "world/motion_test_support.h"

namespace layertest {

/// What an oracle script of this folder prints for `input` on its stdin.
inline std::string RunOracle(const std::string& script, const std::string& input)
{
    std::string file = ::testing::TempDir() + "layer_" + script + "_" + std::to_string(getpid()) + ".in";
    std::ofstream(file) << input;
    return RunPythonOracle("import runpy,sys; runpy.run_path(sys.argv[1], run_name=\"__main__\")",
                           std::string("'") + TestSourceDir() + "/tests/world/layers/builtins/" + script + "' < '" +
                               file + "'");
}

class LayerWorld : public motiontest::MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        Layers_SetOn(true);
        LayerPools_Init();
        saved = DebugConsole;
        DebugConsole = &console;
    }
    void TearDown() override
    {
        DebugConsole = saved;
        for (RValue& v : texts)
            RValue_Clear(&v);
        texts.clear();
        Layers_SetOn(false);
        MotionWorld::TearDown();
    }
    /// A string argument that lives until the test ends.
    RValue S(const char* text)
    {
        RValue v = RValue_Undefined();
        RValue_SetString(&v, text);
        texts.push_back(v);
        return v;
    }
    static RValue R(double d) { return RValue_Real(d); }
    /// f(args) with `self` as the calling instance; the result as a real.
    double Call(TBuiltinFunction f, std::vector<RValue> args, CInstance* self = nullptr)
    {
        RValue result = RValue_Real(0);
        f(&result, self, nullptr, static_cast<int>(args.size()), args.data());
        return result.val;
    }
    /// The console text and the last error since the previous call.
    std::string TakeConsole()
    {
        std::string t = console.text;
        console.text.clear();
        return t;
    }
    std::string TakeError()
    {
        std::string t = g_ErrorState.lastError;
        g_ErrorState.lastError.clear();
        return t;
    }

    /// Runs the calls in order, each checked for result, report and console.
    void RunTable(const std::vector<struct CallCase>& cases);

    CapturingConsole console;
    tagIConsole* saved = nullptr;
    std::vector<RValue> texts;
};

/// One call of a table: what it is, the built-in, its arguments, the result
/// and the error report and console text it must leave ("" for none).
struct CallCase {
    const char* what;
    TBuiltinFunction f;
    std::vector<RValue> args;
    double want;
    std::string error = "";
    std::string console = "";
};

inline void LayerWorld::RunTable(const std::vector<CallCase>& cases)
{
    for (const CallCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Call(c.f, c.args), c.want);
        EXPECT_EQ(TakeError(), c.error);
        EXPECT_EQ(TakeConsole(), c.console);
    }
}

}  // namespace layertest
