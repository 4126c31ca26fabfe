// A game that ends while its transfers run, by a fatal error, by game_end or
// by SIGTERM, ends cleanly and at once: the TLS handshakes the server hangs
// up on and answers trickling for a minute are stopped before the process
// tears the transfer libraries down, and the download among them leaves no
// file behind. Each way is run several times, since the crash it guards
// against depends on where the workers are.
#include <gtest/gtest.h>

#include <chrono>

#include "command_output.h"
#include "net/http/loopback_server.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

struct ExitWay {
    const char* name;
    const char* tail;  // what the create event does once a handshake was hung up on
    bool signal;       // SIGTERM from outside while a step event spins
    int status;        // the shell's status of the run: exit code, or 128 + signal
    const char* printed = nullptr;  // a line the game's output must hold
};

void PrintTo(const ExitWay& w, std::ostream* os) { *os << w.name; }

class HttpExit : public LoopbackProgramTest, public ::testing::WithParamInterface<ExitWay> {
protected:
    void SetUp() override
    {
        LoopbackProgramTest::SetUp();
        if (IsSkipped())
            return;
        StartServer("hangup_server.py", {dir + "/port", dir + "/seen"});
    }

    // Two requests trickled for a minute (one a download) and three TLS
    // handshakes; the create event waits until the server has hung up on
    // one, then does `tail`.
    std::string Game() const
    {
        const std::string tls = "\"https://127.0.0.1:" + port + "/x\"";
        std::string create = Do("http_get", {Url("/trickle")}) + Do("http_get_file", {Url("/trickle"), "\"dl/part.bin\""});
        for (int i = 0; i < 3; ++i)
            create += Do("http_get", {tls});
        create += "wait:\n" + Call("file_exists", {"\"" + dir + "/seen\""}) + "    conv.v.b\n    bf wait\n" +
                  GetParam().tail;
        // A 64 x 64 window: the game runs frames while it waits, and drawing a
        // 640 x 480 one cost the sanitized build most of a core.
        std::string game = "header project=HttpExit version=15 major=2 speed=60 order=rm_a window=64x64\n"
                           "code X_Create\n" + create + "    exit.i\nend\n"
                           "code X_Step\nspin:\n    b spin\nend\n"
                           "object obj_x\nevent obj_x create 0 X_Create\n";
        if (GetParam().signal)
            game += "event obj_x step 0 X_Step\n";
        return game + "room rm_a speed=60 width=64 height=64\ninstance rm_a obj_x 0 0\n";
    }

    // Runs the game once; returns the shell's status of the run. With
    // `signal`, SIGTERM goes to it once the server has hung up on a
    // handshake; a run still going after 60 seconds is killed.
    int RunOnce(bool signal)
    {
        std::string cmd = "cd '" + dir + "' && rm -f seen out.txt && "
                          "(TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' "
                          "http_proxy= https_proxy= HTTP_PROXY= HTTPS_PROXY= '" + KinetProgramPath() +
                          "' -headless -game game.win -output out.txt >stdout.txt 2>stderr.txt & pid=$!; "
                          "(i=0; while kill -0 $pid && [ $i -lt 600 ]; do sleep 0.1; i=$((i+1)); done; "
                          "[ $i -lt 600 ] || kill -KILL $pid) >/dev/null 2>&1 & watch=$!; ";
        if (signal)
            cmd += "while [ ! -e seen ] && kill -0 $pid 2>/dev/null; do sleep 0.01; done; kill -TERM $pid; ";
        cmd += "wait $pid; echo $? >status; wait $watch) 2>/dev/null";
        std::system(cmd.c_str());
        out = ReadWholeFile(dir + "/out.txt");
        std::string status = ReadWholeFile(dir + "/status");
        return status.empty() ? -1 : std::stoi(status);
    }
};

TEST_P(HttpExit, EndsCleanlyAndAtOnceWhileTransfersRun)
{
    WriteGame(Game());
    for (int run = 0; run < 5; ++run) {
        auto start = std::chrono::steady_clock::now();
        int status = RunOnce(GetParam().signal);
        // the trickled answer would hold the run for a minute
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(45)) << "run " << run;
        std::string err = ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(status, GetParam().status) << "run " << run << "\n" << err.substr(0, 4000);
        for (const char* report : {"Fatal signal", "Sanitizer", "runtime error"})
            EXPECT_EQ(err.find(report), std::string::npos) << "run " << run << "\n" << err.substr(0, 4000);
        if (GetParam().printed != nullptr) {
            EXPECT_NE(out.find(GetParam().printed), std::string::npos) << "run " << run << "\n" << out;
        }
        EXPECT_TRUE(TempFolderEmpty()) << "run " << run;
        // the cut download left neither its file nor a part of it
        EXPECT_EQ(CommandOutput("find '" + dir + "/save' -type f"), "") << "run " << run;
        if (HasFailure())
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HttpExit,
    ::testing::Values(ExitWay{"fatal_error", "    push.v builtin.undefined\n    call.i buffer_get_size 1\n    popz.v\n",
                              false, 1, "buffer_get_size argument 1 incorrect type"},
                      ExitWay{"game_end", "    call.i game_end 0\n    popz.v\n", false, 0},
                      ExitWay{"sigterm", "", true, 128 + 15}),
    [](const ::testing::TestParamInfo<ExitWay>& info) { return std::string(info.param.name); });

}  // namespace
