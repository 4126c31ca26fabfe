// Date built-ins that read the clock, create datetimes and validate fields,
// and the family's registration table. Moments before 1970 are created as
// any other; one outside the years 1 to 9999 gives -1 rather than ending the
// game.
#include "dates/date_builtins.h"

#include <ctime>

#include "dates/date_time.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/function_registry.h"

namespace {

// Shared by the three creating built-ins, so they treat fields and failures alike. Date_Make reads
// the fields in the zone of the switch and carries values out of range into their neighbours:
// month 14 of 2023 becomes tm_mon 13, which is February 2024. A failure gives exactly -1, and a
// created datetime cannot be mistaken for it, since Date_FromUnix puts each one half a second past
// a whole second.
void Create(RValue* result, int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    struct tm fields = {};
    // A year or month no broken-down time holds is outside the calendar too.
    if (year < INT32_MIN + 1900 || month == INT32_MIN) {
        BuiltinVar_SetReal(result, DATE_FAILURE);
        return;
    }
    // The check above keeps both subtractions within int32_t: the smallest year let through,
    // INT32_MIN + 1900, gives exactly INT32_MIN.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    double x = DATE_FAILURE;
    if (!Date_Make(&fields, Date_IsUtc(), &x))
        x = DATE_FAILURE;
    BuiltinVar_SetReal(result, x);
}

// Strict, unlike Create, which normalises: 24:00:00 and a leap second such as 23:59:60 are both
// refused.
bool ValidTime(int32_t hour, int32_t minute, int32_t second)
{
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}  // namespace

// Also registered as date_current_date and date_current_time, so those return the full moment too,
// day and fraction together. Unix time does not depend on a zone, so the switch has no effect
// here.
BUILTIN(F_DateCurrentDatetime) { BuiltinVar_SetReal(result, Date_FromUnix(static_cast<int64_t>(time(nullptr)))); }

BUILTIN(F_DateCreateDatetime)
{
    BuiltinReader<6> a(argc, args);
    Create(result, a.I(0), a.I(1), a.I(2), a.I(3), a.I(4), a.I(5));
}

// Midnight is that of the switch's zone. Under UTC, 1 January 1970 gives 25569 plus half a second,
// about 25569.0000058, so a script cannot expect a whole number.
BUILTIN(F_DateCreateDate)
{
    BuiltinReader<3> a(argc, args);
    Create(result, a.I(0), a.I(1), a.I(2), 0, 0, 0);
}

// A time without a date is that time of day on 31 December 1899 (day 0 of
// January 1900): day 1 of the datetimes, the fraction being the time.
BUILTIN(F_DateCreateTime)
{
    BuiltinReader<3> a(argc, args);
    // Day 0 relies on Date_Make normalising it to the last day of the month before. Under UTC,
    // 6:00:00 gives 1.25 plus the half second.
    Create(result, 1900, 1, 0, a.I(0), a.I(1), a.I(2));
}

// Scripts pass year, month, day, while Date_IsValidDate takes day, month, year, hence the reversed
// indices. 2023, 2, 29 gives 0 because that February has 28 days.
BUILTIN(F_DateValidDate)
{
    BuiltinReader<3> a(argc, args);
    bool ok = Date_IsValidDate(a.I(2), a.I(1), a.I(0));
    BuiltinVar_SetReal(result, ok ? 1.0 : 0.0);
}

BUILTIN(F_DateValidTime)
{
    BuiltinReader<3> a(argc, args);
    BuiltinVar_SetReal(result, ValidTime(a.I(0), a.I(1), a.I(2)) ? 1.0 : 0.0);
}

BUILTIN(F_DateValidDatetime)
{
    BuiltinReader<6> a(argc, args);
    // Both halves must hold; the date half also takes its arguments in reverse order, the time
    // half in script order.
    bool ok = Date_IsValidDate(a.I(2), a.I(1), a.I(0)) &&
              ValidTime(a.I(3), a.I(4), a.I(5));
    BuiltinVar_SetReal(result, ok ? 1.0 : 0.0);
}

namespace {

// The first number in a row equals the count of arguments its handler reads through BuiltinReader,
// so the two must change together: date_create_datetime has 6 and reads a.I(0) to a.I(5). The
// header calls the order of the rows fixed, so keep them in place.
const BuiltinRegistration kDateFunctions[] = {
    {"date_current_datetime", F_DateCurrentDatetime, 0, 1},
    {"date_current_date", F_DateCurrentDatetime, 0, 1},
    {"date_current_time", F_DateCurrentDatetime, 0, 1},
    {"date_create_datetime", F_DateCreateDatetime, 6, 1},
    {"date_create_date", F_DateCreateDate, 3, 1},
    {"date_create_time", F_DateCreateTime, 3, 1},
    {"date_valid_date", F_DateValidDate, 3, 1},
    {"date_valid_time", F_DateValidTime, 3, 1},
    {"date_valid_datetime", F_DateValidDatetime, 6, 1},
    {"date_get_year", F_DateGetYear, 1, 1},
    {"date_get_month", F_DateGetMonth, 1, 1},
    {"date_get_week", F_DateGetWeek, 1, 1},
    {"date_get_day", F_DateGetDay, 1, 1},
    {"date_get_hour", F_DateGetHour, 1, 1},
    {"date_get_minute", F_DateGetMinute, 1, 1},
    {"date_get_second", F_DateGetSecond, 1, 1},
    {"date_get_weekday", F_DateGetWeekday, 1, 1},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1, 1},
    {"date_get_hour_of_year", F_DateGetHourOfYear, 1, 1},
    {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1, 1},
    {"date_get_second_of_year", F_DateGetSecondOfYear, 1, 1},
    {"date_inc_year", F_DateIncYear, 2, 1},
    {"date_inc_month", F_DateIncMonth, 2, 1},
    {"date_inc_week", F_DateIncWeek, 2, 1},
    {"date_inc_day", F_DateIncDay, 2, 1},
    {"date_inc_hour", F_DateIncHour, 2, 1},
    {"date_inc_minute", F_DateIncMinute, 2, 1},
    {"date_inc_second", F_DateIncSecond, 2, 1},
    {"date_year_span", F_DateYearSpan, 2, 1},
    {"date_month_span", F_DateMonthSpan, 2, 1},
    {"date_week_span", F_DateWeekSpan, 2, 1},
    {"date_day_span", F_DateDaySpan, 2, 1},
    {"date_hour_span", F_DateHourSpan, 2, 1},
    {"date_minute_span", F_DateMinuteSpan, 2, 1},
    {"date_second_span", F_DateSecondSpan, 2, 1},
    {"date_compare_datetime", F_DateCompareDatetime, 2, 1},
    {"date_compare_date", F_DateCompareDate, 2, 1},
    {"date_compare_time", F_DateCompareTime, 2, 1},
    {"date_date_of", F_DateDateOf, 1, 1},
    {"date_time_of", F_DateTimeOf, 1, 1},
    {"date_datetime_string", F_DateDatetimeString, 1, 1},
    {"date_date_string", F_DateDateString, 1, 1},
    {"date_time_string", F_DateTimeString, 1, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1, 1},
    {"date_days_in_year", F_DateDaysInYear, 1, 1},
    {"date_leap_year", F_DateLeapYear, 1, 1},
    {"date_is_today", F_DateIsToday, 1, 1},
    {"date_set_timezone", F_DateSetTimezone, 1, 1},
    {"date_get_timezone", F_DateGetTimezone, 0, 1},
};

}  // namespace

void Date_RegisterFunctions() { Function_AddTable(kDateFunctions); }
