// The platform family and the store built-ins called as the interpreter calls
// them: (name, arguments) against the result, the reported error and the log
// line, and the store built-ins' fixed answers while the client layer is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "script/builtins_test_util.h"
#include "store/builtins/iap_builtins.h"
#include "store/builtins/steam_builtins.h"
#include "store/builtins/win8_push_builtins.h"
#include "run/builtins/family_order.h"
#include "store/steam/steam_layer.h"

using namespace builtin_test;

namespace {

// Calls built-ins by name through CallWith and compares the printed result, the pending error
// report and the logged text with fixed expectations. The fixture points both console outputs at
// files in its own temporary folder, and ReadAndClear returns a file's text and then empties it,
// so each read covers only what was written since the last one. That makes the order matter: SetUp
// ends by discarding what registration logged, and the table test takes the report and the log
// after every call, so one row's output cannot be counted against the next.
std::string ReadAndClear(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // A file that could not be opened reads as empty text: inserting its buffer only sets the fail
    // bit of s, and str() still returns "".
    s << in.rdbuf();
    in.close();
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    return s.str();
}

class PlatformBuiltinTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // The process id keeps test programs running at the same time apart; tests in one process
        // reuse the path, which TearDown removes.
        m_dir = std::filesystem::temp_directory_path() / ("kinet_store_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        m_debugLog = (m_dir / "debug.txt").string();
        m_outputLog = (m_dir / "output.txt").string();
        Console_SetDebugOutputFile(m_debugLog.c_str());
        Console_SetOutputFile(m_outputLog.c_str());
        InitPushFunctions();
        BuiltinFamilies_Register("Quova");
        InitWin8Functions();
        Steam_RegisterFunctions();
        IAP_Reset();
        // Called for its side effect: it empties both files, so the first call of a test starts
        // with a clean log.
        Logs();
    }
    void TearDown() override
    {
        // Both outputs are switched away from the files before remove_all deletes the folder that
        // holds them.
        Console_SetDebugOutputFile(nullptr);
        Console_SetOutputFile(nullptr);
        std::filesystem::remove_all(m_dir);
        BuiltinTest::TearDown();
    }
    // The debug text comes first in the result. C++ leaves open which operand is evaluated first,
    // which does no harm because the two files are separate.
    std::string Logs() { return ReadAndClear(m_debugLog) + ReadAndClear(m_outputLog); }

    std::filesystem::path m_dir;
    std::string m_debugLog;
    std::string m_outputLog;
};

// What a value prints as: reals as %g, texts quoted, 64-bit integers with "L".
std::string Show(const RValue& v)
{
    // Large enough for each number format below: a 64-bit integer needs at most 20 characters,
    // plus the "L" and the terminator.
    char buf[64];
    switch (RValue_Kind(v)) {
    case VALUE_REAL:
        std::snprintf(buf, sizeof buf, "%g", v.val);
        return buf;
    case VALUE_INT64:
        std::snprintf(buf, sizeof buf, "%lldL", static_cast<long long>(v.v64));
        return buf;
    case VALUE_STRING:
        // A null text prints like an empty one, so a row expecting "" in quotes accepts both.
        return "\"" + std::string(RValue_GetString(&v) != nullptr ? RValue_GetString(&v) : "") + "\"";
    default:
        // No expected result is "?", so a value of another kind fails its row.
        return "?";
    }
}

// One call and its expected outcome. The report is matched as a part of the error text, while the
// result and the log must match exactly.
struct Case {
    const char* name;
    // Functions that make the values rather than the values themselves, so each call gets fresh
    // arguments that the test can clear afterwards.
    std::vector<RValue (*)()> args;
    const char* result;
    const char* report;  // part of the reported error, "" for none
    const char* log;     // the log text of the call
};

// S_ makers return texts and R_ makers return reals, so a row shows its argument kinds at a
// glance.
RValue S_Text() { return RValue_String("title"); }
RValue S_Name() { return RValue_String("ach1"); }
RValue R_One() { return RValue_Real(1); }
RValue R_Five() { return RValue_Real(5); }
RValue R_MinusOne() { return RValue_Real(-1); }
RValue R_Three() { return RValue_Real(3); }

// Rows run in order within one test, so state left by one call is still there for the next. The
// ads_disable rows probe the slot check: 5 and -1 are reported, 3 is accepted. A wrong argument
// may show only in the log, as for winphone_tile_count, or in both report and log, as for
// winphone_tile_cycle_images.
const Case kCases[] = {
    {"achievement_post", {S_Name, R_One}, "0", "", ""},
    {"achievement_post", {R_One, R_One}, "0", "Illegal argument type", ""},
    {"achievement_post", {S_Name}, "0", "Illegal argument count", ""},
    {"achievement_available", {}, "0", "", ""},
    {"achievement_event", {S_Name}, "0", "", "Calling F_Quova_AchievementEvent\n"},
    {"openfeint_accept_challenge", {}, "\"\"", "", ""},
    {"ads_disable", {R_Five}, "0", "Illegal advertising slot number", ""},
    {"ads_disable", {R_MinusOne}, "0", "Illegal advertising slot number", ""},
    {"ads_disable", {R_Three}, "0", "", ""},
    {"ads_move", {R_One, R_One, R_Five}, "0", "Illegal advertising slot number", ""},
    {"Quova_EnableAds", {R_One, R_One, R_One, R_One, S_Text}, "0", "Illegal argument type", ""},
    {"device_ios_get_image", {}, "-1", "", ""},
    {"facebook_status", {}, "\"IDLE\"", "", ""},
    {"facebook_user_id", {}, "\"\"", "", ""},
    {"analytics_event_ext", {S_Name, S_Text}, "0", "", ""},
    {"analytics_event_ext", {S_Name, R_One, R_One}, "0", "malformed analytics parameter must be string, number pair", ""},
    {"winphone_tile_count", {S_Text}, "0", "", "incorrect arguments to winphone_tile_count( count )\n"},
    {"winphone_tile_title", {S_Text}, "0", "", "Windows Phone functionality not supported on this platform\n"},
    {"winphone_tile_cycle_images", {R_One}, "0", "Illegal argument count",
     "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n"},
    {"vellinLogin", {S_Text, S_Text}, "\"\"", "", ""},
    {"extension_stubfunc_string", {}, "\"\"", "", ""},
    {"xboxone_get_user_count", {}, "-1", "", ""},
    {"psn_tick", {}, "-1", "", ""},
    {"matchmaking_join_invite", {R_One}, "-1", "", ""},
    {"push_local_notification", {R_One, R_One, S_Text, S_Text}, "0", "",
     "Push notification functionality not supported on this platform\n"},
    {"push_get_first_local_notification", {R_Five}, "-1", "", ""},
    {"win8_search_enable", {R_One}, "0", "", "Windows8 functionality not supported\n"},
    {"url_get_domain", {R_One}, "\"localhost\"", "", ""},
    {"url_open", {R_One}, "0", "Illegal argument type", ""},
    {"url_open", {}, "0", "Illegal argument count", ""},
    {"Quova_GetPlatform", {}, "0", "", ""},
    {"Quova_GetDevice", {}, "-1", "", ""},
    {"code_is_compiled", {}, "0", "", ""},
    {"display_get_dpi_x", {}, "96", "", ""},
    {"cloud_string_save", {R_One, R_One}, "0", "Illegal argument type", ""},
    {"iap_status", {}, "-2", "", ""},
    {"iap_restore_all", {}, "0", "", "BILLING: Request ignored; Store is not available\n"},
    {"iap_acquire", {S_Name, S_Text}, "-1", "", "BILLING(R): Error, product ach1 does not exist\n"},
};

// The checks are EXPECT and print the built-in's name, so a failing row is identified and the
// remaining rows still run.
TEST_F(PlatformBuiltinTest, NamesAnswerTheirTableRows)
{
    for (const Case& c : kCases) {
        std::vector<RValue> args;
        for (auto make : c.args)
            args.push_back(make());
        RValue r = CallWith(c.name, args.data(), static_cast<int>(args.size()));
        EXPECT_EQ(Show(r), c.result) << c.name;
        std::string report = TakeReport();
        if (c.report[0] == '\0')
            EXPECT_EQ(report, "") << c.name;
        else
            EXPECT_NE(report.find(c.report), std::string::npos) << c.name << ": " << report;
        // The log up to the report, which the error path writes after it.
        std::string log = Logs();
        // Without the marker, find returns npos, the largest size_t, and min keeps the whole log:
        // the 33 characters of the achievement_event line stay 33.
        log.resize(std::min(log.size(), log.find("ERROR!!! :: ")));
        EXPECT_EQ(log, c.log) << c.name;
        // Released only after the checks, since Show reads the text out of r.
        RValue_Clear(&r);
        for (RValue& a : args)
            RValue_Clear(&a);
    }
}

// Two cloud saves in a row return the same id, the next request's.
TEST_F(PlatformBuiltinTest, CloudRequestsReturnTheNextIdWithoutTakingIt)
{
    // Only the equality of the two ids is checked, so the test holds whatever number comes next.
    RValue a = Call("cloud_string_save", {Str("data"), Str("desc")});
    RValue b = Call("cloud_synchronise", {});
    EXPECT_EQ(Show(a), Show(b));
}

// Not running: each store built-in gives its fixed value and calls nothing
// (no library is loaded, so a call would crash).
TEST_F(PlatformBuiltinTest, StoreBuiltinsAnswerFixedValuesWhenNotRunning)
{
    // ASSERT, because the values below apply only while the layer is down.
    ASSERT_FALSE(Steam_IsInitialised());
    // Expected values are in Show's form, so they check the kind too: "-1L" must be a 64-bit
    // integer and "-1" a real.
    const std::pair<const char*, const char*> rows[] = {
        {"steam_activate_overlay", "-1"}, {"steam_get_persona_name", "\"\""}, {"steam_initialised", "0"},
        {"steam_file_read", "\"\""}, {"steam_get_user_steam_id", "-1L"}, {"steam_current_game_language", "\"\""},
        {"steam_activate_overlay_browser", "0"}, {"steam_get_user_persona_name", "0"}, {"steam_reset_all_stats", "0"},
        {"steam_reset_all_stats_achievements", "0"}, {"steam_ugc_start_item_update", "0"},
        {"steam_ugc_create_query_user", "-1L"}, {"steam_ugc_create_query_user_ex", "-1L"},
        {"steam_ugc_create_query_all_ex", "-1L"}, {"steam_ugc_send_query", "-1"}, {"steam_upload_score_buffer", "-1"},
    };
    for (const auto& [name, expected] : rows) {
        // Every name gets the same seven reals, however many arguments it uses, so one loop serves
        // all rows.
        RValue args[7] = {RValue_Real(1), RValue_Real(1), RValue_Real(1), RValue_Real(1),
                          RValue_Real(1), RValue_Real(1), RValue_Real(1)};
        RValue r = CallWith(name, args, 7);
        EXPECT_EQ(Show(r), expected) << name;
        RValue_Clear(&r);
    }
    // Read once after the loop, so a line logged by any of the calls fails here.
    EXPECT_EQ(Logs(), "");
}

}  // namespace
