// "hiscore.dat" in a running game: the file in the save folder is loaded at
// start-up and, while the table did not change, left exactly as it was at
// shutdown, whether it is a table or damaged bytes.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class HighScoreProgram : public ProgramTest {};

TEST_F(HighScoreProgram, UnchangedTablesLeaveTheirFileAlone)
{
    const std::string valid = std::string("HISC\x18\0\0\0", 8) + std::string("\x02\0\0\0ab\xf0\xf0\x07\0\0\0", 12) +
                              std::string("\0\0\0\0\x03\0\0\0", 8);
    const std::string cases[] = {valid, std::string("HISC\x08\0\0\0\xff\xff\xff\xff", 12), std::string("HIS"),
                                 std::string("HISC\x08\0\0\0", 8) + std::string(70000, '\x01')};
    WriteGame(RoomCodeGame("Scores", "    push.s \"ran\"\n    conv.s.v\n" + Show()));
    std::string folder = dir + "/save/Scores";
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
    for (const std::string& bytes : cases) {
        std::ofstream(folder + "/hiscore.dat", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(RunHeadless(), 0) << out;
        EXPECT_EQ(out, "ran\n");
        EXPECT_EQ(ReadWholeFile(folder + "/hiscore.dat"), bytes);
    }
}

}  // namespace
