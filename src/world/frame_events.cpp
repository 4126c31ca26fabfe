// Event phases over the current room (step rows, alarms, animation, motion),
// deferred changes and the dispatch of asynchronous events.
#include "world/frame_events.h"

#include <vector>

#include "core/rvalue.h"
#include "physics/physics_hooks.h"
#include "base/async_queue.h"
#include "base/frame_phases.h"
#include "base/game_header.h"
#include "base/game_timing.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/code.h"
#include "script/startup_registry.h"
#include "world/active_walk.h"
#include "world/collision.h"
#include "world/draw/room_draw.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/event_rows.h"
#include "world/input_events.h"
#include "world/instance.h"
#include "world/instance_work.h"
#include "world/motion_phase.h"
#include "world/object.h"
#include "world/object_event_lists.h"
#include "world/outside_events.h"
#include "world/retire.h"
#include "world/room.h"
#include "world/room_physics.h"
#include "world/room_state.h"
#include "world/timeline.h"

namespace {

void HandleStep(int32_t row) { Dispatch_Row(EVENT_STEP, row); }

void HandleAlarms()
{
    uint64_t pass = EventPass_Begin();
    for (int32_t a = 0; a < 12; ++a)
        EventRow_ForEach(EVENT_ALARM, a, pass, [&](CInstance* instance) {
            if (instance->alarms[a] >= 0)
                instance->SetAlarm(a, instance->alarms[a] - 1);
            if (instance->alarms[a] == 0)
                PerformInstanceEvent(instance, instance, EVENT_ALARM, a);
        });
}

// Frames of a sprite's own animation per game step, for games paced by the
// game speed (major version 2 and above); negative when image_speed alone
// advances images (older games).
struct AnimationPace {
    double stepRate = -1;
};

// Advances the image; past either end it wraps and raises animation end
// (an instance without a sprite has no frames, so it wraps every step).
// Games paced by the game speed advance by the sprite's frames per second
// over the steps per second, times image_speed, and leave an image without
// a sprite (or at rate 0) where it is. Without a handler anywhere
// (`animationEnd` null) the event is not looked up.
[[gnu::noinline]] void AnimateImage(CInstance* instance, const AnimationPace& pace, EventHandlerMemo* animationEnd)
{
    if (pace.stepRate < 0) {
        instance->imageIndex += instance->imageSpeed;
    } else if (pace.stepRate != 0) {
        if (const CSprite* sprite = Sprite_Get(instance->spriteIndex))
            instance->imageIndex = static_cast<float>(instance->imageIndex +
                                                      sprite->playbackSpeed / pace.stepRate * instance->imageSpeed);
    }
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

// Out of line: the frame start walk keeps its loop small.
[[gnu::noinline]] bool HandlesAnimationEnd(const CInstance* instance)
{
    CObject* object = Object_Lookup(instance->objectIndex);
    return object != nullptr && object->HasInheritedEvent(EVENT_OTHER, OTHER_ANIMATION_END);
}

void UpdateInstances(bool* anyTimeline, bool* anyPath)
{
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return;
    EventHandlerMemo memo;
    // No code runs in this walk unless some object handles animation end.
    EventHandlerMemo* animationEnd = Object_AnyHandles(EVENT_OTHER, OTHER_ANIMATION_END) ? &memo : nullptr;
    AnimationPace pace;
    if (Game_Header().majorVersion >= 2)
        pace.stepRate = Game_StepsPerSecond();
    bool timeline = *anyTimeline, path = *anyPath;
    // An instance with none of these marks has nothing to do here: its
    // previous position is its position, it has no sprite, time line or path,
    // and its object no animation end handler. Older games advance every
    // image: their walk visits every instance.
    // When no code can run in this walk, an instance that has only its
    // position to copy is not visited: it owes the copy, made when its
    // position or previous position is next read or changed (the moving
    // instance's own step, usually), so its memory is not fetched twice.
    const bool owe = pace.stepRate >= 0 && animationEnd == nullptr;
    if (owe)
        InstanceWork_OwePrevious(room->active);
    const uint8_t marks = pace.stepRate < 0 ? WORK_EVERY
                          : owe              ? WORK_IMAGE | WORK_TIMELINE | WORK_MOTION
                                             : WORK_PREVIOUS | WORK_PREVIOUS_DUE | WORK_IMAGE | WORK_TIMELINE | WORK_MOTION;
    InstanceWork_FollowHandlers();
    ActiveWalk_ForEachMarked(room->active, marks, [&](CInstance* at, uint32_t slot) {
        at->xprevious = at->x;
        at->yprevious = at->y;
        at->pathPositionPrevious = at->pathPosition;
        // Before the event below, whose changes mark the instance again.
        uint8_t done = WORK_PREVIOUS | WORK_PREVIOUS_DUE;
        if (at->spriteIndex < 0 && (animationEnd == nullptr || !HandlesAnimationEnd(at)))
            done |= WORK_IMAGE;
        if (!at->timelineRunning)
            done |= WORK_TIMELINE;
        InstanceWork_ClearSlot(slot, done);
        // Without a sprite the wrap adds or takes no frames: when it raises no
        // event, only the older games' image_speed step is left to do.
        if (at->spriteIndex >= 0 || animationEnd != nullptr) {
            AnimateImage(at, pace, animationEnd);
            // the event may have given other objects handlers
            InstanceWork_FollowHandlers();
        } else if (pace.stepRate < 0) {
            at->imageIndex += at->imageSpeed;
        }
        timeline = timeline || at->timelineRunning;
        path = path || at->pathIndex >= 0;
    });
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

// The frame's removal pass walks the room only when an instance was marked
// since the last pass (every marking counts itself in g_RoomDestroyCount).
void RemoveMarkedCurrent()
{
    if (g_RoomDestroyCount > 0)
        Room_RemoveMarkedInstances(Run_GetCurrentRoom());
}

void ProcessDeferred()
{
    // Handlers whose object or timeline went while their code ran.
    World_FreeRetired();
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

void Dispatch_Row(int32_t type, int32_t sub) { PerformEventRow(type, sub); }

void Dispatch_ForRow(int32_t type, int32_t sub, uint64_t pass, const std::function<void(CInstance*)>& visit)
{
    EventRow_ForEach(type, sub, pass, visit);
}

void World_InstallFramePhases()
{
    FramePhases& p = Hooks_Fill(Run_FramePhases(), "world", "frame phases: world");
    p.updateInstances = UpdateInstances;
    p.handleStep = HandleStep;
    p.handleAlarms = HandleAlarms;
    p.handleMotion = HandleMotion;
    p.handleCollisions = HandleCollisionPhase;
    p.handleTimelines = HandleTimelinePhase;
    p.handleOutside = HandleOutsideEvents;
    p.removeMarked = RemoveMarkedCurrent;
    p.drawRoom = Room_Draw;
    p.scrollBackgrounds = Room_ScrollBackgrounds;
    p.processDeferred = ProcessDeferred;
    p.handleKeyboard = HandleKeyboard;
    p.handleMouse = HandleMouse;
    p.handleJoystick = HandleJoystick;
    const char* claim = "asynchronous events: dispatch";
    Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch, [](int32_t sub) { Dispatch_Row(EVENT_OTHER, sub); }, "world", claim);
    Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatchAll,
              [](int32_t sub) {
                  EventRow_ForEach(EVENT_OTHER, sub, EventPass_Begin(),
                         [sub](CInstance* instance) { PerformInstanceEvent(instance, instance, EVENT_OTHER, sub); }, true);
              },
              "world", claim);
}
