// The built-in variable registry: order and ids, lookups, read-only entries,
// the capacity limit, the names dump and the accessor conversion rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "core/hook_table.h"
#include "core/message_box.h"
#include "script/builtin_variables.h"
#include "script/object_base.h"
#include "script/service_hooks.h"
#include "script/variable_access.h"

namespace {

// The registry is global, so each test fills it anew and empties it afterwards. Tests may clear it
// or call Variable_Init again in between.
struct RegistryTest : testing::Test {
    void SetUp() override { Variable_Init(); }
    void TearDown() override { Variable_BuiltIn_Clear(); }
};

TEST_F(RegistryTest, OrderGivesStableIds)
{
    EXPECT_EQ(g_BuiltinVariableCount, 202);  // 85 instance + 117 game-wide; platform adds 6 more
    struct Case { const char* name; int32_t index; bool canSet; };
    // An id is the position at which an entry was added, so an entry put in the middle shifts all
    // ids after it. Instance variables take 0 to 84 and argument_relative at 85 is the first
    // game-wide one. argument0 to argument15 fill 87 to 102 in a row. The color and colour
    // spellings are separate entries with their own ids.
    const Case cases[] = {
        {"x", 0, true},
        {"object_index", 13, false},
        {"alarm", 15, true},
        {"layer", 84, true},
        {"argument_relative", 85, false},
        {"argument", 86, true},
        {"argument0", 87, true},
        {"argument15", 102, true},
        {"argument_count", 103, false},
        {"room_width", 127, true},
        {"background_color", 132, true},
        {"background_colour", 134, true},
        {"instance_count", 125, false},
        {"application_surface", 201, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Variable_BuiltIn_Find(c.name), c.index);
        EXPECT_EQ(g_BuiltinVariables[c.index].canSet, c.canSet);
    }
    // Lookup is case-sensitive, and -1 means not found.
    EXPECT_EQ(Variable_BuiltIn_Find("X"), -1);
    // -1 and the count are the two ids just outside the valid range. Both give a placeholder text,
    // so a failed lookup can be passed straight on for a message.
    EXPECT_STREQ(Variable_BuiltIn_GetName(-1), "<unknown built-in variable>");
    EXPECT_STREQ(Variable_BuiltIn_GetName(g_BuiltinVariableCount), "<unknown built-in variable>");
}

TEST_F(RegistryTest, PlatformHookAddsItsEntriesLast)
{
    // The hook must be in place before Variable_Init, which calls it once the 202 common entries
    // are in. Its six entries therefore get ids 202 to 207 and leave the others where they were.
    Hooks_Set(g_ServiceHooks, &ServiceHooks::initVariables, [] {
        for (const char* n : {"os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height"})
            Variable_BuiltIn_Add(n, [](CInstance*, int32_t, RValue* out) { BuiltinVar_SetReal(out, 6); return true; }, nullptr);
    }, "services");
    // SetUp has already filled the table. A count of 208 afterwards shows that Variable_Init
    // starts over instead of appending.
    Variable_Init();
    // TearDown clears the registry but not the hooks. If this hook stayed, the next Variable_Init
    // in the process would add the six entries again and the count of 202 would no longer hold.
    Hooks_Reset(g_ServiceHooks);
    EXPECT_EQ(g_BuiltinVariableCount, 208);
    EXPECT_EQ(Variable_BuiltIn_Find("browser_height"), 207);
}

// The flag is shared by all tests here and stays set once Spy has run, so a test must reset it
// before relying on it.
bool s_called = false;
// Getters and setters have the same signature, so one function can stand in for both.
bool Spy(CInstance*, int32_t, RValue*) { s_called = true; return true; }

TEST_F(RegistryTest, AccessorsGoOnTheirNamesAndAnUnknownNameFails)
{
    const BuiltinAccessor good[] = {{"background_color", Spy, nullptr}, {"background_colour", Spy, Spy}};
    ASSERT_TRUE(Variable_BuiltIn_Install(good, std::size(good)));
    int32_t color = Variable_BuiltIn_Find("background_color");
    int32_t colour = Variable_BuiltIn_Find("background_colour");
    EXPECT_EQ(g_BuiltinVariables[color].getter, Spy);
    EXPECT_FALSE(g_BuiltinVariables[color].canSet);  // a table without a setter makes it read-only
    EXPECT_TRUE(g_BuiltinVariables[colour].canSet);

    // The unknown name comes first on purpose: score can only receive Spy if the install goes on
    // after a failure.
    const BuiltinAccessor bad[] = {{"no_such_variable", Spy, nullptr}, {"score", Spy, Spy}};
    int32_t before = g_BuiltinVariableCount;
    // The capture runs until GetCapturedStderr, so the call under test has to stand between the
    // two.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Variable_BuiltIn_Install(bad, std::size(bad)));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("no_such_variable"), std::string::npos) << err;
    EXPECT_EQ(g_BuiltinVariableCount, before);  // nothing is added
    EXPECT_EQ(g_BuiltinVariables[Variable_BuiltIn_Find("score")].getter, Spy);  // the known names still go in
}

TEST_F(RegistryTest, ReadOnlyWritesFailWithoutCalls)
{
    // With the table emptied, ro gets id 0 and rw id 1, the literal ids used below.
    Variable_BuiltIn_Clear();
    Variable_BuiltIn_Add("ro", Spy, nullptr);
    Variable_BuiltIn_Add("rw", Spy, Spy);
    RValue v = RValue_Real(1);
    s_called = false;
    EXPECT_FALSE(Variable_SetValue(nullptr, 0, ARRAY_NO_INDEX, &v));
    // Spy is the getter of ro, so the flag would also show a refused write that called the getter.
    EXPECT_FALSE(s_called);
    EXPECT_TRUE(Variable_SetValue(nullptr, 1, ARRAY_NO_INDEX, &v));
    EXPECT_TRUE(s_called);
}

std::string s_box;
int Box(const char* text, const char*)
{
    // The separator after each text makes the number of messages visible, even when they are the
    // same.
    s_box += text;
    s_box += "|";
    return MESSAGE_BOX_OK;
}

TEST_F(RegistryTest, TooManyEntriesShowTheMessageEachTime)
{
    // The table must be empty so that exactly BUILTIN_VARIABLE_MAX entries fit. All of them are
    // called v: adding does not reject duplicate names.
    Variable_BuiltIn_Clear();
    for (int i = 0; i < BUILTIN_VARIABLE_MAX; ++i)
        Variable_BuiltIn_Add("v", Spy, nullptr);
    // Box goes in only when the table is full, so s_box records just the two adds that overflow.
    // These are dropped, and the count stays at the maximum.
    Hooks_Set(g_MessageBoxHooks, &MessageBoxHooks::show, Box, "platform back end");
    s_box.clear();
    Variable_BuiltIn_Add("extra1", Spy, nullptr);
    Variable_BuiltIn_Add("extra2", Spy, nullptr);
    Hooks_ResetField(g_MessageBoxHooks, &MessageBoxHooks::show);
    EXPECT_EQ(g_BuiltinVariableCount, BUILTIN_VARIABLE_MAX);
    EXPECT_EQ(s_box, "INTERNAL ERROR: Adding too many variables|INTERNAL ERROR: Adding too many variables|");
}

TEST_F(RegistryTest, NamesDumpMarksReadOnly)
{
    std::string path = testing::TempDir() + "vnames_test.txt";
    Variable_DumpNames(path.c_str());
    std::ifstream in(path);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // The newline on both sides makes each pattern match a whole line, so room_width without a
    // star proves that it is not marked read-only.
    for (const char* line : {"\nobject_index*\n", "\nasync_load*\n", "\nargument_count*\n", "\nroom_width\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // rfind with position 0 can match only at the very start. x has id 0 and so is the first line,
    // with no newline before it to search for.
    EXPECT_EQ(text.rfind("x\n", 0), 0u);
    std::remove(path.c_str());
}

TEST(BuiltinVarRules, RoundingAndTruncation)
{
    struct Case { double in; int32_t round; int32_t trunc; };
    // Halves round to the even neighbour: 2.5 gives 2 but 3.5 gives 4. NaN and values beyond the
    // int32 range give INT32_MIN in both functions, while 2147483647 still fits and comes back
    // unchanged.
    const Case cases[] = {
        {2.5, 2, 2}, {3.5, 4, 3}, {-2.5, -2, -2}, {1.7, 2, 1}, {-1.7, -2, -1},
        {NAN, INT32_MIN, INT32_MIN}, {3e9, INT32_MIN, INT32_MIN}, {-3e9, INT32_MIN, INT32_MIN},
        {2147483647.0, 2147483647, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(BuiltinVar_RoundInt(c.in), c.round);
        EXPECT_EQ(BuiltinVar_TruncInt(c.in), c.trunc);
    }
}

// Instance accessors through the registry on one instance.
struct InstanceVarTest : RegistryTest {
    CInstanceBase inst;
    CInstance* self() { return Instance_Of(&inst); }
    // ASSERT_TRUE leaves only this helper. The test itself goes on after a failed write.
    void Set(const char* name, double v, int32_t index = ARRAY_NO_INDEX)
    {
        RValue value = RValue_Real(v);
        ASSERT_TRUE(Variable_SetValue(self(), Variable_BuiltIn_Find(name), index, &value)) << name;
    }
    // EXPECT is used because ASSERT macros need a function that returns void.
    double Get(const char* name, int32_t index = ARRAY_NO_INDEX)
    {
        RValue out = RValue_Undefined();
        EXPECT_TRUE(Variable_GetValue(self(), Variable_BuiltIn_Find(name), index, &out)) << name;
        return out.val;
    }
};

TEST_F(InstanceVarTest, ConversionRules)
{
    struct Case { const char* name; double assign; int32_t index; const char* readName; double want; int32_t readIndex; };
    // All cases run in order on one instance. Reals are stored as float, so 0.1 reads back as
    // 0.1f. Element 12 is out of range for alarm and lands in element 0, with 1.5 rounded to 2.
    // sprite_index truncates 1.7 to 1, but mask_index rounds it to 2. For timeline_running 0.5 is
    // still false and 0.51 true. image_blend reads back unsigned, path_position is capped at 1,
    // and direction wraps, -90 + 360 = 270.
    const Case cases[] = {
        {"x", 0.1, ARRAY_NO_INDEX, "x", static_cast<double>(0.1f), ARRAY_NO_INDEX},
        {"alarm", 1.5, 12, "alarm", 2, 0},
        {"alarm", 7, 3, "alarm", 7, 3},
        {"visible", -1, ARRAY_NO_INDEX, "visible", 1, ARRAY_NO_INDEX},
        {"visible", 0.4, ARRAY_NO_INDEX, "visible", 0, ARRAY_NO_INDEX},
        {"sprite_index", 1.7, ARRAY_NO_INDEX, "sprite_index", 1, ARRAY_NO_INDEX},
        {"mask_index", 1.7, ARRAY_NO_INDEX, "mask_index", 2, ARRAY_NO_INDEX},
        {"timeline_running", 0.5, ARRAY_NO_INDEX, "timeline_running", 0, ARRAY_NO_INDEX},
        {"timeline_running", 0.51, ARRAY_NO_INDEX, "timeline_running", 1, ARRAY_NO_INDEX},
        {"image_blend", -1, ARRAY_NO_INDEX, "image_blend", 4294967295.0, ARRAY_NO_INDEX},
        {"path_position", 1.5, ARRAY_NO_INDEX, "path_position", 1, ARRAY_NO_INDEX},
        {"direction", -90, ARRAY_NO_INDEX, "direction", 270, ARRAY_NO_INDEX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.assign));
        Set(c.name, c.assign, c.index);
        EXPECT_EQ(Get(c.readName, c.readIndex), c.want);
    }
    // This relies on the second case, which left 2 in element 0; the later write of 7 went to
    // element 3.
    EXPECT_EQ(Get("alarm", -1), 2);  // the no-index and bad elements read alarm 0
}

TEST_F(InstanceVarTest, ImageSingleAndMotion)
{
    Set("image_index", 5);
    // A negative value means no single frame: the speed becomes 1 and the current frame is kept.
    Set("image_single", -0.5);
    EXPECT_EQ(Get("image_speed"), 1);
    EXPECT_EQ(Get("image_index"), 5);
    // A value of 0 or more, here 3, picks that frame and stops the animation by setting the speed
    // to 0.
    Set("image_single", 3);
    EXPECT_EQ(Get("image_index"), 3);
    EXPECT_EQ(Get("image_speed"), 0);
    EXPECT_EQ(Get("image_single"), 3);

    Set("hspeed", 3);
    Set("vspeed", -4);
    // Setting the components updates speed and direction: sqrt(9 + 16) = 5. The vertical axis
    // points down, so a vspeed of -4 moves up and gives a positive angle.
    EXPECT_NEAR(Get("speed"), 5, 1e-6);
    EXPECT_NEAR(Get("direction"), 53.130102, 1e-4);  // atan2(4, 3) in degrees
    // A new speed keeps the direction and rescales both components: twice the speed turns 3 and -4
    // into 6 and -8.
    Set("speed", 10);
    EXPECT_NEAR(Get("hspeed"), 6, 1e-4);
    EXPECT_NEAR(Get("vspeed"), -8, 1e-4);
}

TEST_F(InstanceVarTest, InstanceVariablesNeedAnInstance)
{
    RValue out = RValue_Undefined();
    EXPECT_FALSE(Variable_GetValue(nullptr, Variable_BuiltIn_Find("x"), ARRAY_NO_INDEX, &out));
    // Having an instance is not enough for every name: phy_speed also fails on this default-built
    // one.
    EXPECT_FALSE(Variable_GetValue(self(), Variable_BuiltIn_Find("phy_speed"), ARRAY_NO_INDEX, &out));
}

}  // namespace
