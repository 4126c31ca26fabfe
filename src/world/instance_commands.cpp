// Instance creation with the create event, deferred destruction with the
// destroy event run once, and object changes over the current room.
#include "world/instance_commands.h"

#include "core/console.h"
#include "resources/sprite_registry.h"
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_commands.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

// Speed and direction given to a new instance before its create event.
struct StartMotion {
    float speed, direction;
};

// The layer variants name the layer by id or by name.
struct LayerChoice {
    // Create tests this pointer, not the number behind it, so even a layer id of 0 or -1 counts as
    // given; the name is read only when it is null.
    const int32_t* id = nullptr;
    const char* name = nullptr;
};

// Layer takes precedence over depth, and with both null the room's plain creation is used. Each
// null return comes before an instance is made, so a failed call runs no create event.
CInstance* Create(int32_t object, float x, float y, const float* depth, const LayerChoice* layer = nullptr,
                  const StartMotion* motion = nullptr)
{
    if (!Object_Exists(object)) {
        Command_ErrorWithNumber("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return nullptr;
    CInstance* instance;
    if (layer != nullptr) {
        CLayer* target = layer->id != nullptr ? Room_GetLayer(room, *layer->id) : Room_FindLayerByName(room, layer->name);
        if (target == nullptr) {
            DebugConsole->Output("Specified layer does not exist\n");
            return nullptr;
        }
        instance = Room_CreateInstanceLayer(room, x, y, target, object);
    } else if (depth == nullptr) {
        instance = Room_CreateInstance(room, x, y, object);
    } else {
        instance = Room_CreateInstanceDepth(room, x, y, *depth, object);
    }
    // Set ahead of the create event, so that event can read the starting motion and its own
    // changes to it are kept.
    if (motion != nullptr) {
        instance->SetSpeed(motion->speed);
        instance->SetDirection(motion->direction);
    }
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    // Assigned only once the create event has returned, so code run by that event comes before
    // this mark.
    instance->i_created = true;
    return instance;
}

}  // namespace

CInstance* Command_CreateInstance(int32_t object, float x, float y) { return Create(object, x, y, nullptr); }

CInstance* Command_CreateInstanceMoving(int32_t object, float x, float y, float speed, float direction)
{
    StartMotion motion{speed, direction};
    return Create(object, x, y, nullptr, nullptr, &motion);
}

CInstance* Command_CreateInstanceDepth(int32_t object, float x, float y, int32_t depth)
{
    // Whole numbers beyond 2^24 may be rounded here: depth 16777217 becomes 16777216.
    float d = static_cast<float>(depth);
    return Create(object, x, y, &d);
}

CInstance* Command_CreateInstanceLayer(int32_t object, float x, float y, int32_t layerId)
{
    LayerChoice choice;
    // Points at this function's own parameter, which is enough because Create uses it only during
    // the call.
    choice.id = &layerId;
    return Create(object, x, y, nullptr, &choice);
}

CInstance* Command_CreateInstanceLayerName(int32_t object, float x, float y, const char* layerName)
{
    LayerChoice choice;
    choice.name = layerName;
    return Create(object, x, y, nullptr, &choice);
}

void Command_DestroyInstance(CInstance* instance)
{
    if (instance == nullptr || instance->i_destroydone)
        return;
    // Set before the event runs, so a destroy event that destroys its own instance again returns
    // at the check above instead of recursing.
    instance->i_destroydone = true;
    PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    // Marked after the event, since the shape tests answer false for a marked instance; nothing is
    // deleted here.
    instance->markedForDestruction = true;
    ++g_RoomDestroyCount;
}

void Command_ChangeInstance(CInstance* instance, int32_t object, bool perform)
{
    if (!Object_Exists(object)) {
        Command_ErrorWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    // Changing to the object it already has runs neither event, even with perform set.
    if (instance->objectIndex == object)
        return;
    // Runs while the instance still has its old object. i_destroydone is left unset, so a later
    // destruction still runs the destroy event.
    if (perform && !instance->i_destroydone)
        PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    instance->ChangeObject(object);
    if (perform)
        PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
}

void Command_SetSprite(CInstance* instance, int32_t sprite)
{
    // A failed check reports the index and leaves the current sprite in place.
    if (Sprite_Exists(sprite))
        instance->SetSpriteIndex(sprite);
    else
        Command_ErrorWithNumber("Setting instance to non-existing sprite: ", sprite, false);
}
