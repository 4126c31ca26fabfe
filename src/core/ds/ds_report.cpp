// Error, number-reading and console plumbing of the data-structure library.
#include "core/ds/ds_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/ds/ds_lines.h"

// Without the script layer: errors go to standard error, values are read
// as plain reals, and lines go to the consoles.
static void ErrorToStderr(const char* message, bool fatal)
{
    std::fprintf(stderr, "%sERROR: %s\n", fatal ? "FATAL " : "", message);
}

static double PlainReal(const RValue* args, int index)
{
    double d = RValue_ToReal(&args[index]);
    return std::isfinite(d) ? d : 0.0;
}

static TDsErrorHook s_errorHook = ErrorToStderr;
static TDsRealReaderHook s_realReader = PlainReal;
static TDsLineHook s_lineHook = Ds_ConsoleWrite;

void Ds_SetErrorHook(TDsErrorHook hook) { s_errorHook = hook != nullptr ? hook : ErrorToStderr; }
void Ds_SetRealReaderHook(TDsRealReaderHook hook) { s_realReader = hook != nullptr ? hook : PlainReal; }
void Ds_SetLineHook(TDsLineHook hook) { s_lineHook = hook != nullptr ? hook : Ds_ConsoleWrite; }

void Ds_ReportError(const char* message, bool fatal) { s_errorHook(message, fatal); }

void Ds_ReportMissing() { Ds_ReportError(DS_MSG_NO_INDEX, false); }

double Ds_ReadReal(const RValue* value)
{
    return s_realReader(value, 0);
}

static void EmitLine(bool output, const char* format, va_list ap)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, ap);
    s_lineHook(output, text);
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
