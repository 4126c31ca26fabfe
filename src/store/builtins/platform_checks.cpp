// Argument count and type checks shared by the platform built-ins.
#include "store/builtins/platform_checks.h"

#include "script/error_report.h"

bool Platform_CheckCount(int argc, int count)
{
    if (argc == count)
        return true;
    Error_Report("Illegal argument count", false);
    return false;
}

bool Platform_CheckType(bool ok)
{
    if (!ok)
        Error_Report("Illegal argument type", false);
    return ok;
}
