// The clipboard built-ins in a real window on Xvfb: a game places a text on
// the clipboard, reads it back, and empties it with an empty text.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "graphics/xvfb_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class ClipboardOnXvfb : public ProgramTest {};

TEST_F(ClipboardOnXvfb, TextRoundTrips)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    std::string body = Do("clipboard_set_text", {"\"caf\xC3\xA9 #1\""}) + ShowCall("clipboard_has_text") +
                       ShowCall("clipboard_get_text") + Do("clipboard_set_text", {"\"\""}) +
                       ShowCall("clipboard_has_text") + Do("game_end");
    WriteGame(RoomCodeGame("Clip", body));
    std::string cmd = "cd '" + dir + "' && DISPLAY=:" + std::to_string(server.display) +
                      " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                      KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "1\ncaf\xC3\xA9 #1\n0\n");
}

}  // namespace
