// Error, number-reading and console plumbing of the data-structure library.
#include "core/ds/ds_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

// Without the script layer: errors go to standard error, values are read
// as plain reals, and lines go to the consoles.
void Ds_ErrorToStandardError(const char* message, bool fatal)
{
    std::fprintf(stderr, "%sERROR: %s\n", fatal ? "FATAL " : "", message);
}

double Ds_PlainReal(const RValue* args, int index)
{
    double d = RValue_ToReal(&args[index]);
    return std::isfinite(d) ? d : 0.0;
}

DsHooks g_DsHooks;

void Ds_ReportError(const char* message, bool fatal) { g_DsHooks.error(message, fatal); }

void Ds_ReportMissing() { Ds_ReportError(DS_MSG_NO_INDEX, false); }

double Ds_ReadReal(const RValue* value)
{
    return g_DsHooks.readReal(value, 0);
}

static void EmitLine(bool output, const char* format, va_list ap)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, ap);
    g_DsHooks.line(output, text);
}

void Ds_OutputLine(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    EmitLine(true, format, ap);
    va_end(ap);
}

void Ds_DebugLine(const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    EmitLine(false, format, ap);
    va_end(ap);
}
