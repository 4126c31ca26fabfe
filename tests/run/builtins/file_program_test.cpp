// Files a game leaves open reach the save folder when the game ends: binary,
// text and legacy files and the open INI are written at shutdown, as if the
// game had closed them.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class FileProgram : public ProgramTest {};

struct OpenFileCase {
    const char* name;
    std::string writes;  // create-event lines that open a file and write to it
    const char* file;    // in the save folder
    const char* content;
};

void PrintTo(const OpenFileCase& c, std::ostream* os) { *os << c.name; }

class FilesLeftOpen : public FileProgram, public ::testing::WithParamInterface<OpenFileCase> {};

// The create event opens and writes; the first step ends the game with the
// file still open.
TEST_P(FilesLeftOpen, AreWrittenWhenTheGameEnds)
{
    const OpenFileCase& c = GetParam();
    WriteGame("header project=OpenFiles version=15 major=2 order=rm_a\n"
              "code Create\n" + c.writes + "    exit.i\nend\n"
              "code Step\n" + Do("game_end") + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a step 0 Step\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string text = ReadWholeFile(dir + "/save/OpenFiles/" + c.file);
    EXPECT_NE(text.find(c.content), std::string::npos) << "'" << text << "'";
}

const std::string kSetHandle = "    pop.v.v global.h\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FilesLeftOpen,
    ::testing::Values(
        OpenFileCase{"binary", Call("file_bin_open", {"\"u.bin\"", "1"}) + kSetHandle + Do("file_bin_write_byte", {"global.h", "65"}),
                     "u.bin", "A"},
        OpenFileCase{"text", Call("file_text_open_write", {"\"t.txt\""}) + kSetHandle +
                                 Do("file_text_write_string", {"global.h", "\"written\""}),
                     "t.txt", "written"},
        OpenFileCase{"legacy", Do("file_open_write", {"\"l.txt\""}) + Do("file_write_string", {"\"legacy\""}), "l.txt", "legacy"},
        OpenFileCase{"ini", Do("ini_open", {"\"i.ini\""}) + Do("ini_write_real", {"\"s\"", "\"k\"", "2.5"}), "i.ini",
                     "k=\"2.500000\""}),
    [](const ::testing::TestParamInfo<OpenFileCase>& i) { return std::string(i.param.name); });

}  // namespace
