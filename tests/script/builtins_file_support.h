// Calling file and INI built-ins from tests: a temporary game/save tree, value
// arguments, and the text of the last reported error.
#pragma once

#include "core/file_test_support.h"
#include "script/builtins/file_builtins.h"
#include "script/error_report.h"

/// An argument list of reals and strings that releases its strings.
struct Args {
    std::vector<RValue> values;
    Args() = default;
    Args(std::initializer_list<RValue> list) : values(list) {}
    ~Args()
    {
        for (RValue& v : values)
            RValue_Free(&v);
    }
};

inline RValue S(const std::string& text) { return RValue_String(text.c_str()); }
inline RValue R(double d) { return RValue_Real(d); }

class FileBuiltins : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        g_ErrorState = ErrorState();
        g_ErrorState.headless = true;
    }

    void TearDown() override
    {
        File_CloseAll();
        FileTree::TearDown();
    }

    /// Calls a built-in; strings come back as text, reals as "%g".
    static std::string Call(TBuiltinFunction f, Args args = {})
    {
        RValue result = RValue_Real(0);
        f(&result, nullptr, nullptr, static_cast<int>(args.values.size()), args.values.data());
        std::string out;
        if (RValue_Kind(result) == VALUE_STRING) {
            const char* t = RValue_GetString(&result);
            out = t != nullptr ? t : "";
        } else {
            char b[64];
            std::snprintf(b, sizeof b, "%g", result.val);
            out = b;
        }
        RValue_Free(&result);
        return out;
    }

    /// Text of the last error report since the previous call, then cleared.
    static std::string TakeError()
    {
        std::string e = g_ErrorState.errorOccurred ? g_ErrorState.lastError : std::string();
        // The report frames the message: keep only the message line.
        size_t at = e.find("\n\n\n");
        if (at != std::string::npos)
            e = e.substr(at + 3, e.find('\n', at + 3) - at - 3);
        g_ErrorState.errorOccurred = false;
        g_ErrorState.lastError.clear();
        return e;
    }
};
