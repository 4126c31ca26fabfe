// Whole games in a real window on an Xvfb server of their own (a test is
// skipped where Xvfb is not installed).
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "graphics/xvfb_server.h"
#include "run/program_test_util.h"

class XvfbProgramTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        if (!server.Start())
            GTEST_SKIP() << "Xvfb is not available";
    }
    /// Runs `dir`/game.win in a window on the server; returns the exit code
    /// and keeps what the game printed in `out`.
    int RunOnXvfb()
    {
        std::string cmd = "cd '" + dir + "' && rm -f out.txt && DISPLAY=:" + std::to_string(server.display) +
                          " SDL_VIDEODRIVER=x11 ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                          KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        out = ReadWholeFile(dir + "/out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Xvfb server;
};
