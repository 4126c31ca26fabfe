// A room's instances: creation from definition records, the first-visit
// list, room_assign replacing a room with its instances, the removal pass and
// activation between the two lists.
#include <gtest/gtest.h>

#include "room_test_support.h"
#include "world_test_support.h"

namespace {

using namespace roomtest;

class RoomInstances : public worldtest::WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        MakeObject(0);
        RoomSpec a;
        a.name = "rm_a";
        a.instances = {{10, 20, 0, 100001}, {30, 40, -1, 100002}, {50, 60, 0, 100003}};
        RoomSpec b;
        b.name = "rm_empty";
        image = BuildRooms({a, b});
        Room_SetLastInstanceID(100003);
        ASSERT_TRUE(LoadRooms(image, {0, 1}));
    }
    void TearDown() override
    {
        Room_FreeAll();
        WorldTest::TearDown();
    }
    static std::vector<int32_t> Ids(const ActiveInstanceList& list)
    {
        std::vector<int32_t> ids;
        for (CInstance* at = list.head; at != nullptr; at = at->i_next)
            ids.push_back(at->id);
        return ids;
    }
    RoomImage image;
};

TEST_F(RoomInstances, AssignCreatesRecordsWithObjectsAndListsThemForTheFirstVisit)
{
    CRoom room;
    room.Assign(Room_GetTemplate(0), true);
    EXPECT_EQ(Ids(room.active), (std::vector<int32_t>{100001, 100003}));
    EXPECT_EQ(room.firstVisit, (std::vector<int32_t>{100001, 100003}));
    ASSERT_NE(Instance_Find(100003), nullptr);
    EXPECT_EQ(Instance_Find(100003)->x, 50);
    EXPECT_EQ(Instance_Find(100003)->i_creationcode, nullptr);
    room.Clear();
    EXPECT_EQ(Instance_Find(100001), nullptr);
    EXPECT_EQ(InstanceMap_Count(), 0);
}

// A damaged room with two instances of one id: clearing the room once left
// the second instance's map entry behind, pointing at a deleted instance.
TEST_F(RoomInstances, ClearingARoomWithARepeatedIdLeavesNoEntryBehind)
{
    MakeObject(1)->depth = -10;  // the second instance comes first in the room's list
    RoomSpec twice;
    twice.name = "rm_twice";
    twice.instances = {{1, 2, 0, 100005}, {3, 4, 1, 100005}};
    RoomImage twiceImage = BuildRooms({twice});
    ASSERT_TRUE(LoadRooms(twiceImage, {0}));
    CRoom room;
    room.Assign(Room_GetTemplate(0), true);
    EXPECT_EQ(InstanceMap_Count(), 2);
    room.Clear();
    EXPECT_EQ(InstanceMap_Count(), 0);
    EXPECT_EQ(Instance_Find(100005), nullptr);
}

TEST_F(RoomInstances, RecordsAddedToARoomWithoutInstancesAreCreated)
{
    CRoom* empty = Room_GetTemplate(1);
    int32_t id = empty->AddInstanceRecord(5, 6, 0);
    CRoom room;
    room.Assign(empty, true);
    EXPECT_EQ(Ids(room.active), std::vector<int32_t>{id});
    EXPECT_EQ(Instance_Find(id)->i_creationcode, nullptr);  // no other instance's code
}

TEST_F(RoomInstances, RoomAssignFreesTheInstancesOfTheReplacedRoom)
{
    ASSERT_TRUE(Room_Assign(1, 0));
    EXPECT_EQ(InstanceMap_Count(), 2);
    ASSERT_TRUE(Room_Assign(1, 0));
    EXPECT_EQ(InstanceMap_Count(), 2);  // the first copies left the map with their room
    CInstance* found = Instance_Find(100001);
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(Room_GetTemplate(1)->active.Contains(found));
}

TEST_F(RoomInstances, RemovalPassDeletesMarkedActiveInstancesOnly)
{
    CRoom room;
    room.Assign(Room_GetTemplate(0), true);
    CInstance* first = Instance_Find(100001);
    CInstance* second = Instance_Find(100003);
    first->markedForDestruction = true;
    second->markedForDestruction = true;
    second->deactivated = true;
    Room_ApplyActivation(&room);
    ASSERT_EQ(room.deactivated.count, 1);
    Room_RemoveMarkedInstances(&room);
    EXPECT_EQ(room.active.count, 0);
    EXPECT_EQ(Instance_Find(100001), nullptr);
    EXPECT_EQ(Ids(room.deactivated), std::vector<int32_t>{100003});
}

TEST_F(RoomInstances, ActivationMovesInstancesBetweenListsByDepth)
{
    CRoom room;
    const float depths[] = {5, 10, 20};
    for (float d : depths) {
        CInstance* inst = Room_CreateInstance(&room, 0, 0, 0);
        inst->SetDepth(d);
        room.active.Remove(inst);
        room.active.Insert(inst);
    }
    CInstance* moved = Room_CreateInstance(&room, 0, 0, 0);
    moved->SetDepth(10);
    room.active.Remove(moved);
    room.active.Insert(moved);
    // The flags are flipped by hand here; the activation built-ins also mark
    // the room, which is what makes the deferred point move instances.
    moved->deactivated = true;
    room.activationPending = true;
    Room_ApplyActivation(&room);
    EXPECT_EQ(room.deactivated.count, 1);
    EXPECT_EQ(room.active.count, 3);
    // Deactivating and reactivating within one phase changes nothing.
    CInstance* head = room.active.head;
    head->deactivated = true;
    head->deactivated = false;
    room.activationPending = true;
    Room_ApplyActivation(&room);
    EXPECT_EQ(room.active.head, head);
    moved->deactivated = false;
    Room_ApplyActivation(&room);
    EXPECT_EQ(room.active.count, 3) << "an unmarked room is left as it is";
    room.activationPending = true;
    Room_ApplyActivation(&room);
    std::vector<float> order;
    for (CInstance* at = room.active.head; at != nullptr; at = at->i_next)
        order.push_back(at->depth);
    EXPECT_EQ(order, (std::vector<float>{5, 10, 10, 20}));
    EXPECT_EQ(room.active.tail->i_prev, moved);  // behind the other depth-10 instance
}

}  // namespace
