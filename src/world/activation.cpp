// The activation queue and the instance collections.
#include "world/activation.h"

#include <algorithm>
#include <cstdint>
#include <unordered_set>

#include "world/instance.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

struct ActivationQueue {
    std::vector<CInstance*> order;
    std::unordered_set<const CInstance*> queued;  // so that adding stays cheap however long the queue
    std::vector<CInstance*> offLists;
    std::unordered_set<const CInstance*> off;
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
const std::vector<CInstance*>& Activation_OffLists() { return Queue().offLists; }
void Activation_ClearQueue()
{
    ActivationQueue& q = Queue();
    q.order.clear();
    q.queued.clear();
    q.offLists.clear();
    q.off.clear();
}

void Activation_Forget(const CInstance* instance)
{
    ActivationQueue& q = Queue();
    if (q.queued.erase(instance) != 0)
        q.order.erase(std::find(q.order.begin(), q.order.end(), instance));
    if (q.off.erase(instance) != 0)
        q.offLists.erase(std::find(q.offLists.begin(), q.offLists.end(), instance));
}

void Instance_Deactivate(CInstance* instance)
{
    AddUnique(instance);
    instance->deactivated = true;
}

void Instance_Activate(CInstance* instance)
{
    AddUnique(instance);
    // The room moves a deactivated instance off its object's lists when it
    // applies activation; until it applies this one, no list holds it.
    uint32_t listed = 0;
    ActivationQueue& q = Queue();
    if (instance->deactivated && instance->i_object != nullptr &&
        instance->i_object->instances.SlotOf(instance, &listed) == SIZE_MAX && q.off.insert(instance).second)
        q.offLists.push_back(instance);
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
