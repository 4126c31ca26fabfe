// The activation queue and the instance collections.
#include "world/activation.h"

#include <cstdint>
#include <unordered_set>

#include "world/collision_queries.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

struct ActivationQueue {
    std::vector<CInstance*> order;
    std::unordered_set<const CInstance*> queued;  // so that adding stays cheap however long the queue
    // Ids of the instances activated off their lists (an id finds nothing
    // once its instance is deleted), kept until the queue is next applied.
    std::vector<int32_t> offLists;
    std::unordered_set<int32_t> off;
};

ActivationQueue& Queue()
{
    static ActivationQueue queue;
    return queue;
}

// Queues the instance and marks the current room, whose next deferred-work
// point then moves instances between its lists.
void AddUnique(CInstance* instance)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->activationPending = true;
    ActivationQueue& q = Queue();
    if (q.queued.insert(instance).second)
        q.order.push_back(instance);
}

template <typename Keep>
std::vector<CInstance*> Collect(Keep keep)
{
    std::vector<CInstance*> out;
    out.reserve(32);
    CRoom* room = Run_GetCurrentRoom();
    if (room == nullptr)
        return out;
    for (ActiveInstanceList* list : {&room->active, &room->deactivated})
        for (CInstance* at = list->head; at != nullptr; at = at->i_next)
            if (!at->markedForDestruction && keep(at))
                out.push_back(at);
    return out;
}

}  // namespace

const std::vector<CInstance*>& Activation_Queue() { return Queue().order; }
void Activation_ClearQueue()
{
    ActivationQueue& q = Queue();
    q.order.clear();
    q.queued.clear();
    // applied: the instances activated off their lists are back on them
    q.offLists.clear();
    q.off.clear();
}

void Activation_Forget(const CInstance* instance)
{
    ActivationQueue& q = Queue();
    if (q.queued.erase(instance) != 0)
        std::erase(q.order, instance);
}

void Instance_Deactivate(CInstance* instance)
{
    AddUnique(instance);
    instance->deactivated = true;
}

void Instance_Activate(CInstance* instance)
{
    ActivationQueue& q = Queue();
    // The room moves a deactivated instance off its object's lists when it
    // applies activation; until it applies this one, no list holds it.
    uint32_t listed = 0;
    if (instance->deactivated && instance->i_object != nullptr &&
        instance->i_object->instances.SlotOf(instance, &listed) == SIZE_MAX) {
        if (q.off.insert(instance->id).second)
            q.offLists.push_back(instance->id);
    }
    AddUnique(instance);
    instance->deactivated = false;
    instance->MarkMoved();
}

std::vector<CInstance*> Instance_CollectActive()
{
    return Collect([](CInstance* at) { return !at->deactivated; });
}

std::vector<CInstance*> Instance_CollectDeactivated()
{
    return Collect([](CInstance* at) { return at->deactivated; });
}

std::vector<CInstance*> Activation_OffListsOf(int32_t target)
{
    std::vector<CInstance*> out;
    ActivationQueue& q = Queue();
    if (q.offLists.empty())
        return out;
    uint32_t listed = 0;
    for (int32_t id : q.offLists) {
        CInstance* at = Instance_Find(id);
        if (at != nullptr && at->IsLive() && (target == TARGET_ALL || at->IsOfObject(target)) && at->i_object != nullptr &&
            at->i_object->instances.SlotOf(at, &listed) == SIZE_MAX)
            out.push_back(at);
    }
    return out;
}
