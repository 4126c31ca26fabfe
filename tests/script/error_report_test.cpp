// Error reports: the report text with event, line and call stack, line-table
// lookups with #line markers, trapping, return games and fatal stops.
#include "core/hook_table.h"
#include "vm_test_util.h"

#include <cstring>

using namespace vmtest;

// Provokes errors, mostly through small programs that divide by zero, and checks what is reported
// and how the run ends. Hooks supply the event, object, time line and shader names and catch the
// output, while Errors() records exit codes and printed text so that the test process survives a
// fatal stop. The state in g_ErrorState is shared by all tests, so it is reset on both sides of
// each one, and the scripts are cleared before the final reset.
class ErrorReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetErrors();
        RegisterTestBuiltins();
    }
    void TearDown() override
    {
        ClearScripts();
        ResetErrors();
    }
};

namespace {
// A line table buffer of {pc, source position} pairs.
struct LineTable {
    // Owns the storage that buffer points into, so a LineTable must outlive any code that uses its
    // buffer. A copy would still point at the words of the object it was copied from.
    std::vector<uint32_t> words;
    VMBuffer buffer;
    explicit LineTable(std::vector<uint32_t> pairs) : words(std::move(pairs))
    {
        buffer.data = reinterpret_cast<const uint8_t*>(words.data());
        // The size is in bytes: three pairs are six words, or 24 bytes.
        buffer.size = static_cast<int32_t>(words.size() * 4);
    }
};
}  // namespace

TEST_F(ErrorReportTest, LineNumbersWithMarkers)
{
    const char* source = "a = 1;\n#line cvl_Object_obj_7 10\nfirst\nsecond\nthird";
    size_t second = std::strstr(source, "second") - source;
    size_t first = std::strstr(source, "first") - source;
    struct Case {
        const char* name;
        uint32_t position;
        int32_t line;
        const char* file;
    };
    const Case cases[] = {
        {"before any marker", 2, 1, ""},
        {"line right after the marker carries its number", static_cast<uint32_t>(first), 10, "cvl_Object_obj_7"},
        {"two line feeds after a marker of 10", static_cast<uint32_t>(second), 11, "cvl_Object_obj_7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One pair laid out as in a line table. The lookup under test depends on the source
        // position in the second word.
        uint32_t entry[2] = {0, c.position};
        std::string file;
        EXPECT_EQ(VM_GetLineNumber(reinterpret_cast<const uint8_t*>(entry), source, &file), c.line);
        EXPECT_EQ(file, c.file);
    }
    uint32_t entry[2] = {0, static_cast<uint32_t>(second)};
    EXPECT_EQ(VM_GetSourceLine(reinterpret_cast<const uint8_t*>(entry), source), "second");
    // Without an entry the callers still get something printable, a placeholder text and line -1,
    // and the file argument may then be null.
    EXPECT_EQ(VM_GetSourceLine(nullptr, source), "<unknown source line>");
    EXPECT_EQ(VM_GetLineNumber(nullptr, source, nullptr), -1);
}

TEST_F(ErrorReportTest, FindLineEntryTakesTheLastAtOrBefore)
{
    LineTable t({0, 100, 8, 200, 20, 300});
    struct Case {
        int32_t pc;
        int32_t position;  // -1: no entry
    };
    // An entry holds from its pc up to the next one: 4 lies between 0 and 8 and gives 100, 19 is
    // just short of 20 and gives 200, and 400 is past the last entry and gives 300.
    const Case cases[] = {{0, 100}, {4, 100}, {8, 200}, {19, 200}, {400, 300}};
    for (const Case& c : cases) {
        const uint8_t* e = VM_FindLineEntry(&t.buffer, c.pc);
        ASSERT_NE(e, nullptr);
        uint32_t pos;
        // The entry is a byte pointer, so the position is copied out from behind the four bytes of
        // the pc.
        std::memcpy(&pos, e + 4, 4);
        EXPECT_EQ(static_cast<int32_t>(pos), c.position) << c.pc;
    }
    // The only entry starts at pc 8, so nothing covers pc 4 and the answer is null, as it is for a
    // missing table.
    LineTable late({8, 1});
    EXPECT_EQ(VM_FindLineEntry(&late.buffer, 4), nullptr);
    EXPECT_EQ(VM_FindLineEntry(nullptr, 4), nullptr);
}

TEST_F(ErrorReportTest, ReportNamesEventObjectAndCallStackThreeDeep)
{
    static const char* kSource = "line one\nline two\nline three\n";
    // Offset 10 falls inside "line two", since the first line with its line feed takes offsets 0
    // to 8.
    static LineTable lines({0, 10});  // every pc maps to "line two"
    ErrorEventHooks hooks{};
    hooks.currentEvent = [](int32_t* type, int32_t* number, int32_t* object, int32_t* action) {
        *type = 3;
        *number = 0;
        *object = 5;
        *action = 1;
    };
    hooks.eventDescription = [](int32_t, int32_t) { return "Step Event"; };
    hooks.objectName = [](int32_t) { return "obj_player"; };
    // Static because a lambda without captures can reach it only that way. It is cleared since it
    // would otherwise keep lines from an earlier run in the same process.
    static std::vector<std::string> shown;
    shown.clear();
    hooks.output = [](const char* line) { shown.push_back(line); };
    Hooks_Install(Error_EventHooks(), hooks, "world");

    // inner fails; middle and outer call down; the program calls outer.
    int32_t inner = AddScript("inner", "push.i 1\npush.i 0\ndiv.i.i\n");
    int32_t middle = AddScript("middle", "call.i inner 0\nret.v\n");
    int32_t outer = AddScript("outer", "call.i middle 0\nret.v\n");
    for (int32_t s : {inner, middle, outer}) {
        Script_Get(s)->code->lineTable = &lines.buffer;
        Script_Get(s)->code->source = kSource;
    }
    Program p("call.i outer 0\nret.v\n", "main_code");
    p.code()->lineTable = &lines.buffer;
    p.code()->source = kSource;
    p.Run();
    // The tables are borrowed from a static object, so they are taken off the code again before
    // TearDown clears the scripts.
    for (int32_t s : {inner, middle, outer})
        Script_Get(s)->code->lineTable = nullptr;
    p.code()->lineTable = nullptr;

    ASSERT_EQ(shown.size(), 1u);
    // Action 1 prints as "action number 2" because the report counts from one. The failing frame
    // heads the stack without its source text, which already stands after "at inner"; the callers
    // follow from the innermost to the main code, each with its source line.
    const std::string expected =
        "ERROR!!! :: ############################################################################################\n"
        "FATAL ERROR in\naction number 2\nof Step Event\nfor object obj_player:\n\n\nDoDiv :: Divide by zero\n"
        " at inner (line 2) - line two\n"
        "############################################################################################\n"
        "--------------------------------------------------------------------------------------------\n"
        "stack frame is\ninner (line 2)\n"
        "called from - middle (line 2) - line two\n"
        "called from - outer (line 2) - line two\n"
        "called from - main_code (line 2) - line two\n\n";
    EXPECT_EQ(shown[0], expected);
    EXPECT_EQ(Errors().exitCodes, std::vector<int>{-1});
    EXPECT_TRUE(g_ErrorState.stop);
    EXPECT_TRUE(g_ErrorState.errorOccurred);
}

TEST_F(ErrorReportTest, TimeLineHeader)
{
    ErrorEventHooks hooks{};
    // With type 100000 the header prints the number as a time step and asks for the time line's
    // name instead of an event description. Action 0 prints as number 1.
    hooks.currentEvent = [](int32_t* type, int32_t* number, int32_t* object, int32_t* action) {
        *type = 100000;
        *number = 30;
        *object = 2;
        *action = 0;
    };
    hooks.timelineName = [](int32_t) { return "tl_intro"; };
    Hooks_Install(Error_EventHooks(), hooks, "world");
    std::string report = Error_BuildReport("boom", false);
    EXPECT_NE(report.find("ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\nboom"),
              std::string::npos);
    EXPECT_EQ(report.find("FATAL"), std::string::npos);
}

// In a shader's context the header names the stage and the shader, and the
// compiler's text ends with its own line break before the report's.
TEST_F(ErrorReportTest, ShaderHeaderWholeText)
{
    ErrorEventHooks hooks{};
    hooks.currentEvent = [](int32_t* type, int32_t* number, int32_t* object, int32_t* action) {
        *type = -1;
        *number = 0;
        *object = -1;
        *action = 0;
    };
    hooks.shaderInfo = [](const char** name, bool* fragment) {
        *name = "sh_glow";
        *fragment = false;
    };
    Hooks_Install(Error_EventHooks(), hooks, "world");
    const std::string hashes = std::string(92, '#') + "\n";
    // The shader header takes the place of the action, event and object lines. A false fragment
    // flag selects "Vertex Shader".
    EXPECT_EQ(Error_BuildReport("line 3: bad", true),
              hashes + "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nline 3: bad\n\n" + hashes);
}

TEST_F(ErrorReportTest, TrappedErrorsOnlyMarkTheFlag)
{
    // While errors are trapped, a failing division must set errorFlag and do nothing else: no
    // output and no exit code.
    g_ErrorState.trapped = true;
    Program p("push.i 1\npush.i 0\ndiv.i.i\nconv.i.v\nret.v\n");
    p.Run();
    EXPECT_TRUE(Errors().exitCodes.empty());
    EXPECT_TRUE(Errors().output.empty());
    EXPECT_TRUE(g_ErrorState.errorFlag);
}

TEST_F(ErrorReportTest, ReturnGameEndsTheSubGameInsteadOfTheProcess)
{
    static int32_t requested = 0;
    ErrorEventHooks hooks{};
    hooks.requestEnd = [](int32_t code) {
        // Keeps the first code requested, except that -100 replaces whatever came before it.
        if (requested == 0 || code == -100)
            requested = code;
    };
    Hooks_Install(Error_EventHooks(), hooks, "world");
    g_ErrorState.returnGame = true;
    requested = 0;
    Program p("push.i 1\npush.i 0\nmod.i.i\n");
    p.Run();
    EXPECT_TRUE(Errors().exitCodes.empty());
    EXPECT_EQ(requested, -100);
}

TEST_F(ErrorReportTest, SecondFatalErrorIsNotShown)
{
    Error_Show("first", true);
    Error_Show("second", true);
    // The first fatal error stops the run, so the second adds no output and lastError keeps the
    // first message.
    ASSERT_EQ(Errors().output.size(), 1u);
    EXPECT_EQ(Errors().output[0], "ERROR!!! :: first\n");
    EXPECT_EQ(g_ErrorState.lastError, "first");
}

TEST_F(ErrorReportTest, NonFatalWithIgnoreContinues)
{
    static bool allowIgnoreSeen = false;
    ErrorEventHooks hooks{};
    Hooks_Set(g_ErrorDialogHooks, &ErrorDialogHooks::show,
              [](const char*, bool allowIgnore) {
                  allowIgnoreSeen = allowIgnore;
                  return false;  // Ignore
              },
              "platform back end");
    hooks.output = [](const char*) {};
    Hooks_Install(Error_EventHooks(), hooks, "world");
    // The dialog is only consulted when not headless.
    g_ErrorState.headless = false;
    Error_Show("warning", false);
    EXPECT_TRUE(allowIgnoreSeen);
    EXPECT_FALSE(g_ErrorState.stop);
    // The dialog still answers Ignore, yet with this flag a non-fatal error must stop the run too.
    g_ErrorState.abortOnAllErrors = true;
    Error_Show("now fatal", false);
    EXPECT_TRUE(g_ErrorState.stop);
    // TearDown does not name the dialog hooks, so they are reset here.
    Hooks_Reset(g_ErrorDialogHooks);
}

TEST_F(ErrorReportTest, DialogTextLineBreaks)
{
    // Both kinds of line break come out as CR LF, and the empty line between b and c disappears.
    // The tab after c becomes seven spaces, which puts d in column 8.
    std::string text = Error_FormatDialogText("a\r\nb\n\nc\td");
    EXPECT_EQ(text, "\r\n" + std::string(43, '_') + "\r\na\r\nb\r\nc       d");
}
