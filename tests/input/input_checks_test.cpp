// The keyboard and mouse checks over the frame-side marks.
#include <gtest/gtest.h>

#include "input/builtins/input_builtins.h"
#include "input/input_module.h"
#include "input/input_state.h"

namespace {

TEST(InputChecks, KeyboardNoKeyAnyKeyAndRange)
{
    IO_Init();
    IO_Update();  // the first update only synchronises the two sides
    // Bound by reference, so the loop at the end sees the state after the last update.
    const InputState& f = IO_Frame();
    EXPECT_TRUE(IO_KeyboardCheck(f.keyDown, 0));
    EXPECT_FALSE(IO_KeyboardCheck(f.keyDown, 1));
    // The update between the two key events separates held from pressed: 65 has lost its pressed
    // mark by the time 66 gets one.
    IO_OnKeyDown(65, false);
    IO_Update();
    IO_OnKeyDown(66, false);
    IO_Update();
    struct Case {
        int32_t key;
        bool down, pressed;
    } cases[] = {{0, false, false}, {1, true, true}, {65, true, false}, {66, true, true},
                 {67, false, false}, {256, false, false}, {-1, false, false}};
    // With two keys down, "no key" (0) is false and "any key" (1) is true in both arrays; 67 was
    // never touched.
    for (const Case& c : cases) {
        EXPECT_EQ(IO_KeyboardCheck(f.keyDown, c.key), c.down) << c.key;
        EXPECT_EQ(IO_KeyboardCheck(f.keyPressed, c.key), c.pressed) << c.key;
    }
}

TEST(InputChecks, MouseNoneAnyAndButtons)
{
    IO_Init();
    IO_Update();
    uint8_t* down = IO_Frame().mouse[0].down;
    EXPECT_TRUE(IO_CheckMouseButton(down, 0));
    EXPECT_FALSE(IO_CheckMouseButton(down, -1));
    // Button 2 alone goes down, so any (-1) and 2 answer true, while none (0), 1 and 4 answer
    // false.
    IO_OnMouseDown(2, 0, 0);
    IO_Update();
    EXPECT_FALSE(IO_CheckMouseButton(down, 0));  // mb_none while the right button is held
    EXPECT_TRUE(IO_CheckMouseButton(down, -1));
    EXPECT_TRUE(IO_CheckMouseButton(down, 2));
    EXPECT_FALSE(IO_CheckMouseButton(down, 1));
    EXPECT_FALSE(IO_CheckMouseButton(down, 4));
}

}  // namespace
