// The sink for runtime errors raised by core code and its null row.
#include "core/error_hook.h"

#include <cstdio>
#include <string>

BuiltinErrorHooks g_BuiltinErrorHooks;

void Error_PrintBuiltinError(const char* message)
{
    std::fprintf(stderr, "ERROR!!! :: %s\n", message);
}

void VM_BuiltinError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    g_BuiltinErrorHooks.report(text.c_str());
}
