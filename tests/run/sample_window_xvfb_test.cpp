// The bundled sample in a real window on Xvfb: after a second of frames a
// screenshot of the X screen (taken through Xlib, loaded at run time) shows
// the room colour, the floor and the ball drawn by the draw event and the
// bar drawn by the GUI event.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/xvfb_server.h"
#include "kinet_program_util.h"
#include "x11_screenshot.h"

namespace {

TEST(SampleOnXvfb, TheDrawEventsAreVisibleInTheWindow)
{
    std::string sample = TestBinaryDir() + "/sample/data.win";
    if (access(sample.c_str(), R_OK) != 0 || access(KinetProgramPath().c_str(), X_OK) != 0)
        GTEST_SKIP() << "sample or program not built";
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    std::string display = ":" + std::to_string(server.display);
    std::string dir = ::testing::TempDir() + "kinet_sample_xvfb";
    std::system(("mkdir -p '" + dir + "'").c_str());
    pid_t game = fork();
    if (game == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("XDG_DATA_HOME", dir.c_str(), 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        int errors = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(errors >= 0 ? errors : null, 2);
        execl(KinetProgramPath().c_str(), "kinet", "-game", sample.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(game, 0);
    // The window shows once its first frame is presented; wait for the room
    // colour to appear (dark blue, 0x000040). A sanitized build on a busy
    // machine can take many seconds to start.
    Screenshot shot;
    int left = -1, top = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (left < 0 && std::chrono::steady_clock::now() < deadline) {
        usleep(100000);
        if (!TakeScreenshot(display, &shot))
            continue;
        for (int y = 0; y < shot.height && left < 0; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.At(x, y) == 0x000040) {
                    left = x;
                    top = y;
                    break;
                }
    }
    usleep(300000);
    ASSERT_TRUE(TakeScreenshot(display, &shot));
    // A stop signal ends the run in a few seconds, even one that failed to
    // start and shows a box nobody answers; one still going after 30 s is a
    // fault, not a reason to wait for ever.
    kill(game, SIGTERM);
    pid_t done = 0;
    for (int i = 0; i < 300 && (done = waitpid(game, nullptr, WNOHANG)) == 0; ++i)
        usleep(100000);
    if (done == 0) {
        kill(game, SIGKILL);
        waitpid(game, nullptr, 0);
    }
    std::string errors = ReadWholeFile(dir + "/stderr.txt");
    std::system(("rm -rf '" + dir + "'").c_str());
    EXPECT_EQ(done, game) << "still running 30 s after SIGTERM";
    ASSERT_GE(left, 0) << "the room colour never appeared on the screen\n" << errors;
    // The GUI bar starts at (20, 20) of the window, so the first room-colour
    // pixel found is the window's top-left corner.
    ASSERT_LE(left + 640, shot.width);
    ASSERT_LE(top + 480, shot.height);
    EXPECT_EQ(shot.At(left + 5, top + 5), 0x000040u);       // room colour
    EXPECT_EQ(shot.At(left + 320, top + 450), 0x008040u);   // floor
    EXPECT_EQ(shot.At(left + 22, top + 28), 0xFFFF00u);     // GUI bar
    // The ball: a yellow disc of radius 32 on the row y = 300.
    int yellow = 0;
    for (int x = 0; x < 640; ++x)
        if (shot.At(left + x, top + 300) == 0xFFFF00u)
            ++yellow;
    EXPECT_GE(yellow, 60);
    EXPECT_LE(yellow, 66);
}

}  // namespace
