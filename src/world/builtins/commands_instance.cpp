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
#include "world/event.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_table.h"

namespace {

// The created instance, as instance_create answers it (-1 for none).
void SetCreated(RValue* result, CInstance* instance) { Game_SetInstanceOrId(result, instance, -1); }

void SetId(RValue* result, CInstance* instance)
{
    BuiltinVar_SetReal(result, instance != nullptr ? instance->id : -1);
}

}  // namespace

BUILTIN(F_InstanceCreate)
{
    BuiltinReader<3> a(argc, args);
    SetCreated(result, Command_CreateInstance(a.I(2), a.F(0), a.F(1)));
}

BUILTIN(F_InstanceCreateDepth)
{
    BuiltinReader<4> a(argc, args);
    SetCreated(result, Command_CreateInstanceDepth(a.I(3), a.F(0), a.F(1),
                                              a.I(2)));
}

BUILTIN(F_InstanceCreateLayer)
{
    BuiltinReader<4> a(argc, args);
    float x = a.F(0), y = a.F(1);
    int32_t object = a.I(3);
    if (a.Kind(2) == VALUE_STRING)
        SetCreated(result, Command_CreateInstanceLayerName(object, x, y, a.S(2)));
    else
        SetCreated(result, Command_CreateInstanceLayer(object, x, y, a.I(2)));
}

BUILTIN(F_InstanceDestroy)
{
    if (CInstance* instance = Game_Self(self))
        Command_DestroyInstance(instance);
}

BUILTIN(F_InstanceChange)
{
    BuiltinReader<2> a(argc, args);
    if (CInstance* instance = Game_Self(self))
        Command_ChangeInstance(instance, a.I(0), a.B(1));
}

BUILTIN(F_InstanceCopy)
{
    BuiltinReader<1> a(argc, args);
    CInstance* source = Game_Self(self);
    CRoom* room = Run_GetCurrentRoom();
    if (source == nullptr || room == nullptr)
        return SetId(result, nullptr);
    bool perform = a.B(0);
    CInstance* copy = Room_CreateInstance(room, source->x, source->y, source->objectIndex);
    int32_t id = copy->id;
    // The copy takes the caller's layer: it leaves the one its object's depth gave it.
    Layer_RemoveInstance(room, copy);
    copy->Assign(source, true);
    copy->id = id;
    // The copy keeps its place in the room's list until the phase ends, when
    // it is re-sorted by the copied depth.
    Instance_QueueDepthChange(copy);
    Layer_AddInstance(room, copy);
    if (perform) {
        PerformInstanceEvent(copy, copy, EVENT_CREATE, 0);
        copy->i_created = true;
    }
    SetId(result, copy);
}

BUILTIN(F_InstanceSprite)
{
    BuiltinReader<1> a(argc, args);
    if (CInstance* instance = Game_Self(self))
        Command_SetSprite(instance, a.I(0));
}
