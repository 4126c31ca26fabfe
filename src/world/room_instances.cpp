// A room's instances: creating them from definition records, copying them
// between rooms, the removal pass for marked instances and activation.
#include "world/room.h"

#include "world/activation.h"
#include "world/collision.h"
#include "world/instance.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/object.h"
#include "world/room_table.h"

// Creates, copies, moves and removes the instances of a room, which sit in its active or its
// deactivated list. New instances pass through Register, which makes them known to physics, the
// active list and the instance map; the run-time creators then also attach them to a layer.
// Removal undoes the layer and map entries before the instance goes. g_RoomDestroyCount links two
// passes: Room_ApplyActivation adds to it, and Room_RemoveMarkedInstances uses it to pick its
// method and then resets it.
int32_t g_RoomDestroyCount = 0;

namespace {

// Only this instance's own map entry is removed: a kept room's instances are
// not in the map and their ids may be in use, and a damaged room may hold two
// instances of one id.
void Unmap(CInstance* instance) { InstanceMap_DeleteInstance(instance); }

void Register(CRoom* room, CInstance* instance)
{
    g_InstanceHooks.createPhysicsBody(instance);
    room->active.Insert(instance);
    InstanceMap_Add(instance);
}

// Layer and map entries are dropped while the instance still exists. The nodes are freed without
// being unlinked, so the list is reset at the end; otherwise its head would point at freed memory.
void DeleteList(CRoom* room, ActiveInstanceList& list)
{
    CInstance* at = list.head;
    while (at != nullptr) {
        CInstance* next = at->i_next;
        Layer_RemoveInstance(room, at);
        Unmap(at);
        delete at;
        at = next;
    }
    list = ActiveInstanceList();
}

}  // namespace


// Keeps the id stored in the record instead of drawing a new one, and adds the instance to no
// layer here. Register comes last, so the physics hook receives an instance with scale and angle
// already set.
CInstance* Room_CreateFromRecord(CRoom* room, const RoomInstanceRecord& record)
{
    auto* instance = new CInstance(static_cast<float>(record.x), static_cast<float>(record.y), record.id, record.objectIndex, true);
    instance->i_creationcode = Room_InstanceCode(record.creationCode);
    instance->SetImageXScale(record.xscale);
    instance->SetImageYScale(record.yscale);
    instance->SetImageAngle(record.angle);
    // The low 24 bits are the blend and the top byte the alpha: 0x7F0000FF gives blend 0x0000FF
    // and alpha 127/255, about 0.498.
    instance->imageBlend = record.colour & 0xFFFFFF;
    instance->imageAlpha = static_cast<float>((record.colour >> 24) / 255.0);
    Register(room, instance);
    return instance;
}

CInstance* Room_CreateInstance(CRoom* room, float x, float y, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, Room_NextInstanceID(), objectIndex, true);
    Register(room, instance);
    Layer_AddInstance(room, instance);
    return instance;
}

CInstance* Room_CreateInstanceDepth(CRoom* room, float x, float y, float depth, int32_t objectIndex)
{
    auto* instance = new CInstance(x, y, Room_NextInstanceID(), objectIndex, true);
    // Set before Layer_AddInstance, which gets no depth argument of its own.
    instance->SetDepth(depth);
    Register(room, instance);
    Layer_AddInstance(room, instance);
    return instance;
}

CInstance* Room_CreateInstanceLayer(CRoom* room, float x, float y, CLayer* layer, int32_t objectIndex)
{
    // Tested before Room_NextInstanceID, so a failed call uses up no id.
    if (layer == nullptr)
        return nullptr;
    auto* instance = new CInstance(x, y, Room_NextInstanceID(), objectIndex, true);
    instance->depth = static_cast<float>(layer->depth);
    Register(room, instance);
    Layer_AddInstanceElement(room, layer, instance);
    return instance;
}

// Copies keep their source ids and stay in the matching list. Register is bypassed, so the physics
// body hook is not called from here.
void Room_CopyInstances(CRoom* room, const CRoom* source)
{
    for (CInstance* at = source->active.head; at != nullptr; at = at->i_next) {
        auto* copy = new CInstance(at->x, at->y, at->id, at->objectIndex, false);
        copy->Assign(at, true);
        room->active.Insert(copy);
        InstanceMap_Add(copy);
    }
    for (CInstance* at = source->deactivated.head; at != nullptr; at = at->i_next) {
        auto* copy = new CInstance(at->x, at->y, at->id, at->objectIndex, false);
        copy->Assign(at, false);
        room->deactivated.Append(copy);
        InstanceMap_Add(copy);
    }
    // Makes the next Room_ApplyActivation check both lists even if the activation queue is empty.
    room->activationPending = true;
}

void Room_DeleteAllInstances(CRoom* room)
{
    DeleteList(room, room->active);
    DeleteList(room, room->deactivated);
}

// Walks the active list only; a marked instance that is deactivated waits until activation brings
// it back. The limit is strict: a count of 250 keeps the tree, 251 drops and rebuilds it.
void Room_RemoveMarkedInstances(CRoom* room)
{
    if (room == nullptr)
        return;
    // Many removals at once cost less as one rebuild of the collision tree.
    const bool rebuild = g_CollisionTreeOption && g_RoomDestroyCount > 250;
    if (rebuild)
        Collision_DropTree();
    CInstance* at = room->active.head;
    while (at != nullptr) {
        CInstance* next = at->i_next;
        if (at->markedForDestruction) {
            Layer_RemoveInstance(room, at);
            Unmap(at);
            room->active.Delete(at);
        }
        at = next;
    }
    if (rebuild)
        Collision_Rebuild(room);
    g_RoomDestroyCount = 0;
}

// The queue only tells that there is work; each instance's own flag decides its list. Instance map
// entries are not touched by the move.
void Room_ApplyActivation(CRoom* room)
{
    if (!room->activationPending && Activation_Queue().empty())
        return;
    room->activationPending = false;
    Activation_ClearQueue();
    CInstance* at = room->deactivated.head;
    while (at != nullptr) {
        CInstance* next = at->i_next;
        if (!at->deactivated) {
            room->deactivated.Remove(at);
            room->active.Insert(at);
            // a marked instance back in the room is removed by the next pass
            if (at->markedForDestruction)
                ++g_RoomDestroyCount;
            if (at->i_object != nullptr)
                at->i_object->AddInstance(at);
        }
        at = next;
    }
    at = room->active.head;
    while (at != nullptr) {
        CInstance* next = at->i_next;
        if (at->deactivated) {
            room->active.Remove(at);
            room->deactivated.Append(at);
            // The object's instance list follows the move, as it does in the loop above.
            if (at->i_object != nullptr)
                at->i_object->RemoveInstance(at);
        }
        at = next;
    }
}
