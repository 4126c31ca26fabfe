// Instance activation: flipping the deactivated flag, the queue of flipped
// instances that the room applies after the phase, and the collections of
// active and deactivated instances the activation built-ins walk.
#pragma once

#include <cstdint>
#include <vector>

#include "world/collision_queries.h"
#include "world/instance.h"

class CRoom;

/// Instances whose flag changed since the room last applied activation (null
/// where one was deleted since).
const std::vector<CInstance*>& Activation_Queue();
/// Instances activated since then that were off their object's lists
/// (deactivated in an earlier step): live ones are instances already, though
/// no list holds them yet (null where one was deleted since). Walk by index:
/// activation may add to it.
const std::vector<CInstance*>& Activation_OffLists();
/// Calls visit(instance) on the live ones of those for `target` (all or an
/// object with its descendants) until it returns false; false then.
template <typename Visit>
bool Activation_ForEachOffLists(int32_t target, Visit visit)
{
    const std::vector<CInstance*>& off = Activation_OffLists();
    for (size_t k = 0; k < off.size(); ++k) {
        CInstance* at = off[k];
        if (at != nullptr && at->IsLive() && (target == TARGET_ALL || at->IsOfObject(target)) && !visit(at))
            return false;
    }
    return true;
}
void Activation_ClearQueue();
/// Drops a deleted instance from the queue and the list above.
void Activation_Forget(const CInstance* instance);
void Instance_Deactivate(CInstance* instance);
/// Clears the flag and marks the instance moved for the collision tree.
void Instance_Activate(CInstance* instance);
/// Instances of the current room (active list, then deactivated list) that
/// are neither marked nor deactivated.
std::vector<CInstance*> Instance_CollectActive();
/// Instances that are deactivated and not marked.
std::vector<CInstance*> Instance_CollectDeactivated();
