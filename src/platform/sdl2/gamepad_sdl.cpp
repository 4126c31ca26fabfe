// SDL game controllers in four indices and SDL joysticks by instance id.
#include "platform/sdl2/gamepad_sdl.h"

#include "platform/sdl2/sdl_api.h"

#include <cmath>
#include <map>

namespace {

constexpr int kControllers = 4;
constexpr int kJoystickButtons = 128, kJoystickAxes = 40;

// The position in this array is the controller's index for callers. A device keeps its slot until
// a scan finds it detached; null marks a free slot.
SDL_GameController* s_controllers[kControllers] = {};
// Filled by GamepadSDL_ListJoysticks; the read and name functions know only the ids it has opened.
std::map<SDL_JoystickID, SDL_Joystick*> s_joysticks;
// Separate handles for the first two device indices. SDL counts the opens of a joystick, so
// closing one here does not end a handle to the same device held in the other tables.
SDL_Joystick* s_legacy[2] = {};

// Controller buttons in the order of the controller slots' button bits:
// d-pad up, down, left, right, start, back, left and right stick, left and
// right shoulder, two trigger places, A, B, X, Y.
const SDL_GameControllerButton kButtonBits[16] = {
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, SDL_CONTROLLER_BUTTON_INVALID, SDL_CONTROLLER_BUTTON_INVALID,
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
};

bool Started() { return Sdl_WasInit(SDL_INIT_GAMECONTROLLER) != 0; }

bool IsOpenController(SDL_JoystickID id)
{
    // Compares instance ids because a device index can pass to another device when something is
    // plugged in or out, while an instance id stays with its connection.
    for (SDL_GameController* c : s_controllers)
        if (c != nullptr && Sdl_Api().JoystickInstanceID(Sdl_Api().GameControllerGetJoystick(c)) == id)
            return true;
    return false;
}

// A trigger as a byte 0..255, then as the slot's value (byte / 256).
float Trigger(SDL_GameController* c, SDL_GameControllerAxis axis)
{
    int v = Sdl_Api().GameControllerGetAxis(c, axis);
    // Resting or negative values give 0. The integer division rounds down: 16384 gives byte 127
    // and the value 0.49609375; the full 32767 gives 255 and 0.99609375, so a trigger never
    // reaches 1.
    int byte = v <= 0 ? 0 : v * 255 / 32767;
    return static_cast<float>(byte) / 256.0f;
}

// The range is lopsided: -32768 gives exactly -1, 32767 just under 1. StickUp swaps -32768 for
// 32767, so a stick pushed fully up also stays below 1.
float Stick(int v) { return static_cast<float>(v) / 32768.0f; }
// SDL's sticks grow downwards; the slots' grow upwards.
float StickUp(int v) { return Stick(v == -32768 ? 32767 : -v); }

// A hat as its point-of-view angle in hundredths of a degree, -1 centred.
int HatAngle(Uint8 hat)
{
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return -1;
    }
}

}  // namespace

bool GamepadSDL_Init()
{
    if (!Sdl_Load())
        return false;
    // SDL counts subsystem starts, so a repeated call returns here without adding another.
    if (Started())
        return true;
    // Must come before the start below, since SDL reads the hint when it sets up its signal
    // handling.
    Sdl_Api().SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    return Sdl_Api().InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0;
}

void GamepadSDL_ScanControllers()
{
    if (!Started())
        return;
    // Detached devices are closed first, so their slots are free for new controllers in the same
    // scan.
    for (SDL_GameController*& c : s_controllers)
        if (c != nullptr && !Sdl_Api().GameControllerGetAttached(c)) {
            Sdl_Api().GameControllerClose(c);
            c = nullptr;
        }
    for (int i = 0; i < Sdl_Api().NumJoysticks(); ++i) {
        if (!Sdl_Api().IsGameController(i) || IsOpenController(Sdl_Api().JoystickGetDeviceInstanceID(i)))
            continue;
        // Takes the lowest free slot. With all four in use the controller is left unopened until a
        // later scan finds room; a failed open leaves the slot null.
        for (SDL_GameController*& c : s_controllers)
            if (c == nullptr) {
                c = Sdl_Api().GameControllerOpen(i);
                break;
            }
    }
}

bool GamepadSDL_ReadController(int32_t index, float* buttons, float* axes)
{
    if (index < 0 || index >= kControllers || s_controllers[index] == nullptr)
        return false;
    SDL_GameController* c = s_controllers[index];
    // A controller unplugged since the last scan still holds its slot, so it is checked on each
    // read.
    if (!Sdl_Api().GameControllerGetAttached(c))
        return false;
    // Places 10 and 11 have no SDL button and come out as 0 here; the trigger values then
    // overwrite them.
    for (int i = 0; i < 16; ++i)
        buttons[i] = kButtonBits[i] != SDL_CONTROLLER_BUTTON_INVALID && Sdl_Api().GameControllerGetButton(c, kButtonBits[i]) ? 1.0f : 0.0f;
    buttons[10] = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    buttons[11] = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    axes[0] = Stick(Sdl_Api().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    axes[1] = StickUp(Sdl_Api().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    axes[2] = Stick(Sdl_Api().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    axes[3] = StickUp(Sdl_Api().GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
    return true;
}

void GamepadSDL_RumbleController(int32_t index, float left, float right)
{
    if (index < 0 || index >= kControllers || s_controllers[index] == nullptr)
        return;
    // Scales 0..1 to SDL's 16-bit motor strength: 1 gives 65535, 0.5 gives 32767.
    auto speed = [](float v) { return static_cast<Uint16>(static_cast<uint32_t>(v * 65535.0f)); };
    // SDL stops the motors after these 1000 milliseconds, so a longer rumble needs repeated calls.
    // Each call replaces the one before, and two zeros stop it.
    Sdl_Api().GameControllerRumble(s_controllers[index], speed(left), speed(right), 1000);
}

const char* GamepadSDL_ControllerName(int32_t index)
{
    if (index < 0 || index >= kControllers || s_controllers[index] == nullptr)
        return nullptr;
    return Sdl_Api().GameControllerName(s_controllers[index]);
}

int32_t GamepadSDL_ListJoysticks(int32_t* ids, int32_t max)
{
    if (!Started())
        return 0;
    // Joysticks that went away are closed; new ones are opened.
    for (auto it = s_joysticks.begin(); it != s_joysticks.end();) {
        if (!Sdl_Api().JoystickGetAttached(it->second)) {
            Sdl_Api().JoystickClose(it->second);
            // erase returns the next entry, so the loop must not advance again in this branch.
            it = s_joysticks.erase(it);
        } else {
            ++it;
        }
    }
    int32_t n = 0;
    for (int i = 0; i < Sdl_Api().NumJoysticks() && n < max; ++i) {
        if (Sdl_Api().IsGameController(i))
            continue;
        SDL_JoystickID id = Sdl_Api().JoystickGetDeviceInstanceID(i);
        // A joystick is opened once and kept open, as GamepadSDL_ReadJoystick needs its handle; a
        // later listing only reports its id again.
        if (s_joysticks.count(id) == 0) {
            SDL_Joystick* j = Sdl_Api().JoystickOpen(i);
            if (j == nullptr)
                continue;
            s_joysticks[id] = j;
        }
        ids[n++] = id;
    }
    return n;
}

bool GamepadSDL_ReadJoystick(int32_t id, float* buttons, float* axes)
{
    auto it = s_joysticks.find(id);
    // An id that was never listed fails here, so GamepadSDL_ListJoysticks has to run before the
    // first read.
    if (it == s_joysticks.end() || !Sdl_Api().JoystickGetAttached(it->second))
        return false;
    SDL_Joystick* j = it->second;
    int nb = Sdl_Api().JoystickNumButtons(j), na = Sdl_Api().JoystickNumAxes(j), nh = Sdl_Api().JoystickNumHats(j);
    // The whole array is written, with 0 for buttons the device lacks, so callers see no stale
    // values.
    for (int i = 0; i < kJoystickButtons; ++i)
        buttons[i] = i < nb && Sdl_Api().JoystickGetButton(j, i) != 0 ? 1.0f : 0.0f;
    for (int i = 0; i < kJoystickAxes; ++i)
        axes[i] = 0.0f;
    // Raw axes stop at 32 because places 32 to 39 hold the hats. Unlike the controller sticks,
    // their vertical direction is not flipped.
    for (int i = 0; i < na && i < 32; ++i)
        axes[i] = static_cast<float>(Sdl_Api().JoystickGetAxis(j, i)) / 32768.0f;
    // Each hat becomes an x and y pair, with up and right positive. Right is 9000, about 1.5708
    // radians, giving x 1 and y close to 0; up gives 0 and 1. A centred or absent hat keeps the 0,
    // 0 set above.
    for (int k = 0; k < 4; ++k) {
        int angle = k < nh ? HatAngle(Sdl_Api().JoystickGetHat(j, k)) : -1;
        if (angle < 0)
            continue;
        double radians = angle * 3.141592 / 18000.0;
        axes[32 + 2 * k] = static_cast<float>(std::sin(radians));
        axes[33 + 2 * k] = static_cast<float>(std::cos(radians));
    }
    return true;
}

const char* GamepadSDL_JoystickName(int32_t id)
{
    auto it = s_joysticks.find(id);
    return it != s_joysticks.end() ? Sdl_Api().JoystickName(it->second) : nullptr;
}

bool GamepadSDL_ReadLegacyJoystick(int32_t which, LegacyJoystickRecord* out)
{
    if (!Started() || which < 0 || which > 1)
        return false;
    SDL_Joystick*& j = s_legacy[which];
    // The handle is kept only while its device is attached and still sits at this index; after an
    // unplug the second joystick may become the first, and the handle is then reopened.
    bool current = j != nullptr && Sdl_Api().JoystickGetAttached(j) && which < Sdl_Api().NumJoysticks() &&
                   Sdl_Api().JoystickInstanceID(j) == Sdl_Api().JoystickGetDeviceInstanceID(which);
    if (!current) {
        if (j != nullptr)
            Sdl_Api().JoystickClose(j);
        j = which < Sdl_Api().NumJoysticks() ? Sdl_Api().JoystickOpen(which) : nullptr;
        if (j == nullptr)
            return false;
    }
    // The string belongs to SDL, so callers must copy it if they need it after the joystick is
    // closed.
    out->name = Sdl_Api().JoystickName(j);
    out->axes = Sdl_Api().JoystickNumAxes(j);
    out->buttons = Sdl_Api().JoystickNumButtons(j);
    out->hats = Sdl_Api().JoystickNumHats(j);
    out->buttonMask = 0;
    // The mask has 32 bits, so later buttons are counted in the record but not reported.
    for (int i = 0; i < out->buttons && i < 32; ++i)
        if (Sdl_Api().JoystickGetButton(j, i) != 0)
            out->buttonMask |= 1u << i;
    // Moves -32768..32767 up to 0..65535, so a centred axis reads 32768. An axis the device lacks
    // reads 32767, about the middle.
    for (int i = 0; i < 6; ++i)
        out->position[i] = i < out->axes ? static_cast<uint32_t>(Sdl_Api().JoystickGetAxis(j, i) + 32768) : 32767u;
    int angle = out->hats > 0 ? HatAngle(Sdl_Api().JoystickGetHat(j, 0)) : -1;
    out->pov = angle < 0 ? 65535u : static_cast<uint32_t>(angle);
    return true;
}

void GamepadSDL_Shutdown()
{
    // Handles are cleared as they are closed, so a second call finds nothing to close. SDL's
    // subsystems themselves keep running.
    for (SDL_Joystick*& j : s_legacy) {
        if (j != nullptr)
            Sdl_Api().JoystickClose(j);
        j = nullptr;
    }
    for (SDL_GameController*& c : s_controllers) {
        if (c != nullptr)
            Sdl_Api().GameControllerClose(c);
        c = nullptr;
    }
    for (auto& entry : s_joysticks)
        Sdl_Api().JoystickClose(entry.second);
    s_joysticks.clear();
}
