// A product built-in called with no argument, as a hand-made package can
// (the compiler never does): the missing product reads as undefined, as if
// the script had passed undefined, never as the value an earlier call left
// behind.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class IapShortCallProgram : public ProgramTest {};

TEST_F(IapShortCallProgram, AMissingProductReadsAsUndefinedNotAsAnEarlierCallsValue)
{
    // A string made at run time, shown and then released by that call.
    const std::string stale = "    push.s \"st\"\n    conv.s.v\n    push.s \"ale\"\n    conv.s.v\n    add.v.v\n" + Show();
    WriteGame(RoomCodeGame("IapShortCall", stale + "    call.i iap_consume 0\n" + Show()));
    // Undefined is no product: the script error ends the game.
    EXPECT_EQ(RunHeadless(), 1) << ReadWholeFile(dir + "/stderr.txt") << out;
    EXPECT_EQ(WithoutErrorReports(out), "stale\n") << out;
    EXPECT_NE(out.find("iap_consume argument incorrect type"), std::string::npos) << out;
    EXPECT_EQ(out.find("does not exist"), std::string::npos) << out;
}

}  // namespace
