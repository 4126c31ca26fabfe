// Date built-ins in a running game: dates before 1970 are created and read
// back as any other, moments outside the calendar give -1 and the game goes
// on; the current_* variables and the time-zone switch read the clock in the
// zone the run was started with.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class DateProgram : public ProgramTest {};

TEST_F(DateProgram, DatesBefore1970AreCreatedAsAnyOther)
{
    // 1 January 1899 is day -363 (not 1900, not the failure value); the
    // span from it to 1 January 1970 is 71 years of days; a time alone lies
    // on day 1.
    std::string body = ShowCall("date_create_datetime", {"1899", "1", "1", "0", "0", "0"}) +
                       ShowCall("date_create_date", {"1950", "6", "1"}) +
                       ShowCall("date_create_time", {"12", "30", "0"}) +
                       Store("global.early", "date_create_datetime", {"1899", "1", "1", "0", "0", "0"}) +
                       Store("global.epoch", "date_create_date", {"1970", "1", "1"}) +
                       ShowCall("date_day_span", {"global.early", "global.epoch"});
    WriteGame(RoomCodeGame("OldDates", body));
    ASSERT_EQ(RunHeadless("TZ=UTC"), 0) << out;
    EXPECT_EQ(out, "-363.00\n18415.00\n1.52\n25932\n");
}

TEST_F(DateProgram, MomentsOutsideTheCalendarGiveFailureValuesAndTheGameGoesOn)
{
    std::string body = ShowCall("date_create_datetime", {"20000", "1", "1", "0", "0", "0"}) +
                       ShowCall("date_get_year", {"-700000"}) +
                       Call("date_create_datetime", {"2021", "3", "28", "1", "30", "0"}) +
                       "    call.i date_get_hour 1\n" + Show() +
                       ShowCall("date_get_second", {"25569.00005"}) +
                       Do("date_set_timezone", {"1"}) +
                       ShowCall("date_get_hour", {"44283.0625"}) +
                       "    push.s \"still running\"\n    conv.s.v\n" + Show();
    WriteGame(RoomCodeGame("Dates", body));
    ASSERT_EQ(RunHeadless("TZ=Europe/Berlin"), 0) << out;
    // A moment before the year 1; 01:30 local in Berlin before the spring
    // change; 4 seconds after the epoch; 44283.0625 is 01:30 UTC once the
    // switch says UTC.
    EXPECT_EQ(out, "-1\n-1\n1\n4\n1\nstill running\n");
}

// Moments before 1970 are read back as they were made, in local time (a
// zone with daylight saving) and in UTC: their parts, a day later, the text
// form and the readers of position, week and comparison.
TEST_F(DateProgram, DatesBefore1970AreReadBack)
{
    const std::vector<std::string> readers = {
        "date_get_year",   "date_get_month",  "date_get_day",         "date_get_hour",
        "date_get_minute", "date_get_second", "date_get_weekday",     "date_get_week",
        "date_get_day_of_year", "date_days_in_month", "date_datetime_string"};
    auto readBack = [&](const std::vector<std::string>& fields) {
        std::string lines = Store("global.d", "date_create_datetime", fields);
        for (const std::string& fn : readers)
            lines += ShowCall(fn, {"global.d"});
        // a day later is one day on, to the second
        lines += Store("global.next", "date_inc_day", {"global.d", "1"}) +
                 ShowCall("date_second_span", {"global.next", "global.d"}) +
                 ShowCall("date_compare_datetime", {"global.next", "global.d"}) +
                 ShowCall("date_valid_datetime", {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]});
        return lines;
    };
    const std::string both = readBack({"1950", "6", "15", "10", "20", "30"}) + readBack({"1899", "1", "1", "0", "0", "0"});
    WriteGame(RoomCodeGame("OldDates", both + Do("date_set_timezone", {"1"}) + both));
    ASSERT_EQ(RunHeadless("TZ=Europe/Berlin LC_ALL=C"), 0) << out;
    // 15 June 1950 was a Thursday, day 166 of the year; 1 January 1899 a Sunday.
    const std::string once = "1950\n6\n15\n10\n20\n30\n4\n23\n166\n30\nThu Jun 15 10:20:30 1950\n86400\n1\n1\n"
                             "1899\n1\n1\n0\n0\n0\n0\n0\n1\n31\nSun Jan  1 00:00:00 1899\n86400\n1\n1\n";
    EXPECT_EQ(out, once + once);
}

TEST_F(DateProgram, CurrentVariablesFollowTheZone)
{
    std::string body = "    push.v builtin.current_year\n" + Show() + "    push.v builtin.current_hour\n" + Show() +
                       Do("date_set_timezone", {"1"}) + "    push.v builtin.current_hour\n" + Show();
    WriteGame(RoomCodeGame("DateVars", body));
    // A zone eleven hours ahead of UTC with no daylight saving.
    ASSERT_EQ(RunHeadless("TZ=XXX-11"), 0) << out;
    time_t now = time(nullptr);
    struct tm utc;
    gmtime_r(&now, &utc);
    int year = utc.tm_year + 1900, hourLocal = (utc.tm_hour + 11) % 24;
    std::istringstream lines(out);
    int y = 0, h1 = -1, h2 = -1;
    lines >> y >> h1 >> h2;
    EXPECT_TRUE(y == year || y == year + 1) << out;
    EXPECT_TRUE(h1 == hourLocal || h1 == (hourLocal + 1) % 24) << out;
    EXPECT_TRUE(h2 == utc.tm_hour || h2 == (utc.tm_hour + 1) % 24) << out;
}

}  // namespace
