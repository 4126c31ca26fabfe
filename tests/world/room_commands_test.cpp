// Instance commands over the current room: creation runs the create event,
// destruction runs the destroy event once and only marks, missing objects are
// reported without a crash, and a change to the same object does nothing.
#include <gtest/gtest.h>

#include "world/instance_commands.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world_test_support.h"

namespace {

// Runs the commands against a room of its own and logs every event that reaches a handler as
// "type:id", so a test can compare both which events ran and in what order.
class RoomCommandsWorld : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        CObject* o = MakeObject(0);
        // Object 0 handles event 0 (create) and event 1 (destroy), while object 1 handles neither,
        // so changing into it logs no create event.
        AddHandler(o, 0, 0);
        AddHandler(o, 1, 0);
        MakeObject(1);
        events.clear();
        worldtest::HandlerBody() = [this](CInstance* self, CInstance*) {
            events.push_back(std::to_string(g_CurrentEvent.type) + ":" + std::to_string(self->id));
        };
        // The commands take no room argument and work on the current one, so it must be set before
        // a test calls them.
        Run_SetCurrentRoom(&room, 0);
        g_ErrorState.lastError.clear();
    }
    void TearDown() override
    {
        // The current room is unset before its contents go, and the room is cleared while the
        // objects its instances belong to still exist.
        Run_SetCurrentRoom(nullptr, -1);
        room.Clear();
        WorldTest::TearDown();
    }
    CRoom room;
    std::vector<std::string> events;
};

TEST_F(RoomCommandsWorld, CreateRunsTheCreateEventAndRegistersTheInstance)
{
    CInstance* a = Command_CreateInstance(0, 4, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->i_created);
    EXPECT_EQ(Instance_Find(a->id), a);
    EXPECT_EQ(room.active.count, 1);
    EXPECT_EQ(events, std::vector<std::string>{"0:" + std::to_string(a->id)});
    CInstance* b = Command_CreateInstanceDepth(0, 0, 0, -10);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(room.active.head, b);  // smaller depth first
    EXPECT_GT(b->id, a->id);
}

TEST_F(RoomCommandsWorld, MissingObjectsAreReportedAndCreateNothing)
{
    const int32_t missing[] = {99, -1, -4, 100000};
    for (int32_t object : missing) {
        // Cleared for each index, so that a message left by the case before cannot satisfy the
        // check.
        g_ErrorState.lastError.clear();
        EXPECT_EQ(Command_CreateInstance(object, 0, 0), nullptr) << object;
        EXPECT_NE(g_ErrorState.lastError.find("\nCreating instance for non-existing object: " + std::to_string(object) + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(room.active.count, 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(RoomCommandsWorld, DestroyRunsTheDestroyEventOnceAndOnlyMarks)
{
    CInstance* a = Command_CreateInstance(0, 0, 0);
    events.clear();
    Command_DestroyInstance(a);
    // The instance is already marked by the first call, so this one must not run the event again.
    Command_DestroyInstance(a);
    EXPECT_EQ(events, std::vector<std::string>{"1:" + std::to_string(a->id)});
    EXPECT_TRUE(a->markedForDestruction);
    EXPECT_EQ(room.active.count, 1);  // removed by the next removal pass
    Room_RemoveMarkedInstances(&room);
    EXPECT_EQ(room.active.count, 0);
}

TEST_F(RoomCommandsWorld, ChangeToTheSameObjectDoesNothing)
{
    CInstance* a = Command_CreateInstance(0, 0, 0);
    events.clear();
    Command_ChangeInstance(a, 0, true);
    EXPECT_TRUE(events.empty());
    // The target is checked before any event runs: a missing object leaves an error but no destroy
    // event.
    Command_ChangeInstance(a, 42, true);
    EXPECT_NE(g_ErrorState.lastError.find("Asking to change into non-existing object: 42"), std::string::npos);
    EXPECT_TRUE(events.empty());
    Command_ChangeInstance(a, 1, true);
    EXPECT_EQ(events, std::vector<std::string>{"1:" + std::to_string(a->id)});  // obj1 has no create handler
    EXPECT_EQ(a->objectIndex, 1);
}

}  // namespace
