// Slots, devices and the per-frame poll of the pad table.
#include "input/gamepad_backend.h"

#include <algorithm>
#include <vector>

#include "input/gamepad.h"

namespace {

struct JoystickDevice {
    // The key for matching devices between listings, since the position in a listing may change.
    int32_t id;
    CGamepad* pad;  // null when all pads were taken
};

GamepadDevices s_devices;
bool s_controllers = false;
bool s_joysticks = false;
// Joysticks from the latest listing. The pads here and in s_spare belong to the table, so both
// lists are emptied before it is freed.
std::vector<JoystickDevice> s_listed;
std::vector<CGamepad*> s_spare;  // the top (back) is handed out next

// Scratch space shared by the polls and the controller scan, sized for the larger joystick layout
// so controller reads fit too.
float s_buttons[GAMEPAD_JOYSTICK_BUTTONS];
float s_axes[GAMEPAD_JOYSTICK_AXES];

CGamepad* TakeSpare()
{
    if (s_spare.empty())
        return nullptr;
    CGamepad* pad = s_spare.back();
    s_spare.pop_back();
    return pad;
}

void Describe(CGamepad* pad, const char* name) { pad->SetDescription(name != nullptr ? name : ""); }

// `ids` must have room for 64 entries. The returned count is clamped to 0..64, so callers can
// index with it.
int32_t ListJoysticks(int32_t* ids)
{
    if (s_devices.listJoysticks == nullptr)
        return 0;
    return std::clamp(s_devices.listJoysticks(ids, 64), 0, 64);
}

void ScanControllers()
{
    if (!s_controllers)
        return;
    if (s_devices.scanControllers != nullptr)
        s_devices.scanControllers();
    for (int32_t i = 0; i < GAMEPAD_CONTROLLER_SLOTS; ++i) {
        CGamepad* pad = Gamepad_Get(i);
        if (pad == nullptr)
            continue;
        // The read serves only as a presence test here; its values are dropped and the next poll
        // fetches fresh ones.
        bool ok = s_devices.readController != nullptr && s_devices.readController(i, s_buttons, s_axes);
        if (!ok) {
            // Slots that were already empty skip the description reset.
            if (pad->IsConnected())
                pad->SetDescription("");
            pad->SetConnected(false);
        } else if (!pad->IsConnected()) {
            pad->SetConnected(true);
            if (s_devices.controllerName != nullptr && s_devices.controllerName(i) != nullptr)
                pad->SetDescription(s_devices.controllerName(i));
        }
    }
}

void PollJoysticks()
{
    for (JoystickDevice& d : s_listed) {
        if (d.pad == nullptr)
            continue;
        if (s_devices.readJoystick == nullptr || !s_devices.readJoystick(d.id, s_buttons, s_axes)) {
            // The entry keeps its pad after a failed read, so a later good read reconnects it in
            // the same slot.
            d.pad->SetConnected(false);
            continue;
        }
        d.pad->Update(s_buttons, s_axes);
        d.pad->SetConnected(true);
    }
}

void PollControllers()
{
    for (int32_t i = 0; i < GAMEPAD_CONTROLLER_SLOTS; ++i) {
        CGamepad* pad = Gamepad_Get(i);
        if (pad == nullptr || !pad->IsConnected())
            continue;
        // A controller that drops out here is skipped by later polls until ScanControllers finds
        // it again.
        if (s_devices.readController == nullptr || !s_devices.readController(i, s_buttons, s_axes)) {
            pad->SetDescription("");
            pad->SetConnected(false);
            continue;
        }
        pad->Update(s_buttons, s_axes);
        if (s_devices.rumbleController != nullptr)
            s_devices.rumbleController(i, pad->leftMotor, pad->rightMotor);
    }
}

void Reenumerate()
{
    int32_t ids[64];
    int32_t n = ListJoysticks(ids);
    std::vector<JoystickDevice> active;
    for (int32_t k = 0; k < n; ++k) {
        auto known = std::find_if(s_listed.begin(), s_listed.end(), [&](const JoystickDevice& d) { return d.id == ids[k]; });
        if (known != s_listed.end()) {
            active.push_back(*known);
            // Matched entries leave the old list, so whatever remains after the loop is a device
            // that has gone.
            s_listed.erase(known);
            continue;
        }
        JoystickDevice d{ids[k], TakeSpare()};
        if (d.pad != nullptr) {
            Describe(d.pad, s_devices.joystickName != nullptr ? s_devices.joystickName(d.id) : nullptr);
            d.pad->SetConnected(true);
        }
        active.push_back(d);
    }
    for (JoystickDevice& gone : s_listed) {
        if (gone.pad == nullptr)
            continue;
        gone.pad->SetConnected(false);
        gone.pad->SetDescription("");
        // Pads come back only after newcomers were served. With ids 7 and 8 on slots 4 and 5,
        // replacing 7 by 9 gives 9 slot 6, and slot 4 becomes the next one handed out.
        s_spare.push_back(gone.pad);
    }
    s_listed.swap(active);
}

}  // namespace

void Gamepad_SetDevices(const GamepadDevices& devices, bool controllers)
{
    // Gamepad_Init lists and scans through these hooks, so they must be installed before it runs.
    s_devices = devices;
    s_controllers = controllers;
}

bool Gamepad_BackendAvailable() { return s_controllers; }

void Gamepad_Init(bool joysticks)
{
    // Drops pointers into the old table before a new one is built.
    Gamepad_Shutdown();
    s_joysticks = joysticks;
    Gamepad_CreateTable(joysticks);
    if (joysticks) {
        // With 12 records, indices 11 down to 4 are pushed, leaving slot 4 on top.
        std::vector<CGamepad*>& table = Gamepad_Table();
        // Handed out in creation order: the first record goes on top.
        for (size_t i = table.size(); i > GAMEPAD_CONTROLLER_SLOTS; --i)
            s_spare.push_back(table[i - 1]);
        int32_t ids[64];
        int32_t n = ListJoysticks(ids);
        for (int32_t k = 0; k < n; ++k) {
            JoystickDevice d{ids[k], TakeSpare()};
            // The pad is only named here; the first successful poll marks it connected.
            if (d.pad != nullptr)
                Describe(d.pad, s_devices.joystickName != nullptr ? s_devices.joystickName(d.id) : nullptr);
            s_listed.push_back(d);
        }
    }
    ScanControllers();
}

void Gamepad_Update()
{
    if (s_joysticks)
        PollJoysticks();
    if (s_controllers)
        PollControllers();
}

void Gamepad_DeviceChange()
{
    // Controllers do not draw on the spare pads, so this scan cannot affect joystick slots.
    ScanControllers();
    if (s_joysticks)
        Reenumerate();
}

void Gamepad_Shutdown()
{
    s_listed.clear();
    s_spare.clear();
    Gamepad_FreeTable();
}

void Gamepad_CloseDevices()
{
    Gamepad_Shutdown();
    if (s_devices.close != nullptr)
        s_devices.close();
}
