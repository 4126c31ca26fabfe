// Command-line tokenizer and option table.
#include <gtest/gtest.h>

#include "base/command_line.h"

namespace {

// Drives the command-line parser, whose results live in process-wide state: ParseCommandLine fills
// a token list and an options record, which the tests read back through CommandLine_Tokens and
// CommandLine_Options. A parse resets some options and keeps others, so the option tests assign a
// fresh CommandLineOptions where the starting state matters. Token cases are table rows run as
// parameterised tests, and the last test joins an argv array into one line and expects the parser
// to recover the same arguments.
struct TokenCase {
    const char* name;
    const char* text;
    std::vector<std::string> tokens;
};

class Tokenizer : public ::testing::TestWithParam<TokenCase> {};

TEST_P(Tokenizer, SplitsLikeTheRuntime)
{
    const TokenCase& c = GetParam();
    ParseCommandLine(c.text);
    // The whole list is compared, so tokens left over from an earlier parse would fail here. Empty
    // text must give no tokens, while a pair of quotes gives one empty token.
    EXPECT_EQ(CommandLine_Tokens(), c.tokens);
}

// The name field becomes the test's suffix, so it must be unique. The literal in
// "control_bytes_separate" is split after \x01 because a hex escape takes every hex digit that
// follows, the letter c included.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tokenizer,
    ::testing::Values(
        TokenCase{"plain", "kinet -game a.win", {"kinet", "-game", "a.win"}},
        TokenCase{"quoted_spaces", "kinet -game \"my games/a b.win\"", {"kinet", "-game", "my games/a b.win"}},
        TokenCase{"quote_mid_token", "ab\"c d\"e", {"abc de"}},
        TokenCase{"control_bytes_separate", "a\tb\x01" "c", {"a", "b", "c"}},
        // A byte >= 0x80 reads as a negative signed byte: a separator outside quotes.
        TokenCase{"utf8_unquoted_splits", "caf\xc3\xa9 x", {"caf", "x"}},
        TokenCase{"utf8_quoted_kept", "\"caf\xc3\xa9\" x", {"caf\xc3\xa9", "x"}},
        TokenCase{"trailing_separators", "  a   ", {"a"}},
        TokenCase{"empty", "", {}},
        TokenCase{"empty_quotes", "\"\" a", {"", "a"}}),
    [](const ::testing::TestParamInfo<TokenCase>& i) { return std::string(i.param.name); });

TEST(CommandLine, OptionsWithArguments)
{
    CommandLineOptions& o = CommandLine_Options();
    o = CommandLineOptions();
    // -profiledump takes two arguments, a file and a frame count. -record and -playback both write
    // inputFile, so the later one wins: in2.rec replaces in.rec while both flags stay set.
    ParseCommandLine("kinet -game \"/g/a b.win\" -output out.txt -debugoutput dbg.txt -profiledump prof.txt 300 "
                     "-sleepmargin 4 -exit /g/ret.win -record in.rec -playback in2.rec stray");
    EXPECT_EQ(o.packagePath, "/g/a b.win");
    EXPECT_EQ(o.outputFile, "out.txt");
    EXPECT_EQ(o.debugOutputFile, "dbg.txt");
    EXPECT_EQ(o.profileFile, "prof.txt");
    EXPECT_EQ(o.profileFrames, 300);
    EXPECT_EQ(o.sleepMargin, 4);
    EXPECT_TRUE(o.sleepMarginSet);
    EXPECT_EQ(o.returnGame, "/g/ret.win");
    EXPECT_TRUE(o.recording);
    EXPECT_TRUE(o.playback);
    EXPECT_EQ(o.inputFile, "in2.rec");
    // Every token counts, the executable path and option arguments included.
    EXPECT_EQ(CommandLine_Tokens().size(), 19u);
}

TEST(CommandLine, ArgumentMissingAtTheEndIsEmpty)
{
    CommandLineOptions& o = CommandLine_Options();
    o = CommandLineOptions();
    ParseCommandLine("kinet -profiledump");
    EXPECT_EQ(o.profileFile, "");
    EXPECT_EQ(o.profileFrames, 0);
    // The options are not reset before this second parse. Text that is not a number gives 0, not
    // the default margin of 10.
    ParseCommandLine("kinet -sleepmargin abc");
    EXPECT_EQ(o.sleepMargin, 0);
}

TEST(CommandLine, DebugOnlyBeforeAPackageIsSet)
{
    struct Case {
        const char* text;
        bool presetPackage;
        bool debug;
    } cases[] = {
        {"kinet -debug -game a.win", false, true},
        {"kinet -game a.win -debug", false, false},
        {"kinet -debug", true, false},  // data.win beside the executable
    };
    for (const Case& c : cases) {
        CommandLineOptions& o = CommandLine_Options();
        o = CommandLineOptions();
        // A package can be known before parsing starts. The preset must survive the parse,
        // otherwise the lone -debug of the third case would switch debug mode on.
        o.hasPackagePath = c.presetPackage;
        ParseCommandLine(c.text);
        EXPECT_EQ(o.debugMode, c.debug) << c.text;
        EXPECT_EQ(o.debugFlags, c.debug ? 2 : 0) << c.text;
    }
}

TEST(CommandLine, LaunchText)
{
    struct Case {
        const char* token;
        const char* text;
    } cases[] = {
        {"cvplayer://games/one/", "games/one"},
        {"cvplayer:word", "word"},
        {"cvplayer:", ""},
    };
    for (const Case& c : cases) {
        CommandLine_Options() = CommandLineOptions();
        ParseCommandLine((std::string("kinet ") + c.token).c_str());
        EXPECT_EQ(CommandLine_Options().launchText, c.text) << c.token;
    }
}

TEST(CommandLine, PerPassDefaultsResetOthersKept)
{
    CommandLineOptions& o = CommandLine_Options();
    o = CommandLineOptions();
    ParseCommandLine("kinet -headless -noaudio -oldexec -inawindow -audiodebug -ext -trace");
    EXPECT_TRUE(o.headless);
    EXPECT_FALSE(o.audio);
    EXPECT_FALSE(o.codeExecution);
    EXPECT_EQ(o.debugFlags, 0x10);
    // Parsing again without assigning a fresh record is the point here: what changes now is the
    // work of the second parse alone.
    ParseCommandLine("-game \"x.win\"");
    EXPECT_TRUE(o.audio);
    EXPECT_TRUE(o.codeExecution);
    EXPECT_FALSE(o.inAWindow);
    EXPECT_FALSE(o.externalCallsOff);
    EXPECT_EQ(o.debugFlags, 0);
    EXPECT_TRUE(o.headless);  // not reset by a restart command line
    EXPECT_TRUE(o.trace);
}

TEST(CommandLine, ArgvRoundTripsThroughTheTokenizer)
{
    // These arguments break if joined with bare spaces: one holds a space and bytes that separate
    // tokens outside quotes, and the last is empty and would vanish.
    const char* argv[] = {"/usr/bin/kinet", "-game", "/tmp/my game/caf\xc3\xa9.win", "-output", "o.txt", ""};
    std::string line = CommandLine_FromArgv(6, const_cast<char**>(argv));
    ParseCommandLine(line.c_str());
    std::vector<std::string> expected(argv, argv + 6);
    EXPECT_EQ(CommandLine_Tokens(), expected);
}

}  // namespace
