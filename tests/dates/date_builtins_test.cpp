// Date built-ins against Python's datetime: taking apart, positions in the
// year and creation (before 1970 too) agree under UTC and under a zone with
// daylight saving; moments outside the calendar give the failure values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "core/stream_python_oracle.h"
#include "dates/date_builtins.h"
#include "dates/date_time.h"

namespace {

typedef void (*TFn)(RValue*, CInstance*, CInstance*, int, RValue*);

double Call(TFn fn, std::vector<double> values)
{
    std::vector<RValue> args;
    for (double v : values)
        args.push_back(RValue_Real(v));
    RValue result = RValue_Real(0);
    fn(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    return result.val;
}

class DateZone : public ::testing::Test {
protected:
    void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
        Date_SetUtc(false);
    }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
        Date_SetUtc(false);
    }
};

// Datetimes around both daylight-saving changes of 2021 in Berlin, a leap
// day, the first seconds of 1970 and the last of 1969, late dates, year
// ends, and days before 1970 back to the 19th century (day 0 and before).
const double kMoments[] = {25569.75,      25569.00005,   25569.5,       36585.5,       40000.1,
                           44283.0416,    44283.0417,    44283.125,     44500.0415,    44500.0418,
                           44500.0835,    44377.999,     44561.99999,   44197.00001,   51544.51,
                           65380.2,       73051.6,       47482.3333333, 46022.9999,    59000.25,
                           25568.99995,   25568.5,       18428.43,      -363.25,       0.0,
                           -1.0,          -0.75,         1.5,           7000.9,        -10000.3};

std::string Join(const double* values, size_t n)
{
    std::ostringstream s;
    s.precision(17);
    for (size_t i = 0; i < n; ++i)
        s << (i ? "," : "") << values[i];
    return s.str();
}

const char* const kTakeApart =
    "import sys, math, datetime, zoneinfo\n"
    "tz = zoneinfo.ZoneInfo(sys.argv[1])\n"
    "for x in map(float, sys.argv[2].split(\",\")):\n"
    "    d = datetime.datetime.fromtimestamp(math.floor((x - 25569) * 86400), tz).replace(tzinfo=None)\n"
    "    s = int((d - datetime.datetime(d.year, 1, 1)).total_seconds())\n"
    "    yd = d.timetuple().tm_yday\n"
    "    print(d.year, d.month, d.day, d.hour, d.minute, d.second, d.isoweekday() % 7, (yd - 1) // 7,\n"
    "          s // 86400 + 1, s // 3600, s // 60, s)\n";

void ExpectTakeApartAgrees(const char* zone)
{
    size_t n = sizeof kMoments / sizeof kMoments[0];
    std::string oracle = RunPythonOracle(kTakeApart, std::string(zone) + " " + Join(kMoments, n));
    ASSERT_FALSE(oracle.empty()) << "python3 with zoneinfo is needed";
    std::istringstream lines(oracle);
    const TFn fns[] = {F_DateGetYear,      F_DateGetMonth,      F_DateGetDay,          F_DateGetHour,
                       F_DateGetMinute,    F_DateGetSecond,     F_DateGetWeekday,      F_DateGetWeek,
                       F_DateGetDayOfYear, F_DateGetHourOfYear, F_DateGetMinuteOfYear, F_DateGetSecondOfYear};
    for (size_t i = 0; i < n; ++i) {
        for (size_t f = 0; f < sizeof fns / sizeof fns[0]; ++f) {
            double expected;
            lines >> expected;
            EXPECT_EQ(Call(fns[f], {kMoments[i]}), expected) << zone << " moment " << kMoments[i] << " field " << f;
        }
    }
}

TEST_F(DateZone, TakingApartAgreesWithPythonInUtcAndUnderDaylightSaving)
{
    UseZone("UTC");
    ExpectTakeApartAgrees("UTC");
    UseZone("Europe/Berlin");
    ExpectTakeApartAgrees("Europe/Berlin");
    // The switch to UTC takes dates apart in UTC whatever the local zone is.
    Date_SetUtc(true);
    ExpectTakeApartAgrees("UTC");
}

TEST_F(DateZone, CreationAgreesWithPythonInUtcAndUnderDaylightSaving)
{
    // (year, month, day, hour, minute, second), including normalised fields
    // and moments on both sides of Berlin's clock changes; local midnight of
    // 1 January 1970 in Berlin lies in 1969 UTC, and the years before 1900
    // keep their own year.
    const int kFields[][6] = {{1970, 1, 1, 0, 0, 0},   {2000, 2, 29, 12, 30, 15}, {2021, 3, 28, 1, 59, 59},
                              {2021, 3, 28, 3, 0, 0},  {2021, 7, 1, 12, 0, 0},    {2021, 10, 31, 4, 0, 0},
                              {2021, 12, 31, 23, 59, 59}, {2038, 1, 19, 3, 14, 8}, {2100, 3, 1, 0, 0, 0},
                              {2021, 1, 31, 24, 0, 0}, {2021, 13, 1, 0, 0, 0},   {1969, 12, 31, 23, 59, 59},
                              {1950, 6, 1, 12, 0, 0},  {1899, 1, 1, 0, 0, 0},    {1800, 3, 1, 6, 0, 0},
                              {1, 1, 2, 0, 0, 0}};
    std::ostringstream list;
    for (const auto& f : kFields)
        list << f[0] << ":" << f[1] << ":" << f[2] << ":" << f[3] << ":" << f[4] << ":" << f[5] << " ";
    const char* const kCreate =
        "import sys, datetime, zoneinfo\n"
        "tz = zoneinfo.ZoneInfo(sys.argv[1])\n"
        "for item in sys.argv[2:]:\n"
        "    y, mo, d, h, mi, s = map(int, item.split(\":\"))\n"
        "    y, mo = y + (mo - 1) // 12, (mo - 1) % 12 + 1\n"
        "    base = datetime.datetime(y, mo, 1, tzinfo=tz)\n"
        "    naive = base.replace(tzinfo=None) + datetime.timedelta(days=d - 1, hours=h, minutes=mi, seconds=s)\n"
        "    t = naive.replace(tzinfo=tz).timestamp()\n"
        "    print(repr((t + 0.5) / 86400 + 25569))\n";
    for (const char* zone : {"UTC", "Europe/Berlin"}) {
        UseZone(zone);
        std::istringstream lines(RunPythonOracle(kCreate, std::string(zone) + " " + list.str()));
        for (const auto& f : kFields) {
            double expected = 0;
            ASSERT_TRUE(lines >> expected) << zone;
            double made = Call(F_DateCreateDatetime, {double(f[0]), double(f[1]), double(f[2]), double(f[3]), double(f[4]), double(f[5])});
            EXPECT_DOUBLE_EQ(made, expected) << zone << " " << f[0] << "-" << f[1] << "-" << f[2] << " " << f[3];
        }
    }
}

TEST_F(DateZone, FailureValuesInsteadOfEndingTheGame)
{
    UseZone("UTC");
    // Moments outside the years 1 to 9999, however the fields reach them.
    EXPECT_EQ(Call(F_DateCreateDatetime, {10000, 1, 1, 0, 0, 0}), -1);
    EXPECT_EQ(Call(F_DateCreateDatetime, {0, 12, 31, 23, 59, 59}), -1);
    EXPECT_EQ(Call(F_DateCreateDate, {2000, 1, -800000}), -1);
    EXPECT_EQ(Call(F_DateCreateDate, {-2147483648.0, -2147483648.0, 1}), -1);
    EXPECT_EQ(Call(F_DateCreateDate, {2147483647, 2147483647, 2147483647}), -1);
    // Taking apart before the year 1 or after the year 9999.
    for (double x : {-700000.0, 2958466.0, -1e300, 1e300}) {
        EXPECT_EQ(Call(F_DateGetYear, {x}), -1) << x;
        EXPECT_EQ(Call(F_DateGetDayOfYear, {x}), 0) << x;
        EXPECT_EQ(Call(F_DateDaysInMonth, {x}), 0) << x;
        EXPECT_EQ(Call(F_DateDaysInYear, {x}), 365) << x;
        EXPECT_EQ(Call(F_DateIncDay, {x, 1}), -1) << x;
    }
    // A number argument that is not finite reads as 0 (as for every
    // built-in): 30 December 1899, a date like any other.
    for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        EXPECT_EQ(Call(F_DateGetYear, {x}), 1899) << x;
        EXPECT_EQ(Call(F_DateGetDay, {x}), 30) << x;
    }
}

TEST_F(DateZone, CreatingBefore1970GivesTheDate)
{
    UseZone("UTC");
    // Each datetime made carries the half second of the way back.
    const double half = 0.5 / 86400;
    struct Case {
        const char* what;
        double made, expected;
    } cases[] = {
        {"1899-01-01", Call(F_DateCreateDatetime, {1899, 1, 1, 0, 0, 0}), -363 + half},
        {"1969-12-31 23:59:59", Call(F_DateCreateDatetime, {1969, 12, 31, 23, 59, 59}), 25569 - half},
        {"1950-06-01", Call(F_DateCreateDate, {1950, 6, 1}), 18415 + half},
        // a time alone is that time of 31 December 1899, day 1
        {"12:30", Call(F_DateCreateTime, {12, 30, 0}), 1 + 0.5208333333333333 + half},
        {"time of 18:00", Call(F_DateTimeOf, {Call(F_DateCreateTime, {18, 0, 0})}), 0.75 + half},
        // shifting back across 1970 gives the earlier date
        {"1970-01-01 12:00 less a day", Call(F_DateIncDay, {25569.5, -1}), 25568.5 + half},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.made, c.expected, 1e-9) << c.what;
}

TEST_F(DateZone, MomentsWithinASplitSecondOfTheEpochConvert)
{
    UseZone("UTC");
    // Four seconds after midnight of 1 January 1970 stay in 1970, and a
    // moment just before it is a 1969 moment, not one of 2040.
    EXPECT_EQ(Call(F_DateGetYear, {25569.00005}), 1970);
    EXPECT_EQ(Call(F_DateGetSecond, {25569.00005}), 4);
    EXPECT_EQ(Call(F_DateGetYear, {25569.0}), 1970);
    EXPECT_EQ(Call(F_DateGetYear, {25568.99995}), 1969);
    EXPECT_EQ(Call(F_DateGetSecond, {25568.99995}), 55);
    double made = Call(F_DateCreateDatetime, {1970, 1, 1, 0, 0, 3});
    EXPECT_EQ(Call(F_DateGetSecond, {made}), 3);
}

TEST_F(DateZone, EdgeCasesOfTheFamily)
{
    UseZone("UTC");
    EXPECT_EQ(Call(F_DateGetHour, {25569.75}), 18);
    EXPECT_EQ(Call(F_DateValidDate, {2000, 2, 29}), 1);
    EXPECT_EQ(Call(F_DateValidDate, {1900, 2, 29}), 0);
    EXPECT_EQ(Call(F_DateValidDate, {2100, 2, 29}), 0);
    // dates before 1970 are dates like any other, back to the year 1
    EXPECT_EQ(Call(F_DateValidDate, {1969, 12, 31}), 1);
    EXPECT_EQ(Call(F_DateValidDatetime, {1950, 6, 15, 10, 20, 30}), 1);
    EXPECT_EQ(Call(F_DateValidDate, {1, 1, 1}), 1);
    EXPECT_EQ(Call(F_DateValidDate, {0, 1, 1}), 0);
    EXPECT_EQ(Call(F_DateValidTime, {23, 59, 59}), 1);
    EXPECT_EQ(Call(F_DateValidTime, {-1, 0, 0}), 0);
    EXPECT_EQ(Call(F_DateValidDatetime, {2021, 4, 31, 0, 0, 0}), 0);
    double jan1 = Call(F_DateCreateDatetime, {2021, 1, 1, 0, 30, 0});
    EXPECT_EQ(Call(F_DateGetDayOfYear, {jan1}), 1);
    EXPECT_EQ(Call(F_DateGetHourOfYear, {jan1}), 0);
    EXPECT_EQ(Call(F_DateCompareDate, {40000.9, 40000.1}), 0);
    EXPECT_EQ(Call(F_DateCompareTime, {40000.9, 40000.1}), 1);
    EXPECT_EQ(Call(F_DateCompareDatetime, {1, 2}), -1);
    EXPECT_DOUBLE_EQ(Call(F_DateMonthSpan, {40000, 40365.25}), 12);
    EXPECT_DOUBLE_EQ(Call(F_DateSecondSpan, {2, 1}), 86400);
    EXPECT_DOUBLE_EQ(Call(F_DateTimeOf, {40000.25}), 0.25);
    EXPECT_EQ(Call(F_DateDateOf, {40000.75}), 40000);
    // 31 January plus one month is 3 March in a non-leap year.
    double jan31 = Call(F_DateCreateDate, {2021, 1, 31});
    double shifted = Call(F_DateIncMonth, {jan31, 1});
    EXPECT_EQ(Call(F_DateGetMonth, {shifted}), 3);
    EXPECT_EQ(Call(F_DateGetDay, {shifted}), 3);
    EXPECT_EQ(Call(F_DateDaysInMonth, {Call(F_DateCreateDate, {2024, 2, 10})}), 29);
    EXPECT_EQ(Call(F_DateLeapYear, {Call(F_DateCreateDate, {2024, 2, 10})}), 1);
    EXPECT_EQ(Call(F_DateIsToday, {Call(F_DateCurrentDatetime, {})}), 1);
    EXPECT_EQ(Call(F_DateSetTimezone, {5}), 0);
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 1);
    Call(F_DateSetTimezone, {0});
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 0);
}

TEST_F(DateZone, TextFormsUseTheLocaleConversions)
{
    UseZone("UTC");
    RValue arg = RValue_Real(Call(F_DateCreateDatetime, {2021, 7, 4, 13, 5, 9}));
    RValue result = RValue_Real(0);
    F_DateTimeString(&result, nullptr, nullptr, 1, &arg);
    EXPECT_STREQ(RValue_GetString(&result), "13:05:09");
    RValue_Clear(&result);
    arg = RValue_Real(-5);
    F_DateDatetimeString(&result, nullptr, nullptr, 1, &arg);
    EXPECT_STREQ(RValue_GetString(&result), "Mon Dec 25 00:00:00 1899");
    RValue_Clear(&result);
    arg = RValue_Real(-700000);
    F_DateDatetimeString(&result, nullptr, nullptr, 1, &arg);
    EXPECT_STREQ(RValue_GetString(&result), "invalid time");
    RValue_Clear(&result);
}

}  // namespace
