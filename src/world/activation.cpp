// The activation queue and the instance collections.
#include "world/activation.h"

#include <algorithm>

#include "world/instance.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

std::vector<CInstance*>& Queue()
{
    static std::vector<CInstance*> queue;
    return queue;
}

// Queues the instance and marks the current room, whose next deferred-work
// point then moves instances between its lists.
void AddUnique(CInstance* instance)
{
    if (CRoom* room = Run_GetCurrentRoom())
        room->activationPending = true;
    auto& q = Queue();
    if (std::find(q.begin(), q.end(), instance) == q.end())
        q.push_back(instance);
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

const std::vector<CInstance*>& Activation_Queue() { return Queue(); }
void Activation_ClearQueue() { Queue().clear(); }

void Instance_Deactivate(CInstance* instance)
{
    AddUnique(instance);
    instance->deactivated = true;
}

void Instance_Activate(CInstance* instance)
{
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
