// Shared pieces of the runtime's tests: a started library on a fresh global
// object, native functions for test objects, and the node oracle (Debian's
// nodejs computes the expectations from the same input file at test time).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "core/error_hook.h"
#include "core/hook_table.h"
#include "js/js_collector.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_init.h"
#include "js/js_module.h"
#include "js/js_object.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"
#include "script/vm_exec.h"
#include "test_dirs.h"

namespace jstest {

inline std::vector<std::string>& Errors()
{
    static std::vector<std::string> errors;
    return errors;
}

inline void CollectError(const char* message) { Errors().push_back(message); }

/// A JavaScript-mode runtime started on a fresh global object; built-in
/// errors are collected instead of printed.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override
    {
        Errors().clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CollectError, "script");
        g_VMJSMode = true;
        // as in a compiled package, "prototype" is the first instance name
        // (a function object's slot 0)
        Variable_InitSlotTables(0, 2, 0);
        Variable_DefineSlot("prototype", SCOPE_SELF, 0);
        GlobalObject_Create(0);
        JS_InstallHooks();
        JS_ExceptionReset();
        JS_Init();
    }
    void TearDown() override
    {
        JS_ExceptionReset();
        ForIn_ReleaseAll();
        // Drops every object: the global object keeps no member, so only
        // it survives the pass.
        g_GlobalObject->ClearNamedTable();
        g_GlobalObject->SetOuterScope(nullptr);
        g_ScopeChainHead = g_GlobalObject;
        JS_Reset();
        VM_CollectGarbage(nullptr);
        GlobalObject_Destroy();
        Variable_ResetNames();
        g_VMJSMode = false;
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
    }
};

inline bool NodeAvailable() { return CommandOutput("command -v node").find("node") != std::string::npos; }

/// One answer line of the oracle per input line.
inline std::vector<std::string> Oracle(const std::string& mode, const std::vector<std::string>& lines)
{
    std::string input = TestScratchPath("js_oracle_" + mode + ".txt");
    {
        std::ofstream f(input);
        for (const std::string& l : lines)
            f << l << '\n';
    }
    std::string output = CommandOutput("TZ=UTC node " + TestSourceDir() + "/tests/js/oracle/oracle.js " + mode + " " + input);
    std::remove(input.c_str());
    std::vector<std::string> answers;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        answers.push_back(line);
    return answers;
}

/// JSON text of a UTF-8 string as JSON.stringify writes it (the oracle
/// reads its inputs as JSON).
inline std::string Json(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        const char* shortForm = c == '\b' ? "\\b" : c == '\f' ? "\\f" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : nullptr;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (shortForm != nullptr) {
            out += shortForm;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

inline std::string Bits(double d)
{
    if (d != d)
        return "NaN";
    uint64_t b;
    std::memcpy(&b, &d, 8);
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
    return buf;
}

inline double FromBits(uint64_t b)
{
    double d;
    std::memcpy(&d, &b, 8);
    return d;
}

}  // namespace jstest
