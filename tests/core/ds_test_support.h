// Shared fixture of the data-structure tests: captures reported errors and
// console lines, and destroys every container after each test.
#pragma once

#include "core/stream_python_oracle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ds/ds_registry.h"
#include "core/ds/ds_report.h"
#include "core/hook_table.h"
#include "core/rvalue.h"

struct DsCapture {
    static std::vector<std::string>& Errors()
    {
        static std::vector<std::string> errors;
        return errors;
    }
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
    static void OnError(const char* message, bool fatal)
    {
        Errors().push_back(std::string(fatal ? "FATAL " : "") + message);
    }
    static void OnLine(bool output, const char* text) { Lines().push_back(std::string(output ? "" : "debug: ") + text); }
};

class DsTest : public testing::Test {
protected:
    void SetUp() override
    {
        DsCapture::Errors().clear();
        DsCapture::Lines().clear();
        Hooks_Set(g_DsHooks, &DsHooks::error, DsCapture::OnError, "script");
        Hooks_Set(g_DsHooks, &DsHooks::line, DsCapture::OnLine, "script");
    }
    void TearDown() override
    {
        Ds_DestroyAll();
        Hooks_Reset(g_DsHooks);
    }
    static const std::vector<std::string>& Errors() { return DsCapture::Errors(); }
    static const std::vector<std::string>& Lines() { return DsCapture::Lines(); }
};

/// Text of a string value, or "<kind N>" for anything else (readable failures).
inline std::string DsDescribe(const RValue& v)
{
    if ((v.kind & KIND_MASK) == VALUE_STRING) {
        const char* t = RValue_GetString(&v);
        return std::string("\"") + (t != nullptr ? t : "") + "\"";
    }
    if (v.kind == VALUE_REAL)
        return std::to_string(v.val);
    return "<kind " + std::to_string(v.kind) + ">";
}

/// Runs python3 with a program (no single quotes in it) and one argument made
/// of letters and digits; returns its standard output.
