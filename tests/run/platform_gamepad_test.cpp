// Gamepads through SDL virtual devices: a virtual game controller fills a
// controller slot and a virtual joystick a joystick slot; the gp_* mapping,
// threshold, dead zone, hats, triggers and the connection events with their
// maps are read back through the gamepad built-ins.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/hook_table.h"
#include "input/gamepad.h"
#include "input/gamepad_backend.h"
#include "input/builtins/input_builtins.h"
#include "input/input_backend.h"
#include "platform/sdl2/gamepad_sdl.h"
#include "platform/sdl2/input_backend_sdl.h"
#include "platform/sdl2/window_sdl.h"
#include "run/modules.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Attaches virtual devices, feeds them input and checks what a script would read, by calling the
// built-ins through the function registry. Two paths meet in the fixture. Attaching or detaching a
// device and pumping the window runs the device-change hook, whose event maps end up as text in
// s_events. Input set on a virtual device reaches the pads when Frame updates SDL and then the
// gamepads. The hooks, back end and function registry are process-wide, so SetUp and TearDown must
// stay paired.
std::vector<std::string> s_events;  // "<event_type> <pad_index>"

// Gives the value under a key of an event map as text. A missing map or key gives an empty string,
// and a number is cut to an integer, so a pad index of 4.0 reads "4". The key is a string value
// made here, so it is freed after the lookup.
std::string MapText(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_Lookup(map);
    RValue k = RValue_String(key);
    DsMapEntry* e = m != nullptr ? m->Find(&k) : nullptr;
    std::string text;
    if (e != nullptr)
        text = RValue_Kind(e->value) == VALUE_STRING ? RValue_GetString(&e->value) : std::to_string(static_cast<int>(e->value.val));
    RValue_Free(&k);
    return text;
}

// The map is the receiver's to destroy, so both fields are copied out first.
void CaptureEvent(int32_t map)
{
    s_events.push_back(MapText(map, "event_type") + " " + MapText(map, "pad_index"));
    DsMap_Destroy(map);
}

// Walks the registry from entry 0 until an entry leaves the name null, which marks the end, and
// gives -1 for an unknown name. n starts at null in each round, so an old name cannot hide the
// end.
int Index(const char* name)
{
    for (int32_t i = 0;; ++i) {
        const char* n = nullptr;
        Function_GetEntry(i, &n, nullptr, nullptr, nullptr);
        if (n == nullptr)
            return -1;
        if (std::string(n) == name)
            return i;
    }
}

// Calls a built-in by its script name with real arguments and gives back the number in its result.
// The functions are registered on the first call and once per process, because the static flag
// outlives each test's fixture.
double Call(const char* name, std::vector<double> values)
{
    static bool registered = false;
    if (!registered) {
        Input_RegisterGamepadFunctions();
        Input_RegisterJoystickFunctions();
        registered = true;
    }
    TBuiltinFunction f = nullptr;
    Function_GetEntry(Index(name), nullptr, &f, nullptr, nullptr);
    std::vector<RValue> args;
    for (double v : values)
        args.push_back(RValue_Real(v));
    RValue result = RValue_Real(0);
    f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    double out = result.val;
    RValue_Free(&result);
    return out;
}

class Gamepads : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GamepadSDL_Init()) << SDL_GetError();
        Modules_Install();
        s_events.clear();
        Hooks_Set(g_GamepadHooks, &GamepadHooks::postEvent, CaptureEvent, "gamepad");
        WindowHooks hooks;
        hooks.deviceChange = Gamepad_DeviceChange;
        Hooks_Install(Window_Hooks(), hooks, "window");
        Input_SetBackend(InputSDL_Backend());
        Input_StartGamepads();
    }
    // Undoes SetUp with the devices going first: handles are closed, devices detached, and the
    // removals pumped while the hooks and the gamepad records still exist. Lost events this adds
    // to s_events are dropped by the next SetUp.
    void TearDown() override
    {
        for (SDL_Joystick* j : opened)
            SDL_JoystickClose(j);
        // Device indices move as devices go, so detach from the end.
        for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
            if (SDL_JoystickIsVirtual(i))
                SDL_JoystickDetachVirtual(i);
        Pump();
        Gamepad_Shutdown();
        GamepadSDL_Shutdown();
        Hooks_Reset(Window_Hooks());
        Hooks_ResetField(g_GamepadHooks, &GamepadHooks::postEvent);
        Input_SetBackend(nullptr);
    }

    // Attaches a virtual device; returns its device index.
    int Attach(SDL_JoystickType type, int axes, int buttons, int hats)
    {
        int device = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        EXPECT_GE(device, 0) << SDL_GetError();
        // The pump handles SDL's device-added event before the method returns, so a test can check
        // s_events without a Frame.
        Pump();
        return device;
    }
    // SDL needs an open joystick to set virtual input on. The handle is kept in opened so that
    // TearDown closes it.
    SDL_Joystick* Open(int device)
    {
        SDL_Joystick* j = SDL_JoystickOpen(device);
        opened.push_back(j);
        return j;
    }
    static void Pump() { Window_PumpEvents(); }
    // The SDL state reaches the pads at the next update.
    static void Frame()
    {
        // SDL holds virtual input back until SDL_JoystickUpdate applies it, so this must come
        // before the pads read their state.
        SDL_JoystickUpdate();
        Gamepad_Update();
    }

    std::vector<SDL_Joystick*> opened;
};

TEST_F(Gamepads, TableHasControllerAndJoystickSlots)
{
    EXPECT_EQ(Call("gamepad_get_device_count", {}), 12);
    EXPECT_EQ(Call("gamepad_is_supported", {}), 1);
    EXPECT_EQ(Call("gamepad_is_connected", {0}), 0);
    EXPECT_EQ(Call("gamepad_is_connected", {-1}), 0);
    EXPECT_EQ(Call("gamepad_is_connected", {12}), 0);
}

TEST_F(Gamepads, VirtualControllerMapsButtonsTriggersAndSticks)
{
    int device = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_EQ(s_events, std::vector<std::string>{"gamepad discovered 0"});
    SDL_Joystick* j = Open(device);
    Frame();
    EXPECT_EQ(Call("gamepad_is_connected", {0}), 1);
    // Six SDL axes give four here, since the two triggers count as buttons.
    EXPECT_EQ(Call("gamepad_button_count", {0}), 16);
    EXPECT_EQ(Call("gamepad_axis_count", {0}), 4);

    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 32767);  // pushed down
    Frame();
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_FACE2}), 1);
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, GP_FACE2}), 1);
    EXPECT_EQ(Call("gamepad_button_check", {0, 13}), 1);  // raw bit of B
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_FACE1}), 0);
    EXPECT_FLOAT_EQ(Call("gamepad_button_value", {0, GP_SHOULDERLB}), 255.0f / 256.0f);
    EXPECT_GT(Call("gamepad_axis_value", {0, GP_AXISLV}), 0.99);
    // Nothing changes before this frame: the press edge lasts one update while the level stays.
    Frame();
    EXPECT_EQ(Call("gamepad_button_check_pressed", {0, GP_FACE2}), 0);
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_FACE2}), 1);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_B, 0);
    Frame();
    EXPECT_EQ(Call("gamepad_button_check_released", {0, GP_FACE2}), 1);

    // Threshold against a trigger of 0.6 and 0.4 (a virtual trigger's raw
    // axis spans the whole range, which SDL halves into 0..32767).
    for (auto [raw, expect] : std::vector<std::pair<int, int>>{{6600, 1}, {-6600, 0}}) {
        // Worked out: (6600 + 32768) / 2 = 19684, or 0.6 of 32767, is above the threshold of 0.5;
        // (-6600 + 32768) / 2 = 13084, or 0.4, is below it.
        SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, static_cast<Sint16>(raw));
        Frame();
        EXPECT_EQ(Call("gamepad_button_check", {0, GP_SHOULDERLB}), expect) << raw;
    }
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    Frame();
    EXPECT_EQ(Call("gamepad_button_check", {0, GP_AXISLH}), 1);  // not a button: reads button 0, d-pad up
}

TEST_F(Gamepads, DeadZoneAndThresholdSetters)
{
    int device = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* j = Open(device);
    Call("gamepad_set_axis_deadzone", {0, 0.2});
    EXPECT_FLOAT_EQ(Call("gamepad_get_axis_deadzone", {0}), 0.2f);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(0.6 * 32768));
    Frame();
    // The range outside the dead zone is stretched back to 0..1: (0.6 - 0.2) / (1 - 0.2) = 0.5.
    EXPECT_NEAR(Call("gamepad_axis_value", {0, GP_AXISLH}), 0.5, 1e-4);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(-0.1 * 32768));
    Frame();
    EXPECT_EQ(Call("gamepad_axis_value", {0, GP_AXISLH}), 0);
    Error_ResetState();
    g_ErrorState.headless = true;
    // 1.5 is refused: the old threshold of 0.5 stays and the message is left in lastError.
    Call("gamepad_set_button_threshold", {0, 1.5});
    EXPECT_FLOAT_EQ(Call("gamepad_get_button_threshold", {0}), 0.5f);
    EXPECT_NE(g_ErrorState.lastError.find("Button threshold is outside the accepted range"), std::string::npos);
    Error_ResetState();
}

TEST_F(Gamepads, VirtualJoystickHatsAndRawButtons)
{
    int device = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 20, 1);
    SDL_Joystick* j = Open(device);
    Frame();
    EXPECT_EQ(s_events, std::vector<std::string>{"gamepad discovered 4"});
    // The counts are those of the slot, not the device's own 20 buttons and 6 axes.
    EXPECT_EQ(Call("gamepad_button_count", {4}), 128);
    EXPECT_EQ(Call("gamepad_axis_count", {4}), 40);
    EXPECT_EQ(Call("gamepad_axis_value", {4, 32}), 0);  // hat centred
    EXPECT_EQ(Call("gamepad_axis_value", {4, 33}), 0);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHTUP);
    SDL_JoystickSetVirtualButton(j, 0, 1);
    Frame();
    EXPECT_EQ(Call("gamepad_button_check", {4, GP_PADU}), 1);
    EXPECT_EQ(Call("gamepad_button_check", {4, GP_PADR}), 1);
    EXPECT_EQ(Call("gamepad_button_check", {4, GP_PADL}), 0);
    EXPECT_EQ(Call("gamepad_button_check", {4, GP_FACE1}), 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_LEFT);
    Frame();
    // The first hat also shows as axes 32 and 33, beyond the device's own six; left is -1 on axis
    // 32.
    EXPECT_NEAR(Call("gamepad_axis_value", {4, 32}), -1.0, 1e-5);
    EXPECT_EQ(Call("gamepad_button_check", {4, GP_PADL}), 1);
}

TEST_F(Gamepads, UnplugPostsLostAndTheRecordIsReusedForTheNextDevice)
{
    int first = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    Frame();
    ASSERT_EQ(s_events, (std::vector<std::string>{"gamepad discovered 4", "gamepad discovered 5"}));
    s_events.clear();
    // Marks the record of slot 4 with a setting unlike the default 0.5, so that its survival shows
    // the record was reused rather than rebuilt.
    Call("gamepad_set_button_threshold", {4, 0.25});
    SDL_JoystickDetachVirtual(first);
    Pump();
    EXPECT_EQ(s_events, std::vector<std::string>{"gamepad lost 4"});
    EXPECT_EQ(Call("gamepad_is_connected", {4}), 0);
    s_events.clear();
    // Slot 5 is still taken; the new device gets the freed slot 4 and not the next unused one.
    Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0);
    EXPECT_EQ(s_events, std::vector<std::string>{"gamepad discovered 4"});
    EXPECT_FLOAT_EQ(Call("gamepad_get_button_threshold", {4}), 0.25f);
}

// The legacy functions count joysticks and buttons from 1, and with no joystick the direction and
// hat read as centred, 101 and -1. They need no Gamepad_Update: SDL_JoystickUpdate alone is enough
// for them to see new input.
TEST_F(Gamepads, LegacyJoystickFunctionsReadTheFirstJoystick)
{
    EXPECT_EQ(Call("joystick_exists", {1}), 0);
    EXPECT_EQ(Call("joystick_direction", {1}), 101);
    EXPECT_EQ(Call("joystick_pov", {1}), -1);
    int device = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 6, 10, 1);
    SDL_Joystick* j = Open(device);
    SDL_JoystickUpdate();
    EXPECT_EQ(Call("joystick_exists", {1}), 1);
    EXPECT_EQ(Call("joystick_exists", {2}), 0);
    EXPECT_EQ(Call("joystick_axes", {1}), 6);
    EXPECT_EQ(Call("joystick_buttons", {1}), 10);
    EXPECT_EQ(Call("joystick_has_pov", {1}), 1);
    EXPECT_EQ(Call("joystick_direction", {1}), 101);  // centred
    EXPECT_EQ(Call("joystick_pov", {1}), -1);
    SDL_JoystickSetVirtualAxis(j, 0, -32768);
    SDL_JoystickSetVirtualAxis(j, 1, -32768);
    SDL_JoystickSetVirtualButton(j, 2, 1);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_RIGHT);
    SDL_JoystickUpdate();
    EXPECT_EQ(Call("joystick_direction", {1}), 103);  // up-left
    EXPECT_NEAR(Call("joystick_xpos", {1}), -1.0, 1e-9);
    // Script button 3 is SDL button 2, the one held; button 33 is beyond the device's ten and
    // reads 0.
    EXPECT_EQ(Call("joystick_check_button", {1, 3}), 1);
    EXPECT_EQ(Call("joystick_check_button", {1, 2}), 0);
    EXPECT_EQ(Call("joystick_check_button", {1, 33}), 0);
    EXPECT_EQ(Call("joystick_pov", {1}), 90);
}

}  // namespace
