// File names in a running game ignore case, as on the system games are made
// for: a file beside the game is found and read whatever case the game writes
// its name in, and a file in the save folder written again under another case
// is replaced, not joined by a second file; file masks match in any case.
#include <gtest/gtest.h>

#include <dirent.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class FileNames : public ProgramTest {};

// Reads the first line of `name` and shows it; the file id is kept in global.f.
std::string ShowFirstLine(const std::string& name)
{
    return Call("file_text_open_read", {"\"" + name + "\""}) + "    pop.v.v global.f\n" +
           ShowCall("file_text_read_string", {"global.f"}) + Do("file_text_close", {"global.f"});
}

// Writes `text` as the whole of `name`.
std::string WriteText(const std::string& name, const std::string& text)
{
    return Call("file_text_open_write", {"\"" + name + "\""}) + "    pop.v.v global.f\n" +
           Do("file_text_write_string", {"global.f", "\"" + text + "\""}) + Do("file_text_close", {"global.f"});
}

TEST_F(FileNames, NamesInAnotherCaseReachTheSameFile)
{
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "/Levels'").c_str()), 0);
    std::ofstream(dir + "/Levels/Level1.txt") << "first level\n";
    std::string body = ShowCall("file_exists", {"\"levels/LEVEL1.TXT\""}) + ShowFirstLine("LEVELS\\\\level1.txt") +
                       WriteText("Save.txt", "one") + WriteText("SAVE.TXT", "two") +
                       ShowCall("file_exists", {"\"save.txt\""}) + ShowFirstLine("save.TXT") +
                       ShowCall("file_exists", {"\"Levels/Level2.txt\""}) +
                       ShowCall("file_find_first", {"\"LEVELS/*.TXT\"", "0"}) + Do("file_find_close");
    WriteGame(RoomCodeGame("Names", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\nfirst level\n1\ntwo\n0\nLevel1.txt\n");
    // One file in the save folder, under the name it was first given.
    std::vector<std::string> names;
    if (DIR* d = opendir((dir + "/save/Names").c_str())) {
        while (const struct dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    EXPECT_EQ(names, std::vector<std::string>{"Save.txt"});
}

}  // namespace
