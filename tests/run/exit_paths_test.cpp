// Every way a headless run ends removes its temporary folder (a normal end,
// a fatal script error, running out of memory) and frees the data structures
// and CSV grids the game left (LeakSanitizer checks that in the ASan build).
#include <sys/wait.h>

#include "program_test_util.h"

namespace {

struct ExitCase {
    const char* name;
    const char* code;  // body of the room's creation code
    int exitCode;
    const char* stderrLine = nullptr;  // a line the run must print on stderr, and not on stdout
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
    if (GetParam().stderrLine != nullptr) {
        EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find(GetParam().stderrLine), std::string::npos);
        EXPECT_EQ(ReadWholeFile(dir + "/stdout.txt").find(GetParam().stderrLine), std::string::npos);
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

}  // namespace
