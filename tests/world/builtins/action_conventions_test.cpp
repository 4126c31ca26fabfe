// The action family's shared rules: comparison codes, value comparison of
// texts and numbers, the keypad directions, the dice, the health bar's
// colour table and the particle slots.
#include <gtest/gtest.h>

#include "core/random.h"
#include "world/builtins/action_builtins.h"

namespace {

// Code 1 asks for less and 2 for greater, and both refuse equal values. The rows with 0, 7 and -1
// test equality, so an unknown code acts like 0.
TEST(ActionConventions, OperationCodesCompareThePropertyWithTheArgument)
{
    struct {
        double property, argument;
        int32_t operation;
        bool expected;
    } cases[] = {{2, 3, 1, true}, {3, 3, 1, false}, {4, 3, 2, true}, {3, 3, 2, false},
                 {3, 3, 0, true}, {3, 4, 0, false}, {3, 3, 7, true}, {3, 4, -1, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Action_Compare(c.property, c.argument, c.operation), c.expected)
            << c.property << " op " << c.operation << " " << c.argument;
}

TEST(ActionConventions, ValuesOfOneKindCompare)
{
    RValue abc = RValue_String("abc"), abd = RValue_String("abd"), high = RValue_String("\xC3\xA9");
    RValue one = RValue_Real(1), two = RValue_Int32(2), twoReal = RValue_Real(2);
    EXPECT_TRUE(Action_CompareValues(&abc, &abd, 1));
    EXPECT_TRUE(Action_CompareValues(&abd, &abc, 2));
    EXPECT_TRUE(Action_CompareValues(&abc, &abc, 0));
    EXPECT_TRUE(Action_CompareValues(&abc, &abc, 3));
    EXPECT_TRUE(Action_CompareValues(&abc, &abc, 4));
    // Bytes compare unsigned: a byte above 0x7F sorts after ASCII.
    EXPECT_TRUE(Action_CompareValues(&high, &abc, 2));
    EXPECT_TRUE(Action_CompareValues(&one, &twoReal, 1));
    EXPECT_TRUE(Action_CompareValues(&twoReal, &one, 4));
    EXPECT_FALSE(Action_CompareValues(&one, &twoReal, 9));
    RValue twoInt = RValue_Int32(2);
    EXPECT_TRUE(Action_CompareValues(&two, &twoInt, 0));
    RValue_Clear(&abc);
    RValue_Clear(&abd);
    RValue_Clear(&high);
}

TEST(ActionConventions, KeypadPositionsGiveTheirDirections)
{
    // Index 0 is the lower left key and the rows go upward, with degrees counted counterclockwise
    // from the right: 0 gives 225 and 7 gives 90. The centre, index 4, has no direction of its own
    // and gives 0 like index 5.
    const float expected[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(Action_KeypadDirection(i), expected[i]) << i;
}

TEST(ActionConventions, DiceOfOneSideOrLessAlwaysComeUp)
{
    // The fixed seed makes the hit counts below repeatable.
    Random_SetSeed(7);
    for (double sides : {1.0, 0.5, 0.0, -3.0})
        EXPECT_TRUE(Action_DiceRoll(sides)) << sides;
    // Huge side counts do not overflow the draw range.
    int hits = 0;
    for (int i = 0; i < 100; ++i)
        hits += Action_DiceRoll(1e12) ? 1 : 0;
    EXPECT_EQ(hits, 0);
    hits = 0;
    // At one chance in two, 2000 rolls centre on 1000 with a standard deviation of about 22, so
    // 850 and 1150 are wide bounds.
    for (int i = 0; i < 2000; ++i)
        hits += Action_DiceRoll(2) ? 1 : 0;
    EXPECT_GT(hits, 850);
    EXPECT_LT(hits, 1150);
}

TEST(ActionConventions, HealthBarColoursByIndex)
{
    EXPECT_EQ(Action_HealthBackColour(0), 0x000000u);
    EXPECT_EQ(Action_HealthBackColour(2), 0x808080u);
    EXPECT_EQ(Action_HealthBackColour(11), 0x0000FFu);
    EXPECT_EQ(Action_HealthBackColour(16), 0xFFFF00u);
    EXPECT_EQ(Action_HealthBackColour(17), 0x000000u);
    EXPECT_EQ(Action_HealthBackColour(-1), 0x000000u);
    // Bars 0 and 1 change colour with the level; the later ones are flat and take the background
    // colour one index lower: bar 12 matches background 11 and bar 17 background 16.
    struct {
        int32_t index;
        uint32_t zero, half, full;
    } bars[] = {{0, 0x0000FF, 0x00FFFF, 0x00FF00}, {1, 0x000000, 0x808080, 0xFFFFFF}, {2, 0x000000, 0x000000, 0x000000},
                {3, 0x808080, 0x808080, 0x808080}, {12, 0x0000FF, 0x0000FF, 0x0000FF}, {17, 0xFFFF00, 0xFFFF00, 0xFFFF00},
                {18, 0, 0, 0}, {-5, 0, 0, 0}};
    for (const auto& b : bars) {
        // No row expects the value 1, so an output left unwritten fails the test.
        uint32_t zero = 1, half = 1, full = 1;
        Action_HealthBarColours(b.index, &zero, &half, &full);
        EXPECT_EQ(zero, b.zero) << b.index;
        EXPECT_EQ(half, b.half) << b.index;
        EXPECT_EQ(full, b.full) << b.index;
    }
}

TEST(ActionConventions, ParticleSlotsStartEmptyAndOutOfRangeSlotsHoldNothing)
{
    ActionParticles_Reset();
    EXPECT_EQ(ActionParticles_System(), -1);
    // Slots 0 and 15 are the two ends of the range, and -1 and 16 lie just outside it. An empty
    // slot and an invalid one both answer -1.
    for (int32_t slot : {0, 15})
        EXPECT_EQ(ActionParticles_Type(slot), -1);
    for (int32_t slot : {-1, 16, 1000000})
        EXPECT_EQ(ActionParticles_Emitter(slot), -1);
}

}  // namespace
