// Event phases over the current room (step rows, alarms, animation, motion,
// outside room), deferred changes and the dispatch of asynchronous events.
#include "world/frame_events.h"

#include <vector>

#include "core/rvalue.h"
#include "physics/physics_hooks.h"
#include "base/async_queue.h"
#include "base/frame_phases.h"
#include "base/game_timing.h"
#include "script/code.h"
#include "script/startup_registry.h"
#include "world/collision.h"
#include "world/draw/room_draw.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/input_events.h"
#include "world/instance.h"
#include "world/motion_phase.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/room.h"
#include "world/room_physics.h"
#include "world/room_state.h"
#include "world/timeline.h"

namespace {

bool Eligible(const CInstance* instance, uint64_t pass)
{
    return instance->IsLive() && EventPass_Visits(instance, pass);
}

// Calls visit(instance) on every eligible instance of the objects of a row;
// with `everyInstance` marked instances and the current room's deactivated
// ones (which leave their object's lists) are visited too.
template <typename Visit>
void ForRow(int32_t type, int32_t sub, uint64_t pass, Visit visit, bool everyInstance = false)
{
    const ObjectEventRow& row = ObjectLists_Row(type, sub);
    CRoom* room = everyInstance ? Run_GetCurrentRoom() : nullptr;
    for (int32_t i = 0; i < row.count; ++i) {
        CObject* object = Object_Lookup(row.indices[i]);
        if (object == nullptr)
            continue;
        // Instances made during the pass are appended and skipped by serial.
        for (size_t k = 0; k < object->instances.SlotCount(); ++k) {
            CInstance* instance = object->instances.Slot(k);
            if (instance != nullptr && (everyInstance ? EventPass_Visits(instance, pass) : Eligible(instance, pass)))
                visit(instance);
        }
        if (room == nullptr)
            continue;
        for (CInstance* at = room->deactivated.head; at != nullptr;) {
            CInstance* next = at->i_next;
            if (at->objectIndex == row.indices[i] && EventPass_Visits(at, pass))
                visit(at);
            at = next;
        }
    }
}

void HandleStep(int32_t row) { Dispatch_Row(EVENT_STEP, row); }

void HandleAlarms()
{
    uint64_t pass = EventPass_Begin();
    for (int32_t a = 0; a < 12; ++a)
        ForRow(EVENT_ALARM, a, pass, [&](CInstance* instance) {
            if (instance->alarms[a] >= 0)
                instance->SetAlarm(a, instance->alarms[a] - 1);
            if (instance->alarms[a] == 0)
                PerformInstanceEvent(instance, instance, EVENT_ALARM, a);
        });
}

// Advances the image; past either end it wraps and raises animation end
// (an instance without a sprite has no frames, so it wraps every step).
// Without a handler anywhere (`animationEnd` null) the event is not looked up.
void AnimateImage(CInstance* instance, EventHandlerMemo* animationEnd)
{
    instance->imageIndex += instance->imageSpeed;
    double n = instance->spriteIndex < 0 ? 0.0 : instance->GetImageNumber();
    bool wrapped = false;
    if (static_cast<double>(static_cast<int64_t>(instance->imageIndex)) >= n) {
        instance->imageIndex = static_cast<float>(instance->imageIndex - n);
        wrapped = true;
    } else if (instance->imageIndex < 0) {
        instance->imageIndex = static_cast<float>(instance->imageIndex + n);
        wrapped = true;
    }
    if (wrapped && animationEnd != nullptr)
        PerformInstanceEventMemo(animationEnd, instance, EVENT_OTHER, OTHER_ANIMATION_END);
}

void UpdateInstances(bool* anyTimeline, bool* anyPath)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    EventHandlerMemo memo;
    // No code runs in this walk unless some object handles animation end.
    EventHandlerMemo* animationEnd = Object_AnyHandles(EVENT_OTHER, OTHER_ANIMATION_END) ? &memo : nullptr;
    bool timeline = *anyTimeline, path = *anyPath;
    for (CInstance* at = room->active.head; at != nullptr;) {
        CInstance* next = at->i_next;
        at->xprevious = at->x;
        at->yprevious = at->y;
        at->pathPositionPrevious = at->pathPosition;
        AnimateImage(at, animationEnd);
        timeline = timeline || at->timelineRunning;
        path = path || at->pathIndex >= 0;
        at = next;
    }
    *anyTimeline = timeline;
    *anyPath = path;
}

bool HandleMotion(bool followPaths)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return false;
    // A room with a physics world moves its instances by stepping the world.
    if (Room_StepPhysics(room, Game_StepsPerSecond(), followPaths))
        return true;
    HandleMotionPhase(room);
    return false;
}

void HandleCollisionPhase() { HandleCollisions(Run_GetCurrentRoom()); }
void HandleTimelinePhase() { HandleTimelines(Run_GetCurrentRoom()); }

// Outside-room events by the point test (instances without a shape).
void HandleOutside()
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    uint64_t pass = EventPass_Begin();
    ForRow(EVENT_OTHER, OTHER_OUTSIDE, pass, [&](CInstance* instance) {
        bool inside = instance->x >= 0 && instance->x <= room->width && instance->y >= 0 && instance->y <= room->height;
        if (inside) {
            instance->i_outside = false;
        } else {
            if (!instance->i_outside)
                PerformInstanceEvent(instance, instance, EVENT_OTHER, OTHER_OUTSIDE);
            instance->i_outside = true;
        }
    });
}

// The frame's removal pass walks the room only when an instance was marked
// since the last pass (every marking counts itself in g_RoomDestroyCount).
void RemoveMarkedCurrent()
{
    if (g_RoomDestroyCount > 0)
        Room_RemoveMarkedInstances(Run_GetCurrentRoom());
}

void ProcessDeferred()
{
    if (Instance_PendingObjectChangeCount() > 0)
        Instance_ApplyObjectChanges();
    CRoom* room = Run_GetCurrentRoom();
    if (Instance_PendingDepthChangeCount() > 0) {
        std::vector<CInstance*> changed = Instance_TakeDepthChanges();
        if (room != nullptr) {
            for (CInstance* instance : changed)
                if (!instance->deactivated)
                    room->active.Remove(instance);
            for (CInstance* instance : changed)
                if (!instance->deactivated)
                    room->active.Insert(instance);
        }
    }
    if (room != nullptr)
        Room_ApplyActivation(room);
}

}  // namespace

void Dispatch_Row(int32_t type, int32_t sub)
{
    uint64_t pass = EventPass_Begin();
    EventHandlerMemo memo;
    ForRow(type, sub, pass, [&](CInstance* instance) { PerformInstanceEventMemo(&memo, instance, type, sub); });
}

void Dispatch_ForRow(int32_t type, int32_t sub, uint64_t pass, const std::function<void(CInstance*)>& visit)
{
    ForRow(type, sub, pass, visit);
}

void World_InstallFramePhases()
{
    Hooks_Claim("frame phases: world", "world");
    FramePhases& p = Run_FramePhases();
    p.updateInstances = UpdateInstances;
    p.handleStep = HandleStep;
    p.handleAlarms = HandleAlarms;
    p.handleMotion = HandleMotion;
    p.handleCollisions = HandleCollisionPhase;
    p.handleTimelines = HandleTimelinePhase;
    p.handleOutside = HandleOutside;
    p.removeMarked = RemoveMarkedCurrent;
    p.drawRoom = Room_Draw;
    p.scrollBackgrounds = Room_ScrollBackgrounds;
    p.processDeferred = ProcessDeferred;
    p.handleKeyboard = HandleKeyboard;
    p.handleMouse = HandleMouse;
    p.handleJoystick = HandleJoystick;
    g_AsyncDispatchHook = [](int32_t sub) { Dispatch_Row(EVENT_OTHER, sub); };
    g_AsyncDispatchAllHook = [](int32_t sub) {
        ForRow(EVENT_OTHER, sub, EventPass_Begin(),
               [sub](CInstance* instance) { PerformInstanceEvent(instance, instance, EVENT_OTHER, sub); }, true);
    };
}
