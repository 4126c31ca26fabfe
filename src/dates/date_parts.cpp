// Date built-ins that take a datetime apart in the switch's zone, place it in
// its year, and shift it field by field in UTC.
#include <cstdint>
#include <ctime>

#include "dates/date_builtins.h"
#include "dates/date_time.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"

namespace {

// A field of the zoned broken-down time, or `failure` when x cannot be converted.
template <int (*Field)(const struct tm&)>
void GetField(RValue* result, int argc, RValue* args, double failure)
{
    BuiltinReader<1> a(argc, args);
    struct tm fields;
    bool ok = Date_BreakDownZoned(a.R(0), &fields);
    BuiltinVar_SetReal(result, ok ? static_cast<double>(Field(fields)) : failure);
}


// Seconds since 1 January 00:00:00 of x's year divided by `unit`, plus
// `offset`; 0 when x cannot be converted.
void OfYear(RValue* result, int argc, RValue* args, int64_t unit, int64_t offset)
{
    BuiltinReader<1> a(argc, args);
    struct tm t;
    if (!Date_BreakDownZoned(a.R(0), &t)) {
        BuiltinVar_SetReal(result, 0.0);
        return;
    }
    int64_t s = Date_SecondOfYear(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    BuiltinVar_SetReal(result, static_cast<double>(s / unit + offset));
}

// Adds n (times `scale`) to one field of x's UTC broken-down time and lets
// the conversion normalise the rest.
void Increment(RValue* result, int argc, RValue* args, int tm::*field, int32_t scale)
{
    BuiltinReader<2> a(argc, args);
    double x = a.R(0);
    int64_t n = static_cast<int64_t>(a.I(1)) * scale;
    struct tm t;
    double out = DATE_FAILURE;
    if (Date_BreakDown(x, true, &t)) {
        int64_t shifted = t.*field + n;
        if (shifted >= INT32_MIN && shifted <= INT32_MAX) {
            t.*field = static_cast<int>(shifted);
            if (!Date_Make(&t, true, &out))
                out = DATE_FAILURE;
        }
    }
    BuiltinVar_SetReal(result, out);
}

}  // namespace

BUILTIN(F_DateGetYear) { GetField<DateField_Year>(result, argc, args, -1.0); }
BUILTIN(F_DateGetMonth) { GetField<DateField_Month>(result, argc, args, -1.0); }
BUILTIN(F_DateGetWeek) { GetField<DateField_Week>(result, argc, args, -1.0); }
BUILTIN(F_DateGetDay) { GetField<DateField_Day>(result, argc, args, -1.0); }
BUILTIN(F_DateGetHour) { GetField<DateField_Hour>(result, argc, args, -1.0); }
BUILTIN(F_DateGetMinute) { GetField<DateField_Minute>(result, argc, args, -1.0); }
BUILTIN(F_DateGetSecond) { GetField<DateField_Second>(result, argc, args, -1.0); }
BUILTIN(F_DateGetWeekday) { GetField<DateField_Weekday>(result, argc, args, -1.0); }

BUILTIN(F_DateGetDayOfYear) { OfYear(result, argc, args, 86400, 1); }
BUILTIN(F_DateGetHourOfYear) { OfYear(result, argc, args, 3600, 0); }
BUILTIN(F_DateGetMinuteOfYear) { OfYear(result, argc, args, 60, 0); }
BUILTIN(F_DateGetSecondOfYear) { OfYear(result, argc, args, 1, 0); }

BUILTIN(F_DateIncYear) { Increment(result, argc, args, &tm::tm_year, 1); }
BUILTIN(F_DateIncMonth) { Increment(result, argc, args, &tm::tm_mon, 1); }
BUILTIN(F_DateIncWeek) { Increment(result, argc, args, &tm::tm_mday, 7); }
BUILTIN(F_DateIncDay) { Increment(result, argc, args, &tm::tm_mday, 1); }
BUILTIN(F_DateIncHour) { Increment(result, argc, args, &tm::tm_hour, 1); }
BUILTIN(F_DateIncMinute) { Increment(result, argc, args, &tm::tm_min, 1); }
BUILTIN(F_DateIncSecond) { Increment(result, argc, args, &tm::tm_sec, 1); }
