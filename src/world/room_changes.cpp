// The instance side of room changes: persistent instances carried to the
// next room, a kept room's instances leaving and re-entering the registries,
// the first-visit create events and creation codes, and room creation code.
#include "world/room_changes.h"

#include <vector>

#include "base/game_header.h"
#include "script/code.h"
#include "script/object_base.h"
#include "world/collision.h"
#include "world/event_dispatch.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {
std::vector<CInstance*> s_carried;

// A carried instance goes back to the layer it remembers when this room has
// it (a kept room it came from); when not, it is placed by its depth as a
// new instance is, so that it is still drawn here.
void PlaceCarriedOnLayer(CRoom* room, CInstance* instance)
{
    if (Layer_AddInstance(room, instance) != nullptr || !Layers_On() || instance->onLayer)
        return;
    instance->layerId = -1;
    Layer_AddInstance(room, instance);
}
}  // namespace

void Room_FreeCarryList()
{
    for (CInstance* instance : s_carried)
        delete instance;
    s_carried.clear();
    s_carried.shrink_to_fit();
}

void Room_CarryPersistent(CRoom* room)
{
    Room_FreeCarryList();
    s_carried.reserve(10);
    for (CInstance* at = room->active.head; at != nullptr; at = at->i_next) {
        if (!at->persistent || !at->IsLive())
            continue;
        auto* copy = new CInstance(at->x, at->y, at->id, at->objectIndex, false);
        copy->Assign(at, false);
        s_carried.push_back(copy);
        at->markedForDestruction = true;
        ++g_RoomDestroyCount;
    }
}

void Room_PlaceCarried(CRoom* room)
{
    for (CInstance* carried : s_carried) {
        CInstance* target = nullptr;
        for (CInstance* at = room->active.head; at != nullptr; at = at->i_next)
            if (at->id == carried->id) {
                target = at;
                break;
            }
        if (target != nullptr) {
            target->Assign(carried, true);
        } else {
            target = new CInstance(carried->x, carried->y, carried->id, carried->objectIndex, false);
            target->Assign(carried, true);
            room->active.Insert(target);
            InstanceMap_Add(target);
        }
        g_InstanceHooks.createPhysicsBody(target);
        PlaceCarriedOnLayer(room, target);
        target->i_carried = true;
        delete carried;
    }
    s_carried.clear();
}

void Room_UnregisterDormant(CRoom* room)
{
    Collision_RoomLeft(room);
    for (CInstance* at = room->active.head; at != nullptr; at = at->i_next) {
        if (!at->IsLive() || at->persistent)
            continue;
        if (at->i_object != nullptr)
            at->i_object->RemoveInstance(at);
        InstanceMap_DeleteInstance(at);
    }
}

void Room_ReregisterDormant(CRoom* room)
{
    for (CInstance* at = room->active.head; at != nullptr; at = at->i_next) {
        if (at->i_object != nullptr)
            at->i_object->AddInstance(at);
        InstanceMap_Add(at);
    }
    Collision_RoomEntered(room);
}

void Room_RunFirstVisit(CRoom* room)
{
    for (int32_t id : room->firstVisit) {
        CInstance* instance = Instance_Find(id);
        if (instance == nullptr)
            continue;
        if (instance->i_carried) {
            instance->i_carried = false;
            continue;
        }
        if (instance->markedForDestruction)
            continue;
        PerformEventObject(instance, instance, instance->objectIndex, 0, 0);
        if (instance->i_creationcode != nullptr) {
            RValue result = RValue_Real(0.0);
            Code_Execute_Report(instance, instance, instance->i_creationcode, &result, 1);
            RValue_Clear(&result);
        }
        instance->i_created = true;
    }
}

CInstance* Room_JsGlobalSelf()
{
    return Game_Header().jsMode && g_GlobalObject != nullptr ? reinterpret_cast<CInstance*>(g_GlobalObject) : nullptr;
}

void Room_RunCreationCode(CRoom* room)
{
    CCode* code = Code_Get(room->creationCode);
    if (code == nullptr)
        return;
    // JavaScript-mode games run it on the global object (`this` is the
    // global scope); others on a temporary instance made for the run.
    CInstance* temp = nullptr;
    CInstance* self = Room_JsGlobalSelf();
    if (self == nullptr)
        self = temp = new CInstance(0, 0, 0, 0, false);
    RValue result = RValue_Real(0.0);
    int32_t savedRoomCode = g_CurrentEvent.roomCode;
    g_CurrentEvent.roomCode = Run_GetCurrentRoomIndex();
    Code_Execute_Report(self, self, code, &result, 0);
    g_CurrentEvent.roomCode = savedRoomCode;
    RValue_Clear(&result);
    delete temp;
}
