// 3D model files in a running game: a file whose count line names more
// records than it has lines loads the missing ones as zeroed records, which
// a save writes back.
#include <gtest/gtest.h>

#include <fstream>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class D3DModelProgram : public ProgramTest {};

TEST_F(D3DModelProgram, MissingRecordLinesLoadAsZeroedRecords)
{
    std::ofstream(dir + "/short.d3d") << "100\n3\n2 1 2 3\n";
    std::string body = Call("d3d_model_create") + "    pop.v.v self.m\n" +
                       ShowCall("d3d_model_load", {"self.m", "\"short.d3d\""}) +
                       Do("d3d_model_save", {"self.m", "\"back.d3d\""});
    WriteGame(RoomCodeGame("Models", body));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt") << out;
    EXPECT_EQ(out, "1\n");
    std::string zeroed = "0";
    for (int i = 0; i < 10; ++i)
        zeroed += "     0.0000";
    EXPECT_EQ(ReadWholeFile(dir + "/save/Models/back.d3d"),
              "100\n3\n2     1.0000     2.0000     3.0000"
              "     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000\n" + zeroed + "\n" + zeroed + "\n");
}

}  // namespace
