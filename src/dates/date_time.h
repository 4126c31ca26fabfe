// Datetimes as scripts see them: days since 1899-12-30 00:00 as a real, the
// fraction being the time of day. Every conversion goes through Unix time,
// and a module-wide switch picks local time or UTC for taking dates apart
// and building them.
#pragma once

#include <cstdint>
#include <ctime>

/// Day number of 1970-01-01.
constexpr double DATE_UNIX_EPOCH_DAY = 25569.0;
constexpr double DATE_SECONDS_PER_DAY = 86400.0;
/// What the creating built-ins return when a moment cannot be represented.
constexpr double DATE_FAILURE = -1.0;

/// The time-zone switch: local (the default) or UTC.
void Date_SetUtc(bool utc);
bool Date_IsUtc();

/// Unix time to a datetime; the added half second makes the way back land
/// inside the same second.
double Date_FromUnix(int64_t t);
/// Datetime to Unix time, rounded down to the second (negative before
/// 1970); false for values that are not finite or lie outside the years 1
/// to 9999.
bool Date_ToUnix(double x, int64_t* t);
/// Takes x apart in UTC or local time; false when it cannot be converted.
bool Date_BreakDown(double x, bool utc, struct tm* out);
/// Takes x apart in the switch's zone.
bool Date_BreakDownZoned(double x, struct tm* out);
/// Turns a broken-down time (fields out of range are normalised) into a
/// datetime in UTC or local time, before 1970 as after; false for moments
/// outside the years 1 to 9999.
bool Date_Make(struct tm* fields, bool utc, double* x);
/// The current broken-down time in the switch's zone.
struct tm Date_GetCurrentTime();

/// Leap year of the Gregorian calendar.
bool Date_IsLeapYear(int32_t year);
/// Length of a month (1 to 12) of that year.
int32_t Date_DaysInMonth(int32_t year, int32_t month);
/// Year from 1 (a datetime reaches back to the year 1), month 1 to 12, day
/// from 1 to the month's length.
bool Date_IsValidDate(int32_t day, int32_t month, int32_t year);
/// Seconds from 1 January 00:00:00 of the year to that moment (month 1 to 12).
int64_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);

// Fields of a broken-down time as scripts number them.
inline int DateField_Year(const struct tm& t) { return t.tm_year + 1900; }
inline int DateField_Month(const struct tm& t) { return t.tm_mon + 1; }
inline int DateField_Week(const struct tm& t) { return t.tm_yday / 7; }
inline int DateField_Day(const struct tm& t) { return t.tm_mday; }
inline int DateField_Hour(const struct tm& t) { return t.tm_hour; }
inline int DateField_Minute(const struct tm& t) { return t.tm_min; }
inline int DateField_Second(const struct tm& t) { return t.tm_sec; }
inline int DateField_Weekday(const struct tm& t) { return t.tm_wday; }
