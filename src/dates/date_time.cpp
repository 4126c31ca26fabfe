// Conversions between datetimes, Unix time and broken-down time.
#include "dates/date_time.h"

#include <cmath>

namespace {

bool s_utc = false;

// The conversions both ways cover the years 1 to 9999 (UTC): from the start
// of the year 1 to the end of the year 9999. Beyond them the broken-down
// year or the 64-bit products would overflow.
constexpr int64_t kLastSecond = 253402300799;
constexpr int64_t kFirstSecond = -62135596800;

}  // namespace

void Date_SetUtc(bool utc) { s_utc = utc; }
bool Date_IsUtc() { return s_utc; }

double Date_FromUnix(int64_t t) { return (static_cast<double>(t) + 0.5) / DATE_SECONDS_PER_DAY + DATE_UNIX_EPOCH_DAY; }

bool Date_ToUnix(double x, int64_t* t)
{
    // Measured from the epoch day, so values right around 1970-01-01 keep
    // their few seconds; rounded down so a moment just before midnight is
    // not pulled forward into the next second.
    double seconds = std::floor((x - DATE_UNIX_EPOCH_DAY) * DATE_SECONDS_PER_DAY);
    if (!std::isfinite(seconds) || seconds < static_cast<double>(kFirstSecond) ||
        seconds > static_cast<double>(kLastSecond))
        return false;
    *t = static_cast<int64_t>(seconds);
    return true;
}

bool Date_BreakDown(double x, bool utc, struct tm* out)
{
    int64_t t;
    if (!Date_ToUnix(x, &t))
        return false;
    time_t tt = static_cast<time_t>(t);
    return (utc ? gmtime_r(&tt, out) : localtime_r(&tt, out)) != nullptr;
}

bool Date_BreakDownZoned(double x, struct tm* out) { return Date_BreakDown(x, s_utc, out); }

bool Date_Make(struct tm* fields, bool utc, double* x)
{
    fields->tm_isdst = -1;
    // The conversion fills in the weekday only when it succeeds: its error
    // value -1 is also the last second of 1969.
    fields->tm_wday = -1;
    time_t t = utc ? timegm(fields) : mktime(fields);
    if (fields->tm_wday == -1 || static_cast<int64_t>(t) < kFirstSecond || static_cast<int64_t>(t) > kLastSecond)
        return false;
    *x = Date_FromUnix(static_cast<int64_t>(t));
    return true;
}

struct tm Date_GetCurrentTime()
{
    time_t now = time(nullptr);
    struct tm out = {};
    if (s_utc)
        gmtime_r(&now, &out);
    else
        localtime_r(&now, &out);
    return out;
}

bool Date_IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t Date_DaysInMonth(int32_t year, int32_t month)
{
    static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return kLengths[month - 1] + (month == 2 && Date_IsLeapYear(year) ? 1 : 0);
}

bool Date_IsValidDate(int32_t day, int32_t month, int32_t year)
{
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(year, month);
}

int64_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    int64_t days = day - 1;
    for (int32_t m = 1; m < month; ++m)
        days += Date_DaysInMonth(year, m);
    return days * 86400 + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
}
