// The instance built-in variables through the registry on a real CInstance:
// current-event variables, sprite sizes, depth queueing, alarms and flags.
#include "script/builtin_variables.h"
#include "world/world_setup.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

// Runs each test on real instances against a registry filled from World_BuiltinVariables. Get and
// Set find a variable by name and call its getter or setter straight from the table, so a test
// checks the registered entry as well as the field behind it. The registry is filled after the
// world is set up and cleared before the world is torn down.
class InstanceVariablesTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Variable_Init();
        ASSERT_TRUE(Variable_BuiltIn_Install(World_BuiltinVariables().data(), World_BuiltinVariables().size()));
    }
    void TearDown() override
    {
        Variable_BuiltIn_Clear();
        WorldTest::TearDown();
    }
    static double Get(CInstance* self, const char* name, int32_t index = INT32_MIN)
    {
        int32_t i = Variable_BuiltIn_Find(name);
        EXPECT_GE(i, 0) << name;
        // Starts at -999 so that a getter which reports success without writing a result shows up
        // as a wrong value.
        RValue out = RValue_Real(-999);
        EXPECT_TRUE(g_BuiltinVariables[i].getter(self, index, &out)) << name;
        return RValue_ToReal(&out);
    }
    static void Set(CInstance* self, const char* name, double value, int32_t index = INT32_MIN)
    {
        int32_t i = Variable_BuiltIn_Find(name);
        ASSERT_GE(i, 0) << name;
        ASSERT_NE(g_BuiltinVariables[i].setter, nullptr) << name;
        RValue v = RValue_Real(value);
        EXPECT_TRUE(g_BuiltinVariables[i].setter(self, index, &v)) << name;
    }
};

TEST_F(InstanceVariablesTest, CurrentEventVariablesFollowNestedHandlers)
{
    CObject* base = MakeObject(0);
    MakeObject(1, 0);
    AddHandler(base, EVENT_STEP, 2);
    AddHandler(base, EVENT_OTHER, 11);
    std::vector<std::vector<double>> seen;
    HandlerBody() = [&](CInstance* self, CInstance*) {
        seen.push_back({Get(self, "event_type"), Get(self, "event_number"), Get(self, "event_object")});
        // Only the step handler raises the nested event, so the recursion ends after one level.
        // The second record shows that the outer event is current again once the inner one
        // returns.
        if (g_CurrentEvent.type == EVENT_STEP) {
            PerformInstanceEvent(self, self, EVENT_OTHER, 11);
            seen.push_back({Get(self, "event_type"), Get(self, "event_number"), Get(self, "event_object")});
        }
    };
    // Object 1 has no handlers of its own and inherits both from object 0, so event_object reads
    // 0, the handler's owner, and not 1.
    CInstance* inst = MakeInstance(100001, 1);
    PerformInstanceEvent(inst, inst, EVENT_STEP, 2);
    EXPECT_EQ(seen, (std::vector<std::vector<double>>{{3, 2, 0}, {7, 11, 0}, {3, 2, 0}}));
}

TEST_F(InstanceVariablesTest, InstanceFieldsThroughTheirVariables)
{
    PutSprite(4, 6, 32, 20, 16, 2);
    CObject* o = MakeObject(3);
    o->spriteIndex = 4;
    CInstance* inst = MakeInstance(100009, 3);
    EXPECT_EQ(Get(inst, "id"), 100009);
    EXPECT_EQ(Get(inst, "object_index"), 3);
    EXPECT_EQ(Get(inst, "image_number"), 6);
    Set(inst, "image_xscale", -2);
    // Width 32 times scale -2 keeps its sign; the y offset stays 2 because only the x scale
    // changed.
    EXPECT_EQ(Get(inst, "sprite_width"), -64);
    EXPECT_EQ(Get(inst, "sprite_yoffset"), 2);
    Set(inst, "sprite_index", 1.7);  // truncated; a missing sprite
    EXPECT_EQ(Get(inst, "sprite_index"), 1);
    EXPECT_EQ(Get(inst, "sprite_width"), 0);
    // The value 1.5 is stored as 2, unlike sprite_index, which cut 1.7 to 1.
    Set(inst, "alarm", 1.5, 12);  // out of range selects alarm 0
    EXPECT_EQ(Get(inst, "alarm", -1), 2);
    // Neither a plain nonzero test nor a plain sign test fits both cases: -1 reads back as 1, but
    // 0.4 as 0.
    Set(inst, "visible", -1);
    EXPECT_EQ(Get(inst, "visible"), 1);
    Set(inst, "visible", 0.4);
    EXPECT_EQ(Get(inst, "visible"), 0);
    Set(inst, "depth", 0);  // the object's depth: unchanged
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 0);
    Set(inst, "depth", -10);
    Set(inst, "depth", -10);
    Set(inst, "depth", 20);
    // Two of the three assignments change the depth, yet the instance is queued once.
    EXPECT_EQ(Instance_PendingDepthChangeCount(), 1);
    EXPECT_EQ(Get(inst, "depth"), 20);
    EXPECT_EQ(Get(inst, "layer"), -1);
}

}  // namespace
