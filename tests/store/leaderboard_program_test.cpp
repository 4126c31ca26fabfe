// Statistics and leaderboards in whole games against the stand-in library:
// reads and writes before and after the stats arrive, one store for many
// writes, one find for two posts, a missing board, downloads held to 100
// entries whose text Python's json reads, and detail bytes from buffers.
#include <gtest/gtest.h>

#include <string>

#include "script/builtins_test_util.h"
#include "store/store_game_util.h"

using namespace script_lines;

namespace {

using StoreGame = StoreGameTest;

TEST_F(StoreGame, StatsBeforeAndAfterReceiptAndOneStoreForThreeWrites)
{
    std::string before = ShowCall("steam_set_achievement", {"\"A\""}) + ShowCall("steam_stats_ready") +
                         ShowCall("steam_get_stat_int", {"\"S\""});
    std::string after = ShowCall("steam_stats_ready") + ShowCall("steam_set_achievement", {"\"A\""}) +
                        ShowCall("steam_set_stat_int", {"\"S\"", "7.9"}) +
                        ShowCall("steam_set_stat_float", {"\"F\"", "0.5"}) + ShowCall("steam_get_stat_int", {"\"S\""}) +
                        ShowCall("steam_get_achievement", {"\"A\""}) + ShowCall("steam_reset_all_stats");
    ASSERT_EQ(RunGame("stats_received 2 12345 1\nstore_refusals 1\n", before, 3, after, {}), 0) << debug;
    EXPECT_EQ(out, "0\n0\n0\n1\n1\n1\n1\n7\n1\n0\n");
    EXPECT_EQ(calls.find("SetAchievement(A)\nSetStatInt32(S, 7)\nSetStatFloat(F, 0.5)\nGetStatInt32(S)\n"
                         "GetAchievement(A)\nResetAllStats(0)\n"),
              calls.find("SetAchievement(A)"))
        << calls;
    EXPECT_NE(debug.find("Received stats and achievements from Steam\n"), std::string::npos) << debug;
}

TEST_F(StoreGame, ThreeWritesInOneFrameMakeOneStore)
{
    std::string writes = Do("steam_set_stat_int", {"\"S\"", "1"}) + Do("steam_set_stat_int", {"\"S\"", "2"}) +
                         Do("steam_set_achievement", {"\"A\""});
    ASSERT_EQ(RunGame("stats_received 1 12345 1\n", "", 2, writes, {}, 6), 0) << debug;
    EXPECT_EQ(StoreCountOf(calls, "StoreStats"), 1u) << calls;
    EXPECT_GT(calls.find("StoreStats -> 1"), calls.find("SetAchievement(A)")) << calls;
    EXPECT_NE(debug.find("StoreStats called\n"), std::string::npos) << debug;
}

TEST_F(StoreGame, NoticeForAnotherGameIsIgnored)
{
    ASSERT_EQ(RunGame("stats_received 1 999 1\n", "", 3, ShowCall("steam_stats_ready"), {}), 0) << debug;
    EXPECT_EQ(out, "0\n");
}

TEST_F(StoreGame, TwoPostsShareOneFindAndAMissingBoardAnswersMinusOne)
{
    std::string create = ShowCall("steam_upload_score", {"\"hi\"", "10"}) + ShowCall("steam_upload_score", {"\"hi\"", "20"}) +
                         ShowCall("steam_download_scores", {"\"nope\"", "1", "10"}) +
                         ShowCall("steam_upload_score", {"\"nope\"", "5"});
    ASSERT_EQ(RunGame("board hi found\nboard nope missing\n", create, 4, "",
                      {"event_type", "post_id", "score", "success", "lb_name", "status"}),
              0)
        << debug;
    EXPECT_EQ(StoreCountOf(calls, "FindLeaderboard(hi)"), 1u) << calls;
    EXPECT_EQ(StoreCountOf(calls, "FindLeaderboard(nope)"), 1u) << calls;
    EXPECT_EQ(StoreCountOf(calls, "UploadLeaderboardScore"), 2u) << calls;
    // Ids: posts 1 and 2, the download's request id, post 3 (dropped).
    EXPECT_EQ(out.substr(0, out.find("leaderboard")), "1\n2\n0\n3\n") << out;
    EXPECT_NE(out.find("leaderboard_download\nundefined\nundefined\nundefined\n0\n-1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("leaderboard_upload\n2\n20\n1\nhi\nundefined\n"), std::string::npos) << out;
    EXPECT_NE(out.find("leaderboard_upload\n1\n10\n1\nhi\nundefined\n"), std::string::npos) << out;
    EXPECT_NE(debug.find("Failed to find leaderboard \"nope\"\n"), std::string::npos) << debug;
}

TEST_F(StoreGame, FindFailingOnceIsRetried)
{
    ASSERT_EQ(RunGame("board hi fail\n", Do("steam_upload_score", {"\"hi\"", "10"}), 5, "", {"event_type"}), 0) << debug;
    EXPECT_EQ(StoreCountOf(calls, "FindLeaderboard(hi)"), 2u) << calls;
    EXPECT_NE(debug.find("IO Error finding leaderboard \"hi\" - retrying\n"), std::string::npos) << debug;
    EXPECT_EQ(out, "leaderboard_upload\n");
}

TEST_F(StoreGame, DownloadOf150EntriesKeeps100AndParsesAsJson)
{
    std::string scenario = "board hi found\nentries 150\ndetails 64\nentry_name 0 quote\" back\\ slash\n"
                           "entry_name 1 tab\there\nentry_name 2 " + std::string(300, 'n') + "\n";
    ASSERT_EQ(RunGame(scenario, Do("steam_download_scores", {"\"hi\"", "1", "150"}), 4, "",
                      {"event_type", "status", "num_entries", "lb_name", ">entries"}),
              0)
        << debug;
    ASSERT_EQ(out, "leaderboard_download\n0\n100\nhi\n");
    std::string check = "import json, base64, struct\n"
                        "d = json.loads(open('" + dir + "/save/Store/entries.txt').read())\n"
                        "e = d['entries']\n"
                        "print(len(e), e[0]['name'], repr(e[1]['name']), len(e[2]['name']), e[5]['score'], e[5]['rank'])\n"
                        "v = struct.unpack('<64i', base64.b64decode(e[3]['data']))\n"
                        "print(v[0], v[63])\n";
    EXPECT_EQ(builtin_test::RunPython(check),
              (std::vector<std::string>{"100 quote\" back\\ slash 'tab\\there' 300 995 6", "300 363"}));
}

TEST_F(StoreGame, DownloadWithNoEntries)
{
    ASSERT_EQ(RunGame("board hi found\nentries 0\n", Do("steam_download_friends_scores", {"\"hi\""}), 4, "",
                      {"num_entries", "entries"}),
              0)
        << debug;
    EXPECT_EQ(out, "0\n{\n\"entries\": [\n]}\n");
    EXPECT_NE(calls.find("DownloadLeaderboardEntries(1001, 2, 0, 0)"), std::string::npos) << calls;
}

TEST_F(StoreGame, UploadDetailsComeFromTheBufferPosition)
{
    std::string create = "    push.i 1\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 512\n    conv.i.v\n"
                         "    call.i buffer_create 3\n    pop.v.v global.big\n" +
                         Do("buffer_seek", {"global.big", "0", "300"}) +
                         "    push.i 1\n    conv.i.v\n    push.i 0\n    conv.i.v\n    push.i 16\n    conv.i.v\n"
                         "    call.i buffer_create 3\n    pop.v.v global.small\n";
    for (int i = 1; i <= 5; ++i)
        create += Do("buffer_write", {"global.small", "1", std::to_string(i)});
    create += Do("steam_upload_score_buffer", {"\"hi\"", "1", "global.big"}) +
              Do("steam_upload_score_buffer", {"\"hi\"", "2", "global.small"}) +
              Do("steam_upload_score_buffer", {"\"hi\"", "3", "99"});
    ASSERT_EQ(RunGame("board hi found\n", create, 4, "", {}), 0) << debug;
    EXPECT_NE(debug.find("steam_upload_score_buffer: requested upload of 300 bytes was truncated to max of 256 bytes\n"),
              std::string::npos)
        << debug;
    EXPECT_NE(debug.find("buffer index 99 does not exist - no data will be uploaded\n"), std::string::npos) << debug;
    std::string zeros;
    for (int i = 0; i < 64; ++i)
        zeros += i ? " 00000000" : "00000000";
    EXPECT_NE(calls.find("UploadLeaderboardScore(1001, 1, 1, [" + zeros + "])"), std::string::npos) << calls;
    EXPECT_NE(calls.find("UploadLeaderboardScore(1001, 1, 2, [04030201 00000005])"), std::string::npos) << calls;
    EXPECT_NE(calls.find("UploadLeaderboardScore(1001, 1, 3, [])"), std::string::npos) << calls;
}

}  // namespace
