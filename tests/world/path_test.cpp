// Paths: straight and smooth polylines, closed paths, positions by distance,
// the PATH chunk reader with bad counts, and instances following paths with
// each end action and speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "motion_test_support.h"
#include "world/path.h"

namespace {

using motiontest::MotionWorld;

// Kind 0 joins the points by straight segments. Each point is x, y and speed, and the precision is
// fixed at 4 because the straight cases do not vary it.
CPath Straight(std::vector<PathPoint> points, bool closed)
{
    CPath p;
    p.SetLoaded(0, closed, 4, std::move(points));
    return p;
}

TEST(Path, StraightAndClosedPositions)
{
    CPath open = Straight({{0, 0, 100}, {100, 0, 50}}, false);
    // Positions run from 0 to 1 over the path's length: half of 100 is x 50, and the speed halfway
    // between 100 and 50 is 75.
    PathPosition at = open.GetPosition(0.5f);
    EXPECT_EQ(at.x, 50);
    EXPECT_EQ(at.y, 0);
    EXPECT_EQ(at.speed, 75);
    CPath closed = Straight({{0, 0, 100}, {100, 0, 50}}, true);
    // Closing adds the way back to the first point, so the length doubles to 200 and position 0.5
    // now falls on the second point, with that point's own speed of 50.
    EXPECT_EQ(closed.GetLength(), 200);
    at = closed.GetPosition(0.5f);
    EXPECT_EQ(at.x, 100);
    EXPECT_EQ(at.speed, 50);
    CPath slow = Straight({{0, 0, 50}, {100, 0, 50}}, false);
    EXPECT_EQ(slow.GetLength(), 100);
    // Point speeds are percentages: covering 100 units at 50 percent takes 100 / 0.5 = 200.
    EXPECT_EQ(slow.GetTime(), 200);
    CPath tri = Straight({{0, 0, 100}, {30, 0, 100}, {30, 40, 100}}, true);
    // The three corners plus a repeat of the first one; the sides 30, 40 and 50 add up to 120.
    ASSERT_EQ(tri.Computed().size(), 4u);
    EXPECT_EQ(tri.Computed()[3].x, 0);
    EXPECT_EQ(tri.GetLength(), 120);
    // Ends and the empty path.
    EXPECT_EQ(open.GetPosition(-1).x, 0);
    // Positions outside 0 to 1 are held at the ends, so 2 gives the last point and does not run on
    // past it.
    EXPECT_EQ(open.GetPosition(2).x, 100);
    CPath empty;
    empty.Init();
    EXPECT_EQ(empty.GetPosition(0.5f).speed, 100);
}

TEST(Path, SmoothPathsFollowTheCornerCurves)
{
    CPath p;
    p.SetLoaded(1, false, 4, {{0, 0, 100}, {100, 100, 100}, {200, 0, 100}});
    const auto& c = p.Computed();
    ASSERT_GE(c.size(), 3u);
    EXPECT_EQ(c.front().x, 0);
    EXPECT_EQ(c.back().x, 200);
    // The corner curve passes through (P0 + 6 P1 + P2) / 8.
    bool through = false;
    // Exact comparison works here: (0 + 600 + 200) / 8 = 100 and (0 + 600 + 0) / 8 = 75 have no
    // rounding in a float.
    for (const auto& q : c)
        through = through || (q.x == 100 && q.y == 75);
    EXPECT_TRUE(through);
    CPath closed0;
    closed0.SetLoaded(1, true, 0, {{0, 0, 100}, {100, 0, 100}, {0, 100, 100}});
    EXPECT_TRUE(closed0.Computed().empty());
    // A loaded precision beyond the setter's range is kept but recursion stays bounded.
    CPath deep;
    deep.SetLoaded(1, false, 1 << 30, {{0, 0, 100}, {1e6f, 1e6f, 100}, {2e6f, 0, 100}});
    EXPECT_LE(deep.Computed().size(), 260u);
}

TEST(Path, SettersAndPoints)
{
    CPath p;
    p.Init();
    p.SetPrecision(12);
    // The setter holds the precision within 0 to 8, unlike SetLoaded, which keeps the number it is
    // given.
    EXPECT_EQ(p.Precision(), 8);
    p.SetPrecision(-1);
    EXPECT_EQ(p.Precision(), 0);
    p.SetKind(2);
    EXPECT_EQ(p.Kind(), 0);
    p.AddPoint(5, 6, 100);
    p.Reverse();
    // Reversing a single point must leave it in place.
    EXPECT_EQ(p.GetPoint(0).x, 5);
    // An index past the last point reads as a point at 0 and does not reach outside the list.
    EXPECT_EQ(p.GetPoint(7).x, 0);
    p.InsertPoint(5, 1, 1, 1);  // past the end: nothing
    EXPECT_EQ(p.PointCount(), 1);
}

// Builds a small image holding one path entry and the chunk payload that refers to it. The entry
// states pointCount as given, even when fewer points follow, which is how the bad counts are made.
std::vector<uint8_t> PathChunkImage(int32_t pointCount, uint32_t* payload, uint32_t* length)
{
    std::vector<uint8_t> b(8, 0);
    auto u32 = [&](uint32_t v) {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        b.insert(b.end(), p, p + 4);
    };
    uint32_t name = static_cast<uint32_t>(b.size());
    for (char ch : std::string("pth_a"))
        b.push_back(static_cast<uint8_t>(ch));
    b.push_back(0);
    // The name ends at byte 14, so two zeros bring the entry to offset 16, a multiple of 4.
    while (b.size() % 4 != 0)
        b.push_back(0);
    uint32_t entry = static_cast<uint32_t>(b.size());
    // The entry holds the name's offset, kind 0, closed 1, precision 4 and the point count,
    // followed by the points.
    u32(name);
    u32(0);
    u32(1);
    u32(4);
    u32(static_cast<uint32_t>(pointCount));
    // At most three points are written. With a count of 4 the points start at byte 36 and would
    // need to reach 84, but the image ends at 80, so the reader has to refuse it.
    for (int32_t i = 0; i < std::max(pointCount, 0) && i < 3; ++i) {
        float v[3] = {static_cast<float>(i * 10), 0, 100};
        for (float f : v) {
            uint32_t w;
            std::memcpy(&w, &f, 4);
            u32(w);
        }
    }
    *payload = static_cast<uint32_t>(b.size());
    // The payload is the number of paths and then the offset of each entry from the start of the
    // image.
    u32(1);
    u32(entry);
    *length = 8;
    return b;
}

TEST(Path, ChunkReaderRefusesBadPointCounts)
{
    struct Case {
        int32_t count;
        bool ok;
    } cases[] = {{3, true}, {0, true}, {-1, false}, {4, false}, {INT32_MAX, false}};
    for (const Case& c : cases) {
        uint32_t payload = 0, length = 0;
        std::vector<uint8_t> image = PathChunkImage(c.count, &payload, &length);
        std::string error;
        // The reader gets the whole image beside the payload, since the entry and name offsets
        // count from the image's start.
        EXPECT_EQ(Path_Load(image.data() + payload, length, image.data(), static_cast<uint32_t>(image.size()), &error), c.ok)
            << c.count;
        if (c.ok) {
            ASSERT_TRUE(Path_Exists(0));
            EXPECT_EQ(Path_Get(0)->PointCount(), c.count);
            EXPECT_STREQ(Path_GetName(0), "pth_a");
            // The next index is 1 in both good cases, although the first one already added a path:
            // loading replaces the table and does not append to it.
            EXPECT_EQ(Path_Add(), 1);
            EXPECT_STREQ(Path_GetName(1), "__newpath1");
        } else {
            EXPECT_NE(error.find("point count"), std::string::npos) << error;
        }
    }
    Path_FreeAll();
}

class PathFollow : public MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        Path_FreeAll();
        index = Path_Add();
        // The open path is 100 long at speed 100 percent, so a follower's speed of 30 moves its
        // position by 0.3 a step.
        Path_Get(index)->SetClosed(false);
        Path_Get(index)->AddPoint(0, 0, 100);
        Path_Get(index)->AddPoint(100, 0, 100);
    }
    void TearDown() override
    {
        Path_FreeAll();
        MotionWorld::TearDown();
    }
    int32_t index = -1;
};

TEST_F(PathFollow, EndActionsAndSpeeds)
{
    struct Case {
        int32_t action;
        float speed;
        int steps;
        float x, position, pathSpeed;
        int32_t pathIndexAfter;
        // How many of the steps report that an end was reached.
        int ends;
    } cases[] = {
        {0, 30, 4, 100, 1, 30, -1, 1},         // stop at the end
        {1, 30, 4, 20, 0.2f, 30, 0, 1},        // restart from the start
        {2, 30, 4, 120, 0.2f, 30, 0, 1},       // continue: the origin moves by the path's span
        {3, 30, 4, 80, 0.8f, -30, 0, 1},       // reverse
        {0, -25, 2, 50, 0.5f, -25, 0, 0},      // backwards from the end
        {7, 60, 2, 100, 1, 60, -1, 1},         // an unknown action stops
    };
    // Four steps of 0.3 make 1.2. Stopping holds 1, restarting and continuing carry 0.2 over, and
    // reversing folds back to 0.8 with the speed negated.
    for (const Case& c : cases) {
        CInstance* i = Spawn(0, 500, 500);
        // The path is not relative here, so the spawn place of 500, 500 must not show in the
        // expected x.
        i->StartPath(index, c.speed, 1, 0, false, c.action);
        int ends = 0;
        for (int s = 0; s < c.steps; ++s)
            ends += i->AdvancePath() ? 1 : 0;
        EXPECT_FLOAT_EQ(i->x, c.x) << "action " << c.action;
        EXPECT_FLOAT_EQ(i->pathPosition, c.position) << "action " << c.action;
        EXPECT_EQ(i->pathSpeed, c.pathSpeed) << "action " << c.action;
        EXPECT_EQ(i->pathIndex, c.pathIndexAfter) << "action " << c.action;
        EXPECT_EQ(ends, c.ends) << "action " << c.action;
        // Speeds read 0 on a path while the direction follows the travel.
        EXPECT_EQ(i->speed, 0);
        EXPECT_EQ(i->hspeed, 0);
    }
}

TEST_F(PathFollow, RelativeRotatedScaledAndFailedStarts)
{
    CInstance* i = Spawn(0, 50, 50);
    i->StartPath(index, 10, 2, 90, true, 0);
    // The step is 10 / 100 / 2 = 0.05, which is 5 along the path, 10 after scaling, and so 10 up
    // from y 50.
    i->AdvancePath();
    // Scale 2 halves the position step; orientation 90 turns right into up.
    EXPECT_NEAR(i->x, 50, 1e-4);
    EXPECT_NEAR(i->y, 40, 1e-4);
    EXPECT_NEAR(i->direction, 90, 1e-4);
    // The instance is still on a path from the start above, so a failed start must also take it
    // off that path.
    i->StartPath(99, 10, 1, 0, true, 0);
    EXPECT_EQ(i->pathIndex, -1);
    int32_t empty = Path_Add();
    // A path without points has no length to travel, so the start is refused.
    i->StartPath(empty, 10, 1, 0, true, 0);
    EXPECT_EQ(i->pathIndex, -1);
    i->StartPath(index, 10, -1, 0, true, 0);
    EXPECT_EQ(i->pathIndex, -1);
    // A path deleted under a follower stops moving it.
    i->StartPath(index, 10, 1, 0, true, 0);
    Path_Delete(index);
    EXPECT_FALSE(i->AdvancePath());
}

}  // namespace
