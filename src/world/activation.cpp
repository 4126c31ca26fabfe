// The activation queue and the instance collections.
#include "world/activation.h"

#include <cstdint>
#include <unordered_map>

#include "world/instance.h"
#include "world/object.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Each list with the place of every entry, so that adding and forgetting stay
// cheap however long the list.
struct ActivationQueue {
    std::vector<CInstance*> order;
    std::unordered_map<const CInstance*, size_t> queued;
    std::vector<CInstance*> offLists;
    std::unordered_map<const CInstance*, size_t> off;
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
    if (q.queued.emplace(instance, q.order.size()).second)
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
    if (auto at = q.queued.find(instance); at != q.queued.end()) {
        q.order[at->second] = nullptr;
        q.queued.erase(at);
    }
    if (auto at = q.off.find(instance); at != q.off.end()) {
        q.offLists[at->second] = nullptr;
        q.off.erase(at);
    }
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
        instance->i_object->instances.SlotOf(instance, &listed) == SIZE_MAX &&
        q.off.emplace(instance, q.offLists.size()).second)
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
