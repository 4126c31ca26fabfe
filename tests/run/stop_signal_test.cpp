// Stopping a game from outside: SIGTERM, SIGINT or SIGHUP ends a game stuck
// in a script loop, running its room end and game end events and removing
// its temporary folder (a SIGHUP ignored at the start stays ignored); a
// second signal ends a game whose end events hang, while the same signal
// again at once (one request sent to the process and then to its group)
// leaves the orderly end whole, and
// one that comes while shaders translate ends the load at once, before any
// game code. A crash signal is told apart from a refused package on stderr.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "graphics/hostile_shaders.h"
#include "program_test_util.h"
#include "script_lines.h"

namespace {

// A step event that prints "looping" and spins for ever; room end and game
// end print. `gameEndSpins` makes the game end event spin after its print.
std::string LoopGame(bool gameEndSpins)
{
    std::string text =
        "header project=StopLoop version=15 major=2 speed=60 order=rm_a\n"
        "code L_Step\n"
        "    push.s \"looping\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
        "spin:\n"
        "    b spin\n"
        "end\n"
        "code L_RoomEnd\n"
        "    push.s \"room end\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
        "    exit.i\n"
        "end\n"
        "code L_GameEnd\n"
        "    push.s \"game end\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n";
    text += gameEndSpins ? "again:\n    b again\n" : "    exit.i\n";
    text +=
        "end\n"
        "object obj_l\n"
        "event obj_l step 0 L_Step\n"
        "event obj_l other 5 L_RoomEnd\n"
        "event obj_l other 3 L_GameEnd\n"
        "room rm_a\n"
        "instance rm_a obj_l 0 0\n";
    return text;
}

// LoopGame with a file it leaves open: its create event writes "opened",
// its game end event writes "ending", spins for 200 ms (an end that takes a
// moment, in which a repeated signal lands) and prints "game end".
std::string OpenFileGame()
{
    using namespace script_lines;
    std::string text = LoopGame(false);
    const std::string gameEnd = "    push.s \"game end\"\n";
    text.replace(text.find(gameEnd), 0,
                 Do("file_text_write_string", {"self.f", "\"ending\""}) + Store("self.t", "get_timer") +
                     "wait:\n" + Call("get_timer") + "    push.v self.t\n    sub.v.v\n    push.i 200000\n    conv.i.v\n"
                     "    set.v.v lt\n    bt wait\n");
    const std::string create = Store("self.f", "file_text_open_write", {"\"log.txt\""}) +
                               Do("file_text_write_string", {"self.f", "\"opened \""});
    text.replace(text.find("code L_Step\n"), 0, "code L_Create\n" + create + "    exit.i\nend\n");
    text.replace(text.find("event obj_l step"), 0, "event obj_l create 0 L_Create\n");
    return text;
}

// A physics world asking for a million sub-steps per second of a million
// solver iterations each, with one falling body so that every sub-step solves.
std::string HeavyPhysicsGame()
{
    auto call1 = [](const char* fn, const char* arg) {
        return std::string("    push.d ") + arg + "\n    conv.d.v\n    call.i " + fn + " 1\n    popz.v\n";
    };
    return "header project=StopPhysics version=15 major=2 speed=60 order=rm_a\n"
           "code P_Create\n" +
           call1("physics_world_create", "0.1") + call1("physics_world_update_speed", "1000000") +
           call1("physics_world_update_iterations", "1000000") +
           "    call.i physics_fixture_create 0\n    pop.v.v self.f\n"
           "    push.i 8\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_set_circle_shape 2\n    popz.v\n"
           "    push.i 1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_set_density 2\n    popz.v\n"
           "    push.i -1\n    conv.i.v\n    push.v self.f\n    call.i physics_fixture_bind 2\n    popz.v\n"
           "    exit.i\n"
           "end\n"
           "code P_Step\n"
           "    push.s \"stepping\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
           "    exit.i\n"
           "end\n"
           "object obj_p\n"
           "event obj_p create 0 P_Create\n"
           "event obj_p step 0 P_Step\n"
           "room rm_a\n"
           "instance rm_a obj_p 100 100\n";
}

// Slow shaders first, then a good one; an instance's create event, the room's
// creation code and an extension's final function each print.
std::string SlowShaderGame()
{
    using namespace hostile_shaders;
    auto print = [](const char* text) {
        return std::string("    push.s \"") + text + "\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n    exit.i\n";
    };
    std::string text = "header project=StopShaders version=15 major=2 speed=60 order=rm_a\n"
                       "code S_Create\n" + print("create") + "end\n"
                       "code S_Room\n" + print("room code") + "end\n"
                       "code S_Final\n" + print("final") + "end\n"
                       "script scr_final S_Final\n"
                       "extension ext_stop\n"
                       "extfile stop.gml kind=4 final=scr_final\n"
                       "object obj_s\n"
                       "event obj_s create 0 S_Create\n"
                       "room rm_a code=S_Room\n"
                       "instance rm_a obj_s 0 0\n";
    for (int i = 0; i < 3; ++i)
        text += "shader sh_slow" + std::to_string(i) + "\n" + SlowVertex(i) + "\n---\n" + kRedFragment + "end\n";
    return text + "shader sh_ok\n" + kGoodVertex + "---\n" + kRedFragment + "end\n";
}

class StopSignal : public ProgramTest {
protected:
    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        ProgramTest::TearDown();
    }
    // `ignoreHangup`: started as nohup starts a program, SIGHUP ignored.
    void Start(const std::string& source, bool ignoreHangup = false)
    {
        WriteGame(source);
        unlink((dir + "/out.txt").c_str());  // a previous run's output must not be taken for this one's
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (ignoreHangup)
                signal(SIGHUP, SIG_IGN);
            ExecKinetIn(dir, {"-headless", "-game", "game.win", "-output", "out.txt"});
        }
    }
    // Waits until the output holds `text`; false after `seconds`.
    bool WaitForOutput(const std::string& text, int seconds = 20)
    {
        for (int i = 0; i < seconds * 100; ++i) {
            if (ReadWholeFile(dir + "/out.txt").find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits for the process to end; false (it is then killed) when it is
    // still running after `seconds`: the stop was ignored.
    bool WaitForEnd(int* status, int seconds = 20)
    {
        for (int i = 0; i < seconds * 100; ++i) {
            if (waitpid(pid, status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    pid_t pid = -1;
};

// SIGHUP (a closed terminal, a dropped remote login) is taken as SIGTERM.
TEST_F(StopSignal, FirstSignalEndsAScriptLoopWithRoomEndAndGameEnd)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        Start(LoopGame(false));
        ASSERT_TRUE(WaitForOutput("looping\n")) << ReadWholeFile(dir + "/out.txt");
        kill(pid, sig);
        int status = 0;
        ASSERT_TRUE(WaitForEnd(&status)) << "still running after signal " << sig;
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "looping\nroom end\ngame end\n") << sig;
        EXPECT_TRUE(TempFolderEmpty()) << sig;
    }
}

// A game started to outlive its terminal (nohup leaves SIGHUP ignored) goes
// on after a SIGHUP; SIGTERM still stops it.
TEST_F(StopSignal, AHangupStaysIgnoredWhenItWasAtTheStart)
{
    Start(LoopGame(false), true);
    ASSERT_TRUE(WaitForOutput("looping\n")) << ReadWholeFile(dir + "/out.txt");
    kill(pid, SIGHUP);
    int status = 0;
    EXPECT_FALSE(WaitForEnd(&status, 1)) << "ended by the ignored SIGHUP: " << status;
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitForEnd(&status)) << "still running after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "looping\nroom end\ngame end\n");
}

TEST_F(StopSignal, SecondSignalEndsAGameWhoseEndEventHangs)
{
    Start(LoopGame(true));
    ASSERT_TRUE(WaitForOutput("looping\n"));
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitForOutput("game end\n")) << ReadWholeFile(dir + "/out.txt");
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);  // the game end event spins
    kill(pid, SIGINT);
    ASSERT_TRUE(WaitForEnd(&status)) << "still running after the second signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(TempFolderEmpty());
}

// One request sent twice a few milliseconds apart, and GNU timeout's
// request sent to the game and then to its whole process group: the end
// runs whole, with its events, its open file and its output.
TEST_F(StopSignal, TheSameSignalAgainAtOnceIsOneRequest)
{
    for (bool throughTimeout : {false, true}) {
        WriteGame(OpenFileGame());
        unlink((dir + "/out.txt").c_str());
        unlink((dir + "/save/StopLoop/log.txt").c_str());
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // timeout passes a signal it is sent on to the game, then to
            // the process group it made for itself and the game.
            std::vector<const char*> wrapper;
            if (throughTimeout)
                wrapper = {"timeout", "600"};
            ExecKinetIn(dir, {"-headless", "-game", "game.win", "-output", "out.txt"}, wrapper);
        }
        ASSERT_TRUE(WaitForOutput("looping\n")) << ReadWholeFile(dir + "/stderr.txt");
        kill(pid, SIGTERM);
        if (!throughTimeout) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            kill(pid, SIGTERM);
        }
        int status = 0;
        ASSERT_TRUE(WaitForEnd(&status)) << "still running after the signal";
        if (!throughTimeout) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
        }
        EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "looping\nroom end\ngame end\n") << throughTimeout;
        EXPECT_EQ(ReadWholeFile(dir + "/save/StopLoop/log.txt"), "opened ending") << throughTimeout;
        EXPECT_TRUE(TempFolderEmpty()) << throughTimeout;
    }
}

// A person asking again once the end has had time to start still ends it
// at once, with the same signal.
TEST_F(StopSignal, TheSameSignalWellAfterTheFirstEndsAtOnce)
{
    Start(LoopGame(true));
    ASSERT_TRUE(WaitForOutput("looping\n"));
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitForOutput("game end\n")) << ReadWholeFile(dir + "/out.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);  // the game end event spins
    kill(pid, SIGTERM);
    ASSERT_TRUE(WaitForEnd(&status)) << "still running after the second signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(StopSignal, AHeavyPhysicsStepDoesNotOutlastTheSignal)
{
    Start(HeavyPhysicsGame());
    ASSERT_TRUE(WaitForOutput("stepping\n")) << ReadWholeFile(dir + "/stderr.txt");
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(&status, 10)) << "still running after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
}

// Each slow shader would take the translator its whole time limit (10 s); the
// signal ends the translation going on, no other starts, and the game's code
// never runs.
TEST_F(StopSignal, ASignalWhileShadersTranslateEndsTheLoadBeforeAnyGameCode)
{
    Start(SlowShaderGame());
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(&status, 10)) << "still running after SIGTERM";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(ReadWholeFile(dir + "/out.txt"), "");
    EXPECT_EQ(ReadWholeFile(dir + "/stderr.txt"), "");
    // A stopped translation is no failure to remember.
    EXPECT_EQ(std::system(("test -z \"$(ls -A '" + dir + "/cache/kinet/shaders' 2>/dev/null)\"").c_str()), 0);
    EXPECT_TRUE(TempFolderEmpty());
}

TEST_F(StopSignal, ACrashSignalIsNamedOnStderrAndExitsOne)
{
    Start(LoopGame(false));
    ASSERT_TRUE(WaitForOutput("looping\n"));
    kill(pid, SIGSEGV);
    int status = 0;
    ASSERT_TRUE(WaitForEnd(&status));
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadWholeFile(dir + "/stdout.txt"), "Exception detected during the unit tests!\n");
    EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find("Fatal signal SIGSEGV\n"), std::string::npos);
    EXPECT_TRUE(TempFolderEmpty());
}

}  // namespace
