// The kinet program given a "-playback" file it cannot read or a "-record"
// file it cannot write: one line on stderr names the file and the reason,
// once even when the game starts again, and the game goes on.
#include <gtest/gtest.h>

#include <string>

#include "program_test_util.h"
#include "script_lines.h"

using namespace script_lines;

namespace {

class RecordFileProgram : public ProgramTest {};

TEST_F(RecordFileProgram, AnUnopenedFileIsSaidOnceAndTheGameGoesOn)
{
    struct Case {
        const char* what;
        std::string args;
        std::string said;
    };
    const Case cases[] = {
        {"a recording that is not there", "-playback nosuch.rec",
         "Cannot read the -playback file nosuch.rec (No such file or directory): no input is played back.\n"},
        {"a recording in a folder that is not there", "-record nofolder/in.rec",
         "Cannot write the -record file nofolder/in.rec (No such file or directory): the input is not recorded.\n"},
    };
    WriteGame(RoomCodeGame("RecordFile", ShowCall("string", {"\"room\""})));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -exit starts the game a second time: the file is tried again,
        // and not named again.
        ASSERT_EQ(RunHeadless("", c.args + " -exit game.win"), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, "room\nroom\n");
        const std::string said = ReadWholeFile(dir + "/stderr.txt");
        ASSERT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(said.find(c.said), said.rfind(c.said)) << "named twice: " << said;
    }
}

}  // namespace
