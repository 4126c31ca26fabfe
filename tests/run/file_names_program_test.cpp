// File names in a running game ignore case, as on the system games are made
// for: a file beside the game is found and read whatever case the game writes
// its name in, and a file in the save folder written again under another case
// is replaced, not joined by a second file; file masks match in any case.
// Names the file system cannot hold (a component too long, a path past the
// system's limit) fail at the open and make nothing.
#include <gtest/gtest.h>

#include <dirent.h>

#include "command_output.h"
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

// Every open for writing answers -1 for a name with a component longer than
// the file system holds, wherever the component stands; a component of the
// longest length it holds works.
TEST_F(FileNames, NamesWithAComponentTooLongFailAtTheOpen)
{
    const std::string fits(255, 'f'), tooLong(256, 'l');
    std::string body = WriteText(fits, "fits") + ShowFirstLine(fits);
    for (const std::string& name : {tooLong, "sub/" + tooLong + "/x.txt", tooLong + "/x.txt"}) {
        const std::string quoted = "\"" + name + "\"";
        body += ShowCall("file_text_open_write", {quoted}) + ShowCall("file_text_open_append", {quoted}) +
                ShowCall("file_bin_open", {quoted, "1"}) + ShowCall("file_bin_open", {quoted, "2"});
    }
    WriteGame(RoomCodeGame("Names", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "fits\n" + std::string("-1\n-1\n-1\n-1\n") + "-1\n-1\n-1\n-1\n" + "-1\n-1\n-1\n-1\n");
    EXPECT_EQ(FolderEntries(dir + "/save/Names"), std::vector<std::string>{fits});
}

// A name of 1,100 nested folders is past the system's path limit: its open
// fails at once and makes no folder, and asking for it finds nothing. One of
// 900 folders, within the limit, is written and read back.
TEST_F(FileNames, NamesPastThePathLimitFailAtOnceAndMakeNothing)
{
    std::string deep, tooDeep;
    for (int i = 0; i < 900; ++i)
        deep += "abc/";
    for (int i = 0; i < 1100; ++i)
        tooDeep += "abc/";
    deep += "f.txt";
    tooDeep += "f.txt";
    std::string body = ShowCall("file_text_open_write", {"\"" + tooDeep + "\""}) +
                       ShowCall("file_exists", {"\"" + tooDeep + "\""}) + WriteText(deep, "deep") + ShowFirstLine(deep) +
                       ShowCall("file_exists", {"\"" + tooDeep + "\""});
    WriteGame(RoomCodeGame("Names", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "-1\n0\ndeep\n0\n");
    // the 900 folders of the name that fits, and no more
    EXPECT_EQ(ReadWholeFile(dir + "/save/Names/" + deep), "deep");
    std::string count = CommandOutput("find '" + dir + "/save/Names' -type d | wc -l");
    EXPECT_EQ(count, "901\n");
}

}  // namespace
