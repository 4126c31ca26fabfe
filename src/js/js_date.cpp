// Date in UTC only, and RegExp as unimplemented members.
#include "js/js_date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_globals.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"

namespace {

// Converts between calendar fields and times in milliseconds since 1970 UTC, and installs the Date
// and RegExp constructors on the global object. Constructor arguments pass through ConstructTime
// into one double, which NewDate stores in the object's "[[PrimitiveValue]]"; toISOString reads it
// back and has Split break it into fields for the text. The exported arithmetic functions answer
// NaN for input that is not finite, so an invalid date travels as a NaN time. JS_InitDate has to
// run before a Date is created, because it sets the prototype that NewDate links.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMsPerDay = 86400000.0;

QVObjectBase* s_datePrototype = nullptr;

// std::fmod takes the sign of the dividend, so a negative remainder is lifted by b:
// PositiveMod(-1, 12) is 11, which makes month -1 a December. b must be positive.
double PositiveMod(double a, double b)
{
    double m = std::fmod(a, b);
    return m < 0 ? m + b : m;
}

// Days from 1970-01-01 to January 1 of the whole year y, negative before 1970. The floor terms add
// the leap days already past: 1973 gives 365 * 3 + 1 = 1096, the 1 being 29 February 1972.
double DayFromYear(double y)
{
    return 365 * (y - 1970) + std::floor((y - 1969) / 4) - std::floor((y - 1901) / 100) + std::floor((y - 1601) / 400);
}

bool InLeapYear(double y)
{
    return PositiveMod(y, 4) == 0 && (PositiveMod(y, 100) != 0 || PositiveMod(y, 400) == 0);
}

// Rounds down rather than toward zero, so one millisecond before 1970 falls on day -1 and not on
// day 0.
double Day(double t) { return std::floor(t / kMsPerDay); }

const int kMonthStart[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// month is an index from 0 to 11. The leap day shifts only the months from March (2) on.
int MonthStart(int month, bool leap) { return kMonthStart[month] + (leap && month >= 2 ? 1 : 0); }

struct Fields {
    double year, month, date, hours, minutes, seconds, ms;
};

// t must be finite; JS_DateToIsoText checks that first. Example: 951782400000 is day 11016 and
// 2000 starts at day 10957, so inYear is 59. In a leap year March starts at 60, so the month is 1
// (February, from 31) and the date is 59 - 31 + 1 = 29.
Fields Split(double t)
{
    Fields f;
    f.year = JS_YearFromTime(t);
    double inYear = Day(t) - DayFromYear(f.year);
    bool leap = InLeapYear(f.year);
    // Walks back from December to the last month that starts on or before the day.
    int month = 11;
    while (month > 0 && inYear < MonthStart(month, leap))
        --month;
    f.month = month;
    f.date = inYear - MonthStart(month, leap) + 1;
    // The positive remainder keeps times before 1970 counting up from midnight: t = -1 gives
    // 86399999, which is 23:59:59.999.
    double inDay = PositiveMod(t, kMsPerDay);
    f.hours = std::floor(inDay / 3600000);
    f.minutes = PositiveMod(std::floor(inDay / 60000), 60);
    f.seconds = PositiveMod(std::floor(inDay / 1000), 60);
    f.ms = PositiveMod(inDay, 1000);
    return f;
}

// std::time counts whole seconds, so the milliseconds part is always 0.
double Now() { return static_cast<double>(std::time(nullptr)) * 1000.0; }

// A Date argument: numbers as they are, anything else through ToNumber.
bool NumberArg(const RValue& v, double* out)
{
    if (JS_IsNumber(v)) {
        *out = JS_NumberOf(v);
        return true;
    }
    RValue n = RValue_Real(kNaN);
    if (JS_ToNumber(&n, v) != JS_DONE)
        return false;
    *out = n.val;
    return true;
}

// Years 0 to 99 mean 1900 to 1999, so 70 becomes 1970 while 100 stays 100. NaN passes through and
// makes the whole time NaN later.
double YearRule(double y) { return !std::isnan(y) && y >= 0 && y <= 99 ? 1900 + std::floor(y) : y; }

// Date.UTC and the constructor's field form: year, month, then date (1),
// hours, minutes, seconds and milliseconds (0 each) as far as given.
bool TimeFromFields(const BuiltinReader<7>& a, double* out)
{
    // The month counts from 0 but the date from 1, hence the single 1 among the defaults.
    double f[7] = {0, 0, 1, 0, 0, 0, 0};
    // Arguments are converted from left to right, and the first conversion that fails stops the
    // rest, since each may run script code.
    for (int i = 0; i < a.Count() && i < 7; ++i)
        if (!NumberArg(*a.V(i), &f[i]))
            return false;
    *out = JS_TimeClip(JS_MakeDate(JS_MakeDay(YearRule(f[0]), f[1], f[2]), JS_MakeTime(f[3], f[4], f[5], f[6])));
    return true;
}

QVObjectBase* NewDate(double time)
{
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(s_datePrototype));
    JS_SetInternalString(o, "[[Class]]", "Date");
    JS_SetInternal(o, "[[PrimitiveValue]]", RValue_Real(time));
    return o;
}

// The time of a new Date from the constructor's arguments; false when a
// conversion left an exception pending.
bool ConstructTime(int argc, RValue* args, double* time)
{
    if (argc == 0) {
        *time = Now();
        return true;
    }
    BuiltinReader<7> a(argc, args);
    if (argc == 1) {
        // A lone string is read as a date text; any other lone value is a time in milliseconds.
        // Two or more arguments are calendar fields.
        if (a.Kind(0) == VALUE_STRING) {
            *time = JS_DateParse(RValue_GetString(a.V(0)));
            return true;
        }
        return NumberArg(*a.V(0), time);
    }
    return TimeFromFields(a, time);
}

void Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double time = 0;
    if (ConstructTime(argc, args, &time))
        JS_SetResult(result, JS_ObjectValue(NewDate(time)));
}

void Call(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double time = 0;
    if (!ConstructTime(argc, args, &time))
        return;
    // Starts unset so that the failure branch can release it whether or not the conversion stored
    // something.
    RValue text = RValue_Unset();
    if (JS_ToString(&text, JS_ObjectValue(NewDate(time))) == JS_DONE)
        JS_SetResult(result, text);
    else
        JS_Release(&text);
}

void NowMethod(RValue* result, CInstance*, CInstance*, int, RValue*) { JS_SetResult(result, RValue_Real(Now())); }

void Utc(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    double time = 0;
    if (TimeFromFields(BuiltinReader<7>(argc, args), &time))
        JS_SetResult(result, RValue_Real(time));
}

void ParseMethod(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc == 0) {
        JS_SetResult(result, RValue_Real(JS_DateParse("")));
        return;
    }
    std::string text;  // the argument's text: Date.parse(undefined) parses "undefined"
    if (JS_ArgText(BuiltinReader<1>(argc, args), 0, &text))
        JS_SetResult(result, RValue_Real(JS_DateParse(text.c_str())));
}

void ToIsoString(RValue* result, CInstance* self, CInstance*, int, RValue*)
{
    QVObjectBase* o = JS_SelfObject(self);
    RValue* v = o != nullptr ? JS_InternalOwn(o, "[[PrimitiveValue]]") : nullptr;
    std::string text;
    // The order matters: the value must exist and be a number before JS_NumberOf reads it. A
    // missing value, a NaN time and a year outside 0 to 9999 all end in the same RangeError.
    if (v == nullptr || !JS_IsNumber(*v) || !JS_DateToIsoText(JS_NumberOf(*v), &text)) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    JS_SetResultText(result, text);
}

// Reads exactly `digits` ASCII digits; false (cursor unchanged) otherwise.
bool ReadDigits(const char** cursor, int digits, double* out)
{
    const char* p = *cursor;
    double v = 0;
    for (int i = 0; i < digits; ++i, ++p) {
        // The terminating NUL is no digit either, so a short text ends the loop before p can run
        // past it.
        if (*p < '0' || *p > '9')
            return false;
        v = v * 10 + (*p - '0');
    }
    *cursor = p;
    *out = v;
    return true;
}

}  // namespace

// Fields may exceed their usual range and simply carry: 1 hour and 90 minutes give 3600000 +
// 5400000 = 9000000.
double JS_MakeTime(double hour, double min, double sec, double ms)
{
    if (!std::isfinite(hour) || !std::isfinite(min) || !std::isfinite(sec) || !std::isfinite(ms))
        return kNaN;
    return std::floor(hour) * 3600000.0 + std::floor(min) * 60000.0 + std::floor(sec) * 1000.0 + std::floor(ms);
}

// month counts from 0 and carries into the year in both directions. Year 2023, month 14, date 1
// becomes ym 2024 and mn 2, so the result is 19723 + 60 + 1 - 1 = 19783, which is 1 March 2024.
double JS_MakeDay(double year, double month, double date)
{
    if (!std::isfinite(year) || !std::isfinite(month) || !std::isfinite(date))
        return kNaN;
    year = std::floor(year);
    month = std::floor(month);
    date = std::floor(date);
    double ym = year + std::floor(month / 12);
    int mn = static_cast<int>(PositiveMod(month, 12));
    // Two finite numbers can still add up to infinity, so the sum is checked again.
    if (!std::isfinite(ym))
        return kNaN;
    return DayFromYear(ym) + MonthStart(mn, InLeapYear(ym)) + date - 1;
}

double JS_MakeDate(double day, double time)
{
    if (!std::isfinite(day) || !std::isfinite(time))
        return kNaN;
    return day * kMsPerDay + time;
}

double JS_TimeClip(double time)
{
    // The limit is 100 million days of 86400000 ms on either side of 1970; the limit itself is
    // still accepted.
    if (!std::isfinite(time) || std::fabs(time) > 8.64e15)
        return kNaN;
    return std::floor(time);
}

double JS_YearFromTime(double t)
{
    if (!std::isfinite(t))
        return kNaN;
    double day = Day(t);
    // An estimate from the mean Gregorian year, then at most a few steps to
    // the year whose first day is the last one not after the time's day.
    double y = std::floor(day / 365.2425) + 1970;
    // The cap of 4 steps also ends the loops for huge years, where a double can no longer
    // represent y - 1 or y + 1. Day 365 is first estimated as 1970, then the second loop moves it
    // to 1971, which starts on that day.
    for (int i = 0; i < 4 && DayFromYear(y) > day; ++i)
        y -= 1;
    for (int i = 0; i < 4 && DayFromYear(y + 1) <= day; ++i)
        y += 1;
    return y;
}

double JS_DateParse(const char* text)
{
    // Defaults for fields the text leaves out; the month here counts from 1, as written in the
    // text.
    double f[7] = {1970, 1, 1, 0, 0, 0, 0};
    double zoneSign = 1, zone[2] = {0, 0};
    // Both tables share the index of f. Entry 0 is never compared, because the year is read before
    // the loop, so the end of the text matches no separator and stops the reading.
    static const char kSeparators[] = {'\0', '-', '-', 'T', ':', ':', '.'};
    static const int kDigits[] = {4, 2, 2, 2, 2, 2, 3};
    const char* p = text;
    // a text that does not even start with a year is no date
    if (!ReadDigits(&p, kDigits[0], &f[0]))
        return kNaN;
    // Fields read in full; reading stops at the first one that does not fit.
    int fields = 1;
    bool whole = true;
    for (; fields < 7 && whole && *p == kSeparators[fields]; ++fields) {
        ++p;
        whole = ReadDigits(&p, kDigits[fields], &f[fields]);
    }
    if (!whole)
        --fields;
    // An offset may follow the last time field, as in 10:00+01:00 or
    // 10:00:00-05:00, once the hours and minutes are there.
    if (whole && fields >= 5 && (*p == '+' || *p == '-')) {
        zoneSign = *p == '-' ? -1 : 1;
        ++p;
        if (ReadDigits(&p, 2, &zone[0]) && *p == ':') {
            ++p;
            ReadDigits(&p, 2, &zone[1]);
        }
    }
    // JS_MakeDay counts months from 0, hence the - 1.
    double day = JS_MakeDay(f[0], f[1] - 1, f[2]);
    double time = JS_MakeTime(f[3], f[4], f[5], f[6]);
    if (std::isnan(day) || std::isnan(time))
        return kNaN;
    // Local time runs ahead of UTC by a positive offset, so the offset is subtracted: 10:00+01:00
    // gives 36000000 - 3600000 = 32400000, or 09:00 UTC.
    return day * kMsPerDay + time - zoneSign * JS_MakeTime(zone[0], zone[1], 0, 0);
}

bool JS_DateToIsoText(double t, std::string* out)
{
    if (!std::isfinite(t))
        return false;
    Fields f = Split(t);
    // Written as a negated range so that a NaN year would fail too. It also keeps the year to four
    // digits, so the text is 24 characters and fits the buffer.
    if (!(f.year >= 0 && f.year <= 9999))
        return false;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(f.year),
                  static_cast<int>(f.month) + 1, static_cast<int>(f.date), static_cast<int>(f.hours),
                  static_cast<int>(f.minutes), static_cast<int>(f.seconds), static_cast<int>(f.ms));
    *out = text;
    return true;
}

void JS_InitDate(QVObjectBase* global)
{
    QVObjectBase* p = JS_NewObject();
    s_datePrototype = p;
    JS_SetInternalString(p, "[[Class]]", "Date");
    JS_AddMethod(p, "toISOString", ToIsoString, 0);
    static const char* const kUnimplemented[] = {
        "toString", "toDateString", "toTimeString", "toLocaleString", "toLocaleDateString", "toLocaleTimeString",
        "valueOf", "getTime", "getFullYear", "getUTCFullYear", "getMonth", "getUTCMonth", "getDate", "getUTCDate",
        "getDay", "getUTCDay", "getHours", "getUTCHours", "getMinutes", "getUTCMinutes", "getSeconds",
        "getUTCSeconds", "getMilliseconds", "getUTCMilliseconds", "getTimezoneOffset", "setTime",
        "setMilliseconds", "setUTCMilliseconds", "setSeconds", "setUTCSeconds", "setMinutes", "setUTCMinutes",
        "setHours", "setUTCHours", "setDate", "setUTCDate", "setMonth", "setUTCMonth", "setFullYear",
        "setUTCFullYear", "toUTCString", "toJSON",
    };
    // These names exist as properties, but calling one ends in the shared JS_Unimplemented
    // handler.
    for (const char* name : kUnimplemented)
        JS_AddMethod(p, name, JS_Unimplemented, 0);
    QVObjectBase* f = JS_MakeConstructor(global, "Date", Call, Construct, p, 7, 0);
    JS_AddMethod(f, "now", NowMethod, 0, 0);
    JS_AddMethod(f, "UTC", Utc, 7, 0);
    JS_AddMethod(f, "parse", ParseMethod, 0, 0);
}

// The prototype needs no static pointer as Date's does, since nothing here creates RegExp objects;
// calling and constructing share one handler.
void JS_InitRegExp(QVObjectBase* global)
{
    QVObjectBase* p = JS_NewObject();
    JS_SetInternalString(p, "[[Class]]", "RegExp");
    for (const char* name : {"toString", "exec", "test"})
        JS_AddMethod(p, name, JS_Unimplemented, 0);
    JS_MakeConstructor(global, "RegExp", JS_Unimplemented, JS_Unimplemented, p, 0, 0);
}
