// The display queries of a game in a real window on Xvfb: a refresh rate the
// display does not report is -1 ("cannot be read"), never 0, which a game
// would divide by.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "graphics/xvfb_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class DisplayQueriesOnXvfb : public ProgramTest {};

TEST_F(DisplayQueriesOnXvfb, AnUnreportedRefreshRateIsMinusOne)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    WriteGame(RoomCodeGame("Rate", ShowCall("display_get_frequency") + Do("game_end")));
    std::string cmd = "cd '" + dir + "' && DISPLAY=:" + std::to_string(server.display) +
                      " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                      KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string rate = ReadWholeFile(dir + "/out.txt");
    ASSERT_FALSE(rate.empty());
    // Xvfb reports no rate; a server that does gives a positive one.
    EXPECT_TRUE(rate == "-1\n" || std::atoi(rate.c_str()) > 0) << rate;
}

}  // namespace
