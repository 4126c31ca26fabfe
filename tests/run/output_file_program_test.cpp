// The kinet program given a "-output" or "-debugoutput" file it cannot write:
// one line on stderr names the file and the reason, and the game goes on.
// The paths fail for root as well (CI runs as root), so no case relies on
// file permissions.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "program_test_util.h"

namespace {

// Prints two lines in the room's creation code and one at the first step,
// then ends: a window run shows all three, a headless run the first two.
const char kGame[] = R"(header project=OutputFile display="OutputFile" window=320x240 speed=30
code cvl_Room_rm_main_Create
    push.s "one"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    push.s "two"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
code cvl_Object_obj_main_Step_0
    push.s "step"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    call.i game_end 0
    popz.v
    exit.i
end
object obj_main
event obj_main step 0 cvl_Object_obj_main_Step_0
room rm_main code=cvl_Room_rm_main_Create
instance rm_main obj_main 0 0
)";

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class OutputFileProgram : public ProgramTest {};

TEST_F(OutputFileProgram, AnUnwritableLogFileIsReportedOnceAndTheGameGoesOn)
{
    struct Case {
        const char* what;
        const char* option;
        std::string path;  // relative to the scratch folder unless absolute
        const char* reason;
        bool headless;
    };
    const Case cases[] = {
        {"a missing folder", "-output", "missing/out.txt", "No such file or directory", false},
        {"a path below a file", "-output", "/dev/null/out.txt", "Not a directory", false},
        {"a folder given as the file", "-output", "folder", "Is a directory", false},
        {"a device with no room", "-output", "/dev/full", "No space left on device", false},
        {"a missing folder, headless", "-output", "missing/out.txt", "No such file or directory", true},
        {"the engine's log in a missing folder", "-debugoutput", "missing/dbg.txt", "No such file or directory", false},
    };
    WriteGame(kGame);
    mkdir((dir + "/folder").c_str(), 0755);
    struct stat st;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.path[0] == '/' && stat(c.path.substr(0, c.path.find('/', 1)).c_str(), &st) != 0)
            continue;  // a device this machine lacks
        const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0 TMPDIR='" + dir +
                                "/tmp' XDG_DATA_HOME='" + dir + "/save' timeout 60 '" + KinetProgramPath() + "' " +
                                (c.headless ? "-headless " : "") + "-game game.win " + c.option + " '" + c.path +
                                "' >stdout.txt 2>stderr.txt";
        const int status = std::system(cmd.c_str());
        const std::string err = ReadWholeFile(dir + "/stderr.txt");
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        // In a window the engine's traces are on the terminal too.
        const std::string terminal = ReadWholeFile(dir + "/stdout.txt");
        if (c.headless) {
            EXPECT_EQ(terminal, "");
        } else {
            EXPECT_NE(terminal.find("one\ntwo\n"), std::string::npos) << terminal;
            EXPECT_NE(terminal.find("step\n"), std::string::npos) << terminal;
        }
        const std::string line = std::string("Cannot write the ") + c.option + " file " + c.path + " (" + c.reason + "): its lines are not kept.\n";
        EXPECT_EQ(Count(err, line), 1u) << err;
        EXPECT_EQ(Count(err, "Cannot write the"), 1u) << err;
    }
}

// A text longer than the log files take is cut at a character start and
// keeps its line break, so the next line stays whole: the game's line in
// the -output file, an object's 10,000-byte name in the engine's line of
// the -debugoutput file.
TEST_F(OutputFileProgram, ACutLineKeepsItsLineBreak)
{
    auto acutes = [](size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += "\xC3\xA9";
        return text;
    };
    WriteGame("header project=CutLine version=15 major=2 order=rm_a\n"
              "code RoomCode\n"
              "    push.s \"x" + acutes(5000) + "\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
              "    push.s \"next\"\n    conv.s.v\n    call.i show_debug_message 1\n    popz.v\n"
              "    exit.i\nend\n"
              "object o" + acutes(5000) + "\n"
              "room rm_a code=RoomCode\n");
    ASSERT_EQ(RunHeadless("", "-debugoutput dbg.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    // 4,094 bytes would end inside a character: 4,093 and the line break.
    EXPECT_EQ(out, "x" + acutes(2046) + "\nnext\n");
    std::string dbg = ReadWholeFile(dir + "/dbg.txt");
    std::string cut = "\tObjects 0: o" + acutes(2040) + "\n";
    size_t at = dbg.find(cut);
    ASSERT_NE(at, std::string::npos) << dbg.substr(0, 200);
    EXPECT_NE(dbg.find("\nRoom_Prepare() \n", at + cut.size() - 1), std::string::npos);
    EXPECT_EQ(dbg.find("\xC3\xA9", at + cut.size()), std::string::npos);
}

// The room's creation code prints 0 to 3999, then "last": 4,001 lines.
const char kManyLines[] = R"(header project=ManyLines version=15 major=2 order=rm_a
code RoomCode
    push.i 0
    conv.i.v
    pop.v.v global.i
loop:
    push.v global.i
    call.i show_debug_message 1
    popz.v
    push.v global.i
    push.i 1
    conv.i.v
    add.v.v
    pop.v.v global.i
    push.v global.i
    push.i 4000
    conv.i.v
    set.v.v lt
    bt loop
    push.s "last"
    conv.s.v
    call.i show_debug_message 1
    popz.v
    exit.i
end
room rm_a code=RoomCode
)";

// Reads a FIFO as a reader that stops at the first end of its stream does
// (the FIFO is opened before the writer, without waiting for it), until the
// writers are gone or a minute has passed.
std::string ReadFifoToItsEnd(int fd)
{
    std::string text;
    char buffer[4096];
    for (int waits = 0; waits < 600;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) == 0) {
            ++waits;
            continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            break;
    }
    return text;
}

// "-output" and "-debugoutput" naming a FIFO: with a reader, every line of
// the run arrives in one stream, the same lines a regular file gets (which
// is appended to, as before); without a reader, the run says once that the
// file cannot be written, and goes on.
TEST_F(OutputFileProgram, AFifoGetsEveryLineOrTheRunSaysItCannot)
{
    WriteGame(kManyLines);
    auto run = [this](const std::string& option, const std::string& file) {
        std::string cmd = "cd '" + dir + "' && TMPDIR='" + dir + "/tmp' XDG_DATA_HOME='" + dir + "/save' timeout 60 '" +
                          KinetProgramPath() + "' -headless -game game.win " + option + " " + file + " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const std::string option : {"-output", "-debugoutput"}) {
        SCOPED_TRACE(option);
        // A regular file keeps what it held and gets the run appended.
        std::ofstream(dir + "/log.txt") << "earlier\n";
        ASSERT_EQ(run(option, "log.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
        std::string file = ReadWholeFile(dir + "/log.txt");
        ASSERT_EQ(file.rfind("earlier\n", 0), 0u);
        file.erase(0, 8);
        if (option == "-output") {
            EXPECT_EQ(Count(file, "\n"), 4001u);
            EXPECT_EQ(file.substr(file.size() - 5), "last\n");
        }

        const std::string fifo = dir + "/log.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        int code = -1;
        std::thread game([&] { code = run(option, "log.fifo"); });
        std::string got = ReadFifoToItsEnd(fd);
        game.join();
        close(fd);
        EXPECT_EQ(code, 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(ReadWholeFile(dir + "/stderr.txt"), "");
        EXPECT_EQ(Count(got, "\n"), Count(file, "\n"));
        EXPECT_EQ(got.substr(got.size() - std::min<size_t>(got.size(), 40)), file.substr(file.size() - 40));

        // No reader: the lines cannot be kept, and the run says so.
        EXPECT_EQ(run(option, "log.fifo"), 0);
        EXPECT_EQ(ReadWholeFile(dir + "/stderr.txt"),
                  "Cannot write the " + option + " file log.fifo (No such device or address): its lines are not kept.\n");
        std::remove(fifo.c_str());
        std::remove((dir + "/log.txt").c_str());
    }
}

}  // namespace
