// The keyboard and mouse checks over the frame-side marks, and the input
// rows of the interaction and gamepad families in registration order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/builtins/input_builtins.h"
#include "input/input_module.h"
#include "input/input_state.h"
#include "script/function_registry.h"

namespace {

TEST(InputChecks, KeyboardNoKeyAnyKeyAndRange)
{
    IO_Init();
    IO_Update();  // the first update only synchronises the two sides
    // A reference, so the results of later updates are visible through it without fetching the
    // frame again.
    const InputState& f = IO_Frame();
    EXPECT_TRUE(IO_KeyboardCheck(f.keyDown, 0));
    EXPECT_FALSE(IO_KeyboardCheck(f.keyDown, 1));
    // The keys go down one update apart, so after the second update 65 is merely held while 66 is
    // both held and newly pressed.
    IO_OnKeyDown(65, false);
    IO_Update();
    IO_OnKeyDown(66, false);
    IO_Update();
    struct Case {
        int32_t key;
        bool down, pressed;
    } cases[] = {{0, false, false}, {1, true, true}, {65, true, false}, {66, true, true},
                 {67, false, false}, {256, false, false}, {-1, false, false}};
    // Key 0 asks for no key and key 1 for any key, so 0 turns false as soon as something is down.
    // Codes outside the range, 256 and -1, must answer false.
    for (const Case& c : cases) {
        EXPECT_EQ(IO_KeyboardCheck(f.keyDown, c.key), c.down) << c.key;
        EXPECT_EQ(IO_KeyboardCheck(f.keyPressed, c.key), c.pressed) << c.key;
    }
}

TEST(InputChecks, MouseNoneAnyAndButtons)
{
    IO_Init();
    IO_Update();
    // Points into the frame state, so the checks after the next update read fresh marks through
    // the same pointer.
    uint8_t* down = IO_Frame().mouse[0].down;
    EXPECT_TRUE(IO_CheckMouseButton(down, 0));
    EXPECT_FALSE(IO_CheckMouseButton(down, -1));
    IO_OnMouseDown(2, 0, 0);
    IO_Update();
    EXPECT_FALSE(IO_CheckMouseButton(down, 0));  // mb_none while the right button is held
    // For the mouse -1 asks for any button and 0 for none, unlike the keyboard, where any is 1.
    EXPECT_TRUE(IO_CheckMouseButton(down, -1));
    EXPECT_TRUE(IO_CheckMouseButton(down, 2));
    EXPECT_FALSE(IO_CheckMouseButton(down, 1));
    EXPECT_FALSE(IO_CheckMouseButton(down, 4));
}

// The flag is widened to int so that a failed comparison prints a plain number instead of a
// character.
struct Row {
    std::string name;
    int32_t args;
    int flag;
};

// Returns the rows a registrar appends. The marker is added first and the index it yields is where
// reading starts; since "__mark" is not among the expected rows, that index is the slot after the
// marker. Earlier registrations are thereby left out.
std::vector<Row> Registered(void (*registrar)())
{
    int32_t first = Function_Add("__mark", nullptr, 0, 0);
    registrar();
    std::vector<Row> rows;
    // The loop has no upper bound: it ends at the first index for which the name stays null, which
    // is why name is reset on each turn.
    for (int32_t i = first;; ++i) {
        const char* name = nullptr;
        int32_t args = 0;
        uint8_t flag = 0;
        Function_GetEntry(i, &name, nullptr, &args, &flag);
        if (name == nullptr)
            break;
        rows.push_back({name, args, flag});
    }
    return rows;
}

// Flattens the rows into one text, so a single comparison covers names, order, argument counts and
// flags. Each row is followed by a space, so the expected text ends with one too.
std::string Describe(const std::vector<Row>& rows)
{
    std::string text;
    for (const Row& r : rows)
        text += r.name + "(" + std::to_string(r.args) + "," + std::to_string(r.flag) + ") ";
    return text;
}

TEST(InputRegistration, RowsInFamilyOrderWithCountsAndFlags)
{
    EXPECT_EQ(Describe(Registered([] {
                  Input_RegisterKeyboardMouseFunctions();
                  Input_RegisterJoystickFunctions();
                  Input_RegisterGeneralFunctions();
              })),
              "keyboard_get_numlock(0,0) keyboard_set_numlock(1,0) keyboard_key_press(1,0) keyboard_key_release(1,0) "
              "keyboard_set_map(2,0) keyboard_get_map(1,0) keyboard_unset_map(0,0) keyboard_check(1,0) "
              "keyboard_check_pressed(1,0) keyboard_check_released(1,0) keyboard_check_direct(1,0) "
              "mouse_check_button(1,0) mouse_check_button_pressed(1,0) mouse_check_button_released(1,0) "
              "mouse_wheel_up(0,0) mouse_wheel_down(0,0) joystick_exists(1,0) joystick_direction(1,0) "
              "joystick_name(1,0) joystick_axes(1,0) joystick_buttons(1,0) joystick_has_pov(1,0) "
              "joystick_check_button(2,0) joystick_xpos(1,0) joystick_ypos(1,0) joystick_zpos(1,0) "
              "joystick_rpos(1,0) joystick_upos(1,0) joystick_vpos(1,0) joystick_pov(1,0) keyboard_clear(1,0) "
              "mouse_clear(1,0) io_clear(0,0) io_handle(0,0) device_mouse_dbclick_enable(0,0) keyboard_wait(0,0) "
              "mouse_wait(0,0) browser_input_capture(1,0) gpio_set(2,0) gpio_clear(1,0) gpio_get(1,0) "
              "gpio_set_mode(2,0) F_GPIO_Set_Function(2,0) ");
    std::vector<Row> pads = Registered(Input_RegisterGamepadFunctions);
    // Stops the test on a wrong count, because front() and back() below need a list that is not
    // empty.
    ASSERT_EQ(pads.size(), 18u);
    for (const Row& r : pads)
        EXPECT_EQ(r.flag, 1) << r.name;
    EXPECT_EQ(pads.front().name, "gamepad_is_supported");
    EXPECT_EQ(pads.back().name, "gamepad_set_colour");
}

}  // namespace
