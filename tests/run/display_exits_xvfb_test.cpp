// The ways a game in a real window on Xvfb ends from outside, with every
// kind of resource alive and a text file left open, the sprite drawn every
// frame or never: a display that goes (the client killed as xkill does, the
// server ending) ends the process with code 1 and nothing else, never by
// SIGPIPE; a window another client destroys ends the run as a close does
// (game end event, code 0). The client is killed and the window destroyed
// from the test between frames and, through the game itself, in the middle
// of a frame the game then draws on and presents; there a SIGPIPE follows
// the kill, as a write to the connection raises when the server closes it
// between Xlib's look at the connection and the write. SIGHUP is taken as
// SIGTERM (game end event, then killed by that signal). Every way writes the
// open file and removes the temporary folder, without a crash on the way
// out. A preloaded library makes a failed window-size query answer a large
// window, as the GL driver's unset variables may now and then: the program
// never takes that size as its window's (it would allocate and clear
// buffers of it, for seconds).
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "run/resource_kinds.h"
#include "run/script_lines.h"
#include "run/xvfb_program_test.h"

namespace {

using script_lines::Do;
using script_lines::OnCall;

// InFrame: the game itself runs the way's `inFrame` shell command in its
// third draw event ($PPID is the game's process).
enum class Action { KillClient, EndServer, DestroyWindow, InFrame, Hangup, Terminate };

struct Way {
    const char* name;
    Action action;
    int exitCode;  // the code it exits with (1: the display is gone), or -1 when killed by `signal`
    int signal;
    bool gameEnd;  // the game end event runs
    const char* inFrame = nullptr;
};

const Way kWays[] = {
    {"window_killed", Action::KillClient, 1, 0, false},
    {"window_killed_in_frame", Action::InFrame, 1, 0, false,
     "xdotool search --name DisplayExit windowkill && kill -PIPE $PPID"},
    {"server_ended", Action::EndServer, 1, 0, false},
    {"window_destroyed", Action::DestroyWindow, 0, 0, true},
    {"window_destroyed_in_frame", Action::InFrame, 0, 0, true, "xdotool search --name DisplayExit windowclose"},
    {"hangup", Action::Hangup, -1, SIGHUP, true},
    {"terminate", Action::Terminate, -1, SIGTERM, true},
};

// One 4-byte pixel buffer of the window the preloaded library answers a
// failed size query with (16384 x 16384), in KiB.
constexpr long kFailedQueryWindowKb = 16384L * 16384 * 4 / 1024;

struct DisplayExitCase {
    Way way;
    bool drawn;  // the sprite and both fonts are drawn every frame
};

void PrintTo(const DisplayExitCase& c, std::ostream* os) { *os << c.way.name << (c.drawn ? "_drawn" : "_never_drawn"); }

// Its create event makes every kind of resource and opens "left.txt" with a
// line in it, never closed; its draw event draws them (or not) and says
// "drawing" in its second call, and runs the shell command `inFrame`
// (unless null) in its third, before drawing; its game end event says
// "game end".
std::string Game(bool drawn, const char* inFrame)
{
    // self.frames counts the calls before this one (OnCall below adds it).
    std::string draw;
    if (inFrame != nullptr)
        draw = "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf drawing\n" +
               Do("run_command", {"\"" + std::string(inFrame) + "\""}) + "drawing:\n";
    if (drawn)
        draw += Do("draw_sprite", {"self.spr", "0", "0", "0"}) + Do("draw_background", {"self.bg", "20", "0"}) +
                Do("draw_surface", {"self.surf", "40", "0"}) + Do("draw_set_font", {"self.fnt"}) +
                Do("draw_text", {"60", "0", "\"ab\""}) + Do("draw_set_font", {"self.fnt2"}) +
                Do("draw_text", {"60", "20", "\"ab\""});
    draw += OnCall(2, script_lines::ShowCall("string", {"\"drawing\""}));
    std::string create = "    push.i 0\n    conv.i.v\n    pop.v.v self.frames\n" + resource_kinds::Every() +
                         script_lines::Call("file_text_open_write", {"\"left.txt\""}) + "    pop.v.v self.file\n" +
                         Do("file_text_write_string", {"self.file", "\"unclosed\""});
    // Option flag 4: the audio engine that plays buffer sounds.
    std::string extension =
        inFrame != nullptr ? "extension ext_run\nextfile ext_fixture.so kind=1\nextfunction run_command id=0 args=s\n" : "";
    return "header project=DisplayExit display=DisplayExit window=160x120 version=15 major=2 order=rm_a\noption flags=4\n" + extension +
           "code Create\n" + create + "    exit.i\nend\ncode Draw\n" + draw + "    exit.i\nend\ncode GameEnd\n" +
           script_lines::ShowCall("string", {"\"game end\""}) +
           "    exit.i\nend\nobject obj\nevent obj create 0 Create\nevent obj draw 0 Draw\nevent obj other 3 GameEnd\n"
           "room rm_a width=160 height=120 speed=30\ninstance rm_a obj 0 0\n";
}

class DisplayExit : public XvfbProgramTest, public ::testing::WithParamInterface<DisplayExitCase> {
protected:
    void SetUp() override
    {
        XvfbProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is missing (scripts/setup.sh installs it)";
    }
    void TearDown() override
    {
        if (game > 0) {
            kill(game, SIGKILL);
            waitpid(game, nullptr, 0);
        }
        XvfbProgramTest::TearDown();
    }
    std::string Display() const { return ":" + std::to_string(server.display); }
    void Start()
    {
        game = fork();
        if (game == 0) {
            setenv("DISPLAY", Display().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            // The preload is not built with the sanitizers' runtime. A run
            // that ends as a close does frees what it made (LeakSanitizer
            // looks in a sanitized build; the other ways end without it).
            setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
            setenv("LD_PRELOAD", (TestBinaryDir() + "/tests/failed_geometry.so").c_str(), 1);
            ExecKinetIn(dir, {"-game", "game.win", "-output", "out.txt"});
        }
    }
    // Waits for `text` in the output while the game runs (a sanitized build
    // on a busy machine can take many seconds to start).
    bool Said(const std::string& text, int seconds = 90)
    {
        for (int i = 0; i < seconds * 20; ++i) {
            if (ReadWholeFile(dir + "/out.txt").find(text) != std::string::npos)
                return true;
            if (Reaped())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    std::string Xdotool(const std::string& args) const
    {
        std::string text;
        if (FILE* p = popen(("DISPLAY=" + Display() + " xdotool " + args + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p) != nullptr)
                text += buffer;
            pclose(p);
        }
        return text;
    }
    // Waits for the game to end by itself (at most 30 s); false when it did not.
    bool Ended()
    {
        for (int i = 0; i < 600 && !Reaped(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return game < 0;
    }
    // Whether the game has ended; its status and peak resident size are
    // kept once it has.
    bool Reaped()
    {
        struct rusage usage{};
        if (game <= 0 || wait4(game, &status, WNOHANG, &usage) != game)
            return game <= 0;
        game = -1;
        peakKb = usage.ru_maxrss;
        return true;
    }

    pid_t game = -1;
    int status = 0;
    long peakKb = 0;
};

TEST_P(DisplayExit, EndsCleanlyWithTheFilesWritten)
{
    const Way& way = GetParam().way;
    WriteSolidPng("ship.png", 16, 0xFF2080FFu);
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    const std::string fixtures = TestBinaryDir() + "/tests/";
    for (const char* library : {"failed_geometry.so", "ext_fixture.so"})
        ASSERT_EQ(access((fixtures + library).c_str(), R_OK), 0) << library << " is not built";
    ASSERT_EQ(std::system(("cp '" + fixtures + "ext_fixture.so' '" + dir + "/'").c_str()), 0);
    WriteGame(Game(GetParam().drawn, way.inFrame));
    Start();
    ASSERT_GT(game, 0);
    auto left = [this] {
        return ReadWholeFile(dir + "/out.txt") + "\n--- stdout:\n" + ReadWholeFile(dir + "/stdout.txt") + "\n--- stderr:\n" +
               ReadWholeFile(dir + "/stderr.txt");
    };
    ASSERT_TRUE(Said("drawing\n")) << left();
    std::string window;
    if (way.action == Action::KillClient || way.action == Action::DestroyWindow) {
        window = Xdotool("search --name DisplayExit");
        ASSERT_FALSE(window.empty()) << "the game's window was not found";
        window = window.substr(0, window.find('\n'));
    }
    switch (way.action) {
    case Action::KillClient: Xdotool("windowkill " + window); break;
    case Action::EndServer: server.Stop(); break;
    case Action::DestroyWindow: Xdotool("windowclose " + window); break;
    case Action::InFrame: break;
    case Action::Hangup: kill(game, SIGHUP); break;
    case Action::Terminate: kill(game, SIGTERM); break;
    }
    ASSERT_TRUE(Ended()) << "still running 30 s later\n" << left();
    if (way.exitCode >= 0)
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == way.exitCode) << "status " << status << "\n" << left();
    else
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == way.signal) << "status " << status << "\n" << left();
    std::string said = ReadWholeFile(dir + "/out.txt"), errors = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(said.find("\n-1\n"), std::string::npos) << "a resource could not be made\n" << left();
    EXPECT_EQ(said.find("game end\n") != std::string::npos, way.gameEnd) << left();
    // A lost display is said once, in our words; nothing else is reported.
    const bool lost = way.exitCode == 1;
    EXPECT_EQ(errors.find("The connection to the display") != std::string::npos, lost) << left();
    for (const char* crash : {"free()", "double free", "corrupted", "munmap_chunk", "X Error", "XIO", "Fatal signal",
                              "Sanitizer", "runtime error"})
        EXPECT_EQ(errors.find(crash), std::string::npos) << crash << "\n" << left();
    EXPECT_EQ(ReadWholeFile(dir + "/save/DisplayExit/left.txt"), "unclosed") << left();
    EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
    // The size a failed window-size query answers is never the window's:
    // the run holds less than one buffer of it.
    EXPECT_LT(peakKb, kFailedQueryWindowKb) << left();
}

std::vector<DisplayExitCase> Cases()
{
    std::vector<DisplayExitCase> cases;
    for (const Way& way : kWays)
        for (bool drawn : {true, false})
            cases.push_back({way, drawn});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayExit, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<DisplayExitCase>& info) {
                             return std::string(info.param.way.name) + (info.param.drawn ? "_drawn" : "_never_drawn");
                         });

}  // namespace
