// instance_create, instance_create_depth, instance_destroy, instance_change
// instance_copy and instance_sprite over the current room.
#include "world/builtins/commands_instance.h"

#include "core/console.h"
#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "world/builtins/commands_room.h"
#include "world/builtins/game_builtins.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

constexpr int32_t EVENT_CREATE = 0, EVENT_DESTROY = 1;

void SetId(RValue* result, CInstance* instance)
{
    BuiltinVar_SetReal(result, instance != nullptr ? instance->id : -1);
}

// Speed and direction given to a new instance before its create event.
struct StartMotion {
    float speed, direction;
};

// The layer variants name the layer by id or by name.
struct LayerChoice {
    const int32_t* id = nullptr;
    const char* name = nullptr;
};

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
        instance = new CInstance(x, y, 0, object, true);
        instance->id = Room_NextInstanceID();
        instance->SetDepth(*depth);
        room->active.Insert(instance);
        InstanceMap_Add(instance);
        Layer_AddInstance(room, instance);
    }
    if (motion != nullptr) {
        instance->SetSpeed(motion->speed);
        instance->SetDirection(motion->direction);
    }
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->i_created = true;
    return instance;
}

}  // namespace

GAME_BUILTIN(F_InstanceCreate)
{
    BuiltinArgs<3> a(argc, args);
    SetId(result, Command_CreateInstance(QVGetInt32(a.get(), 2), QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1)));
}

GAME_BUILTIN(F_InstanceCreateDepth)
{
    BuiltinArgs<4> a(argc, args);
    SetId(result, Command_CreateInstanceDepth(QVGetInt32(a.get(), 3), QVGetFloat(a.get(), 0), QVGetFloat(a.get(), 1),
                                              QVGetInt32(a.get(), 2)));
}

GAME_BUILTIN(F_InstanceCreateLayer)
{
    BuiltinArgs<4> a(argc, args);
    float x = QVGetFloat(a.get(), 0), y = QVGetFloat(a.get(), 1);
    int32_t object = QVGetInt32(a.get(), 3);
    if (argc > 2 && RValue_Kind(args[2]) == VALUE_STRING)
        SetId(result, Command_CreateInstanceLayerName(object, x, y, QVGetString(a.get(), 2)));
    else
        SetId(result, Command_CreateInstanceLayer(object, x, y, QVGetInt32(a.get(), 2)));
}

GAME_BUILTIN(F_InstanceDestroy)
{
    if (CInstance* instance = Game_Self(self))
        Command_DestroyInstance(instance);
}

GAME_BUILTIN(F_InstanceChange)
{
    BuiltinArgs<2> a(argc, args);
    if (CInstance* instance = Game_Self(self))
        Command_ChangeInstance(instance, QVGetInt32(a.get(), 0), QVGetBool(a.get(), 1));
}

GAME_BUILTIN(F_InstanceCopy)
{
    BuiltinArgs<1> a(argc, args);
    CInstance* source = Game_Self(self);
    CRoom* room = Run_GetCurrentRoom();
    if (source == nullptr || room == nullptr)
        return SetId(result, nullptr);
    bool perform = QVGetBool(a.get(), 0);
    CInstance* copy = Room_CreateInstance(room, source->x, source->y, source->objectIndex);
    int32_t id = copy->id;
    // The copy takes the caller's layer: it leaves the one its object's depth gave it.
    Layer_RemoveInstance(room, copy);
    copy->Assign(source, true);
    copy->id = id;
    // Re-sort so that the copy takes the copied depth.
    room->active.Remove(copy);
    room->active.Insert(copy);
    Layer_AddInstance(room, copy);
    if (perform) {
        PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
        copy->i_created = true;
    }
    SetId(result, copy);
}

GAME_BUILTIN(F_InstanceSprite)
{
    BuiltinArgs<1> a(argc, args);
    if (CInstance* instance = Game_Self(self))
        Command_SetSprite(instance, QVGetInt32(a.get(), 0));
}


CInstance* Command_CreateInstance(int32_t object, float x, float y) { return Create(object, x, y, nullptr); }

CInstance* Command_CreateInstanceMoving(int32_t object, float x, float y, float speed, float direction)
{
    StartMotion motion{speed, direction};
    return Create(object, x, y, nullptr, nullptr, &motion);
}

CInstance* Command_CreateInstanceDepth(int32_t object, float x, float y, int32_t depth)
{
    float d = static_cast<float>(depth);
    return Create(object, x, y, &d);
}

CInstance* Command_CreateInstanceLayer(int32_t object, float x, float y, int32_t layerId)
{
    LayerChoice choice;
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
    instance->i_destroydone = true;
    PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    instance->markedForDestruction = true;
    ++g_RoomDestroyCount;
}

void Command_ChangeInstance(CInstance* instance, int32_t object, bool perform)
{
    if (!Object_Exists(object)) {
        Command_ErrorWithNumber("Asking to change into non-existing object: ", object, false);
        return;
    }
    if (instance->objectIndex == object)
        return;
    if (perform && !instance->i_destroydone)
        PerformInstanceEvent(instance, instance, EVENT_DESTROY, 0);
    instance->ChangeObject(object);
    if (perform)
        PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
}

void Command_SetSprite(CInstance* instance, int32_t sprite)
{
    if (g_InstanceHooks.spriteExists != nullptr && g_InstanceHooks.spriteExists(sprite))
        instance->SetSpriteIndex(sprite);
    else
        Command_ErrorWithNumber("Setting instance to non-existing sprite: ", sprite, false);
}
