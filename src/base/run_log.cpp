// Start-up log lines through the core consoles: DebugConsole for engine
// progress, OutputConsole for lines meant for the game's author.
#include "base/run_log.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/console.h"

namespace {
// Formats twice: the first pass only measures, the second writes into a string of that length.
// Each pass uses up its argument list, hence the copy; a format error drops the line.
void Emit(tagIConsole* console, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return;
    std::string text(static_cast<size_t>(n), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    // Passed as an argument, not as the format, so a percent sign in the finished text is printed
    // as it is.
    console->Output("%s", text.c_str());
}
}  // namespace

void Log_Configure(bool headless, const char* outputFile, const char* debugOutputFile)
{
    Console_SetHeadless(headless);
    Console_SetOutputFile(outputFile);
    Console_SetDebugOutputFile(debugOutputFile);
}

// The format attribute checks calls at compile time; a null format logs nothing.
void Log_Debug(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    Emit(DebugConsole, format, args);
    va_end(args);
}

void Log_Output(const char* format, ...)
{
    if (format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    Emit(OutputConsole, format, args);
    va_end(args);
}
