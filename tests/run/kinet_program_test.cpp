// The kinet program run headless on builder-made packages: the log order of
// a good start, and exit code 1 with a clear message for bad packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "kinet_program_util.h"
#include "package_test_util.h"
#include "seeds.h"
#include "source.h"

namespace {

std::string Program()
{
    return KinetProgramPath();
}

class KinetProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        struct stat st;
        if (stat(Program().c_str(), &st) != 0)
            GTEST_SKIP() << "kinet program not built";
        char pattern[] = "/tmp/kinet_prog_XXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override
    {
        if (!dir.empty())
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
    // Runs kinet with the arguments; returns the exit code, fills the
    // standard output and error text.
    int Run(const std::string& args)
    {
        std::string cmd = "cd '" + dir + "' && XDG_DATA_HOME='" + dir + "/save' '" + Program() + "' " + args + " >'" + dir +
                          "/stdout.txt' 2>'" + dir + "/stderr.txt'";
        int status = std::system(cmd.c_str());
        stdoutText = Read(dir + "/stdout.txt");
        stderrText = Read(dir + "/stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The same run as Run, with no log files from earlier runs, the
    // program started directly so that its own peak resident size comes
    // back in `peakKb`.
    int RunMeasured(const std::string& args, long* peakKb)
    {
        std::string cmd = "cd '" + dir + "' && rm -f out.txt dbg.txt && XDG_DATA_HOME='" + dir + "/save' exec timeout -s KILL 120 '" + Program() +
                          "' " + args + " >'" + dir + "/stdout.txt' 2>'" + dir + "/stderr.txt'";
        int code = RunShellMeasured(cmd, peakKb);
        stdoutText = Read(dir + "/stdout.txt");
        stderrText = Read(dir + "/stderr.txt");
        return code;
    }
    std::string dir;
    std::string stdoutText;
    std::string stderrText;
};

TEST_F(KinetProgram, HeadlessRunLogsEachStepInOrderAndExitsAfterCreationCode)
{
    std::string pkg = Write("game.win", pkgbuild::Seed_HelloPackage(15).Build());
    ASSERT_EQ(Run("-headless -game game.win -output out.txt -debugoutput dbg.txt"), 0) << stderrText;
    EXPECT_EQ(stdoutText, "");  // headless: nothing echoed
    EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n");
    std::string dbg = Read(dir + "/dbg.txt");
    const char* order[] = {"KinetLoadGame: " , "IFF wad found\n", "Get Header Information\n", "InitCVLFunctions\n",
                           "HighScore..Game..Math..", "Fini\n", "Code_Load()\n", "VARI_Load()\n", "got 2 global variables\n",
                           "got 2 instance variables\n", "got 0 local variables\n", "Create Window\n", "VM Init\n",
                           "Do The Work\n", "LoadGameData()\n", "initialise everything!\n", "Process Chunk: GEN8   ",
                           "Process Chunk: OPTN   ", "Process Chunk: CODE   ", "Process Chunk: VARI   ",
                           "Process Chunk: FUNC   ", "Process Chunk: SCPT   ", "Process Chunk: OBJT   ",
                           "Process Chunk: ROOM   ", "Process Chunk: STRG   ", "PrepareGame()\n", "Extension_Prepare() \n",
                           "Code_Constant_Prepare() \n", "Script_Prepare() \n", "TimeLine_Prepare() \n", "Object_Prepare() \n",
                           "Room_Prepare() \n", "Sound_Prepare() \n", "InitGraphics() \n", "Finished PrepareGame() \n",
                           "Run_Start\n"};
    size_t at = 0;
    for (const char* line : order) {
        size_t found = dbg.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << dbg;
        at = found + 1;
    }
}

// A run that ends before the frame statistics start logs their initial values.
TEST_F(KinetProgram, ShortRunLogsTheInitialFrameRateStatistics)
{
    Write("game.win", pkgbuild::Seed_HelloPackage(15).Build());
    ASSERT_EQ(Run("-headless -game game.win -output out.txt -debugoutput dbg.txt"), 0) << stderrText;
    std::string rule(63, '-');
    std::string dbg = Read(dir + "/dbg.txt");
    EXPECT_NE(dbg.find(rule + "\nminFPS, maxFPS, avgFPS\n2147483647, -2147483648, 30\n" + rule + "\n"), std::string::npos)
        << dbg;
}

TEST_F(KinetProgram, DebugBuildPackageDoesNotWaitForADebugger)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.header.debugOff = 0;
    Write("game.win", p.Build());
    EXPECT_EQ(Run("-headless -game game.win -output out.txt"), 0) << stderrText;
    EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n");
}

TEST_F(KinetProgram, BytecodeBranchingOutsideItsCodeFailsTheLoad)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    // b +1000 words: far past the end of the creation code.
    pkgbuild::ops::Word(p.codes[0], 0xB6000000u | 1000u);
    Write("game.win", p.Build());
    EXPECT_EQ(Run("-headless -game game.win"), 1);
    EXPECT_NE(stderrText.find("chunk CODE: CODE entry 0 (cvl_Room_rm_start_Create)"), std::string::npos) << stderrText;
    EXPECT_NE(stderrText.find("branch target"), std::string::npos) << stderrText;
}

// debug_event writes its text as an event record of the -memlog allocation log.
TEST_F(KinetProgram, DebugEventWritesAnEventRecordToTheAllocationLog)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    pkgbuild::CodeBody code;
    code.name = "cvl_Room_rm_start_Create";
    pkgbuild::ops::PushString(code, p.AddString("checkpoint reached"));
    pkgbuild::ops::Convert(code, pkgbuild::ops::TYPE_STRING, pkgbuild::ops::TYPE_VAR);
    pkgbuild::ops::Call(code, "debug_event", 1);
    pkgbuild::ops::PopDiscard(code, pkgbuild::ops::TYPE_VAR);
    pkgbuild::ops::Exit(code);
    p.codes[static_cast<size_t>(p.rooms[0].creationCode)] = code;
    Write("game.win", p.Build());
    ASSERT_EQ(Run("-headless -game game.win -memlog mem.log"), 0) << stderrText;
    const std::string record = std::string("EVNT\x12\0\0\0", 8) + "checkpoint reached";
    EXPECT_NE(Read(dir + "/mem.log").find(record), std::string::npos);
    // without the option there is no log and nothing fails
    EXPECT_EQ(Run("-headless -game game.win"), 0) << stderrText;
}

struct FailCase {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    const char* message;
};

class KinetBadPackage : public KinetProgram, public ::testing::WithParamInterface<FailCase> {};

TEST_P(KinetBadPackage, ExitsOneWithItsMessage)
{
    std::vector<uint8_t> image = pkgbuild::Seed_HelloPackage(15).Build();
    GetParam().damage(image);
    Write("game.win", image);
    EXPECT_EQ(Run("-headless -game game.win"), 1);
    EXPECT_NE(stderrText.find(GetParam().message), std::string::npos) << stderrText;
}

INSTANTIATE_TEST_SUITE_P(
    Table, KinetBadPackage,
    ::testing::Values(
        FailCase{"unknown_function",
                 [](std::vector<uint8_t>& im) {
                     // Rename show_debug_message to a name no built-in has.
                     std::string text = "show_debug_message";
                     auto it = std::search(im.begin(), im.end(), text.begin(), text.end());
                     *(it + 5) = 'X';
                 },
                 "Unable to find function show_Xebug_message"},
        FailCase{"truncated_chunk",
                 [](std::vector<uint8_t>& im) {
                     im.resize(im.size() - 16);
                     TestPutU32(im, 4, static_cast<uint32_t>(im.size() - 8));
                 },
                 "chunk STRG: length"},
        FailCase{"bad_offset", [](std::vector<uint8_t>& im) { TestPutU32(im, TestChunk(im, "CODE") + 4, 0x7FFFFFF0u); },
                 "chunk CODE: entry 0 lies outside the file"},
        FailCase{"unknown_chunk",
                 [](std::vector<uint8_t>& im) { std::memcpy(im.data() + TestChunk(im, "OBJT") - 8, "ZZZZ", 4); },
                 "game.win has a chunk this program does not know: \"ZZZZ\".\n"},
        FailCase{"unknown_chunks_named_once_each_unprintable_escaped",
                 [](std::vector<uint8_t>& im) {
                     std::memcpy(im.data() + TestChunk(im, "OBJT") - 8, "ZZZZ", 4);
                     std::memcpy(im.data() + TestChunk(im, "FUNC") - 8, "\x01" "ab\xff", 4);
                     std::memcpy(im.data() + TestChunk(im, "SCPT") - 8, "ZZZZ", 4);
                 },
                 "game.win has chunks this program does not know: \"\\x01ab\\xFF\", \"ZZZZ\".\n"}),
    [](const ::testing::TestParamInfo<FailCase>& i) { return std::string(i.param.name); });

// Header versions newer than the loader knows are read as the newest it
// knows, and the run says which version it met; known ones say nothing.
TEST_F(KinetProgram, NewerHeaderVersionsAreReadAsTheNewestAndNamed)
{
    struct Case {
        uint8_t version;
        int32_t major;
        const char* note;
    };
    const Case cases[] = {
        {15, 2, ""},
        {16, 2, "has format version 16, newer than this program knows (15): it is read as version 15.\n"},
        {15, 3, "has major version 3, newer than this program knows (2): it is read as version 2.\n"},
    };
    for (const Case& c : cases) {
        pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
        p.header.version = c.version;
        p.header.majorVersion = c.major;
        Write("game.win", p.Build());
        std::remove((dir + "/out.txt").c_str());
        EXPECT_EQ(Run("-headless -game game.win -output out.txt"), 0) << stderrText;
        EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n") << int(c.version);
        std::string expected = *c.note ? "The game package " + dir + "/game.win " + c.note : "";
        EXPECT_EQ(stderrText, expected) << int(c.version);
    }
}

// Files that are not whole, sound packages: each ends the run with exit code 1
// and one line on standard error saying why.
struct DamagedCase {
    const char* name;
    std::vector<uint8_t> (*make)();
    const char* message;
};

std::vector<uint8_t> Hello() { return pkgbuild::Seed_HelloPackage(15).Build(); }

// One room instance, so the room's instance list has an entry to damage.
std::vector<uint8_t> HelloWithInstance()
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    pkgbuild::RoomInstance instance;
    instance.object = 0;
    p.rooms[0].instances.push_back(instance);
    return p.Build();
}

uint32_t FirstRoom(const std::vector<uint8_t>& im) { return TestU32(im, TestChunk(im, "ROOM") + 4); }

class KinetDamagedPackage : public KinetProgram, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(KinetDamagedPackage, ExitsOneWithOneLineSayingWhy)
{
    Write("game.win", GetParam().make());
    EXPECT_EQ(Run("-headless -game game.win"), 1);
    std::string start = "The game package " + dir + "/game.win is damaged: ";
    std::string end = std::string(GetParam().message) + "\n";
    EXPECT_EQ(stderrText.rfind(start, 0), 0u) << stderrText;
    EXPECT_TRUE(stderrText.size() >= end.size() && stderrText.compare(stderrText.size() - end.size(), end.size(), end) == 0)
        << stderrText;
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
    EXPECT_EQ(stdoutText, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, KinetDamagedPackage,
    ::testing::Values(
        DamagedCase{"empty_file", [] { return std::vector<uint8_t>(); }, "the file is empty"},
        DamagedCase{"text_file",
                    [] {
                        std::string text = "This is not a game.\n";
                        return std::vector<uint8_t>(text.begin(), text.end());
                    },
                    "it does not begin with FORM, so it is not a game package"},
        DamagedCase{"png_image",
                    [] { return std::vector<uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'}; },
                    "it does not begin with FORM, so it is not a game package"},
        DamagedCase{"cut_short",
                    [] {
                        std::vector<uint8_t> im = Hello();
                        im.resize(im.size() / 2);
                        return im;
                    },
                    "the file is cut short"},
        DamagedCase{"form_length_smaller",
                    [] {
                        std::vector<uint8_t> im = Hello();
                        TestPutU32(im, 4, 100);
                        return im;
                    },
                    "the file is longer than its package"},
        DamagedCase{"format9_bytecode_into_next_chunk",
                    [] {
                        std::vector<uint8_t> im = pkgbuild::Seed_HelloPackage(9).Build();
                        uint32_t code = TestChunk(im, "CODE");
                        uint32_t last = TestU32(im, code + 4 + 4 * (TestU32(im, code) - 1));
                        TestPutU32(im, last + 4, TestU32(im, last + 4) + 8);
                        return im;
                    },
                    "chunk CODE: entry 1 has bytecode outside the CODE chunk"},
        DamagedCase{"room_instance_outside",
                    [] {
                        std::vector<uint8_t> im = HelloWithInstance();
                        TestPutU32(im, TestU32(im, FirstRoom(im) + 48) + 4, 0xFFFFFF00u);
                        return im;
                    },
                    "chunk ROOM: room 0: instance 0 lies outside the file"},
        DamagedCase{"room_background_list_past_end",
                    [] {
                        std::vector<uint8_t> im = Hello();
                        TestPutU32(im, FirstRoom(im) + 40, 4);
                        return im;
                    },
                    "chunk ROOM: room 0: its background list runs past the end of the file"},
        DamagedCase{"variable_count_huge",
                    [] {
                        std::vector<uint8_t> im = Hello();
                        TestPutU32(im, TestChunk(im, "VARI") + 4, 0x7FFFFFFFu);
                        return im;
                    },
                    "chunk VARI: instance variable count 2147483647 is more than its 2 entries"}),
    [](const ::testing::TestParamInfo<DamagedCase>& i) { return std::string(i.param.name); });

// Chunks that hold nothing this program uses are passed over whatever they
// hold, even a payload too short for an entry list.
TEST_F(KinetProgram, ChunksThatHoldNothingForThisProgramAreSkippedWhateverTheyHold)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    for (const char* tag : {"DAFL", "HELP", "RASP", "PSPS", "STAT"})
        p.AddRawChunk(tag, {0xFF});
    Write("game.win", p.Build());
    EXPECT_EQ(Run("-headless -game game.win -output out.txt"), 0) << stderrText;
    EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n");
    EXPECT_EQ(stderrText, "");
}

// Without a desktop the message box falls back to standard error: the
// failure still appears there once.
TEST_F(KinetProgram, WindowedRunShowsADamagedPackageOnce)
{
    Write("game.win", {});
    EXPECT_EQ(Run("-game game.win"), 1);
    EXPECT_EQ(stderrText, "The game package " + dir + "/game.win is damaged: the file is empty\n");
}

TEST_F(KinetProgram, FolderGivenAsThePackageSaysSo)
{
    ASSERT_EQ(mkdir((dir + "/game.win").c_str(), 0755), 0);
    EXPECT_EQ(Run("-headless -game game.win"), 1);
    EXPECT_EQ(stderrText, "The game package " + dir + "/game.win is a folder, not a file: name the package file inside it.\n");
}

// A package file above the largest block the allocator can hold is refused
// before anything is read (a sparse file: no disk or memory is used).
TEST_F(KinetProgram, PackageTooLargeForOneBlockIsRefused)
{
    for (off_t size : {off_t{0x80000000}, off_t{0x100000008}}) {
        std::string path = dir + "/game.win";
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite("FORM", 1, 4, f);
        std::fclose(f);
        ASSERT_EQ(truncate(path.c_str(), size), 0);
        EXPECT_EQ(Run("-headless -game game.win"), 1) << size;
        EXPECT_EQ(stderrText, "The game package " + path + " is damaged: the file is larger than a package can be\n") << size;
    }
}

// A FORM length that claims more than the file holds is refused from the
// file's first bytes: the file is never read (the debug log has no "Loaded
// File" line). Sparse files: the largest a package can be, claiming its own
// size, and a small one claiming the most a FORM length can say.
TEST_F(KinetProgram, FormLengthPastTheEndIsRefusedBeforeTheFileIsRead)
{
    struct Case {
        off_t size;
        uint32_t formLength;
        const char* fault;
    } cases[] = {
        {off_t{0x7FFFFFFF}, 0x7FFFFFFFu, "its FORM length is 2147483647 bytes but 2147483639 follow the header: the file is cut short"},
        {off_t{0x10000}, 0xFFFFFFFFu, "its FORM length is 4294967295 bytes but 65528 follow the header: the file is cut short"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/game.win";
        std::vector<uint8_t> head = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
        TestPutU32(head, 4, c.formLength);
        Write("game.win", head);
        ASSERT_EQ(truncate(path.c_str(), c.size), 0);
        EXPECT_EQ(Run("-headless -game game.win -debugoutput dbg.txt"), 1) << c.size;
        EXPECT_EQ(stderrText, "The game package " + path + " is damaged: " + c.fault + "\n") << c.size;
        std::string dbg = Read(dir + "/dbg.txt");
        EXPECT_NE(dbg.find("Reading File " + path + "\n"), std::string::npos) << dbg;
        EXPECT_NE(dbg.find("FAILED to load File " + path + "\n"), std::string::npos) << dbg;
        EXPECT_EQ(dbg.find("Loaded File"), std::string::npos) << dbg;
    }
}

// Packages are judged from their chunk headers before the file is read
// whole: a sparse file of the largest size a package can be (its FORM length
// its own size, then zeros), a sound package followed by zeros to 256 MiB,
// and one followed by more empty chunks than any package has are refused as
// more chunks than a package holds; a sound package followed by one chunk of
// a tag this program does not know up to the largest size is refused for that
// chunk; a file of nothing but its FORM header holds no game header. Each is
// refused with one line, never read (no "Loaded File"), and the run stays
// within a few MB of the sound package's own. A few empty chunks, known or
// not, and zero bytes after the last chunk that the FORM length counts (empty
// chunks too) are skipped and the game runs.
TEST_F(KinetProgram, PackagesAreJudgedByTheirChunkHeadersBeforeTheyAreRead)
{
    std::vector<uint8_t> hello = pkgbuild::Seed_HelloPackage(15).Build();
    pkgbuild::PackageBuilder fewEmpty = pkgbuild::Seed_HelloPackage(15);
    fewEmpty.AddRawChunk("ZZZZ", {});
    fewEmpty.AddRawChunk("EXTN", {});
    fewEmpty.AddRawChunk("\x01" "ab\xff", {});
    pkgbuild::PackageBuilder manyEmpty = pkgbuild::Seed_HelloPackage(15);
    for (int i = 0; i < 5000; ++i)
        manyEmpty.AddRawChunk("ZZZZ", {});
    std::vector<uint8_t> padded = hello;
    padded.resize(hello.size() + 16, 0);
    // The unknown chunk's header; its payload is the sparse rest of the file.
    std::vector<uint8_t> unknownToTheEnd = hello;
    unknownToTheEnd.insert(unknownToTheEnd.end(), {'Z', 'Z', 'Z', 'Z', 0, 0, 0, 0});
    TestPutU32(unknownToTheEnd, hello.size() + 4, static_cast<uint32_t>(0x7FFFFFFF - unknownToTheEnd.size()));
    const std::string tooMany = "is damaged: it has more than 4096 chunks, more than any package holds";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        off_t size;  // sparse zeros up to this size; 0: as built. The FORM length matches.
        std::string line;  // after "The game package <path> "; empty: the game runs
    } cases[] = {
        {"header then zeros", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, off_t{0x7FFFFFFF}, tooMany},
        {"package then zeros", hello, off_t{256} << 20, tooMany},
        {"package then 5000 empty chunks", manyEmpty.Build(), 0, tooMany},
        {"package then an unknown chunk to the largest size", unknownToTheEnd, off_t{0x7FFFFFFF},
         "has a chunk this program does not know: \"ZZZZ\"."},
        {"FORM header alone", {'F', 'O', 'R', 'M', 0, 0, 0, 0}, 0,
         "is damaged: it has no game header chunk (GEN8, GEN7 or GENL), so it holds no game"},
        {"package with three empty chunks", fewEmpty.Build(), 0, ""},
        {"package then 16 zero bytes", padded, 0, ""},
    };
    // What the sound package's own run takes, sanitiser included.
    Write("game.win", hello);
    long baseKb = 0;
    ASSERT_EQ(RunMeasured("-headless -game game.win -output out.txt -debugoutput dbg.txt", &baseKb), 0) << stderrText;
    for (Case& c : cases) {
        std::string path = dir + "/game.win";
        TestPutU32(c.bytes, 4, static_cast<uint32_t>((c.size != 0 ? static_cast<uint64_t>(c.size) : c.bytes.size()) - 8));
        Write("game.win", c.bytes);
        if (c.size != 0) {
            ASSERT_EQ(truncate(path.c_str(), c.size), 0) << c.name;
        }
        long peakKb = 0;
        int code = RunMeasured("-headless -game game.win -output out.txt -debugoutput dbg.txt", &peakKb);
        std::string dbg = Read(dir + "/dbg.txt");
        if (c.line.empty()) {
            EXPECT_EQ(code, 0) << c.name << ": " << stderrText;
            EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n") << c.name;
        } else {
            EXPECT_EQ(code, 1) << c.name;
            EXPECT_EQ(stderrText, "The game package " + path + " " + c.line + "\n") << c.name;
            EXPECT_NE(dbg.find("FAILED to load File " + path + "\n"), std::string::npos) << c.name;
            EXPECT_EQ(dbg.find("Loaded File"), std::string::npos) << c.name;
        }
        // Far less than the file: at most a few MB above the sound run.
        EXPECT_LT(peakKb, baseKb + 16 * 1024) << c.name;
    }
}

// A stop signal while a large package is read ends the read between two of
// its pieces: a sound package followed by a chunk of an ignored tag up to
// the largest size (a sparse file), signalled once the debug log says the
// file is being read, ends by that signal without the file read whole (no
// "Loaded File", far less memory than the file) and without a failure line.
TEST_F(KinetProgram, StopSignalEndsTheReadOfALargePackage)
{
    std::vector<uint8_t> bytes = pkgbuild::Seed_HelloPackage(15).Build();
    size_t at = bytes.size();
    bytes.insert(bytes.end(), {'D', 'A', 'F', 'L', 0, 0, 0, 0});
    TestPutU32(bytes, at + 4, static_cast<uint32_t>(0x7FFFFFFF - bytes.size()));
    TestPutU32(bytes, 4, 0x7FFFFFFF - 8);
    std::string path = Write("game.win", bytes);
    ASSERT_EQ(truncate(path.c_str(), 0x7FFFFFFF), 0);
    std::string program = Program();
    std::string saves = "XDG_DATA_HOME=" + dir + "/save";
    int out = open((dir + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((dir + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_TRUE(out >= 0 && err >= 0);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        putenv(saves.data());
        execl(program.c_str(), "kinet", "-headless", "-game", "game.win", "-debugoutput", "dbg.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out);
    close(err);
    ASSERT_GT(pid, 0);
    // Waits for the line, at most a minute (the run is killed after that).
    for (int i = 0; i < 60000 && Read(dir + "/dbg.txt").find("Reading File " + path + "\n") == std::string::npos; ++i)
        usleep(1000);
    kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage{};
    ASSERT_EQ(wait4(pid, &status, 0, &usage), pid);
    std::string dbg = Read(dir + "/dbg.txt");
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_NE(dbg.find("Reading File " + path + "\n"), std::string::npos) << dbg;
    EXPECT_EQ(dbg.find("Loaded File"), std::string::npos) << dbg;
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "KB";
    EXPECT_EQ(Read(dir + "/stderr.txt"), "");
}

// A debug-symbol file beside the package that is zeros after its FORM
// header (a sparse file of 256 MiB) is judged by its first chunk header and
// ignored unread: the game runs, within a few MB of its run without it.
TEST_F(KinetProgram, DebugSymbolFileOfZerosIsIgnoredUnread)
{
    Write("game.win", pkgbuild::Seed_HelloPackage(15).Build());
    long baseKb = 0;
    ASSERT_EQ(RunMeasured("-headless -game game.win -output out.txt", &baseKb), 0) << stderrText;
    off_t size = off_t{256} << 20;
    std::vector<uint8_t> head = {'F', 'O', 'R', 'M', 0, 0, 0, 0};
    TestPutU32(head, 4, static_cast<uint32_t>(size - 8));
    std::string path = Write("game.qvdebug", head);
    ASSERT_EQ(truncate(path.c_str(), size), 0);
    long peakKb = 0;
    EXPECT_EQ(RunMeasured("-headless -game game.win -output out.txt", &peakKb), 0) << stderrText;
    EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\n");
    EXPECT_EQ(stderrText, "");
    EXPECT_LT(peakKb, baseKb + 16 * 1024);
}

// The bundled sample cut at every chunk boundary, and inside every chunk
// header: each piece is refused as cut short.
TEST_F(KinetProgram, SampleCutAtEveryChunkBoundaryIsDamaged)
{
    std::vector<uint8_t> sample;
    {
        std::string bytes = ReadWholeFile(TestBinaryDir() + "/sample/data.win");
        sample.assign(bytes.begin(), bytes.end());
    }
    if (sample.empty())
        GTEST_SKIP() << "sample package not built";
    std::vector<size_t> cuts;
    for (size_t pos = 8; pos + 8 <= sample.size(); pos += 8 + TestU32(sample, pos + 4)) {
        cuts.push_back(pos);
        cuts.push_back(pos + 4);
    }
    ASSERT_GE(cuts.size(), 10u);
    for (size_t cut : cuts) {
        Write("game.win", std::vector<uint8_t>(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(cut)));
        EXPECT_EQ(Run("-headless -game game.win"), 1) << "cut at " << cut;
        EXPECT_NE(stderrText.find("is damaged: its FORM length is"), std::string::npos) << "cut at " << cut << ": " << stderrText;
        EXPECT_NE(stderrText.find("the file is cut short\n"), std::string::npos) << "cut at " << cut;
    }
}

TEST_F(KinetProgram, HeadlessFatalErrorReachesStandardErrorOnce)
{
    pkgbuild::PackageBuilder p;
    std::string error;
    ASSERT_TRUE(pkgbuild::Source_Parse("header project=Err version=15 major=2 debug_off=1\n"
                                       "code cvl_Room_rm_start_Create\n"
                                       "    push.i 1\n    push.i 0\n    div.i.i\n    popz.i\n    exit.i\nend\n"
                                       "room rm_start code=cvl_Room_rm_start_Create\n",
                                       p, &error))
        << error;
    Write("game.win", p.Build());
    EXPECT_NE(Run("-headless -game game.win"), 0);
    size_t at = stderrText.find("Divide by zero");
    EXPECT_NE(at, std::string::npos) << stderrText;
    EXPECT_EQ(stderrText.find("Divide by zero", at + 1), std::string::npos) << stderrText;
}

TEST_F(KinetProgram, ReturnGameRunsAfterTheFirstGameEnds)
{
    Write("first.win", pkgbuild::Seed_HelloPackage(15).Build());
    pkgbuild::PackageBuilder second = pkgbuild::Seed_HelloPackage(14);
    second.strings[0] = "second game";
    Write("second.win", second.Build());
    ASSERT_EQ(Run("-headless -game first.win -exit second.win -output out.txt -debugoutput dbg.txt"), 0) << stderrText;
    EXPECT_EQ(Read(dir + "/out.txt"), "hello from the seed\nsecond game\n");
    std::string dbg = Read(dir + "/dbg.txt");
    size_t first = dbg.find("KinetLoadGame() - " + dir + "/first.win");
    size_t next = dbg.find("KinetLoadGame() - " + dir + "/second.win");
    EXPECT_NE(first, std::string::npos);
    EXPECT_NE(next, std::string::npos);
    EXPECT_LT(first, next);
}

TEST_F(KinetProgram, OptionsIniBesideThePackage)
{
    pkgbuild::PackageBuilder p = pkgbuild::Seed_HelloPackage(15);
    p.header.debugOff = 0;
    Write("game.win", p.Build());
    // The debugger address is read and logged; without "-debug" or the Debug
    // key no server starts and the game runs at once.
    std::string ini = "[DEFAULT]\ndebugIP=127.0.0.1:6510\n[Windows]\nSleepMargin=4\n";
    Write("options.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
    ASSERT_EQ(Run("-headless -game game.win -output out.txt -debugoutput dbg.txt"), 0) << stderrText;
    std::string dbg = Read(dir + "/dbg.txt");
    EXPECT_NE(dbg.find("Checking if INIFile " + dir + "/options.ini Exists\n"), std::string::npos) << dbg;
    EXPECT_NE(dbg.find(dir + "/options.ini file contents: " + ini + "\n"), std::string::npos) << dbg;
    EXPECT_NE(dbg.find("debugIP=127.0.0.1 Port=6510\n"), std::string::npos) << dbg;
    std::string out = Read(dir + "/out.txt");
    EXPECT_EQ(out.find("Start debug server\n"), std::string::npos) << out;
    EXPECT_NE(out.find("hello from the seed\n"), std::string::npos) << out;
}

TEST_F(KinetProgram, NoPackageHeadlessSaysHowToRunAGame)
{
    EXPECT_EQ(Run("-headless"), 1);
    EXPECT_NE(stderrText.find("No game package found"), std::string::npos) << stderrText;
    EXPECT_EQ(Run("-headless -game missing.win"), 1);
    EXPECT_NE(stderrText.find("Unable to find game!!: " + dir + "/missing.win"), std::string::npos) << stderrText;
}

}  // namespace
