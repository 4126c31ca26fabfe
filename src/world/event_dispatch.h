// Event dispatch: finding the handler of an object or its nearest ancestor,
// performing it with the current-event state and the nesting limit, the gate
// while a room change is pending, and the texts that name events in reports.
#pragma once

#include <cstdint>
#include <string>

class CCode;
class CEvent;
class CInstance;
struct ErrorEventHooks;

/// Deepest nesting of performed handlers.
constexpr int32_t EVENT_NESTING_LIMIT = 32;

/// Current-event state ("event_type", "event_number", "event_object").
/// Outside every handler: type 0, number 0, no object (type -1 would make an
/// error report speak of a shader).
struct CurrentEvent {
    int32_t type = 0;
    int32_t number = 0;
    int32_t object = -1;
    /// The room whose creation code runs outside any handler, for error
    /// reports; -1 otherwise (a handler it performs clears it).
    int32_t roomCode = -1;
};
extern CurrentEvent g_CurrentEvent;
/// Handlers being performed now.
extern int32_t g_EventDepth;

/// What dispatch needs of the timelines; installed by them. The null row
/// has no time line.
struct EventRoomHooks {
    static constexpr const char* kName = "event timelines";
    /// Timeline access for moments: exists, the action of a moment (odd:
    /// script index * 2 + 1; else a CEvent*; 0 none) and the moment's time.
    bool (*timelineExists)(int32_t timeline) = [](int32_t) { return false; };
    intptr_t (*timelineAction)(int32_t timeline, int32_t moment) = [](int32_t, int32_t) -> intptr_t { return 0; };
    double (*timelineTime)(int32_t timeline, int32_t moment) = [](int32_t, int32_t) { return 0.0; };
};
extern EventRoomHooks g_EventRoomHooks;

/// The handler of (type, sub) on the object or its nearest ancestor (and for
/// collisions, for an ancestor of the other object); *owner receives the
/// index of the object that holds it.
CEvent* FindEventHandler(int32_t objectIndex, int32_t type, int32_t sub, int32_t* owner);
/// Performs the handler with self and other, without the gate.
void PerformEvent(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub);
/// The gate, then PerformEvent (event_perform_object, event_inherited, room start).
void PerformEventObject(CInstance* self, CInstance* other, int32_t objectIndex, int32_t type, int32_t sub);
/// The gate, then PerformEvent for the instance's own object; nothing for null.
void PerformInstanceEvent(CInstance* instance, CInstance* other, int32_t type, int32_t sub);
/// Performs a found handler with self and other under the nesting limit and
/// the current-event state of (type, sub, owner), without the gate.
void Event_RunHandler(CEvent* e, CInstance* self, CInstance* other, int32_t type, int32_t sub, int32_t owner);
/// The handler lookup of one type remembered for the last object and sub-type,
/// for a walk that performs one event for many instances of the same objects;
/// it holds until a handler, a parent or the object table changes.
struct EventHandlerMemo {
    int32_t object = -1;
    int32_t sub = -1;
    uint32_t generation = 0;
    int32_t owner = -1;
    CEvent* handler = nullptr;
    /// The handler's code when it was last found to be plain bytecode.
    const CCode* plainCode = nullptr;
};
/// PerformInstanceEvent(instance, other, type, sub) with the lookup kept in
/// *memo; the memo serves one type only.
void PerformInstanceEventMemo(EventHandlerMemo* memo, CInstance* instance, CInstance* other, int32_t type, int32_t sub);
/// The same with the instance as its own other.
void PerformInstanceEventMemo(EventHandlerMemo* memo, CInstance* instance, int32_t type, int32_t sub);
/// PerformInstanceEventMemo(instance, type, sub) for every instance of the
/// row of (type, sub) in one event pass, the plain bytecode handlers run one
/// after another in one interpreter entry.
void PerformEventRow(int32_t type, int32_t sub);
/// Every live instance of the current room, head to tail, gated per instance;
/// nothing while a room change is pending.
void PerformEventAll(int32_t type, int32_t sub);
/// event_inherited: the parent of the current event's object, same event.
void PerformEventInherited(CInstance* self, CInstance* other);
/// Runs one timeline moment with "event_type" 100000.
void PerformTimelineMoment(CInstance* self, CInstance* other, int32_t timeline, int32_t moment);
/// Whether the gate lets this event through for the instance now.
bool Event_GatePasses(const CInstance* instance, int32_t type);

// ---- Names ------------------------------------------------------------------------
/// The report text naming a handler ("Step Event0", "Collision Event with obj").
std::string Event_GetDescription(int32_t type, int32_t sub);
/// Short name ("Create", "Alarm 3", "BeginStep" ...).
std::string Event_GetName(int32_t type, int32_t sub);
std::string Event_GetKeyName(int32_t key);
const char* Event_GetMouseName(int32_t sub);
std::string Event_GetOtherName(int32_t sub);
const char* Event_GetAsyncName(int32_t sub);

/// Fills the error-report hooks that name the current event and objects.
void World_FillErrorHooks(ErrorEventHooks* hooks);
