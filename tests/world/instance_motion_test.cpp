// Instance motion and bounding boxes: speeds, directions, friction and
// gravity checked against an independent float32 model in Python, the box
// rules of both rounding modes, and values that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "motion_test_support.h"
#include "world/motion_phase.h"

namespace {

using motiontest::MotionWorld;

// Motion is checked in two ways: against replies of a script, and against values worked out by
// hand. For the script, cases go out as lines of text and its replies are read back in the same
// order, with Numbers turning a reply into doubles. Numbers stops at the first token it cannot
// read, so a damaged reply gives a shorter vector and fails the comparison. The remaining tests
// set up instances directly and read their fields, boxes and hit tests, up to a full motion phase
// over a room.
std::vector<double> Numbers(const std::string& line)
{
    std::istringstream in(line);
    std::vector<double> v;
    for (double d; in >> d;)
        v.push_back(d);
    return v;
}

TEST_F(MotionWorld, SpeedsAndDirectionsMatchTheFloat32Model)
{
    // The values stay text so that the script and std::stof start from the same decimals. The rows
    // cover rest, the axes, and parts so small that they barely turn the direction.
    const char* hv[][2] = {{"3", "-4"}, {"0", "0"}, {"0", "5"}, {"0", "-5"}, {"1", "1"}, {"-2.5", "0.1"},
                           {"0.00001", "3"}, {"7", "-7"}, {"-1", "-0.3333"}, {"1e-6", "-1e-6"}};
    // Several directions lie outside 0 to 360, some by more than a full turn.
    const char* ds[][2] = {{"90", "2"}, {"45", "1"}, {"30", "3.7"}, {"180", "1"}, {"270", "5"},
                           {"359.99", "1"}, {"-30", "2"}, {"720", "3"}, {"123.456", "0.75"}, {"-725.5", "1.5"}, {"-0.00001", "2"}};
    // The columns are direction, speed, friction, gravity, gravity direction and number of steps.
    const char* falls[] = {"30 4 0.3 0.5 270 12", "0 3 -0.25 0 270 6", "200 0.3 0.5 0 270 3", "80 2 0.1 0.7 300 15"};
    std::ostringstream cases;
    for (auto& c : hv)
        cases << "hv " << c[0] << " " << c[1] << "\n";
    for (auto& c : ds)
        cases << "ds " << c[0] << " " << c[1] << "\n";
    for (auto& c : falls)
        cases << "fall " << c << "\n";
    // One run of the script answers the whole batch, so the loops below must read in the order the
    // cases were written: hv, ds, fall.
    std::istringstream expected(motiontest::RunOracleScript("motion_oracle.py", cases.str()));
    std::string line;
    for (auto& c : hv) {
        ASSERT_TRUE(std::getline(expected, line)) << "python3 did not run";
        CInstance* i = Spawn(0, 0, 0);
        i->SetHSpeed(std::stof(c[0]));
        i->SetVSpeed(std::stof(c[1]));
        // Widening a float to double is exact, so this comparison allows no rounding difference
        // from the model.
        EXPECT_EQ(Numbers(line), (std::vector<double>{i->direction, i->speed})) << "hv " << c[0] << " " << c[1];
    }
    for (auto& c : ds) {
        ASSERT_TRUE(std::getline(expected, line));
        CInstance* i = Spawn(0, 0, 0);
        i->SetDirection(std::stof(c[0]));
        i->SetSpeed(std::stof(c[1]));
        EXPECT_EQ(Numbers(line), (std::vector<double>{i->direction, i->hspeed, i->vspeed})) << "ds " << c[0] << " " << c[1];
    }
    for (const char* c : falls) {
        ASSERT_TRUE(std::getline(expected, line));
        std::istringstream in(c);
        float dir, spd, fr, gr, gd;
        int steps;
        in >> dir >> spd >> fr >> gr >> gd >> steps;
        CInstance* i = Spawn(0, 0, 0);
        i->SetDirection(dir);
        i->SetSpeed(spd);
        i->friction = fr;
        i->gravity = gr;
        i->gravityDirection = gd;
        std::vector<double> got;
        for (int s = 0; s < steps; ++s) {
            // Friction and gravity act before the move, so the position already uses the changed
            // speed. Swapping the two would shift the path by a step.
            i->ApplyFrictionAndGravity();
            // The sum is formed in double and rounded to float once, when it is stored.
            i->SetPosition(static_cast<float>(static_cast<double>(i->x) + i->hspeed),
                           static_cast<float>(static_cast<double>(i->y) + i->vspeed));
            // Four numbers per step go on one reply line, so a fall of 12 steps compares 48
            // values.
            for (float v : {i->x, i->y, i->speed, i->direction})
                got.push_back(v);
        }
        EXPECT_EQ(Numbers(line), got) << "fall " << c;
    }
}

TEST_F(MotionWorld, StatedMotionCases)
{
    CInstance* i = Spawn(0, 0, 0);
    i->SetHSpeed(3);
    i->SetVSpeed(-4);
    // y grows downwards, so (3, -4) points up and to the right: the angle is atan2(4, 3), about
    // 53.13, and the length is 5.
    EXPECT_FLOAT_EQ(i->direction, 53.130100f);
    EXPECT_EQ(i->speed, 5.0f);
    i->SetDirection(90);
    i->SetSpeed(2);
    // Exactly zero is required, although the cosine of a rounded right angle leaves a tiny
    // remainder.
    EXPECT_EQ(i->hspeed, 0.0f);
    EXPECT_EQ(i->vspeed, -2.0f);
    i->SetDirection(-30);
    EXPECT_EQ(i->direction, 330.0f);
    i->SetDirection(720);
    // Two full turns end at 0, not 360: the upper end is outside the range.
    EXPECT_EQ(i->direction, 0.0f);
    // Friction larger than the speed stops in one step; negative friction speeds up.
    i->SetSpeed(0.3f);
    i->friction = 0.5f;
    // 0.3 - 0.5 is below zero; the speed stops at 0 instead of reversing the motion.
    i->ApplyFrictionAndGravity();
    EXPECT_EQ(i->speed, 0.0f);
    i->SetSpeed(1);
    i->friction = -0.5f;
    i->ApplyFrictionAndGravity();
    EXPECT_EQ(i->speed, 1.5f);
    // Alarm 12 does not exist.
    i->SetAlarm(12, 5);
    // The set on a missing alarm is ignored, and reading it gives -1.
    EXPECT_EQ(i->GetAlarm(12), -1);
}

TEST_F(MotionWorld, ValuesThatAreNotFiniteBecomeZeroAndHugeDirectionsEnd)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    for (float bad : {inf, -inf, nan}) {
        CInstance* i = Spawn(0, 10, 10);
        i->SetDirection(bad);
        EXPECT_EQ(i->direction, 0.0f);
        i->SetSpeed(bad);
        EXPECT_EQ(i->speed, 0.0f);
        i->SetHSpeed(bad);
        i->SetVSpeed(bad);
        EXPECT_EQ(i->hspeed, 0.0f);
        EXPECT_EQ(i->vspeed, 0.0f);
        i->AddMotion(bad, 3);
        i->AddMotion(45, bad);
        // AddMotion is held to finite results here, not to particular values.
        EXPECT_TRUE(std::isfinite(i->hspeed) && std::isfinite(i->vspeed) && std::isfinite(i->direction));
    }
    CInstance* i = Spawn(0, 0, 0);
    // Neighbouring floats near 1e30 are far more than 360 apart.
    i->SetDirection(1e30f);  // stepping by 360 would never change such a value
    EXPECT_GE(i->direction, 0.0f);
    EXPECT_LT(i->direction, 360.0f);
    i->SetDirection(-3e38f);
    EXPECT_GE(i->direction, 0.0f);
    EXPECT_LT(i->direction, 360.0f);
}

TEST_F(MotionWorld, BoundingBoxRules)
{
    DefineSprite(1, 32, 32, 16, 16);
    CInstance* i = Spawn(0, 100, 50, 1);
    i->ComputeBoundingBox();
    // The origin is the sprite's middle: 100 - 16 = 84 on the left and 100 + 16 - 1 = 115 on the
    // right, as the last pixel is included.
    EXPECT_EQ(i->bboxLeft, 84);
    EXPECT_EQ(i->bboxRight, 115);
    EXPECT_EQ(i->bboxTop, 34);
    EXPECT_EQ(i->bboxBottom, 65);
    // Mirrored: left and right swapped before the final subtraction.
    i->SetImageXScale(-1);
    i->ComputeBoundingBox();
    EXPECT_LE(i->bboxLeft, i->bboxRight);
    // With the origin in the middle, mirroring gives back the same box.
    EXPECT_EQ(i->bboxLeft, 84);
    EXPECT_EQ(i->bboxRight, 115);
    // Edges at .5: ties to even without the tree, truncation with it.
    struct Case {
        float x;
        bool tree;
        int32_t left;
    } cases[] = {{26.5f, false, 10}, {26.5f, true, 10}, {27.5f, false, 12}, {27.5f, true, 11}};
    // The left edge is x - 16. 10.5 gives 10 in both modes, while 11.5 rounds to the even 12 but
    // truncates to 11, so the rows with 27.5 tell the modes apart.
    for (const Case& c : cases) {
        Collision_SetTreeOption(c.tree);
        CInstance* j = Spawn(0, c.x, 0, 1);
        j->ComputeBoundingBox();
        EXPECT_EQ(j->bboxLeft, c.left) << c.x << " tree " << c.tree;
    }
    // The option outlives the loop, so it is put back before the boxes below are computed.
    Collision_SetTreeOption(false);
    // Without a sprite the box is the truncated position.
    CInstance* p = Spawn(0, 10.7f, 3.2f);
    p->ComputeBoundingBox();
    EXPECT_EQ(p->bboxLeft, 10);
    EXPECT_EQ(p->bboxRight, 10);
    EXPECT_EQ(p->bboxTop, 3);
    // Without a sprite a rectangle over the position still hits, but a point does not, even at the
    // position itself.
    EXPECT_TRUE(p->CollisionRectangle(9, 2, 11, 4, false));
    EXPECT_FALSE(p->CollisionPoint(10, 3, false));
    // Rotated by 90 degrees a 32 x 16 box becomes 16 x 32.
    DefineSprite(2, 32, 16, 0, 0);
    CInstance* r = Spawn(0, 100, 100, 2);
    r->SetImageAngle(90);
    r->ComputeBoundingBox();
    // Both bounds are included in the box, hence the + 1.
    EXPECT_EQ(r->bboxRight - r->bboxLeft + 1, 16);
    EXPECT_EQ(r->bboxBottom - r->bboxTop + 1, 32);
}

TEST_F(MotionWorld, PointTestIsHalfOpenAndPreciseTestsUseTheMask)
{
    CSprite* sprite = DefineSprite(1, 10, 10, 0, 0, true);
    CInstance* i = Spawn(0, 20, 20, 1);
    EXPECT_TRUE(i->CollisionPoint(20, 20, true));
    // The box covers pixels 20 to 29, and a point hits up to but not including 30.
    EXPECT_TRUE(i->CollisionPoint(29.9f, 29.9f, false));
    EXPECT_FALSE(i->CollisionPoint(30, 25, false));
    // Without masks the box decides; with a mask solid in its left half,
    // precise tests ask the mask and others still the box.
    EXPECT_TRUE(i->CollisionPoint(27, 25, true));
    // One byte per pixel, row after row. Columns 0 to 4 are solid, which is x 20 to 24 for the
    // instance at 20.
    CollisionMask mask;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            mask.bytes.push_back(x < 5 ? 1 : 0);
    sprite->masks = {mask};
    sprite->masksBuilt = true;
    EXPECT_TRUE(i->CollisionPoint(22, 25, true));
    EXPECT_FALSE(i->CollisionPoint(27, 25, true));
    EXPECT_TRUE(i->CollisionPoint(27, 25, false));
    // x 26 to 28 meets columns 6 to 8, which are empty. Starting at 24 takes in column 4, which is
    // solid.
    EXPECT_FALSE(i->CollisionRectangle(26, 21, 28, 28, true));
    EXPECT_TRUE(i->CollisionRectangle(24, 21, 28, 28, true));
}

TEST_F(MotionWorld, MotionPhaseMovesAndMarksOnlyWhatChanges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float hspeed, vspeed, speed, direction, friction, gravity, x;
        // Friction comes off before the move: 2 - 0.5 = 1.5, so x goes from 5 to 6.5. Gravity from
        // rest pulls down by 1 in the same phase, from 10 to 11. An x that is not a number is
        // expected to be marked as moved even without speed.
        float endX, endY;  // from (x, 10)
        bool moved;
    } cases[] = {
        {"at rest", 0, 0, 0, 0, 0, 0, 5, 5, 10, false},
        {"friction at rest", 0, 0, 0, 0, 1, 0, 5, 5, 10, false},
        {"horizontal speed", 2, 0, 2, 0, 0, 0, 5, 7, 10, true},
        {"vertical speed", 0, -1.5f, 1.5f, 90, 0, 0, 5, 5, 8.5f, true},
        {"friction slows", 2, 0, 2, 0, 0.5f, 0, 5, 6.5f, 10, true},
        {"gravity from rest", 0, 0, 0, 0, 0, 1, 5, 5, 11, true},
        {"no position", 0, 0, 0, 0, 0, 0, nan, nan, 10, true},
    };
    std::vector<CInstance*> made;
    for (const Case& c : cases) {
        CInstance* inst = Spawn(0, c.x, 10);
        // The fields are written directly, because the setters would recalculate the related ones
        // and change the row's starting state.
        inst->hspeed = c.hspeed;
        inst->vspeed = c.vspeed;
        inst->speed = c.speed;
        inst->direction = c.direction;
        inst->friction = c.friction;
        inst->gravity = c.gravity;
        // Cleared last, so that a mark found afterwards comes from the phase.
        inst->moved = false;
        made.push_back(inst);
    }
    HandleMotionPhase(room);
    // made and cases share the index, as one instance was spawned per row in order.
    for (size_t i = 0; i < made.size(); ++i) {
        const Case& c = cases[i];
        // NaN is unequal even to itself, so it needs its own check.
        if (std::isnan(c.endX))
            EXPECT_TRUE(std::isnan(made[i]->x)) << c.name;
        else
            EXPECT_FLOAT_EQ(made[i]->x, c.endX) << c.name;
        EXPECT_FLOAT_EQ(made[i]->y, c.endY) << c.name;
        EXPECT_EQ(made[i]->moved, c.moved) << c.name;
    }
}

}  // namespace
