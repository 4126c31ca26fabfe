// A console that keeps the text it is given, for tests of console lines.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/console.h"

class CapturingConsole : public tagIConsole {
public:
    void Output(const char* format, ...) override
    {
        char piece[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(piece, sizeof piece, format, args);
        va_end(args);
        text += piece;
    }
    std::string text;
};

/// Stands in for DebugConsole while it lives.
class DebugConsoleCapture : public CapturingConsole {
public:
    DebugConsoleCapture() : m_previous(DebugConsole) { DebugConsole = this; }
    ~DebugConsoleCapture() override { DebugConsole = m_previous; }

private:
    tagIConsole* m_previous;
};
