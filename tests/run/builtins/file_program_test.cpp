// Files a game leaves open reach the save folder when the game ends: binary,
// text and legacy files and the open INI are written at shutdown, as if the
// game had closed them, and when a script error or running out of memory
// ends the process. The
// temporary files of a run killed while writing are removed at the next
// start.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class FileProgram : public ProgramTest {};

struct OpenFileCase {
    const char* name;
    std::string writes;  // create-event lines that open a file and write to it
    const char* file;    // in the save folder
    const char* content;
};

void PrintTo(const OpenFileCase& c, std::ostream* os) { *os << c.name; }

class FilesLeftOpen : public FileProgram, public ::testing::WithParamInterface<OpenFileCase> {};

// The create event opens and writes; the first step ends the game with the
// file still open.
TEST_P(FilesLeftOpen, AreWrittenWhenTheGameEnds)
{
    const OpenFileCase& c = GetParam();
    WriteGame("header project=OpenFiles version=15 major=2 order=rm_a\n"
              "code Create\n" + c.writes + "    exit.i\nend\n"
              "code Step\n" + Do("game_end") + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a step 0 Step\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    std::string text = ReadWholeFile(dir + "/save/OpenFiles/" + c.file);
    EXPECT_NE(text.find(c.content), std::string::npos) << "'" << text << "'";
}

const std::string kSetHandle = "    pop.v.v global.h\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FilesLeftOpen,
    ::testing::Values(
        OpenFileCase{"binary", Call("file_bin_open", {"\"u.bin\"", "1"}) + kSetHandle + Do("file_bin_write_byte", {"global.h", "65"}),
                     "u.bin", "A"},
        OpenFileCase{"text", Call("file_text_open_write", {"\"t.txt\""}) + kSetHandle +
                                 Do("file_text_write_string", {"global.h", "\"written\""}),
                     "t.txt", "written"},
        OpenFileCase{"legacy", Do("file_open_write", {"\"l.txt\""}) + Do("file_write_string", {"\"legacy\""}), "l.txt", "legacy"},
        OpenFileCase{"ini", Do("ini_open", {"\"i.ini\""}) + Do("ini_write_real", {"\"s\"", "\"k\"", "2.5"}), "i.ini",
                     "k=\"2.500000\""}),
    [](const ::testing::TestParamInfo<OpenFileCase>& i) { return std::string(i.param.name); });

struct FatalEndCase {
    const char* name;
    std::string error;  // room-code lines that end the process
    int exitCode;
    bool windowed;  // in a window with "-noerrors" (no dialog), else headless
    const char* report = "ERROR!!! ::";  // in the output file
};

void PrintTo(const FatalEndCase& c, std::ostream* os) { *os << c.name; }

class FilesLeftOpenAtAFatalError : public FileProgram, public ::testing::WithParamInterface<FatalEndCase> {};

// A game's log and the other files it left open, and the asynchronous saves
// still pending (one alone, one in a group), are written when an error or
// running out of memory ends the process, as at any other end.
TEST_P(FilesLeftOpenAtAFatalError, AreWrittenBeforeTheProcessEnds)
{
    const FatalEndCase& c = GetParam();
    WriteGame(RoomCodeGame("FatalFiles", Call("file_text_open_write", {"\"log.txt\""}) + kSetHandle +
                                             Do("file_text_write_string", {"global.h", "\"started\""}) +
                                             Call("file_bin_open", {"\"u.bin\"", "1"}) + "    pop.v.v global.b\n" +
                                             Do("file_bin_write_byte", {"global.b", "65"}) +
                                             Do("file_open_write", {"\"l.txt\""}) + Do("file_write_string", {"\"legacy\""}) +
                                             Do("ini_open", {"\"i.ini\""}) + Do("ini_write_real", {"\"s\"", "\"k\"", "2.5"}) +
                                             Store("global.a", "buffer_create", {"2", "0", "1"}) +
                                             Do("buffer_fill", {"global.a", "0", "1", "66", "2"}) +
                                             Do("buffer_save_async", {"global.a", "\"alone.bin\"", "0", "2"}) +
                                             Do("buffer_async_group_begin", {"\"slot\""}) +
                                             Do("buffer_save_async", {"global.a", "\"grouped.bin\"", "1", "1"}) +
                                             Do("buffer_async_group_end") + c.error));
    int code = c.windowed ? RunWindowed("-noerrors") : RunHeadless();
    std::string left = out + "\n--- stderr:\n" + ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(code, c.exitCode) << left;
    EXPECT_NE(out.find(c.report), std::string::npos) << left;
    const std::string save = dir + "/save/FatalFiles/";
    EXPECT_EQ(ReadWholeFile(save + "log.txt"), "started");
    EXPECT_EQ(ReadWholeFile(save + "u.bin"), "A");
    EXPECT_EQ(ReadWholeFile(save + "l.txt"), "legacy");
    EXPECT_NE(ReadWholeFile(save + "i.ini").find("k=\"2.500000\""), std::string::npos);
    EXPECT_EQ(ReadWholeFile(save + "default/alone.bin"), "BB");
    EXPECT_EQ(ReadWholeFile(save + "slot/grouped.bin"), "B");
    EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
}

const std::string kReadUnset = "    push.v self.never_set\n    popz.v\n";
// A text longer than any text can be: the allocation is refused.
const std::string kTooLong = Do("string_repeat", {"\"ab\"", "2000000000"});
const char* const kTooLongReport = "Out of Memory allocating 4000000001 bytes\n";

INSTANTIATE_TEST_SUITE_P(
    Table, FilesLeftOpenAtAFatalError,
    ::testing::Values(FatalEndCase{"script_error", kReadUnset, 255, false},
                      FatalEndCase{"builtin_error", Do("array_set", {"0", "0", "1"}), 1, false},
                      FatalEndCase{"script_error_noerrors_window", kReadUnset, 255, true},
                      FatalEndCase{"out_of_memory", kTooLong, 255, false, kTooLongReport},
                      FatalEndCase{"out_of_memory_window", kTooLong, 255, true, kTooLongReport}),
    [](const ::testing::TestParamInfo<FatalEndCase>& i) { return std::string(i.param.name); });

// Under an address-space limit, a game that keeps allocating small texts
// until none can be had still gets its open files (an INI of 200 keys among
// them) and its pending save written, and the report in its output file: the
// end needs no memory the limit leaves. Limits from the tightest a run starts
// under up: under one too tight for the full reserve the end holds a smaller
// one. A limit that stops the run before the files are opened writes none.
// Sanitizer builds reserve more address space than any limit that lets the
// test run quickly.
TEST_F(FileProgram, FilesLeftOpenAreWrittenWhenAnAddressSpaceLimitIsReached)
{
#ifdef KINET_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
    const std::string iniKeys = "    push.i 0\n    pop.v.i global.n\nkeys:\n    push.v global.n\n    push.v global.n\n"
                                "    call.i string 1\n" + Push("\"s\"") +
                                "    call.i ini_write_real 3\n    popz.v\n"
                                "    push.v global.n\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.n\n"
                                "    push.v global.n\n    push.i 200\n    conv.i.v\n    set.v.v lt\n    bt keys\n";
    WriteGame(RoomCodeGame("LimitFiles", Call("file_text_open_write", {"\"log.txt\""}) + kSetHandle +
                                             Do("file_text_write_string", {"global.h", "\"started\""}) +
                                             Do("ini_open", {"\"i.ini\""}) + iniKeys +
                                             Store("global.a", "buffer_create", {"2", "0", "1"}) +
                                             Do("buffer_fill", {"global.a", "0", "1", "66", "2"}) +
                                             Do("buffer_save_async", {"global.a", "\"alone.bin\"", "0", "2"}) +
                                             ShowCall("string", {"\"filled\""}) +
                                             Store("global.l", "ds_list_create") + "more:\n" +
                                             Call("string_repeat", {"\"x\"", "1000"}) + Push("global.l") +
                                             "    call.i ds_list_add 2\n    popz.v\n    b more\n"));
    const std::string save = dir + "/save/LimitFiles/";
    int filled = 0;
    for (int limitKb = 20000; limitKb <= 200000; limitKb += limitKb < 60000 ? 4000 : 70000) {
        SCOPED_TRACE(limitKb);
        ASSERT_EQ(std::system(("rm -rf '" + dir + "/save'").c_str()), 0);
        int code = RunHeadless("sh -c 'ulimit -v " + std::to_string(limitKb) + " && exec \"$0\" \"$@\"'");
        std::string left = out + "\n--- stderr:\n" + ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(code, 255) << left;
        EXPECT_NE(out.find("Out of Memory allocating "), std::string::npos) << left;
        EXPECT_TRUE(TempFolderEmpty()) << "temporary folder left behind";
        if (out.find("filled\n") == std::string::npos)
            continue;
        ++filled;
        EXPECT_EQ(ReadWholeFile(save + "log.txt"), "started");
        const std::string ini = ReadWholeFile(save + "i.ini");
        EXPECT_NE(ini.find("0=\"0.000000\""), std::string::npos) << ini;
        EXPECT_NE(ini.find("199=\"199.000000\""), std::string::npos) << ini;
        EXPECT_EQ(ReadWholeFile(save + "default/alone.bin"), "BB");
    }
    EXPECT_GE(filled, 4);
}

// On a way out of the run the files that cannot be written are named in the
// report, on standard error and in the output file: here an INI and a text
// file whose names are taken by folders in the save area.
TEST_F(FileProgram, FilesAWayOutCannotWriteAreNamedInTheReport)
{
    const std::string save = dir + "/save/Unwritten/";
    ASSERT_EQ(std::system(("mkdir -p '" + save + "i.ini' '" + save + "t.txt'").c_str()), 0);
    WriteGame(RoomCodeGame("Unwritten", Call("file_text_open_write", {"\"t.txt\""}) + kSetHandle +
                                            Do("file_text_write_string", {"global.h", "\"lost\""}) +
                                            Do("ini_open", {"\"i.ini\""}) + Do("ini_write_real", {"\"s\"", "\"k\"", "1"}) +
                                            kTooLong));
    EXPECT_EQ(RunHeadless(), 255);
    const std::string errors = ReadWholeFile(dir + "/stderr.txt");
    for (const std::string& line : {std::string("/i.ini could not be written: its changes are lost.\n"),
                                    std::string("/t.txt could not be written: its changes are lost.\n")}) {
        EXPECT_NE(out.find(line), std::string::npos) << out;
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
    }
}

// An INI whose text needs more memory than the end has left is named in the
// report when memory runs out again while it is written; the text file
// before it is written.
TEST_F(FileProgram, AnINITheOutOfMemoryEndCannotWriteIsNamed)
{
#ifdef KINET_SANITIZED
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address-space limit";
#endif
    WriteGame(RoomCodeGame("Nested", Call("file_text_open_write", {"\"t.txt\""}) + kSetHandle +
                                         Do("file_text_write_string", {"global.h", "\"kept\""}) + Do("ini_open", {"\"big.ini\""}) +
                                         Store("global.big", "string_repeat", {"\"x\"", "60000000"}) +
                                         Do("ini_write_string", {"\"s\"", "\"k\"", "global.big"}) +
                                         Store("global.l", "ds_list_create") + "more:\n" +
                                         Call("string_repeat", {"\"x\"", "100000"}) + Push("global.l") +
                                         "    call.i ds_list_add 2\n    popz.v\n    b more\n"));
    EXPECT_EQ(RunHeadless("sh -c 'ulimit -v 400000 && exec \"$0\" \"$@\"'"), 255);
    const std::string line = "The game's file big.ini could not be written: its changes are lost.\n";
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_NE(ReadWholeFile(dir + "/stderr.txt").find(line), std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir + "/save/Nested/t.txt"), "kept");
}

// A pid that no process has: a child that has ended and been waited for.
pid_t EndedPid()
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// The program's temporary names: a backslash no game's file name can hold,
// the writer's pid, "_" and a counter.
std::string Temp(const std::string& pid, const std::string& rest) { return ".tmp\\" + pid + rest; }

// The temporary files of runs that are gone (killed while writing a file)
// are removed at start, in the save folder and below it; a live process's,
// names the program does not make, folders and links stay.
TEST_F(FileProgram, TemporariesOfEndedRunsAreRemovedAtStart)
{
    const std::string save = dir + "/save/Orphans/";
    ASSERT_EQ(std::system(("mkdir -p '" + save + "sub/" + Temp("1", "_2") + "'").c_str()), 0);
    const std::string gone = std::to_string(EndedPid()), live = std::to_string(getpid());
    const std::vector<std::string> removed = {Temp(gone, "_1"), "sub/" + Temp(gone, "_7")};
    const std::vector<std::string> kept = {Temp(live, "_1"), Temp(gone, "_1x"), Temp(gone, "_"), Temp(gone, ""),
                                           "a" + Temp(gone, "_1"), Temp("", "_1"), ".tmp\\-" + gone + "_1",
                                           Temp("0" + gone, "_1"), ".tmp" + gone + "_1", "slot.sav"};
    for (const std::string& name : removed)
        std::ofstream(save + name) << "partial";
    for (const std::string& name : kept)
        std::ofstream(save + name) << "partial";
    ASSERT_EQ(symlink("slot.sav", (save + Temp(gone, "_3")).c_str()), 0);
    WriteGame(RoomCodeGame("Orphans", ShowCall("file_exists", {"\"slot.sav\""})));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n");
    for (const std::string& name : removed)
        EXPECT_NE(access((save + name).c_str(), F_OK), 0) << name << " is still there";
    for (const std::string& name : kept)
        EXPECT_EQ(ReadWholeFile(save + name), "partial") << name;
    struct stat st;
    EXPECT_EQ(lstat((save + Temp(gone, "_3")).c_str(), &st), 0) << "the link went";
    EXPECT_EQ(lstat((save + "sub/" + Temp("1", "_2")).c_str(), &st), 0) << "the folder went";
}

// A game may name its own files as it likes, ".tmp<pid>_<n>" of a process
// that is gone included: the next run finds it whole. Names the game writes
// with a backslash become folders, never the program's temporaries.
TEST_F(FileProgram, AGamesOwnFileNamedLikeATemporaryOutlivesTheNextStart)
{
    const std::string name = ".tmp" + std::to_string(EndedPid()) + "_1";
    const std::string slashed = ".tmp\\\\" + std::to_string(EndedPid()) + "_1";
    auto writeText = [](const std::string& file, const std::string& text) {
        return Store("global.h", "file_text_open_write", {"\"" + file + "\""}) +
               Do("file_text_write_string", {"global.h", "\"" + text + "\""}) + Do("file_text_close", {"global.h"});
    };
    auto readText = [](const std::string& file) {
        return Store("global.h", "file_text_open_read", {"\"" + file + "\""}) + ShowCall("file_text_read_string", {"global.h"}) +
               Do("file_text_close", {"global.h"});
    };
    WriteGame(RoomCodeGame("OwnNames", writeText(name, "mine") + writeText(slashed, "nested")));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    WriteGame(RoomCodeGame("OwnNames", readText(name) + readText(slashed)));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "mine\nnested\n");
    EXPECT_EQ(ReadWholeFile(dir + "/save/OwnNames/" + name), "mine");
}

// A write past the file-size limit fails as one to a full disk does: the
// failure is reported, the file keeps what it held, no temporary stays and
// the game goes on (the limit's signal would kill the process).
TEST_F(FileProgram, AWritePastTheFileSizeLimitFailsAndTheGameGoesOn)
{
    auto writeText = [](const std::string& text) {
        return Store("global.h", "file_text_open_write", {"\"kept.txt\""}) + Do("file_text_write_string", {"global.h", text}) +
               Do("file_text_close", {"global.h"});
    };
    WriteGame(RoomCodeGame("SizeLimit", writeText("\"old\"") + Store("global.big", "string_repeat", {"\"x\"", "200000"}) +
                                            writeText("global.big") + Push("\"still running\"") + Show()));
    ASSERT_EQ(RunHeadless("prlimit --fsize=65536 --", "-debugoutput trace.txt"), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "still running\n");
    const std::string save = dir + "/save/SizeLimit/";
    EXPECT_EQ(ReadWholeFile(save + "kept.txt"), "old");
    const std::string trace = ReadWholeFile(dir + "/trace.txt");
    EXPECT_NE(trace.find("Error! failed to write file '" + save + "kept.txt'"), std::string::npos) << trace;
    EXPECT_EQ(std::system(("test \"$(ls -A '" + save + "')\" = kept.txt").c_str()), 0) << "a temporary stayed";
}

// A real written to a text file or an INI reads back as the same number:
// the short form stays wherever it is exact (0.1 and 1.500000 below), more
// digits are written only where it would change the number.
TEST_F(FileProgram, RealsWrittenToTextFilesAndINIsReadBackUnchanged)
{
    std::string body = Store("global.h", "file_text_open_write", {"\"r.txt\""});
    for (const char* x : {"1234567", "123456789.125", "0.1"})
        body += Do("file_text_write_real", {"global.h", x});
    body += Do("file_text_close", {"global.h"}) + Store("global.h", "file_text_open_read", {"\"r.txt\""}) +
            ShowCall("file_text_read_string", {"global.h"}) + Do("ini_open_from_string", {"\"\""});
    for (const char* x : {"1.23456789", "0.0000001", "1.5"})
        body += Do("ini_write_real", {"\"s\"", "\"k\"", x}) + ShowCall("ini_read_string", {"\"s\"", "\"k\"", "\"\""});
    WriteGame(RoomCodeGame("Reals", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "1234567 123456789.125 0.1 \n1.23456789\n1e-07\n1.500000\n");
}

struct AppendCase {
    const char* name;
    std::string append;  // room-code lines that append "+more" to shipped.txt and close it
};

void PrintTo(const AppendCase& c, std::ostream* os) { *os << c.name; }

class AppendToAShippedFile : public FileProgram, public ::testing::WithParamInterface<AppendCase> {};

// Appending to a file shipped with the game writes a copy in the save area
// that starts with the shipped content; the shipped file stays as it was.
TEST_P(AppendToAShippedFile, StartsFromItsContent)
{
    std::ofstream(dir + "/shipped.txt") << "shipped";
    WriteGame(RoomCodeGame("Append", GetParam().append));
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/save/Append/shipped.txt"), "shipped+more");
    EXPECT_EQ(ReadWholeFile(dir + "/shipped.txt"), "shipped");
}

INSTANTIATE_TEST_SUITE_P(
    Table, AppendToAShippedFile,
    ::testing::Values(AppendCase{"text", Call("file_text_open_append", {"\"shipped.txt\""}) + kSetHandle +
                                             Do("file_text_write_string", {"global.h", "\"+more\""}) +
                                             Do("file_text_close", {"global.h"})},
                      AppendCase{"legacy", Do("file_open_append", {"\"shipped.txt\""}) +
                                               Do("file_write_string", {"\"+more\""}) + Do("file_close")}),
    [](const ::testing::TestParamInfo<AppendCase>& i) { return std::string(i.param.name); });

struct HomeCase {
    const char* name;
    const char* accountHome;  // the account's home in the password database, below the scratch folder; "" none
    const char* shown;        // file_exists and the line read back (a failed read leaves 0)
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class SaveFolderWithoutHome : public FileProgram, public ::testing::WithParamInterface<HomeCase> {};

// Started without HOME and XDG_DATA_HOME (as a service manager may start
// it), the game saves below the account's home from the password database
// and reads the file back; an account without a home has its writes
// refused, and nothing is written anywhere.
TEST_P(SaveFolderWithoutHome, SavesBelowTheAccountsHome)
{
    const HomeCase& c = GetParam();
    const std::string preload = TestBinaryDir() + "/tests/account_home.so";
    if (access(preload.c_str(), R_OK) != 0)
        GTEST_SKIP() << "preload library not built";
    const std::string home = c.accountHome[0] != '\0' ? dir + "/" + c.accountHome : "";
    if (!home.empty()) {
        ASSERT_EQ(mkdir(home.c_str(), 0700), 0);
    }
    WriteGame(RoomCodeGame("HomeSave", Call("file_text_open_write", {"\"note.txt\""}) + kSetHandle +
                                           Do("file_text_write_string", {"global.h", "\"kept\""}) +
                                           Do("file_text_close", {"global.h"}) +
                                           ShowCall("file_exists", {"\"note.txt\""}) +
                                           Store("global.r", "file_text_open_read", {"\"note.txt\""}) +
                                           ShowCall("file_text_read_string", {"global.r"})));
    const std::string env = "env -u HOME -u XDG_DATA_HOME LD_PRELOAD='" + preload + "' KINET_ACCOUNT_HOME='" + home +
                            "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\"";
    ASSERT_EQ(RunHeadless(env), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(WithoutErrorReports(out), c.shown) << out << ReadWholeFile(dir + "/stderr.txt");
    if (!home.empty()) {
        EXPECT_EQ(ReadWholeFile(home + "/.local/share/HomeSave/note.txt"), "kept");
    }
    EXPECT_EQ(std::system(("test -z \"$(find '" + dir + "' -name note.txt)\"").c_str()) == 0, home.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SaveFolderWithoutHome,
                         ::testing::Values(HomeCase{"account_home", "account", "1\nkept\n"},
                                           HomeCase{"no_home_at_all", "", "0\n0\n"}),
                         [](const ::testing::TestParamInfo<HomeCase>& i) { return std::string(i.param.name); });

}  // namespace
