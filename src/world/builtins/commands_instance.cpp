// instance_create, instance_create_depth, instance_destroy, instance_change
// and instance_copy over the current room.
#include "world/builtins/commands_instance.h"

#include "script/builtin_args.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "world/builtins/commands_room.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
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

CInstance* Create(int32_t object, float x, float y, const float* depth)
{
    if (!Object_Exists(object)) {
        Command_ErrorWithNumber("Creating instance for non-existing object: ", object, false);
        return nullptr;
    }
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return nullptr;
    CInstance* instance;
    if (depth == nullptr) {
        instance = Room_CreateInstance(room, x, y, object);
    } else {
        instance = new CInstance(x, y, 0, object, true);
        instance->id = Room_NextInstanceID();
        instance->SetDepth(*depth);
        room->active.Insert(instance);
        InstanceMap_Add(instance);
    }
    PerformInstanceEvent(instance, instance, EVENT_CREATE, 0);
    instance->i_created = true;
    return instance;
}

CInstance* SelfInstance(CInstance* self) { return Instance_IfInstance(self) != nullptr ? self : nullptr; }

void F_InstanceCreate(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 3)
        return SetId(result, nullptr);
    SetId(result, Command_CreateInstance(QVGetInt32(args, 2), QVGetFloat(args, 0), QVGetFloat(args, 1)));
}

void F_InstanceCreateDepth(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (argc < 4)
        return SetId(result, nullptr);
    SetId(result, Command_CreateInstanceDepth(QVGetInt32(args, 3), QVGetFloat(args, 0), QVGetFloat(args, 1), QVGetInt32(args, 2)));
}

void F_InstanceDestroy(RValue*, CInstance* self, CInstance*, int, RValue*)
{
    if (CInstance* instance = SelfInstance(self))
        Command_DestroyInstance(instance);
}

void F_InstanceChange(RValue*, CInstance* self, CInstance*, int argc, RValue* args)
{
    CInstance* instance = SelfInstance(self);
    if (instance != nullptr && argc >= 2)
        Command_ChangeInstance(instance, QVGetInt32(args, 0), QVGetBool(args, 1));
}

void F_InstanceCopy(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    CInstance* source = SelfInstance(self);
    CRoom* room = Run_GetCurrentRoom();
    if (source == nullptr || room == nullptr)
        return SetId(result, nullptr);
    CInstance* copy = Room_CreateInstance(room, source->x, source->y, source->objectIndex);
    int32_t id = copy->id;
    copy->Assign(source, true);
    copy->id = id;
    // Re-sort so that the copy takes the copied depth.
    room->active.Remove(copy);
    room->active.Insert(copy);
    if (argc > 0 && QVGetBool(args, 0)) {
        PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
        copy->i_created = true;
    }
    SetId(result, copy);
}

}  // namespace

CInstance* Command_CreateInstance(int32_t object, float x, float y) { return Create(object, x, y, nullptr); }

CInstance* Command_CreateInstanceDepth(int32_t object, float x, float y, int32_t depth)
{
    float d = static_cast<float>(depth);
    return Create(object, x, y, &d);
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

const BuiltinRegistration kInstanceFunctions[] = {
    {"instance_create", F_InstanceCreate, 3, 1},
    {"instance_create_depth", F_InstanceCreateDepth, 4, 1},
    {"instance_copy", F_InstanceCopy, 1, 1},
    {"instance_change", F_InstanceChange, 2, 1},
    {"instance_destroy", F_InstanceDestroy, 0, 1},
};

void Commands_RegisterInstanceFunctions() { Function_AddTable(kInstanceFunctions); }
