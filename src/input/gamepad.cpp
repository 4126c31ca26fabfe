// CGamepad values and their rules, the pad table and the control mapping.
#include "input/gamepad.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/console.h"
#include "core/ds/ds_engine.h"

// Keeps a table of pads, each with its current and previous button and axis values, and works out
// presses, releases and axis positions from them. Update feeds in new values. Gamepad_MapButton
// and Gamepad_MapAxis turn script constants into codes whose high bits say how a value is read,
// and the CGamepad readers take those codes apart. Connection changes go out as events through
// g_GamepadHooks. The table owns its pads and holds controllers ahead of joysticks.
GamepadHooks g_GamepadHooks;

namespace {

// Flag bits above the plain index, which must therefore stay below 0x1000. CODE_NEGATED is also
// the bound under which MapControl takes a control as raw.
constexpr int32_t CODE_AXIS_BUTTON = 0x1000, CODE_NEGATIVE = 0x2000, CODE_IGNORED = 0x4000, CODE_NEGATED = 0x8000;

std::vector<CGamepad*> s_table;

// Records still in the table when the process ends go with it.
struct TableOwner {
    ~TableOwner()
    {
        // s_tableOwner is declared after s_table and so is destroyed before it, which means the
        // vector is still alive here.
        for (CGamepad* pad : s_table)
            delete pad;
        s_table.clear();
    }
} s_tableOwner;

void PostConnection(int32_t slot, bool connected)
{
    // Tested before the map is made, so none is created when nobody would receive it.
    if (g_GamepadHooks.postEvent == nullptr)
        return;
    int32_t map = DsMap_CreateWithEntries(2, "event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost",
                                          "pad_index", static_cast<double>(slot), nullptr);
    g_GamepadHooks.postEvent(map);
}

// Controller indices are the bits of its button word; triggers on 10 and 11.
const int32_t kControllerButtons[] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
// Joystick buttons by number; the d-pad reads the first hat's axes.
const int32_t kJoystickButtons[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, CODE_AXIS_BUTTON + 33,
                                    CODE_AXIS_BUTTON + CODE_NEGATIVE + 33, CODE_AXIS_BUTTON + CODE_NEGATIVE + 32,
                                    CODE_AXIS_BUTTON + 32};
// Controllers have their second and fourth axes flipped in sign; joysticks have no flips and take
// the fourth from index 5.
const int32_t kControllerAxes[] = {0, CODE_NEGATED + 1, 2, CODE_NEGATED + 3};
const int32_t kJoystickAxes[] = {0, 1, 2, 5};

}  // namespace

CGamepad::CGamepad(int32_t buttonCount, int32_t axisCount)
    : m_buttonCount(buttonCount),
      m_axisCount(axisCount),
      m_buttons(buttonCount),
      m_previousButtons(buttonCount),
      m_axes(axisCount),
      m_previousAxes(axisCount)
{
    DebugConsole->Output("GAMEPAD: %d axis values (last) at 0x%x\n", axisCount,
                         static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_previousAxes.data())));
}

void CGamepad::Update(const float* buttons, const float* axes)
{
    // Swapping makes the last values the previous ones without copying. The current buffers then
    // hold stale data until the copies below overwrite them, so the swaps must come first. The
    // caller's arrays must hold m_buttonCount and m_axisCount floats.
    m_previousButtons.swap(m_buttons);
    m_previousAxes.swap(m_axes);
    std::copy(buttons, buttons + m_buttonCount, m_buttons.begin());
    std::copy(axes, axes + m_axisCount, m_axes.begin());
}

void CGamepad::SetConnected(bool connected)
{
    bool changed = connected != m_connected;
    m_connected = connected;
    // An event goes out only on a real change, while every call with false clears the values
    // again. A pad outside the table would be posted as slot -1.
    if (changed)
        PostConnection(Gamepad_SlotOf(this), connected);
    if (!connected)
        ClearValues();
}

void CGamepad::SetDescription(const char* text)
{
    if (text == nullptr || std::strcmp(text, m_description) == 0)
        return;
    std::strncpy(m_description, text, GAMEPAD_DESCRIPTION_MAX);
    // strncpy writes no terminator when the text fills the limit, so this line ends the string;
    // the buffer needs GAMEPAD_DESCRIPTION_MAX + 1 characters.
    m_description[GAMEPAD_DESCRIPTION_MAX] = '\0';
}

// Clears the previous values too: if they stayed, a button held at disconnection would go on
// reading as just released.
void CGamepad::ClearValues()
{
    for (std::vector<float>* v : {&m_buttons, &m_previousButtons, &m_axes, &m_previousAxes})
        std::fill(v->begin(), v->end(), 0.0f);
}

float CGamepad::AxisAsButtonValue(int32_t code, const std::vector<float>& axes) const
{
    code &= ~(CODE_AXIS_BUTTON | CODE_IGNORED);
    bool negative = (code & CODE_NEGATIVE) != 0;
    code &= ~CODE_NEGATIVE;
    if (code < 0 || code >= m_axisCount)
        return 0.0f;
    float v = axes[code];
    // The negative half is returned as a positive amount, so it can be compared with threshold
    // like a button: -0.8 gives 0.8 when the dead zone is smaller than that.
    if (negative)
        return v < -deadZone ? std::fabs(v) : 0.0f;
    return v > -deadZone ? v : 0.0f;
}

float CGamepad::Read(int32_t code, bool previous) const
{
    if (code < 0)
        return 0.0f;
    if ((code & CODE_AXIS_BUTTON) != 0)
        return AxisAsButtonValue(code, previous ? m_previousAxes : m_axes);
    if (code >= m_buttonCount)
        return 0.0f;
    return previous ? m_previousButtons[code] : m_buttons[code];
}

bool CGamepad::ButtonCheck(int32_t code) const
{
    if (code < 0)
        return false;
    // Read gives 0 for a missing button, which would pass the test below if threshold were 0, so
    // such codes are refused here.
    if ((code & CODE_AXIS_BUTTON) == 0 && code >= m_buttonCount)
        return false;
    return Read(code, false) >= threshold;
}

bool CGamepad::ButtonPressed(int32_t code) const
{
    // With a threshold of 0.5, going from 0.2 to 0.7 is a press, but going from 0.7 to 0.9 is not.
    return ButtonCheck(code) && threshold > Read(code, true);
}

bool CGamepad::ButtonReleased(int32_t code) const
{
    if (code < 0 || ((code & CODE_AXIS_BUTTON) == 0 && code >= m_buttonCount))
        return false;
    return Read(code, false) < threshold && Read(code, true) >= threshold;
}

float CGamepad::ButtonValue(int32_t code) const { return Read(code, false); }

float CGamepad::AxisValue(int32_t code) const
{
    if (code < 0)
        return 0.0f;
    if ((code & CODE_AXIS_BUTTON) != 0) {
        // For an axis query the flag works the other way round: the index names a button, whose
        // value stands in for the axis.
        int32_t index = code & ~CODE_AXIS_BUTTON;
        return index < m_buttonCount ? m_buttons[index] : 0.0f;
    }
    float sign = 1.0f;
    if ((code & CODE_NEGATED) != 0) {
        sign = -1.0f;
        code &= ~CODE_NEGATED;
    }
    if (code >= m_axisCount)
        return 0.0f;
    float v = m_axes[code];
    if (deadZone > 0.0f) {
        if (std::fabs(v) < deadZone)
            return 0.0f;
        // Rescales what lies beyond the dead zone so that movement starts from 0 instead of
        // jumping: with a dead zone of 0.2, 0.6 gives 0.4 / 0.8 = 0.5, and 1 still gives 1.
        v = std::copysign((std::fabs(v) - deadZone) / (1.0f - deadZone), v);
    }
    return sign * v;
}

void CGamepad::SetVibration(float left, float right)
{
    leftMotor = std::clamp(left, 0.0f, 1.0f);
    rightMotor = std::clamp(right, 0.0f, 1.0f);
}

// ---- Table ---------------------------------------------------------------------

std::vector<CGamepad*>& Gamepad_Table() { return s_table; }

// Frees the old pads first, so pointers taken from an earlier table are no longer valid.
// Controllers must be added first, because Gamepad_IsControllerSlot judges by slot number alone.
void Gamepad_CreateTable(bool joysticks)
{
    Gamepad_FreeTable();
    for (int i = 0; i < GAMEPAD_CONTROLLER_SLOTS; ++i)
        s_table.push_back(new CGamepad(GAMEPAD_CONTROLLER_BUTTONS, GAMEPAD_CONTROLLER_AXES));
    if (joysticks)
        for (int i = 0; i < GAMEPAD_JOYSTICK_SLOTS; ++i)
            s_table.push_back(new CGamepad(GAMEPAD_JOYSTICK_BUTTONS, GAMEPAD_JOYSTICK_AXES));
}

void Gamepad_FreeTable()
{
    for (CGamepad* pad : s_table)
        delete pad;
    s_table.clear();
}

CGamepad* Gamepad_Get(int32_t slot)
{
    return slot >= 0 && static_cast<size_t>(slot) < s_table.size() ? s_table[slot] : nullptr;
}

int32_t Gamepad_SlotOf(const CGamepad* pad)
{
    for (size_t i = 0; i < s_table.size(); ++i)
        if (s_table[i] == pad)
            return static_cast<int32_t>(i);
    return -1;
}

bool Gamepad_IsControllerSlot(int32_t slot) { return slot >= 0 && slot < GAMEPAD_CONTROLLER_SLOTS; }

namespace {

// Raw indices pass through; a gp_* constant in [first, last] reads its row of
// the slot's kind of pad; any other constant gives 0.
int32_t MapControl(int32_t slot, int32_t control, int32_t first, int32_t last, const int32_t* controllerRow,
                   const int32_t* joystickRow)
{
    if (control < CODE_NEGATED)
        return control;
    if (control < first || control > last)
        return 0;
    // The same constant can differ by pad: GP_FACE1 gives 12 on a controller slot and 0 on a
    // joystick slot. Each row needs an entry for every constant from first to last.
    return (Gamepad_IsControllerSlot(slot) ? controllerRow : joystickRow)[control - first];
}

}  // namespace

int32_t Gamepad_MapButton(int32_t slot, int32_t control)
{
    return MapControl(slot, control, GP_FACE1, GP_PADR, kControllerButtons, kJoystickButtons);
}

// A result may carry CODE_NEGATED, and mapping it a second time would take it for a constant, so
// map once only.
int32_t Gamepad_MapAxis(int32_t slot, int32_t control)
{
    return MapControl(slot, control, GP_AXISLH, GP_AXISRV, kControllerAxes, kJoystickAxes);
}

// Announces pads that are already connected. SetConnected posts only changes, and those are
// dropped while no postEvent hook is set, so a late listener would otherwise miss them.
void Gamepad_ReportConnected()
{
    for (size_t i = 0; i < s_table.size(); ++i)
        if (s_table[i]->IsConnected())
            PostConnection(static_cast<int32_t>(i), true);
}
