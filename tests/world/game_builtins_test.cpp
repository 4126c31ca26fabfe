// Game family built-ins called as scripts call them: geometry tables, motion
// and snapping, activation by object and region, planners with missing
// paths, and bad input that must give an error rather than a crash.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/random.h"
#include "motion_test_support.h"
#include "world/activation.h"
#include "world/builtins/game_builtins.h"
#include "world/collision_queries.h"
#include "world/motion_planning.h"
#include "world/path.h"

namespace {

using motiontest::MotionWorld;
// Built-ins are driven through the signature scripts use: result, self, other, argument count and
// argument array. Call packs plain doubles into RValues and returns the numeric result, so
// geometry can be checked from a table. For motion and activation the outcome is read back from
// the spawned instances, the room's lists and the queries. The planner test looks at the recorded
// fatal errors as well as the results.
typedef void (*TBuiltin)(RValue*, CInstance*, CInstance*, int, RValue*);

// The result starts at 0, so a built-in that writes nothing looks the same as one that returns 0.
// A test that must tell them apart passes its own RValue, as the planner test does.
double Call(TBuiltin f, std::vector<double> args, CInstance* self = nullptr, CInstance* other = nullptr)
{
    std::vector<RValue> v;
    for (double d : args)
        v.push_back(RValue_Real(d));
    RValue result = RValue_Real(0);
    f(&result, self, other, static_cast<int>(v.size()), v.data());
    return result.val;
}

TEST_F(MotionWorld, GeometryTable)
{
    // The point or rectangle under test comes first in args, then the shape. The rectangle tests
    // give 0 for outside, 1 for wholly inside and 2 for partial overlap; sharing just the edge x =
    // 10 gives 2. The circle's rim counts as inside: (3, 4) is exactly 5 from the centre, (3,
    // 4.01) slightly more. A rectangle that surrounds the shape gives 2 against a rectangle but 0
    // against a triangle.
    struct Case {
        TBuiltin f;
        std::vector<double> args;
        double expected;
    } cases[] = {
        {F_PointInRectangle, {5, 5, 0, 0, 10, 10}, 1},
        {F_PointInRectangle, {10, 10, 0, 0, 10, 10}, 1},
        {F_PointInRectangle, {5, 5, 10, 10, 0, 0}, 0},  // corners are not reordered
        {F_PointInCircle, {3, 4, 0, 0, 5}, 1},
        {F_PointInCircle, {3, 4.01, 0, 0, 5}, 0},
        {F_PointInTriangle, {0, 0, 0, 0, 10, 0, 0, 10}, 1},    // vertex 1
        {F_PointInTriangle, {10, 0, 0, 0, 10, 0, 0, 10}, 0},   // vertex 2
        {F_PointInTriangle, {5, 5, 0, 0, 10, 0, 0, 10}, 0},    // on the far edge
        {F_PointInTriangle, {2, 2, 0, 0, 10, 0, 0, 10}, 1},
        {F_RectangleInRectangle, {0, 0, 10, 10, 0, 0, 10, 10}, 1},
        {F_RectangleInRectangle, {0, 0, 10, 10, 10, 0, 20, 10}, 2},
        {F_RectangleInRectangle, {0, 0, 10, 10, 11, 0, 20, 10}, 0},
        {F_RectangleInRectangle, {-5, -5, 30, 30, 0, 0, 10, 10}, 2},
        {F_RectangleInTriangle, {0, 0, 100, 100, 40, 40, 60, 40, 50, 60}, 0},
        {F_RectangleInTriangle, {1, 1, 2, 2, 0, 0, 100, 0, 0, 100}, 1},
        {F_RectangleInTriangle, {-5, -5, 2, 2, 0, 0, 100, 0, 0, 100}, 2},
        {F_RectangleInCircle, {-1, -1, 1, 1, 0, 0, 5}, 1},
        {F_RectangleInCircle, {0, 0, 10, 10, 0, 0, 5}, 2},
        {F_RectangleInCircle, {6, 6, 10, 10, 0, 0, 5}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Call(c.f, c.args), c.expected) << c.args[0] << "," << c.args[1] << " .. " << c.args.size();
}

TEST_F(MotionWorld, SnappingWrappingAndMotionBuiltins)
{
    room->width = 100;
    room->height = 80;
    CInstance* i = Spawn(0, 48, 16);
    // 48 is one and a half steps of 32 and goes to 64. A step of 0 leaves that axis alone, so y
    // keeps 16.
    Call(F_MoveSnap, {32, 0}, i);
    EXPECT_EQ(i->x, 64);
    EXPECT_EQ(i->y, 16);
    EXPECT_EQ(Call(F_PlaceSnapped, {32, 16}, i), 1);
    // The test for being on the grid has a tolerance: 0.0005 off still counts as snapped.
    i->SetPosition(64.0005f, 16);
    EXPECT_EQ(Call(F_PlaceSnapped, {32, 16}, i), 1);
    // One pixel outside on two sides: -1 + 100 = 99 and 81 - 80 = 1.
    i->SetPosition(-1, 81);
    Call(F_MoveWrap, {1, 1, 0}, i);
    EXPECT_EQ(i->x, 99);
    EXPECT_EQ(i->y, 1);
    // Direction 90 points up and y grows downwards, so vspeed is negative.
    Call(F_MotionSet, {90, 2}, i);
    EXPECT_EQ(i->vspeed, -2);
    Call(F_MotionAdd, {0, 2}, i);
    EXPECT_EQ(i->hspeed, 2);
    // Parts of 2 and -2 give the root of 8, narrowed to float because the exact comparison would
    // fail against the double.
    EXPECT_EQ(i->speed, static_cast<float>(std::sqrt(8.0)));
    // The wrap left the instance at (99, 1), so (99, 50) lies straight below it, which is
    // direction 270. The earlier motion is replaced, not added to.
    Call(F_MoveTowardsPoint, {99, 50, 3}, i);
    EXPECT_EQ(i->direction, 270);
    EXPECT_EQ(i->speed, 3);
}

TEST_F(MotionWorld, MoveRandomWithoutSpreadOrFreePlaceKeepsGoing)
{
    // A box exactly as wide and high as the room: no spread on either axis.
    room->width = 32;
    room->height = 32;
    DefineSprite(1, 32, 32);
    CInstance* i = Spawn(0, 5, 5, 1);
    // Room size minus box size is 32 - 32 = 0, which leaves 0 as the one possible position on both
    // axes.
    Call(F_MoveRandom, {0, 0}, i);
    EXPECT_EQ(i->x, 0);
    EXPECT_EQ(i->y, 0);
    // No free place anywhere: the instance stays after its tries.
    room->width = 200;
    room->height = 200;
    CInstance* wall = Spawn(0, -1000, -1000, 2);
    // At (-1000, -1000) a box of 4000 x 4000 covers the whole 200 x 200 room.
    DefineSprite(2, 4000, 4000);
    wall->solid = true;
    wall->MarkMoved();
    i->SetPosition(7, 9);
    Call(F_MoveRandom, {8, 8}, i);
    // 7 and 9 are not multiples of 8, so the failed search has not even snapped the position.
    EXPECT_EQ(i->x, 7);
    EXPECT_EQ(i->y, 9);
}

TEST_F(MotionWorld, ActivationByObjectAndRegion)
{
    MakeObject(0);
    MakeObject(1, 0);
    CInstance* a = Spawn(0, 10, 10);
    CInstance* b = Spawn(1, 50, 50);
    CInstance* c = Spawn(1, 200, 200);
    Call(F_InstanceDeactivateObject, {0}, a);
    EXPECT_TRUE(a->deactivated && b->deactivated && c->deactivated);  // descendants too
    EXPECT_EQ(Command_InstanceNumber(TARGET_ALL), 0);
    // The region is left, top, width, height. It takes in (10, 10) and (50, 50) but not (200,
    // 200).
    Call(F_InstanceActivateRegion, {0, 0, 60, 60, 1});
    EXPECT_FALSE(a->deactivated);
    EXPECT_FALSE(b->deactivated);
    EXPECT_TRUE(c->deactivated);
    EXPECT_EQ(Command_InstanceNumber(TARGET_ALL), 2);
    Call(F_InstanceActivateAll, {});
    // Outside the region goes, the caller stays with notme; the edge counts as inside.
    Call(F_InstanceDeactivateRegion, {0, 0, 50, 50, 0, 1}, c);
    EXPECT_FALSE(a->deactivated);
    EXPECT_FALSE(b->deactivated);
    EXPECT_FALSE(c->deactivated);
    Call(F_InstanceDeactivateAll, {1}, a);
    EXPECT_FALSE(a->deactivated);
    EXPECT_TRUE(b->deactivated && c->deactivated);
    // Queries in the same step already skip them; the room moves them after the phase.
    EXPECT_EQ(Command_InstanceNearest(200, 200, TARGET_ALL), a);
    // The flags change at once, but instances move between the room's lists here. The two counted
    // are b and c.
    Room_ApplyActivation(room);
    EXPECT_EQ(room->deactivated.count, 2);
    // Object 1 covers b and c; a was kept active by notme, which makes three.
    Call(F_InstanceActivateObject, {1});
    Room_ApplyActivation(room);
    EXPECT_EQ(room->active.count, 3);
    EXPECT_TRUE(Activation_Queue().empty());
}

TEST_F(MotionWorld, PlannersAndGridsReportBadArgumentsWithoutCrashing)
{
    Path_FreeAll();
    MPGrid_FreeAll();
    CInstance* i = Spawn(0, 0, 0);
    // 7 is a marker: it shows that the failing call did not write the result.
    RValue result = RValue_Real(7);
    std::vector<RValue> args = {RValue_Real(3), RValue_Real(10), RValue_Real(10), RValue_Real(2), RValue_Real(1)};
    F_MpLinearPath(&result, i, nullptr, 5, args.data());
    EXPECT_EQ(result.val, 7);  // left untouched
    // This must be an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(worldtest::FatalErrors().empty());
    EXPECT_NE(worldtest::FatalErrors().back().find("Trying to assign to a non-existing path."), std::string::npos);
    // Without clearing, the old error would satisfy the check after the grid call.
    worldtest::FatalErrors().clear();
    // The fifth argument, the cell width, is 0. The next grid has valid cells but would need 1e18
    // of them, and is refused too.
    EXPECT_EQ(Call(F_MpGridCreate, {0, 0, 10, 10, 0, 16}), -1);
    EXPECT_FALSE(worldtest::FatalErrors().empty());
    EXPECT_EQ(Call(F_MpGridCreate, {0, 0, 1e9, 1e9, 1, 1}), -1);
    EXPECT_EQ(Call(F_MpGridGetCell, {5, 0, 0}), -1);
    Path_FreeAll();
}

}  // namespace
