// Golden transcripts: builder-made games run headless frame by frame; their
// show_debug_message lines give the exact order of create, room start, step,
// alarm, room end, game end and destroy events across rooms and restarts.
//
// Each game is a package source under tests/run/golden/<name>.kpkg with a few
// shorthand lines inside code blocks, expanded here into assembler lines:
//   print TEXT            show_debug_message(TEXT)
//   printvar VAR          show_debug_message(VAR)
//   when VAR == N ... end_when   runs the lines only when VAR equals N
//   inc VAR               VAR += 1
//   set VAR N             VAR = N
//   call FN [N ...]       FN(N, ...) with whole-number arguments, result dropped
//   show FN [N ...]       show_debug_message(FN(N, ...))
// The expected output is tests/run/golden/<name>.out; a game that saves files
// has tests/run/golden/<name>.py, which checks them.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>
#include <sys/wait.h>

#include "kinet_program_util.h"
#include "pkgbuild.h"
#include "source.h"

namespace {

std::string Program() { return KinetProgramPath(); }

std::string GoldenDir()
{
    return TestSourceDir() + "/tests/run/golden/";
}

std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    pkgbuild::Source_SplitWords(line, &words);
    return words;
}

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

// Expands the shorthand lines into assembler lines.
std::string Expand(const std::string& source)
{
    std::istringstream in(source);
    std::ostringstream out;
    std::string line;
    std::vector<int> whens;
    int labels = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> w = Words(line);
        if (w.empty()) {
            out << line << "\n";
            continue;
        }
        const std::string& op = w[0];
        if (op == "print") {
            std::string text = line.substr(line.find("print") + 6);
            out << "    push.s " << (text.front() == '"' ? text : Quote(text)) << "\n    conv.s.v\n"
                << "    call.i show_debug_message 1\n    popz.v\n";
        } else if (op == "printvar" && w.size() == 2) {
            out << "    push.v " << w[1] << "\n    call.i show_debug_message 1\n    popz.v\n";
        } else if (op == "when" && w.size() == 4 && w[2] == "==") {
            whens.push_back(labels++);
            out << "    push.v " << w[1] << "\n    push.i " << w[3] << "\n    conv.i.v\n    set.v.v eq\n"
                << "    bf when_" << whens.back() << "\n";
        } else if (op == "end_when" && !whens.empty()) {
            out << "when_" << whens.back() << ":\n";
            whens.pop_back();
        } else if (op == "inc" && w.size() == 2) {
            out << "    push.v " << w[1] << "\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v " << w[1] << "\n";
        } else if (op == "set" && w.size() == 3) {
            out << "    push.i " << w[2] << "\n    pop.v.i " << w[1] << "\n";
        } else if ((op == "call" || op == "show") && w.size() >= 2) {
            for (size_t i = w.size() - 1; i >= 2; --i)
                out << "    push.i " << w[i] << "\n    conv.i.v\n";
            out << "    call.i " << w[1] << " " << (w.size() - 2) << "\n";
            if (op == "show")
                out << "    call.i show_debug_message 1\n";
            out << "    popz.v\n";
        } else {
            out << line << "\n";
        }
    }
    return out.str();
}

class Golden : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(Program().c_str(), &st) != 0)
            GTEST_SKIP() << "kinet program not built";
        char pattern[] = "/tmp/kinet_golden_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string dir;
};

// Builds the golden game `name` into `dir`/game.win, with `extra` source
// lines after the game's own.
void BuildGame(const std::string& dir, const std::string& name, const std::string& extra = "")
{
    std::string source = ReadFile(GoldenDir() + name + ".kpkg") + extra;
    ASSERT_FALSE(source.empty()) << name;
    pkgbuild::PackageBuilder package;
    std::string error;
    ASSERT_TRUE(pkgbuild::Source_Parse(Expand(source), package, &error)) << error;
    std::vector<uint8_t> bytes = package.Build();
    std::ofstream(dir + "/game.win", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Runs dir/game.win headless with the extra options; the exit status, with
// out.txt holding the game's output and debug.txt the engine's lines.
int RunGame(const std::string& dir, const std::string& options = "")
{
    std::string cmd = "cd '" + dir + "' && rm -f out.txt debug.txt && XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                      Program() + "' -headless -game game.win -output out.txt -debugoutput debug.txt " + options +
                      " >stdout.txt 2>stderr.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(Golden, TranscriptMatches)
{
    std::string name = GetParam();
    BuildGame(dir, name);
    EXPECT_EQ(RunGame(dir), 0) << ReadFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), ReadFile(GoldenDir() + name + ".out")) << name;
    // A game that writes files has a Python checker beside it, given the run
    // folder; it prints "ok" when the files hold what they should.
    std::string checker = GoldenDir() + name + ".py";
    struct stat st;
    if (stat(checker.c_str(), &st) == 0) {
        std::string check = "python3 '" + checker + "' '" + dir + "' >check.txt 2>&1";
        std::system(("cd '" + dir + "' && " + check).c_str());
        EXPECT_EQ(ReadFile(dir + "/check.txt"), "ok\n") << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Games, Golden, ::testing::Values("two_rooms", "transitions", "misc_events", "headless_room_code", "builtin_variables", "buffers", "network", "input", "gamepads", "motion_bounce", "path_follow", "timeline_loop", "queries_planning", "physics", "room_draw", "tiles", "collision_parents", "restart_persistent", "network_paused", "shaders", "activation_events", "collision_crowd", "d3d", "skeletons", "debug_overlay", "place_changes"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace

namespace {

// The input game recorded and played back: the record has one frame of the
// fixed layout per step (checked by a struct reader), playback gives the
// recorded transcript, and a cut or damaged file stops playback with a
// message instead of being read past its data.
TEST_F(Golden, InputRecordAndPlayback)
{
    BuildGame(dir, "input");
    ASSERT_EQ(RunGame(dir, "-record rec.bin"), 0) << ReadFile(dir + "/stderr.txt");
    std::string expected = ReadFile(GoldenDir() + "input.out");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), expected);
    std::system(("cd '" + dir + "' && python3 '" + GoldenDir() + "input_record.py' . >check.txt 2>&1").c_str());
    EXPECT_EQ(ReadFile(dir + "/check.txt"), "ok\n");

    ASSERT_EQ(RunGame(dir, "-playback rec.bin"), 0) << ReadFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), expected);
    EXPECT_EQ(ReadFile(dir + "/debug.txt").find("Input playback stopped"), std::string::npos);

    std::string record = ReadFile(dir + "/rec.bin");
    ASSERT_EQ(record.size(), 5u * 3034u);
    // A short last record gives the fields it holds whole: cut after the key
    // marks of frame 2, that frame still sees space pressed.
    const std::string frame2Space = "frame\n2\n1\n1\n0\n";
    struct Damage {
        const char* name;
        std::string bytes;
        const char* message;
        bool frame2HasSpace;
    } damages[] = {
        {"cut_inside_frame_3", record.substr(0, 2 * 3034 + 1500), "Input playback stopped: the file ends inside a frame", true},
        {"cut_after_key_marks_of_frame_2", record.substr(0, 3034 + 2828), "Input playback stopped: the file ends inside a frame",
         true},
        {"cut_inside_key_marks_of_frame_2", record.substr(0, 3034 + 2600), "Input playback stopped: the file ends inside a frame",
         false},
        {"key_mark_not_0_or_1", record.substr(0, 3034) + std::string(2060 + 32, '\0') + "\x07" + record.substr(3034 + 2060 + 33),
         "Input playback stopped: the file holds a frame that is not valid input", false},
        {"string_without_terminator", record.substr(0, 3034) + std::string(2052, '\x41') + record.substr(3034 + 2052),
         "Input playback stopped: the file holds a frame that is not valid input", false},
        {"short_record_with_bad_key_mark", record.substr(0, 3034) + std::string(2060 + 32, '\0') + "\x07" + std::string(400, '\0'),
         "Input playback stopped: the file holds a frame that is not valid input", false},
    };
    for (const Damage& d : damages) {
        std::ofstream(dir + "/bad.bin", std::ios::binary).write(d.bytes.data(), static_cast<std::streamsize>(d.bytes.size()));
        EXPECT_EQ(RunGame(dir, "-playback bad.bin"), 0) << d.name;
        EXPECT_NE(ReadFile(dir + "/debug.txt").find(d.message), std::string::npos)
            << d.name;
        EXPECT_NE(ReadFile(dir + "/out.txt").find("frame\n5\n"), std::string::npos) << d.name;
        EXPECT_EQ(ReadFile(dir + "/out.txt").find(frame2Space) != std::string::npos, d.frame2HasSpace) << d.name;
    }

    // An empty file plays back no input at all.
    std::ofstream(dir + "/empty.bin", std::ios::binary).flush();
    EXPECT_EQ(RunGame(dir, "-playback empty.bin"), 0);
    EXPECT_EQ(ReadFile(dir + "/out.txt").find("press space"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(Golden, GamepadTableWithoutJoysticksHasFourSlots)
{
    BuildGame(dir, "gamepads");
    ASSERT_EQ(RunGame(dir, "-nodirectinput"), 0) << ReadFile(dir + "/stderr.txt");
    std::string expected = ReadFile(GoldenDir() + "gamepads.out");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), "4" + expected.substr(expected.find('\n')));
}

}  // namespace

namespace {

// The same queries with the collision-tree option give the same transcript.
TEST_F(Golden, QueriesAnswerAlikeWithTheCollisionTree)
{
    BuildGame(dir, "queries_planning", "option flags=" + std::to_string(0x4000000 | 0x10) + "\n");
    ASSERT_EQ(RunGame(dir), 0) << ReadFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadFile(dir + "/out.txt"), ReadFile(GoldenDir() + "queries_planning.out"));
}

}  // namespace

namespace {

// With the collision tree the pairs are found from the movers' side, so the
// same collisions raise the same events; only their order within a frame may
// differ. Per frame, the sorted event lines of both mechanisms agree.
std::vector<std::string> FramesSorted(const std::string& transcript)
{
    std::vector<std::string> frames;
    std::istringstream in(transcript);
    std::string line, block;
    std::vector<std::string> events;
    std::string event;
    auto close = [&] {
        if (!event.empty())
            events.push_back(event);
        event.clear();
    };
    while (std::getline(in, line)) {
        if (line == "end step") {
            close();
            std::sort(events.begin(), events.end());
            std::string joined;
            for (const std::string& e : events)
                joined += e + "|";
            frames.push_back(joined);
            events.clear();
        } else if (line.find(' ') != std::string::npos) {
            close();
            event = line;
        } else {
            event += " " + line;
        }
    }
    return frames;
}

TEST_F(Golden, CollisionEventsAlikeWithTheCollisionTree)
{
    BuildGame(dir, "collision_parents", "option flags=" + std::to_string(0x4000000 | 0x10) + "\n");
    ASSERT_EQ(RunGame(dir), 0) << ReadFile(dir + "/stderr.txt");
    EXPECT_EQ(FramesSorted(ReadFile(dir + "/out.txt")), FramesSorted(ReadFile(GoldenDir() + "collision_parents.out")));
}

}  // namespace
