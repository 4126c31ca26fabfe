// The input row of the platform back end: the keyboard built-ins reach the
// installed row, and without one (or after it is taken back) the null row
// answers as a machine with no devices and queues nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/builtins/input_builtins.h"
#include "input/gamepad_backend.h"
#include "input/input_backend.h"
#include "script/builtins_test_util.h"

using namespace builtin_test;

namespace {

constexpr int kNumLockKey = 144;

// A keyboard whose Num Lock toggle and held keys the test sets; pushed
// key events are recorded as "+vk" / "-vk", toggles set as "lock=0|1".
struct FakeKeyboard {
    bool numLock = false;
    int held = -1;
    std::vector<std::string> pushed;
};
FakeKeyboard s_fakeKeyboard;

bool FakePushKey(int32_t vk, bool down)
{
    s_fakeKeyboard.pushed.push_back((down ? "+" : "-") + std::to_string(vk));
    return true;
}
bool FakeKeyDirect(int32_t vk) { return vk == s_fakeKeyboard.held; }
bool FakeNumLock() { return s_fakeKeyboard.numLock; }
void FakeSetNumLock(bool on)
{
    s_fakeKeyboard.numLock = on;
    s_fakeKeyboard.pushed.push_back(on ? "lock=1" : "lock=0");
}

class InputBackendTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Input_RegisterKeyboardMouseFunctions();
        s_fakeKeyboard = FakeKeyboard();
    }
    void TearDown() override
    {
        Input_SetBackend(nullptr);
        BuiltinTest::TearDown();
    }
    static InputBackend FakeRow()
    {
        InputBackend row = Input_Backend();
        row.name = "fake";
        row.pushKey = FakePushKey;
        row.keyDirect = FakeKeyDirect;
        row.numLock = FakeNumLock;
        row.setNumLock = FakeSetNumLock;
        return row;
    }
};

TEST_F(InputBackendTest, KeyboardBuiltinsGoThroughTheInstalledRow)
{
    static const InputBackend row = FakeRow();
    Input_SetBackend(&row);
    EXPECT_STREQ(Input_Backend().name, "fake");

    CallReal("keyboard_key_press", {Num(65.4)});
    CallReal("keyboard_key_release", {Num(65)});
    EXPECT_EQ(s_fakeKeyboard.pushed, (std::vector<std::string>{"+65", "-65"}));

    s_fakeKeyboard.held = 66;
    EXPECT_EQ(CallReal("keyboard_check_direct", {Num(66)}), 1);
    EXPECT_EQ(CallReal("keyboard_check_direct", {Num(65)}), 0);

    // Num Lock: on reads 1 unless the key itself is held; setting it to the
    // state it has queues nothing, to the other state one press and release
    // and sets the toggle.
    struct Case {
        bool on;
        int held;
        double set;
        double expectedGet;
        std::vector<std::string> expectedPushed;
    };
    const Case cases[] = {
        {true, -1, 1, 1, {}},
        {true, kNumLockKey, 0, 0, {"+144", "-144", "lock=0"}},
        {false, -1, 0, 0, {}},
        {false, -1, 1, 0, {"+144", "-144", "lock=1"}},
    };
    for (const Case& c : cases) {
        s_fakeKeyboard.numLock = c.on;
        s_fakeKeyboard.held = c.held;
        s_fakeKeyboard.pushed.clear();
        EXPECT_EQ(CallReal("keyboard_get_numlock", {}), c.expectedGet) << c.on << " " << c.held;
        CallReal("keyboard_set_numlock", {Num(c.set)});
        EXPECT_EQ(s_fakeKeyboard.pushed, c.expectedPushed) << c.on << " " << c.set;
    }
}

TEST_F(InputBackendTest, NullRowHasNoDevicesAndQueuesNothing)
{
    static const InputBackend row = FakeRow();
    Input_SetBackend(&row);
    Input_SetBackend(nullptr);
    EXPECT_STREQ(Input_Backend().name, "null");

    CallReal("keyboard_key_press", {Num(65)});
    CallReal("keyboard_set_numlock", {Num(1)});
    EXPECT_TRUE(s_fakeKeyboard.pushed.empty());
    EXPECT_EQ(CallReal("keyboard_check_direct", {Num(65)}), 0);
    EXPECT_EQ(CallReal("keyboard_get_numlock", {}), 0);

    // No cursor: the latched position stays; no joystick: the record is cleared.
    int32_t x = 7, y = 9;
    Input_Backend().cursorPosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    LegacyJoystickState joystick;
    joystick.axes = 3;
    EXPECT_FALSE(Input_ReadJoystick(0, &joystick));
    EXPECT_EQ(joystick.axes, 0);
    EXPECT_FALSE(Input_Backend().startGamepads());
    EXPECT_EQ(Input_Backend().gamepads.readController, nullptr);
}

// What each row has started, in order: "events" and "pads".
std::vector<std::string> s_startedParts;

bool FakeStartEvents()
{
    s_startedParts.push_back("events");
    return true;
}
bool FakeStartPads()
{
    s_startedParts.push_back("pads");
    return false;
}

InputBackend StartingRow(bool onFirstUse)
{
    InputBackend row = Input_Backend();
    row.name = "starting";
    row.start = FakeStartEvents;
    row.pushKey = FakePushKey;
    row.keyDirect = FakeKeyDirect;
    row.numLock = FakeNumLock;
    row.startGamepads = FakeStartPads;
    row.startOnFirstUse = onFirstUse;
    return row;
}

// A row started on first use starts its events only for a synthetic key
// (reading keys starts nothing) and its devices only for a pad or joystick
// query; the ordinary row starts both at start-up.
TEST_F(InputBackendTest, RowOnFirstUseStartsEachPartWhenTheGameFirstUsesIt)
{
    Input_RegisterGamepadFunctions();
    Input_RegisterJoystickFunctions();
    static const InputBackend eager = StartingRow(false);
    static const InputBackend onFirstUse = StartingRow(true);

    s_startedParts.clear();
    Input_SetBackend(&eager);
    Input_Start();
    Input_StartGamepads();
    EXPECT_EQ(s_startedParts, (std::vector<std::string>{"events", "pads"}));
    CallReal("keyboard_key_press", {Num(65)});
    CallReal("gamepad_get_device_count", {});
    EXPECT_EQ(s_startedParts.size(), 2u);

    s_startedParts.clear();
    s_fakeKeyboard.pushed.clear();
    Input_SetBackend(&onFirstUse);
    Input_Start();
    Input_StartGamepads();
    CallReal("keyboard_check_direct", {Num(65)});
    CallReal("keyboard_get_numlock", {});
    EXPECT_TRUE(s_startedParts.empty());
    CallReal("keyboard_key_press", {Num(65)});
    CallReal("keyboard_key_release", {Num(65)});
    EXPECT_EQ(s_startedParts, (std::vector<std::string>{"events"}));
    EXPECT_EQ(s_fakeKeyboard.pushed, (std::vector<std::string>{"+65", "-65"}));

    // Each kind of pad or joystick query is a first use of the devices.
    struct Query {
        const char* name;
        int argc;
    };
    const Query queries[] = {
        {"gamepad_is_supported", 0},
        {"gamepad_get_device_count", 0},
        {"gamepad_is_connected", 1},
        {"gamepad_set_axis_deadzone", 2},
        {"joystick_exists", 1},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        s_startedParts.clear();
        Input_SetBackend(&onFirstUse);
        Input_StartGamepads();
        EXPECT_TRUE(s_startedParts.empty());
        for (int call = 0; call < 2; ++call) {
            if (q.argc == 0)
                CallReal(q.name, {});
            else if (q.argc == 1)
                CallReal(q.name, {Num(0)});
            else
                CallReal(q.name, {Num(0), Num(0.5)});
        }
        EXPECT_EQ(s_startedParts, (std::vector<std::string>{"pads"}));
    }
    Gamepad_Shutdown();
}

}  // namespace
