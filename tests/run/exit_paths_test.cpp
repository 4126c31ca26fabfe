// Every way a headless run ends removes its temporary folder (a normal end,
// a fatal script error, running out of memory); a normal end frees the data
// structures and CSV grids the game left (LeakSanitizer checks that in the
// ASan build). Whatever resources a game made, each way out ends the process
// with the report's exit code, headless and in a window, without a crash on
// the way out.
#include <sys/wait.h>

#include <vector>

#include "program_test_util.h"
#include "script_lines.h"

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

using script_lines::Call;
using script_lines::Do;

// Resources a game makes, each kind on its own (with what it is made from).
// Each id is shown: a kind that could not be made (-1) fails the test.
struct Made {
    const char* name;
    std::string code;
};

std::string Keep(const std::string& var, const std::string& fn, const std::vector<std::string>& args = {})
{
    return Call(fn, args) + "    pop.v.v self." + var + "\n    push.v self." + var + "\n" + script_lines::Show();
}

const std::string kSprite = Keep("spr", "sprite_add", {"\"ship.png\"", "1", "0", "0", "0", "0"});
const std::string kSurface = Keep("surf", "surface_create", {"8", "8"});
const std::string kBuffer = Keep("buf", "buffer_create", {"64", "0", "1"});
const std::vector<Made> kMade = {
    {"sprite_from_file", kSprite},
    {"background_from_file", Keep("bg", "background_add", {"\"ship.png\"", "0", "0"})},
    {"sprite_from_surface",
     kSurface + Keep("s2", "sprite_create_from_surface", {"self.surf", "0", "0", "8", "8", "0", "0", "0", "0"})},
    {"background_from_surface",
     kSurface + Keep("b2", "background_create_from_surface", {"self.surf", "0", "0", "8", "8", "0", "0"})},
    {"font_from_file", Keep("fnt", "font_add", {"\"DejaVuSans.ttf\"", "12", "0", "0", "32", "128"})},
    {"font_from_sprite", kSprite + Keep("fnt2", "font_add_sprite", {"self.spr", "32", "0", "0"})},
    {"surface", kSurface},
    {"buffer", kBuffer},
    {"vertex_buffer", Keep("vb", "vertex_create_buffer")},
    // A sound made from the buffer (16-bit mono), playing in a loop.
    {"playing_sound", kBuffer + Do("buffer_fill", {"self.buf", "0", "1", "7", "64"}) +
                          Keep("snd", "audio_create_buffer_sound", {"self.buf", "4", "8000", "0", "64", "0"}) +
                          Do("audio_play_sound", {"self.snd", "0", "1"})},
    {"socket", Keep("sock", "network_create_socket", {"0"})},
};

struct WayOut {
    const char* name;
    std::string code;
    int exitCode;
    const char* report;  // text of the report in the output file, or on stderr for `onStderr`
    bool onStderr = false;
};

const std::vector<WayOut> kWaysOut = {
    {"script_error", "    push.v self.never_set\n    popz.v\n", 255, "ERROR!!! ::"},
    {"builtin_error", Do("array_set", {"0", "0", "1"}), 1, "ERROR!!! ::"},
    {"out_of_memory", Do("string_repeat", {"\"ab\"", "2000000000"}), 255, "Out of Memory allocating 4000000001 bytes",
     true},
    {"game_end", Do("game_end"), 0, ""},
};

struct ResourceExitCase {
    std::string name;
    std::string made;
    WayOut way;
    bool windowed;
};

void PrintTo(const ResourceExitCase& c, std::ostream* os) { *os << c.name; }

std::string Every(const std::vector<Made>& made)
{
    std::string code;
    for (const Made& m : made)
        code += m.code;
    return code;
}

// Each kind alone meets a fatal script error in a headless run; a game with
// every kind meets every way out, headless and on the off-screen video
// driver (a window's start costs a second).
std::vector<ResourceExitCase> ResourceExitCases()
{
    std::vector<ResourceExitCase> cases;
    for (const Made& m : kMade)
        cases.push_back({std::string(m.name) + "_script_error_headless", m.code, kWaysOut[0], false});
    for (bool windowed : {false, true}) {
        for (const WayOut& w : kWaysOut)
            cases.push_back({std::string("every_kind_") + w.name + (windowed ? "_offscreen" : "_headless"),
                             Every(kMade), w, windowed});
    }
    return cases;
}

class ResourceExit : public ProgramTest, public ::testing::WithParamInterface<ResourceExitCase> {};

TEST_P(ResourceExit, EndsWithTheReportsCodeAndNoCrash)
{
    const ResourceExitCase& c = GetParam();
    WriteSolidPng("ship.png", 16, 0xFF2080FFu);
    ASSERT_EQ(std::system(("cp /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf '" + dir + "/'").c_str()), 0);
    // Option flag 4: the audio engine that plays buffer sounds.
    WriteGame("header project=ResourceExit version=15 major=2 order=rm_a\noption flags=4\ncode RoomCode\n" + c.made + script_lines::ShowCall("string", {"\"made\""}) + c.way.code +
              "    exit.i\nend\nroom rm_a code=RoomCode\n");
    int code = c.windowed ? RunWindowed() : RunHeadless();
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
