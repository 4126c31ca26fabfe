// qvw_player_run in whole games: the running game asks for a package of its
// folder, the run ends after that frame and the process starts the package,
// which ends back into the first game; refused names start nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class PlayerRun : public ProgramTest {
protected:
    // A game whose object runs `step` in its first step and ends in its third.
    std::string Game(const std::string& project, const std::string& step)
    {
        return "header project=" + project + " version=15 major=2 speed=60 order=rm_a\ncode S\n"
               "    push.v global.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frames\n"
               "    push.v global.frames\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf later\n" + step +
               "later:\n    push.v global.frames\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf running\n" + Do("game_end") +
               "running:\n    exit.i\nend\ncode C\n    push.i 0\n    pop.v.i global.frames\n    exit.i\nend\n"
               "object obj\nevent obj create 0 C\nevent obj step 0 S\nroom rm_a speed=60\ninstance rm_a obj 0 0\n";
    }
    // Writes qvw_player_restarted() to the file `name` of the save area.
    static std::string Record(const std::string& name)
    {
        return Call("file_text_open_write", {"\"" + name + "\""}) + "    pop.v.v global.f\n" + Call("qvw_player_restarted") +
               "    push.v global.f\n    call.i file_text_write_real 2\n    popz.v\n" + Do("file_text_close", {"global.f"});
    }
    // "<folder of the file called `name` below the test folder>: <its text>",
    // or "missing".
    std::string Found(const std::string& name)
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
            if (entry.path().filename() == name)
                return entry.path().parent_path().filename().string() + ": " + ReadWholeFile(entry.path().string());
        return "missing";
    }
};

TEST_F(PlayerRun, ChainedPackageRunsThenTheFirstGameAgain)
{
    WriteGame(Game("Second", Record("second.txt")));
    std::filesystem::rename(dir + "/game.win", dir + "/second.win");
    // The first game records each of its runs under its own name, and asks
    // for refused names before the real one.
    std::string first = Call("qvw_player_restarted") + "    push.i 1\n    conv.i.v\n    set.v.v eq\n    bt again\n" +
                        Record("first.txt") + Do("qvw_player_run", {"\"missing.win\"", "\"s\"", "0", "0"}) +
                        Do("qvw_player_run", {"\"../second.win\"", "\"s\"", "0", "0"}) +
                        Do("qvw_player_run", {"\"second.win\"", "\"s\\\" -debugoutput \\\"x\"", "0", "0"}) +
                        Do("qvw_player_run", {"\"second.win\"", "\"chained\"", "0", "0"}) + "    b done\nagain:\n" +
                        Record("again.txt") + Do("game_end") + "done:\n";
    WriteGame(Game("First", first));
    ASSERT_EQ(RunHeadless("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0", "-debugoutput debug.txt"), 0)
        << ReadWholeFile(dir + "/stderr.txt");
    // The chained game saves into the folder it was given, inside the first one's.
    EXPECT_EQ(Found("first.txt"), "First: 0 ");
    EXPECT_EQ(Found("second.txt"), "chained: 1 ");
    EXPECT_EQ(Found("again.txt"), "First: 1 ");
    std::string debug = ReadWholeFile(dir + "/debug.txt");
    for (const char* refused : {"missing.win", "../second.win"})
        EXPECT_NE(debug.find(std::string("qvw_player_run: cannot run ") + refused + "\n"), std::string::npos) << debug;
    // A save folder holding a double quote is refused too (it would add options to the restart's command line).
    size_t quoted = debug.find("qvw_player_run: cannot run second.win\n");
    EXPECT_NE(quoted, std::string::npos) << debug;
    EXPECT_EQ(debug.find("qvw_player_run: cannot run second.win\n", quoted + 1), std::string::npos) << debug;
    EXPECT_NE(ReadWholeFile(dir + "/stdout.txt").find("-game \"" + dir + "/second.win\" -exit \"" + dir + "/game.win\""),
              std::string::npos)
        << ReadWholeFile(dir + "/stdout.txt");
    EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
}

// The first game's room and start-up code objects go with its run: a
// JavaScript-mode package chained after it checks every code object it
// knows at load, and none may still point into the first package.
TEST_F(PlayerRun, ChainedJavaScriptGameMeetsNoCodeOfTheFirst)
{
    WriteGame("header project=SecondJs version=15 major=1 order=rm js=1\ncode RoomCode\n" + Record("second.txt") +
              "    exit.i\nend\nroom rm code=RoomCode\n");
    std::filesystem::rename(dir + "/game.win", dir + "/second.win");
    std::string first = Call("qvw_player_restarted") + "    push.i 1\n    conv.i.v\n    set.v.v eq\n    bt done\n" +
                        Do("qvw_player_run", {"\"second.win\"", "\"chained\"", "0", "0"}) + "done:\n";
    WriteGame(RoomCodeGame("First", first));
    ASSERT_EQ(RunHeadless("SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0"), 0)
        << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(Found("second.txt"), "chained: 1 ");
}

}  // namespace
