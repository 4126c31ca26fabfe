// Error, number-reading and console plumbing of the data-structure library.
#include "core/ds/ds_report.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "core/ds/ds_lines.h"

static TDsErrorHook s_errorHook = nullptr;
static TDsRealReaderHook s_realReader = nullptr;
static TDsLineHook s_lineHook = nullptr;

void Ds_SetErrorHook(TDsErrorHook hook) { s_errorHook = hook; }
void Ds_SetRealReaderHook(TDsRealReaderHook hook) { s_realReader = hook; }
void Ds_SetLineHook(TDsLineHook hook) { s_lineHook = hook; }

void Ds_ReportError(const char* message, bool fatal)
{
    if (s_errorHook != nullptr) {
        s_errorHook(message, fatal);
        return;
    }
    std::fprintf(stderr, "%sERROR: %s\n", fatal ? "FATAL " : "", message);
}

void Ds_ReportMissing() { Ds_ReportError(DS_MSG_NO_INDEX, false); }

double Ds_ReadReal(const RValue* value)
{
    if (s_realReader != nullptr)
        return s_realReader(value, 0);
    double d = RValue_ToReal(value);
    return std::isfinite(d) ? d : 0.0;
}

static void EmitLine(bool output, const char* format, va_list ap)
{
    char text[4096];
    std::vsnprintf(text, sizeof text, format, ap);
    if (s_lineHook != nullptr) {
        s_lineHook(output, text);
        return;
    }
    Ds_ConsoleWrite(output, text);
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
