// Every way a headless run ends removes its temporary folder (a normal end,
// a fatal script error, running out of memory); a normal end frees the data
// structures and CSV grids the game left (LeakSanitizer checks that in the
// ASan build). Whatever resources a game made, each way out ends the process
// with the report's exit code (or the code a library gave exit()), headless
// and in a window, without a crash on the way out.
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "program_test_util.h"
#include "run/exit_deadline.h"
#include "resource_kinds.h"
#include "script_lines.h"

namespace {

struct ExitCase {
    const char* name;
    const char* code;  // body of the room's creation code
    int exitCode;
    const char* reportLine = nullptr;  // a line the run must print on both stdout and stderr
};

// Creates one container of each kind and a grid from a CSV file, and keeps them.
#define KINET_CONTAINERS                                                                                   \
    "    call.i ds_map_create 0\n    popz.v\n    call.i ds_list_create 0\n    popz.v\n"                     \
    "    call.i ds_stack_create 0\n    popz.v\n    call.i ds_queue_create 0\n    popz.v\n"                 \
    "    call.i ds_priority_create 0\n    popz.v\n"                                                        \
    "    push.i 3\n    conv.i.v\n    push.i 2\n    conv.i.v\n    call.i ds_grid_create 2\n    popz.v\n"      \
    "    push.s \"grid.csv\"\n    conv.s.v\n    call.i load_csv 1\n    popz.v\n"
const char* const kContainers = KINET_CONTAINERS;
const char* const kContainersThenFatal = KINET_CONTAINERS "    push.v self.never_set\n    popz.v\n";
#undef KINET_CONTAINERS

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class ExitPath : public ProgramTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ExitPath, EndsWithItsCodeAndLeavesNothingBehind)
{
    std::string source = std::string("header project=ExitPath version=15 major=2 order=rm_a\n") +
                         "code R_Create\n" + GetParam().code + "    exit.i\nend\nroom rm_a code=R_Create\n";
    WriteGame(source);
    std::ofstream(dir + "/grid.csv") << "a,b\n\"c, d\",e\n";
    std::string cmd = "cd '" + dir + "' && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                      KinetProgramPath() + "' -headless -game game.win >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), GetParam().exitCode);
    EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
    if (GetParam().reportLine != nullptr) {
        EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find(GetParam().reportLine), std::string::npos);
        EXPECT_NE(ReadWholeFile(dir + "/stdout.txt").find(GetParam().reportLine), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExitPath,
    ::testing::Values(ExitCase{"normal_end", "    push.i 1\n    pop.v.i self.x\n", 0},
                      ExitCase{"containers_left_at_the_end", kContainers, 0},
                      ExitCase{"containers_left_at_a_fatal_error", kContainersThenFatal, 255},
                      ExitCase{"fatal_error", "    push.v self.never_set\n    popz.v\n", 255},
                      ExitCase{"out_of_memory",
                               "    push.i 2000000000\n    conv.i.v\n    push.s \"ab\"\n    conv.s.v\n"
                               "    call.i string_repeat 2\n    popz.v\n",
                               255, "Out of Memory allocating 4000000001 bytes\n"}),
    [](const ::testing::TestParamInfo<ExitCase>& info) { return std::string(info.param.name); });

using resource_kinds::Made;
using script_lines::Do;

struct WayOut {
    const char* name;
    std::string code;
    int exitCode;
    const char* report;  // text of the report in the output file, or on stderr for `onStderr`
    bool onStderr = false;
    bool library = false;  // the code calls the fixture library's exit_with
};

const std::vector<WayOut> kWaysOut = {
    {"script_error", "    push.v self.never_set\n    popz.v\n", 255, "ERROR!!! ::"},
    {"builtin_error", Do("array_set", {"0", "0", "1"}), 1, "ERROR!!! ::"},
    {"out_of_memory", Do("string_repeat", {"\"ab\"", "2000000000"}), 255, "Out of Memory allocating 4000000001 bytes",
     true},
    {"game_end", Do("game_end"), 0, ""},
    // A library ending the process through exit(): its exit handlers and
    // static teardown run in the middle of the run.
    {"library_exit", Do("exit_with", {"3"}), 3, "", false, true},
};

struct ResourceExitCase {
    std::string name;
    std::string made;
    WayOut way;
    bool windowed;
};

void PrintTo(const ResourceExitCase& c, std::ostream* os) { *os << c.name; }

// Each kind alone meets a fatal script error in a headless run; a game with
// every kind meets every way out, headless and on the off-screen video
// driver (a window's start costs a second).
std::vector<ResourceExitCase> ResourceExitCases()
{
    std::vector<ResourceExitCase> cases;
    for (const Made& m : resource_kinds::All())
        cases.push_back({std::string(m.name) + "_script_error_headless", m.code, kWaysOut[0], false});
    for (bool windowed : {false, true}) {
        for (const WayOut& w : kWaysOut)
            cases.push_back({std::string("every_kind_") + w.name + (windowed ? "_offscreen" : "_headless"),
                             resource_kinds::Every(), w, windowed});
    }
    return cases;
}

class ResourceExit : public ProgramTest, public ::testing::WithParamInterface<ResourceExitCase> {};

TEST_P(ResourceExit, EndsWithTheReportsCodeAndNoCrash)
{
    const ResourceExitCase& c = GetParam();
    WriteSolidPng("ship.png", 16, 0xFF2080FFu);
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    std::string extension;
    if (c.way.library) {
        std::string fixture = TestBinaryDir() + "/tests/ext_fixture.so";
        if (access(fixture.c_str(), R_OK) != 0)
            GTEST_SKIP() << "fixture library not built";
        ASSERT_EQ(std::system(("cp '" + fixture + "' '" + dir + "/'").c_str()), 0);
        extension = "extension ext_exit\nextfile ext_fixture.so kind=1\nextfunction exit_with id=0 args=r\n";
    }
    // Option flag 4: the audio engine that plays buffer sounds.
    WriteGame("header project=ResourceExit version=15 major=2 order=rm_a\noption flags=4\n" + extension + "code RoomCode\n" +
              c.made + script_lines::ShowCall("string", {"\"made\""}) + c.way.code + "    exit.i\nend\nroom rm_a code=RoomCode\n");
    // An exit() in the middle of a run leaves everything made: no leak check.
    int code = c.windowed ? RunWindowed() : RunHeadless(c.way.library ? "ASAN_OPTIONS=detect_leaks=0" : "");
    std::string said = ReadWholeFile(dir + "/stdout.txt"), errors = ReadWholeFile(dir + "/stderr.txt");
    std::string left = out + "\n--- stdout:\n" + said + "\n--- stderr:\n" + errors;
    EXPECT_EQ(code, c.way.exitCode) << left;
    // Every line the game wrote reached the output file before the end.
    EXPECT_NE(out.find("made\n"), std::string::npos) << left;
    EXPECT_EQ(("\n" + out).find("\n-1\n"), std::string::npos) << left;
    EXPECT_NE((c.way.onStderr ? errors : out).find(c.way.report), std::string::npos) << left;
    EXPECT_EQ(said.find("Exception detected"), std::string::npos) << left;
    EXPECT_EQ(errors.find("Fatal signal"), std::string::npos) << left;
    EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, ResourceExit, ::testing::ValuesIn(ResourceExitCases()),
                         [](const ::testing::TestParamInfo<ResourceExitCase>& info) { return info.param.name; });

}  // namespace

namespace {

// Whatever waits on the way out once the game's end ran (here a library
// whose own teardown never returns), the process ends within the bound,
// shortened to two seconds here: with the game's exit code, the output
// kept and the temporary folder removed. A restart lifts the bound, so a
// second game that runs longer than it is not cut short.
struct DeadlineCase {
    const char* name;
    const char* env;
    const char* args;
    const char* out;
    bool boundReached;
};

void PrintTo(const DeadlineCase& c, std::ostream* os) { *os << c.name; }

class ExitDeadline : public ProgramTest, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(ExitDeadline, TheWayOutIsBounded)
{
    const DeadlineCase& c = GetParam();
    std::string fixture = TestBinaryDir() + "/tests/ext_fixture.so";
    if (access(fixture.c_str(), R_OK) != 0)
        GTEST_SKIP() << "fixture library not built";
    ASSERT_EQ(std::system(("cp '" + fixture + "' '" + dir + "/'").c_str()), 0);
    WriteGame("extension ext_one\nextfile ext_fixture.so kind=1\nextfunction add_two id=0 ext=shape_111 args=r,r\n" +
              script_lines::RoomCodeGame("Deadline", script_lines::ShowCall("string", {"\"room\""}) +
                                                         Do("sleep", {"1500"})));
    int code = RunHeadless(std::string(kExitDeadlineTestVariable) + "=2 " + c.env, c.args, 30);
    std::string errors = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(out, c.out) << errors;
    EXPECT_EQ(errors.find("The program did not end within 2 seconds of the game's end: it ends now.\n") != std::string::npos,
              c.boundReached)
        << errors;
    EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
}

INSTANTIATE_TEST_SUITE_P(Table, ExitDeadline,
                         ::testing::Values(DeadlineCase{"library_hangs_at_unload", "EXT_FIXTURE_HANG_AT_UNLOAD=1", "",
                                                        "room\n", true},
                                           DeadlineCase{"restart_runs_past_the_bound", "", "-exit game.win",
                                                        "room\nroom\n", false}),
                         [](const ::testing::TestParamInfo<DeadlineCase>& info) { return std::string(info.param.name); });

// The bound starts once the files the game left open are written: a file
// whose write takes longer than the bound (a slow disk, stood in for by a
// preload that holds each flush to the save folder for 2.5 s, against a
// bound of 1 s) is written whole, and the run ends with its own code.
class ExitDeadlineWrites : public ProgramTest {};

TEST_F(ExitDeadlineWrites, TheBoundStartsOnceTheGamesFilesAreWritten)
{
    const std::string preload = TestBinaryDir() + "/tests/slow_fsync.so";
    if (access(preload.c_str(), R_OK) != 0)
        GTEST_SKIP() << "preload library not built";
    WriteGame(script_lines::RoomCodeGame("SlowDisk", script_lines::Call("file_text_open_write", {"\"big.txt\""}) +
                                                         "    pop.v.v global.h\n" +
                                                         Do("file_text_write_string", {"global.h", "\"whole\""})));
    const std::string env = std::string(kExitDeadlineTestVariable) + "=1 LD_PRELOAD='" + preload +
                            "' KINET_SLOW_FSYNC_MS=2500 KINET_SLOW_FSYNC_FOLDER='" + dir +
                            "/save/' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
    int code = RunHeadless(env, "", 30);
    std::string errors = ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(ReadWholeFile(dir + "/save/SlowDisk/big.txt"), "whole") << errors;
    EXPECT_EQ(FolderEntries(dir + "/save/SlowDisk"), std::vector<std::string>{"big.txt"}) << "a temporary file was left";
}

}  // namespace
