// The two consoles (echo, log files, debugger hand-off, 4,095-byte cut) and
// the message-box hook.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/hook_table.h"
#include "core/message_box.h"

namespace {

// Receives what the debugger hook is given. The hook lambdas capture nothing, so they can only
// reach a variable like this one; SetUp empties it.
std::vector<std::string> s_debugLog;

// Gives each test an empty log and a scratch folder, and undoes the global console settings and
// hooks afterwards, so that no test inherits another's routing.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("kinet_console_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        outFile = (dir / "out.txt").string();
        dbgFile = (dir / "dbg.txt").string();
        s_debugLog.clear();
    }
    void TearDown() override
    {
        Console_SetHeadless(false);
        // Both files are detached before the folder is removed, so the consoles no longer name
        // paths inside it.
        Console_SetOutputFile(nullptr);
        Console_SetDebugOutputFile(nullptr);
        Hooks_Reset(g_ConsoleHooks);
        std::filesystem::remove_all(dir);
    }
    // Reads in binary so that byte counts and line breaks compare exactly. A file that does not
    // exist reads as empty, which is how the tests see that nothing was written.
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::filesystem::path dir;
    std::string outFile;
    std::string dbgFile;
};

TEST_F(ConsoleTest, RoutesTextByConsoleAndSettings)
{
    struct RouteCase {
        const char* name;
        bool debugConsole;
        bool headless;
        bool setOutput;
        bool setDebugOutput;
        bool expectStdout;
        bool expectOutFile;
        bool expectDbgFile;
    };
    // Each console has its own file setting and ignores the other's. Headless turns off standard
    // output for both and leaves the files alone.
    const RouteCase cases[] = {
        {"output console to -output file and stdout", false, false, true, false, true, true, false},
        {"headless: only the file", false, true, true, false, false, true, false},
        {"debug console without -debugoutput", true, false, true, false, true, false, false},
        {"debug console to -debugoutput", true, false, true, true, true, false, true},
        {"output console ignores -debugoutput", false, false, false, true, true, false, false},
        {"headless debug console: only -debugoutput", true, true, true, true, false, false, true},
    };
    for (const RouteCase& c : cases) {
        // The consoles append, so text left by the previous case would otherwise show up in this
        // one.
        std::filesystem::remove(outFile);
        std::filesystem::remove(dbgFile);
        Console_SetHeadless(c.headless);
        Console_SetOutputFile(c.setOutput ? outFile.c_str() : nullptr);
        Console_SetDebugOutputFile(c.setDebugOutput ? dbgFile.c_str() : nullptr);
        tagIConsole* console = c.debugConsole ? DebugConsole : OutputConsole;
        testing::internal::CaptureStdout();
        console->Output("line %d %s\n", 1, "one");
        console->Output("line %d\n", 2);
        std::string echoed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(echoed, c.expectStdout ? "line 1 one\nline 2\n" : "") << c.name;
        EXPECT_EQ(Slurp(outFile), c.expectOutFile ? "line 1 one\nline 2\n" : "") << c.name;
        EXPECT_EQ(Slurp(dbgFile), c.expectDbgFile ? "line 1 one\nline 2\n" : "") << c.name;
    }
}

TEST_F(ConsoleTest, FilesAreAppendedNeverTruncated)
{
    // The temporary stream closes at the end of this statement, so its text is on disk before the
    // console opens the file.
    std::ofstream(outFile) << "before\n";
    Console_SetHeadless(true);
    Console_SetOutputFile(outFile.c_str());
    OutputConsole->Output("after\n");
    EXPECT_EQ(Slurp(outFile), "before\nafter\n");
}

TEST_F(ConsoleTest, LongTextIsCutForFileAndDebuggerOnly)
{
    std::string text(5000, 'x');
    // Index 4094 is the last byte inside a 4,095-byte cut. A cut one byte short would lose the y,
    // and one byte long would add an x after it.
    text[4094] = 'y';
    Console_SetOutputFile(outFile.c_str());
    Hooks_Set(g_ConsoleHooks, &ConsoleHooks::debugLog, [](const char* t) { s_debugLog.emplace_back(t); }, "debug");
    testing::internal::CaptureStdout();
    OutputConsole->Output("%s", text.c_str());
    std::string echoed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(echoed, text);
    std::string cut = text.substr(0, 4095);
    EXPECT_EQ(Slurp(outFile), cut);
    // One Output call gives one debugger call, even for a text that was cut.
    ASSERT_EQ(s_debugLog.size(), 1u);
    EXPECT_EQ(s_debugLog[0], cut);
}

// A cut text keeps whole characters, and one that ends its line keeps the
// line break in the 4,095 bytes, so the next text starts a line of its own
// in both files and in the debugger.
TEST_F(ConsoleTest, CutTextKeepsWholeCharactersAndItsLineBreak)
{
    auto repeat = [](const std::string& unit, size_t n) {
        std::string text;
        for (size_t i = 0; i < n; ++i)
            text += unit;
        return text;
    };
    // Kept sizes follow from the 4,095-byte limit. In the second case 1 + 2046 * 2 + 1 = 4094,
    // since one more two-byte character would make 4096. In the fourth 2 + 1364 * 3 = 4094, and
    // another three-byte character would not fit. The fifth is exactly 4095 bytes and stays whole;
    // the sixth is one byte over and gives up an x, not its line break.
    struct Case {
        std::string text;
        std::string kept;
    } cases[] = {
        {std::string(10000, 'x') + "\n", std::string(4094, 'x') + "\n"},
        {"x" + repeat("\xC3\xA9", 3000) + "\n", "x" + repeat("\xC3\xA9", 2046) + "\n"},
        {repeat("\xC3\xA9", 3000), repeat("\xC3\xA9", 2047)},
        {"xy" + repeat("\xE2\x82\xAC", 2000), "xy" + repeat("\xE2\x82\xAC", 1364)},
        {std::string(4094, 'x') + "\n", std::string(4094, 'x') + "\n"},
        {std::string(4095, 'x') + "\n", std::string(4094, 'x') + "\n"},
    };
    Console_SetHeadless(true);
    Console_SetOutputFile(outFile.c_str());
    Console_SetDebugOutputFile(dbgFile.c_str());
    Hooks_Set(g_ConsoleHooks, &ConsoleHooks::debugLog, [](const char* t) { s_debugLog.emplace_back(t); }, "debug");
    for (const Case& c : cases) {
        std::filesystem::remove(outFile);
        std::filesystem::remove(dbgFile);
        s_debugLog.clear();
        for (tagIConsole* console : {OutputConsole, DebugConsole}) {
            console->Output("%s", c.text.c_str());
            // A second short text shows whether the line break survived: without it, "next" would
            // join the end of the cut line.
            console->Output("next\n");
        }
        EXPECT_EQ(Slurp(outFile), c.kept + "next\n") << c.text.size();
        EXPECT_EQ(Slurp(dbgFile), c.kept + "next\n") << c.text.size();
        // The debugger hears both consoles, hence four entries, while each file holds only its own
        // console's two.
        EXPECT_EQ(s_debugLog, (std::vector<std::string>{c.kept, "next\n", c.kept, "next\n"})) << c.text.size();
    }
}

TEST_F(ConsoleTest, NullFormatAndUnwritableFileAreQuiet)
{
    Hooks_Set(g_ConsoleHooks, &ConsoleHooks::debugLog, [](const char* t) { s_debugLog.emplace_back(t); }, "debug");
    // The parent folders do not exist, so the file cannot be opened; standard output and the
    // debugger must still get the text.
    Console_SetOutputFile((dir / "no/such/folder/out.txt").c_str());
    testing::internal::CaptureStdout();
    OutputConsole->Output(nullptr);
    OutputConsole->Output("still here\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\n");
    // The single entry is "still here": a null format reaches neither the debugger nor standard
    // output.
    ASSERT_EQ(s_debugLog.size(), 1u);
    EXPECT_TRUE(DebugConsole->Query(0, 0));
    Console_Shutdown();
}

// What the box hook was given, with its place in the order of hook calls.
struct BoxCall {
    std::string text;
    std::string caption;
    int order = 0;
};
BoxCall s_box;
int s_calls = 0;
int s_fullscreenOrder = 0;

TEST(MessageBox, HookGetsTextAndCaptionAfterLeavingFullscreen)
{
    s_calls = 0;
    MessageBox_SetCaption("My Game");
    MessageBoxHooks box;
    // Both hooks draw numbers from s_calls, so 1 here and 2 in the box prove that full screen is
    // left before the box is shown.
    box.leaveFullscreen = [] { s_fullscreenOrder = ++s_calls; };
    box.show = [](const char* text, const char* caption) {
        s_box = {text, caption, ++s_calls};
        // An arbitrary answer, to show that ShowMessageBox hands the hook's result back to its
        // caller.
        return 7;
    };
    Hooks_Install(g_MessageBoxHooks, box, "platform back end");
    EXPECT_EQ(ShowMessageBox("Something failed"), 7);
    EXPECT_EQ(s_box.text, "Something failed");
    EXPECT_EQ(s_box.caption, "My Game");
    EXPECT_EQ(s_fullscreenOrder, 1);
    EXPECT_EQ(s_box.order, 2);

    // Without a box the text still reaches standard error, and full screen
    // is left as it is.
    s_box = {};
    s_fullscreenOrder = 0;
    // Only the box is removed. The full-screen hook stays installed, so its order remaining 0
    // proves that it was not called.
    Hooks_ResetField(g_MessageBoxHooks, &MessageBoxHooks::show);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("quiet"), MESSAGE_BOX_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "quiet\n");
    EXPECT_TRUE(s_box.text.empty());
    EXPECT_EQ(s_fullscreenOrder, 0);

    Hooks_Reset(g_MessageBoxHooks);
    // The caption is global and must not leak into later tests. After a null it still reads back
    // as a string, not as a null pointer.
    MessageBox_SetCaption(nullptr);
    EXPECT_STREQ(MessageBox_GetCaption(), "");
}

}  // namespace
