// Date built-ins in a running game: dates before 1970 are created as any
// other, moments outside the calendar give -1 and the game goes on; the current_* variables and the time-zone switch
// read the clock in the zone the run was started with.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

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
                       ShowCall("date_get_year", {"25568.5"}) +
                       Call("date_create_datetime", {"2021", "3", "28", "1", "30", "0"}) +
                       "    call.i date_get_hour 1\n" + Show() +
                       ShowCall("date_get_second", {"25569.00005"}) +
                       Do("date_set_timezone", {"1"}) +
                       ShowCall("date_get_hour", {"44283.0625"}) +
                       "    push.s \"still running\"\n    conv.s.v\n" + Show();
    WriteGame(RoomCodeGame("Dates", body));
    ASSERT_EQ(RunHeadless("TZ=Europe/Berlin"), 0) << out;
    // 01:30 local in Berlin before the spring change; 4 seconds after the
    // epoch; 44283.0625 is 01:30 UTC once the switch says UTC.
    EXPECT_EQ(out, "-1\n-1\n1\n4\n1\nstill running\n");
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
