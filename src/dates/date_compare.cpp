// Date built-ins over pairs of datetimes (spans, comparisons), the date and
// time parts, text forms in the user's locale, calendar facts and the
// time-zone switch.
#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

#include "core/rvalue.h"
#include "dates/date_builtins.h"
#include "dates/date_time.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"

namespace {

// Datetimes count days, so the absolute difference times units per day is the span. The order of
// the arguments does not matter, the result keeps its fraction, and no zone is involved: 10.0 and
// 11.5 with factor 24 give 36 hours.
void Span(RValue* result, int argc, RValue* args, double factor)
{
    BuiltinReader<2> a(argc, args);
    BuiltinVar_SetReal(result, std::fabs(a.R(0) - a.R(1)) * factor);
}

// Equal values give 0, and so does a NaN on either side, because both comparisons are then false.
double Sign(double x, double y) { return x > y ? 1.0 : x < y ? -1.0 : 0.0; }

// Formats x's broken-down time with a locale conversion of the user's default
// locale; "invalid time" when x cannot be converted.
void Text(RValue* result, int argc, RValue* args, const char* conversion)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    if (!Date_BreakDownZoned(a.R(0), &t)) {
        RValue_SetString(result, "invalid time");
        return;
    }
    char text[1024] = {};
    // A locale object used for this one call leaves the process-wide locale alone. When it cannot
    // be made, the text is formatted in the current locale instead.
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        strftime_l(text, sizeof text, conversion, &t, user);
        freelocale(user);
    } else {
        strftime(text, sizeof text, conversion, &t);
    }
    RValue_SetString(result, text);
}

}  // namespace

// The factor is an average, not a calendar count: 365 days apart gives about 0.9993 and 366 days
// about 1.0021.
BUILTIN(F_DateYearSpan) { Span(result, argc, args, 0.0027378507871321013); }
// Averaged as well: 31 days apart gives about 1.0185.
BUILTIN(F_DateMonthSpan) { Span(result, argc, args, 0.03285420944558522); }
BUILTIN(F_DateWeekSpan) { Span(result, argc, args, 1.0 / 7.0); }
BUILTIN(F_DateDaySpan) { Span(result, argc, args, 1.0); }
BUILTIN(F_DateHourSpan) { Span(result, argc, args, 24.0); }
BUILTIN(F_DateMinuteSpan) { Span(result, argc, args, 1440.0); }
BUILTIN(F_DateSecondSpan) { Span(result, argc, args, 86400.0); }

BUILTIN(F_DateCompareDatetime)
{
    BuiltinReader<2> a(argc, args);
    BuiltinVar_SetReal(result, Sign(a.R(0), a.R(1)));
}
// Only the whole day numbers are compared, without a zone conversion: 45000.2 and 45000.9 give 0.
BUILTIN(F_DateCompareDate)
{
    BuiltinReader<2> a(argc, args);
    BuiltinVar_SetReal(result, Sign(std::trunc(a.R(0)), std::trunc(a.R(1))));
}
// Only the fractions are compared, so the days drop out: 45000.25 against 44000.75 gives -1.
BUILTIN(F_DateCompareTime)
{
    BuiltinReader<2> a(argc, args);
    double x = a.R(0), y = a.R(1);
    BuiltinVar_SetReal(result, Sign(x - std::trunc(x), y - std::trunc(y)));
}

BUILTIN(F_DateDateOf)
{
    BuiltinReader<1> a(argc, args);
    BuiltinVar_SetReal(result, std::trunc(a.R(0)));
}
BUILTIN(F_DateTimeOf)
{
    BuiltinReader<1> a(argc, args);
    double x = a.R(0);
    BuiltinVar_SetReal(result, x - std::trunc(x));
}

// The conversions are strftime's: %c is the locale's date and time, %x its date alone and %X its
// time alone.
BUILTIN(F_DateDatetimeString) { Text(result, argc, args, "%c"); }
BUILTIN(F_DateDateString) { Text(result, argc, args, "%x"); }
BUILTIN(F_DateTimeString) { Text(result, argc, args, "%X"); }

BUILTIN(F_DateDaysInMonth)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    bool ok = Date_BreakDownZoned(a.R(0), &t);
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    BuiltinVar_SetReal(result, ok ? Date_DaysInMonth(t.tm_year + 1900, t.tm_mon + 1) : 0.0);
}
// A value that cannot be converted counts as a common year and gives 365, not a failure value.
BUILTIN(F_DateDaysInYear)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    bool leap = Date_BreakDownZoned(a.R(0), &t) && Date_IsLeapYear(t.tm_year + 1900);
    BuiltinVar_SetReal(result, leap ? 366.0 : 365.0);
}
BUILTIN(F_DateLeapYear)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    bool leap = Date_BreakDownZoned(a.R(0), &t) && Date_IsLeapYear(t.tm_year + 1900);
    BuiltinVar_SetReal(result, leap ? 1.0 : 0.0);
}
BUILTIN(F_DateIsToday)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    struct tm now = Date_GetCurrentTime();
    // Both sides are broken down in the switch's zone, so "today" follows it. The conversion
    // stands first because t holds nothing usable when it fails.
    bool today = Date_BreakDownZoned(a.R(0), &t) && t.tm_year == now.tm_year && t.tm_mon == now.tm_mon &&
                 t.tm_yday == now.tm_yday;
    BuiltinVar_SetReal(result, today ? 1.0 : 0.0);
}

// Any nonzero argument selects UTC. The switch is module-wide and stays set for later creating,
// field, text and calendar built-ins; datetimes already made keep their value.
BUILTIN(F_DateSetTimezone)
{
    BuiltinReader<1> a(argc, args);
    Date_SetUtc(a.I(0) != 0);
    BuiltinVar_SetReal(result, 0.0);
}
BUILTIN(F_DateGetTimezone) { BuiltinVar_SetReal(result, Date_IsUtc() ? 1.0 : 0.0); }
