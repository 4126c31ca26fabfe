// Store cloud files in whole games against the stand-in library: writes
// forget, write and re-enable syncing, counts are held to the text, reads of
// missing, empty and mis-sized files, sharing and the older workshop publish.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "store/store_game_util.h"

using namespace script_lines;

namespace {

class CloudGame : public StoreGameTest {
protected:
    // `create` runs in the create event; the game ends in frame `frames`.
    int RunGame(const std::string& scenario, const std::string& create, int frames = 1)
    {
        // This RunGame hides the one in the base class, so the base has to be named for the call
        // to find it.
        return StoreGameTest::RunGame(scenario, create, frames, "", {});
    }
};

TEST_F(CloudGame, WritesReadsAndCountsHeldToTheText)
{
    // The byte count is held between 0 and the length of the text: 1000000 for "xy" writes 2 bytes
    // and -5 for "abc" writes none.
    std::string create = ShowCall("steam_file_write", {"\"a.txt\"", "\"abc\"", "3"}) +
                         ShowCall("steam_file_write", {"\"a.txt\"", "\"xy\"", "1000000"}) +
                         ShowCall("steam_file_read", {"\"a.txt\""}) + ShowCall("steam_file_write", {"\"b.txt\"", "\"abc\"", "-5"}) +
                         ShowCall("steam_file_size", {"\"b.txt\""}) + ShowCall("steam_file_read", {"\"missing\""}) +
                         ShowCall("steam_file_read", {"\"b.txt\""}) + ShowCall("steam_file_read", {"\"huge\""}) +
                         ShowCall("steam_file_read", {"\"liar\""}) + ShowCall("steam_file_exists", {"\"a.txt\""}) +
                         ShowCall("steam_file_delete", {"\"a.txt\""}) + ShowCall("steam_file_exists", {"\"a.txt\""}) +
                         ShowCall("steam_get_quota_free") + ShowCall("steam_is_cloud_enabled_for_account");
    // The library claims 2000000000 bytes for huge, which holds one, and 50 for liar, which holds
    // five. Both must read as an empty text.
    ASSERT_EQ(RunGame("cloud huge x\ncloud_size huge 2000000000\ncloud liar short\ncloud_size liar 50\n", create), 0) << debug;
    // The four empty lines are the reads of missing, b.txt, huge and liar, in that order.
    EXPECT_EQ(out, "1\n1\nxy\n1\n0\n\n\n\n\n1\n1\n0\n999000\n0\n");
    EXPECT_NE(calls.find("FileForget(a.txt)\nFileWrite(a.txt, 3)\nSetSyncPlatforms(a.txt, ffffffff)\n"
                         "FileForget(a.txt)\nFileWrite(a.txt, 2)\n"),
              std::string::npos)
        << calls;
    EXPECT_NE(calls.find("FileWrite(b.txt, 0)"), std::string::npos) << calls;
    // The claimed size alone rules huge out, before the library is asked to read it.
    EXPECT_EQ(calls.find("FileRead(huge"), std::string::npos) << calls;
    EXPECT_NE(debug.find("File read failed: file does not exist\n"), std::string::npos) << debug;
}

TEST_F(CloudGame, WriteFileTakesTheSaveCopyFirst)
{
    // The game's save folder must exist before the run, so that local.txt is in both places and
    // the text read back tells which copy was taken.
    std::filesystem::create_directories(dir + "/save/Store");
    std::ofstream(dir + "/save/Store/local.txt") << "saved";
    std::ofstream(dir + "/local.txt") << "bundled";
    std::ofstream(dir + "/only_game.txt") << "game";
    std::string create = ShowCall("steam_file_write_file", {"\"c1\"", "\"local.txt\""}) + ShowCall("steam_file_read", {"\"c1\""}) +
                         ShowCall("steam_file_write_file", {"\"c2\"", "\"only_game.txt\""}) +
                         ShowCall("steam_file_read", {"\"c2\""}) +
                         ShowCall("steam_file_write_file", {"\"c3\"", "\"/etc/passwd\""}) +
                         ShowCall("steam_file_write_file", {"\"c4\"", "\"nothing.txt\""});
    ASSERT_EQ(RunGame("", create), 0) << debug;
    // c1 gets the save copy, and c2 falls back to the game folder. The absolute path and the
    // missing file both give 0.
    EXPECT_EQ(out, "1\nsaved\n1\ngame\n0\n0\n");
    EXPECT_NE(debug.find("Failed to find local file nothing.txt\n"), std::string::npos) << debug;
}

TEST_F(CloudGame, ShareAndPublishWithOneFile)
{
    std::string create = ShowCall("steam_file_share", {"\"none\""}) + Do("steam_file_write", {"\"item\"", "\"data\"", "4"}) +
                         ShowCall("steam_file_share", {"\"item\""}) +
                         ShowCall("steam_publish_workshop_file", {"\"item\"", "\"\"", "\"Title\"", "\"Desc\""}) +
                         ShowCall("steam_publish_workshop_file", {"\"item\"", "\"\"", "\"Title\"", "\"Desc\""}) +
                         ShowCall("steam_publish_workshop_file", {"\"missing\"", "\"\"", "\"T\"", "\"D\""});
    // The publish goes on after the create event, first waiting for its file share and then for
    // its own result, so the game runs for four frames instead of one.
    ASSERT_EQ(RunGame("", create, 4), 0) << debug;
    // The second publish gives 0 because the first is still under way; the 0 before it in the list
    // belongs to sharing a file that was never written.
    EXPECT_EQ(out, "0\n1\n1\n0\n0\n");
    EXPECT_NE(debug.find("File share failed: \"none\" does not exist, must write first\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Workshop publish already in progress...\n"), std::string::npos) << debug;
    EXPECT_NE(debug.find("workshop publish success\n"), std::string::npos) << debug;
    // The publish share is the only one of the publish, and the publish follows it.
    EXPECT_NE(calls.find("FileShare(item)\nSteamAPI_RegisterCallResult"), std::string::npos) << calls;
    // The empty second argument of the script call arrives as the empty second field.
    EXPECT_NE(calls.find("PublishWorkshopFile(item, , 12345, Title, Desc, 0, 0)"), std::string::npos) << calls;
}

TEST_F(CloudGame, FailedShareEndsThePublishWithoutPublishing)
{
    std::string create = Do("steam_file_write", {"\"item\"", "\"data\"", "4"}) +
                         Do("steam_file_write", {"\"prev\"", "\"png\"", "3"}) +
                         ShowCall("steam_publish_workshop_file", {"\"item\"", "\"prev\"", "\"T\"", "\"D\""});
    // The scenario makes the library answer shares with result 2 instead of success.
    ASSERT_EQ(RunGame("share_result 2\n", create, 4), 0) << debug;
    // The call still gives 1, since the publish did start; the failure comes later and shows up in
    // the log.
    EXPECT_EQ(out, "1\n");
    EXPECT_EQ(calls.find("PublishWorkshopFile"), std::string::npos) << calls;
    // One line for each of the two files, item and prev.
    EXPECT_NE(debug.find("File share failed with error: 2\nFile share failed with error: 2\n"), std::string::npos) << debug;
}

}  // namespace
