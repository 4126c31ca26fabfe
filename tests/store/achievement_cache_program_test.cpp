// The achievement cache in a real run: posts left pending by an earlier run
// are read from the save folder at start-up and written back, so a record cut
// short at the end of the file is dropped and the whole ones stay in order.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

// type (little-endian i32), id and its NUL, value (little-endian u32)
std::string Record(char type, const std::string& id, char value)
{
    return std::string{type, 0, 0, 0} + id + std::string(1, '\0') + std::string{value, 0, 0, 0};
}

class AchievementCacheRun : public ProgramTest {};

TEST_F(AchievementCacheRun, PendingPostsAreReadAndWrittenBack)
{
    WriteGame(script_lines::RoomCodeGame("Posts", script_lines::ShowCall("achievement_available")));
    std::string folder = dir + "/save/Posts";
    ASSERT_EQ(mkdir((dir + "/save").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string whole = Record(1, "first", 7) + Record(2, "second", 9) + Record(3, "third", 11);
    std::string file = folder + "/playerachievementcache.dat";
    std::ofstream(file, std::ios::binary) << whole + std::string{1, 0, 0, 0} + "cut";
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "0\n");  // never logged in: the posts stay pending
    EXPECT_EQ(ReadWholeFile(file), whole);
}

}  // namespace
