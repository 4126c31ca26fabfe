// Gamepads as scripts see them: a table of CGamepad records, each with the
// current and previous button and axis values of its device, so presses and
// releases are told without events, and the translation of the gp_*
// constants into each kind of pad's own indices.
#pragma once

#include <cstdint>
#include <vector>

/// The two kinds of pad: controllers in slots 0..3 (16 buttons, 4 axes, the
/// triggers on buttons 10 and 11) and other joysticks from slot 4 on (128
/// buttons, 40 axes, hats on axes 32..39).
constexpr int GAMEPAD_CONTROLLER_SLOTS = 4;
constexpr int GAMEPAD_JOYSTICK_SLOTS = 8;
constexpr int GAMEPAD_CONTROLLER_BUTTONS = 16, GAMEPAD_CONTROLLER_AXES = 4;
constexpr int GAMEPAD_JOYSTICK_BUTTONS = 128, GAMEPAD_JOYSTICK_AXES = 40;
constexpr int GAMEPAD_DESCRIPTION_MAX = 511;

/// The gp_* constants.
enum GamepadControl : int32_t {
    GP_FACE1 = 32769, GP_FACE2, GP_FACE3, GP_FACE4, GP_SHOULDERL, GP_SHOULDERR, GP_SHOULDERLB, GP_SHOULDERRB,
    GP_SELECT, GP_START, GP_STICKL, GP_STICKR, GP_PADU, GP_PADD, GP_PADL, GP_PADR,
    GP_AXISLH, GP_AXISLV, GP_AXISRH, GP_AXISRV,
};

class CGamepad {
public:
    CGamepad(int32_t buttonCount, int32_t axisCount);

    /// The previous values become the given ones' predecessors.
    void Update(const float* buttons, const float* axes);
    /// Stores the flag; a change posts "gamepad discovered" or "gamepad lost".
    /// A disconnected pad's values are cleared either way.
    void SetConnected(bool connected);
    bool IsConnected() const { return m_connected; }
    void SetDescription(const char* text);
    const char* GetDescription() const { return m_description; }
    void ClearValues();
    int32_t GetButtonCount() const { return m_connected ? m_buttonCount : 0; }
    int32_t GetAxisCount() const { return m_connected ? m_axisCount : 0; }

    bool ButtonCheck(int32_t code) const;
    bool ButtonPressed(int32_t code) const;
    bool ButtonReleased(int32_t code) const;
    float ButtonValue(int32_t code) const;
    float AxisValue(int32_t code) const;

    float threshold = 0.5f;
    float deadZone = 0.0f;
    float leftMotor = 0.0f, rightMotor = 0.0f;
    void SetVibration(float left, float right);
    void SetColour(int32_t) {}

private:
    float AxisAsButtonValue(int32_t code, const std::vector<float>& axes) const;
    // The value a button code reads from the current or previous arrays.
    float Read(int32_t code, bool previous) const;

    bool m_connected = false;
    int32_t m_buttonCount, m_axisCount;
    std::vector<float> m_buttons, m_previousButtons, m_axes, m_previousAxes;
    char m_description[GAMEPAD_DESCRIPTION_MAX + 1] = {};
};

/// The pad table: controller slots, then joystick slots (none when the
/// joysticks are skipped).
std::vector<CGamepad*>& Gamepad_Table();
/// Builds the table; false for `joysticks` gives the 4 controller slots only.
void Gamepad_CreateTable(bool joysticks);
void Gamepad_FreeTable();
/// The record of a slot, or null.
CGamepad* Gamepad_Get(int32_t slot);
/// Slot of a record (first match), or -1.
int32_t Gamepad_SlotOf(const CGamepad* pad);
bool Gamepad_IsControllerSlot(int32_t slot);

/// Internal button and axis codes of a control for that slot's kind of pad.
int32_t Gamepad_MapButton(int32_t slot, int32_t control);
int32_t Gamepad_MapAxis(int32_t slot, int32_t control);

/// Where connection events go; the gamepad module installs it.
struct GamepadHooks {
    static constexpr const char* kName = "gamepad events";
    /// Posts an asynchronous system event (map, sub-type 75). Null in the
    /// null row, and the connection report tests it: with nobody to take the
    /// event no map is made (one made would hold a map index and leak).
    void (*postEvent)(int32_t map) = nullptr;
};
extern GamepadHooks g_GamepadHooks;
/// Posts "gamepad discovered" for every connected slot, in slot order.
void Gamepad_ReportConnected();
