// Instance activation: flipping the deactivated flag, the queue of flipped
// instances that the room applies after the phase, and the collections of
// active and deactivated instances the activation built-ins walk.
#pragma once

#include <cstdint>
#include <vector>

class CInstance;
class CRoom;

/// Instances whose flag changed since the room last applied activation.
const std::vector<CInstance*>& Activation_Queue();
void Activation_ClearQueue();
/// Takes a freed instance out of the queue, so that nothing walks it later.
void Activation_Forget(const CInstance* instance);
void Instance_Deactivate(CInstance* instance);
/// Clears the flag and marks the instance moved for the collision tree.
void Instance_Activate(CInstance* instance);
/// Instances of the current room (active list, then deactivated list) that
/// are neither marked nor deactivated.
std::vector<CInstance*> Instance_CollectActive();
/// Instances that are deactivated and not marked.
std::vector<CInstance*> Instance_CollectDeactivated();

/// Instances activated since the room last applied activation that were off
/// their object's lists then (deactivated in an earlier step) and still are:
/// the live ones of `target` (all, or an object with its descendants). They
/// are instances already, though no list holds them yet.
std::vector<CInstance*> Activation_OffListsOf(int32_t target);
/// Calls visit(instance) on those until it returns false; false then.
template <typename Visit>
bool Activation_ForEachOffLists(int32_t target, Visit visit)
{
    for (CInstance* at : Activation_OffListsOf(target))
        if (!visit(at))
            return false;
    return true;
}
