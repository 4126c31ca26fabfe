// Names and descriptions of events for error reports, and the error-report
// hooks that describe the running event.
#include <cstdio>
#include <string>

#include "graphics/shaders/shader_table.h"
#include "base/async_queue.h"
#include "script/error_report.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/object.h"
#include "world/room_state.h"
#include "world/room_table.h"
#include "world/timeline.h"

namespace {

// Turns an event's type and sub number into text, in a long and a short form, and gives the error
// reporter that text together with the details of the running event. Event_GetDescription and
// Event_GetName switch on the type and leave the sub number to the key, mouse, other and async
// lookups, which answer "<unknown>" for a number they do not cover. The report side reads
// g_CurrentEvent, and World_FillErrorHooks has to run before a report can reach it through the
// hooks.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// Codes 0 and 1 are not keys but the summary rows HandleKeyboard fires after its loop over the
// single keys: 1 when at least one key matched, 0 when none did.
std::string Event_GetKeyName(int32_t key)
{
    switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
    }
    // Digits and capital letters are their own character codes, so the number is printed as a
    // character: 65 gives "A-key".
    if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90))
        return Format("%c-key", key);
    if (key >= 96 && key <= 105)
        return Format("Keypad-%d", key - 96);
    // Subtracting 111 starts the numbering at one: 112 gives "F1" and 123 gives "F12".
    if (key >= 112 && key <= 123)
        return Format("F%d", key - 111);
    return "<unknown>";
}

// The result is a string literal, valid for the whole run and not to be freed. The numbers are the
// rows HandleMouse and HandleJoystick fire, so a change to the row arithmetic there must be
// matched here.
const char* Event_GetMouseName(int32_t sub)
{
    // Indexed by the row itself. HandleMouse fires b + 3 for a press and b + 6 for a release, so
    // button 1 gives 4, "Left Pressed", and 7, "Left Released".
    static const char* const kBasic[] = {"Left Button",    "Right Button",    "Middle Button", "No Button",
                                         "Left Pressed",   "Right Pressed",   "Middle Pressed", "Left Released",
                                         "Right Released", "Middle Released", "Mouse Enter",   "Mouse Leave"};
    // The null at index 4 holds the place of a number between the directions and the buttons:
    // HandleJoystick fires base + 4 + k for button k, counted from 1. With base 16, button 1 is
    // row 21 and row 20 has no name.
    static const char* const kJoystick[2][12] = {
        {"Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down", nullptr, "Joystick 1 Button 1",
         "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4", "Joystick 1 Button 5",
         "Joystick 1 Button 6", "Joystick 1 Button 7"},
        {"Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr, "Joystick 2 Button 1",
         "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4", "Joystick 2 Button 5",
         "Joystick 2 Button 6", "Joystick 2 Button 7"}};
    static const char* const kGlob[] = {"Glob Left Button",  "Glob Right Button",  "Glob Middle Button",
                                        "Glob Left Pressed", "Glob Right Pressed", "Glob Middle Pressed",
                                        "Glob Left Released", "Glob Right Released", "Glob Middle Released"};
    if (sub >= 0 && sub <= 11)
        return kBasic[sub];
    // The null test sends row 20 on to "<unknown>"; callers build a std::string from the result,
    // which a null pointer must not reach.
    if (sub >= 16 && sub <= 27 && kJoystick[0][sub - 16] != nullptr)
        return kJoystick[0][sub - 16];
    // Button 8 falls one past the twelve table entries: 16 + 4 + 8 = 28, and 31 + 4 + 8 = 43 for
    // joystick 2.
    if (sub == 28)
        return "Joystick 1 Button 8";
    if (sub >= 31 && sub <= 42 && kJoystick[1][sub - 31] != nullptr)
        return kJoystick[1][sub - 31];
    if (sub == 43)
        return "Joystick 2 Button 8";
    // These rows go to every instance with a handler, without the test for lying under the mouse
    // that rows 0 to 9 get.
    if (sub >= 50 && sub <= 58)
        return kGlob[sub - 50];
    if (sub == 60)
        return "Mouse Wheel Up";
    if (sub == 61)
        return "Mouse Wheel Down";
    return "<unknown>";
}

// Returns a std::string because the numbered names are built on the spot; their numbers count from
// zero, so 10 gives "User Defined 0" and 47 gives "Outside View 7".
std::string Event_GetOtherName(int32_t sub)
{
    static const char* const kNames[] = {"Outside Room", "Intersect Boundary", "Game Start", "Game End",
                                         "Room Start",   "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",  "No More Health"};
    if (sub >= 0 && sub <= 9)
        return kNames[sub];
    if (sub >= 10 && sub <= 25)
        return Format("User Defined %d", sub - 10);
    if (sub == 30)
        return "Close Button";
    if (sub >= 40 && sub <= 47)
        return Format("Outside View %d", sub - 40);
    if (sub >= 50 && sub <= 57)
        return Format("Boundary View %d", sub - 50);
    if (sub == 58)
        return "Animation Update";
    return "<unknown>";
}

const char* Event_GetAsyncName(int32_t sub)
{
    switch (sub) {
    case ASYNC_EVENT_IMAGE_LOADED: return "Image Loaded";
    case ASYNC_EVENT_SOUND_LOADED: return "Sound Loaded";
    case ASYNC_EVENT_HTTP: return "HTTP";
    case ASYNC_EVENT_DIALOG: return "Dialog";
    case ASYNC_EVENT_IAP: return "IAP";
    case ASYNC_EVENT_CLOUD: return "Cloud";
    case ASYNC_EVENT_NETWORKING: return "Networking";
    case ASYNC_EVENT_STEAM: return "Steam";
    case ASYNC_EVENT_SOCIAL: return "Social";
    case ASYNC_EVENT_PUSH: return "Push";
    case ASYNC_EVENT_SAVE_LOAD: return "Save-Load";
    case ASYNC_EVENT_AUDIO_RECORDING: return "Audio Recording";
    case ASYNC_EVENT_AUDIO_PLAYBACK: return "Audio Playback";
    case ASYNC_EVENT_SYSTEM: return "System Event";
    default: return "<unknown>";
    }
}

// What sub means depends on the type: an alarm number, a key code, a mouse row or, for a
// collision, the index of the other object.
std::string Event_GetDescription(int32_t type, int32_t sub)
{
    std::string text;
    switch (type) {
    case EVENT_CREATE: text = "Create Event"; break;
    case EVENT_DESTROY: text = "Destroy Event"; break;
    case EVENT_ALARM: text = Format("Alarm Event for alarm %d", sub); break;
    case EVENT_STEP: text = Format(" Step Event%d", sub); break;
    // A collision handler is named with the other object, as a collision.
    case EVENT_COLLISION: text = std::string("Collision Event with ") + Object_GetName(sub); break;
    case EVENT_KEYBOARD: text = "Keyboard Event for " + Event_GetKeyName(sub) + " Key"; break;
    case EVENT_MOUSE: text = std::string("Mouse Event for ") + Event_GetMouseName(sub); break;
    case EVENT_OTHER:
        // Async events share the type of the other events and are told apart by number alone, from
        // 60 up. Event_GetName splits at the same place, so the two must change together.
        if (sub < 60)
            text = "Other Event: " + Event_GetOtherName(sub);
        else
            text = std::string("Async Event: ") + Event_GetAsyncName(sub);
        break;
    case EVENT_DRAW: text = "Draw Event"; break;
    case EVENT_KEYPRESS: text = "Key Press Event for " + Event_GetKeyName(sub) + " Key"; break;
    case EVENT_KEYRELEASE: text = "Key Release Event for " + Event_GetKeyName(sub) + " Key"; break;
    default: text = "<Unknown Event>"; break;
    }
    // Object names can have any length, so the text is cut to 511 characters, which with a
    // terminator fills 512 bytes.
    if (text.size() > 511)
        text.resize(511);
    return text;
}

// Unlike the description, the short name is not cut. A collision gives just the other object's
// name, and key 13 gives "<Enter>", "press <Enter>" or "release <Enter>" by type.
std::string Event_GetName(int32_t type, int32_t sub)
{
    switch (type) {
    case EVENT_CREATE: return "Create";
    case EVENT_DESTROY: return "Destroy";
    case EVENT_ALARM: return Format("Alarm %d", sub);
    case EVENT_STEP: return sub == 1 ? "BeginStep" : (sub == 2 ? "EndStep" : "Step");
    case EVENT_COLLISION: return Object_GetName(sub);
    case EVENT_KEYBOARD: return Event_GetKeyName(sub);
    case EVENT_MOUSE: return Event_GetMouseName(sub);
    case EVENT_OTHER: return sub > 59 ? Event_GetAsyncName(sub) : Event_GetOtherName(sub);
    case EVENT_DRAW: return "Draw";
    case EVENT_KEYPRESS: return "press " + Event_GetKeyName(sub);
    case EVENT_KEYRELEASE: return "release " + Event_GetKeyName(sub);
    default: return "<Unknown Event>";
    }
}

namespace {

void CurrentEventForReport(int32_t* type, int32_t* number, int32_t* objectIndex, int32_t* actionIndex)
{
    *type = g_CurrentEvent.type;
    *number = g_CurrentEvent.number;
    *objectIndex = g_CurrentEvent.object;
    *actionIndex = 0;
    // A roomCode of zero or more means room creation code is running, so the type and object index
    // are replaced and the object index carries the room instead. The number stays that of
    // g_CurrentEvent.
    if (g_CurrentEvent.roomCode >= 0) {
        *type = ERROR_EVENT_ROOM_CREATION;
        *objectIndex = g_CurrentEvent.roomCode;
    }
}

// The report reads the text before the next description is asked for.
const char* DescriptionForReport(int32_t type, int32_t number)
{
    // Static so that the returned pointer outlives the call; the next call overwrites the text and
    // may move its buffer.
    static std::string text;
    text = Event_GetDescription(type, number);
    return text.c_str();
}

const char* ObjectNameForReport(int32_t index) { return Object_GetName(index); }

// A fatal report stops the game (-400) or ends it for the return game (-100):
// the main loop acts on the pending room after the frame.
void RequestEndForReport(int32_t pendingRoom) { g_PendingRoomCode = pendingRoom; }

// A shader's fatal report is made in the shader's context (event type -1).
void ReportShaderError(const char*, bool, const char* text)
{
    // The whole event is saved because the report can be made in the middle of a handler, which
    // must find its own event again afterwards.
    CurrentEvent saved = g_CurrentEvent;
    g_CurrentEvent.type = -1;
    // Left at zero or more, the room code would make CurrentEventForReport replace the type -1
    // with room creation.
    g_CurrentEvent.roomCode = -1;
    Error_Report(text, true);
    g_CurrentEvent = saved;
}

}  // namespace

void World_FillErrorHooks(ErrorEventHooks* hooks)
{
    hooks->currentEvent = CurrentEventForReport;
    hooks->eventDescription = DescriptionForReport;
    hooks->objectName = ObjectNameForReport;
    hooks->timelineName = TimeLine_GetName;
    hooks->roomName = Room_GetName;
    hooks->requestEnd = RequestEndForReport;
    hooks->shaderInfo = Shader_ReportInfo;
    // The shader reporter is not part of the hooks structure; it is registered with the shader
    // code, so filling any structure also sets it.
    Shader_SetFatalReporter(ReportShaderError);
}
