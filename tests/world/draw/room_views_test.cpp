// Views following their object: borders, speeds, rooms smaller than the
// view, targets by instance id, and the view regions and port scale the
// update leaves for mouse mapping.
#include <gtest/gtest.h>

#include "graphics/surfaces.h"
#include "graphics/window_scaling.h"
#include "world/draw/room_draw.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/room.h"
#include "world/world_setup.h"

namespace {

// Fixture with one instance of object 0 in a 2000 x 1000 room and a 300 x 200 view 0 that follows
// that object. Each test changes a few fields, calls Room_FollowViews once or more and reads back
// the view, the window's view regions or the port scale.
class RoomViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        World_FreeAll();
        Object_Init();
        Object_Insert(new CObject(0));
        Object_LinkParents();
        target = new CInstance(400, 300, 100001, 0, true);
        InstanceMap_Add(target);
        room.active.Insert(target);
        room.width = 2000;
        room.height = 1000;
        room.viewsEnabled = true;
        RoomView& v = room.views[0];
        v.visible = true;
        v.object = 0;
        v.xview = 0;
        v.yview = 0;
        v.wview = 300;
        v.hview = 200;
        GR_AppSurface() = AppSurfaceState();
        GR_AppSurface().width = 640;
        GR_AppSurface().height = 480;
        // Region and surface state is global, so it is reset here to keep one test's regions from
        // showing up in the next.
        GR_Window_ResetViewRegions();
    }
    void TearDown() override
    {
        // The room is a fixture member and outlives this call, so the target leaves its active
        // list before the world is torn down.
        room.active.Remove(target);
        World_FreeAll();
    }
    RoomView& View() { return room.views[0]; }

    CRoom room;
    CInstance* target = nullptr;
};

TEST_F(RoomViews, BordersAndSpeeds)
{
    // With a 300 wide view, passing the right border gives 400 + 32 - 300 = 132 and passing the
    // left gives 100 - 32 = 68. A border of 200 exceeds half the view, so the target is centred:
    // 400 - 150 = 250. Speed -1 jumps the whole way, while 5 covers only 5 of the 132. The last
    // two cases would reach -22 and 1731 but are held to 0 and 2000 - 300 = 1700.
    struct Case {
        const char* name;
        int hborder, hspeed;
        float targetX, startX, expected;
    } cases[] = {
        {"inside the borders stays", 32, -1, 150, 0, 0},
        {"past the right border follows at once", 32, -1, 400, 0, 132},
        {"past the left border", 32, -1, 100, 90, 68},
        {"borders wider than half the view centre", 200, -1, 400, 0, 250},
        {"speed 0 keeps the view still", 32, 0, 400, 0, 0},
        {"speed 5 moves 5 a step", 32, 5, 400, 0, 5},
        {"never left of the room", 32, -1, 10, 100, 0},
        {"never right of the room", 32, -1, 1999, 0, 1700},
    };
    for (const Case& c : cases) {
        View().hborder = c.hborder;
        View().hspeed = c.hspeed;
        // The update writes its result back to xview, so each case sets its own start.
        View().xview = c.startX;
        target->x = c.targetX;
        Room_FollowViews(&room);
        EXPECT_EQ(View().xview, c.expected) << c.name;
    }
}

TEST_F(RoomViews, ViewWiderThanTheRoomEndsLeftOfIt)
{
    room.width = 640;
    View().wview = 800;
    target->x = 100;
    Room_FollowViews(&room);
    // Both room limits cannot hold here; the right one wins, giving 640 - 800 = -160 rather than
    // 0.
    EXPECT_EQ(View().xview, -160);
}

TEST_F(RoomViews, TargetByIdAndNoTarget)
{
    View().object = 100001;
    target->x = 1000;
    Room_FollowViews(&room);
    // The border and speed are left at their defaults: 1000 + 32 - 300 = 732.
    EXPECT_EQ(View().xview, 732);
    // A target marked for destruction no longer moves the view.
    target->markedForDestruction = true;
    // Following the target here would give 1232, so an unchanged 732 shows it was ignored.
    target->x = 1500;
    Room_FollowViews(&room);
    EXPECT_EQ(View().xview, 732);
    // Cleared so that only the missing object can keep the view still.
    target->markedForDestruction = false;
    View().object = 5;  // no such object
    Room_FollowViews(&room);
    EXPECT_EQ(View().xview, 732);
}

TEST_F(RoomViews, RegionsAndPortScale)
{
    View().object = -1;
    View().xport = 0;
    View().wport = 320;
    View().hport = 240;
    RoomView& second = room.views[1];
    second.visible = true;
    second.xport = 320;
    second.wport = 320;
    second.hport = 240;
    Room_FollowViews(&room);
    EXPECT_TRUE(GR_Window_GetViewRegion(0)->inUse);
    EXPECT_TRUE(GR_Window_GetViewRegion(1)->inUse);
    EXPECT_FALSE(GR_Window_GetViewRegion(2)->inUse);
    // The two ports together span 640 x 240 of the 640 x 480 surface, hence 640 / 640 = 1 and 480
    // / 240 = 2.
    EXPECT_EQ(GR_PortScale().x, 1.0f);
    EXPECT_EQ(GR_PortScale().y, 2.0f);
    // Views on but none visible: the ports keep scale 1.
    View().visible = false;
    second.visible = false;
    Room_FollowViews(&room);
    EXPECT_EQ(GR_PortScale().x, 1.0f);
    EXPECT_EQ(GR_PortScale().y, 1.0f);
    // Views off: the regions go out of use.
    View().visible = true;
    // View 0 is visible again, so only the room's switch can take its region out of use.
    room.viewsEnabled = false;
    Room_FollowViews(&room);
    EXPECT_FALSE(GR_Window_GetViewRegion(0)->inUse);
}

}  // namespace
