// Building the per-event object rows and the collision-pair list.
#include "world/object_event_lists.h"

#include <algorithm>
#include <unordered_set>

#include "world/event.h"
#include "world/object.h"

namespace {

struct Lists {
    ObjectEventRow rows[EVENT_TYPE_COUNT][EVENT_LIST_SUBTYPES];
    std::vector<CollisionPair> pairs;
};

Lists& L()
{
    static Lists* lists = new Lists();
    return *lists;
}

void Append(ObjectEventRow& row, int32_t index)
{
    if (row.count >= static_cast<int32_t>(row.indices.size()))
        row.indices.resize(row.indices.size() + 5);
    row.indices[row.count++] = index;
}

// Objects whose parent chain leads to each object, by object index.
std::vector<std::vector<int32_t>> ChildLists(int32_t count)
{
    std::vector<std::vector<int32_t>> children(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        if (CObject* o = Object_Lookup(i); o != nullptr && Object_Lookup(o->parentIndex) != nullptr)
            children[static_cast<size_t>(o->parentIndex)].push_back(i);
    return children;
}

// The objects `start` has a collision handler for, itself or through a
// parent, in ascending order: every index below count named by a loaded
// collision handler along its parent chain, and every object that has such
// an index among its ancestors. This is the set of j for which
// start->HasEvent(EVENT_COLLISION, j) holds, found without trying every j.
void CollisionTargets(CObject* start, int32_t count, const std::vector<std::vector<int32_t>>& children,
                      std::vector<int32_t>& seen, int32_t stamp, std::vector<int32_t>* targets)
{
    targets->clear();
    std::vector<int32_t> pending;
    int32_t steps = count + 1;
    for (CObject* o = start; o != nullptr && steps-- > 0; o = Object_Lookup(o->parentIndex)) {
        for (const auto& [sub, handler] : o->collisionEvents) {
            if (sub >= count)
                break;
            if (!handler->IsLoaded() || seen[sub] == stamp)
                continue;
            // the named object and its descendants; a parent loop made at
            // run time ends where an object was already taken
            seen[sub] = stamp;
            targets->push_back(sub);
            pending.assign(1, sub);
            while (!pending.empty()) {
                const int32_t at = pending.back();
                pending.pop_back();
                for (int32_t child : children[static_cast<size_t>(at)]) {
                    if (seen[child] == stamp)
                        continue;
                    seen[child] = stamp;
                    targets->push_back(child);
                    pending.push_back(child);
                }
            }
        }
    }
    std::sort(targets->begin(), targets->end());
}

}  // namespace

const ObjectEventRow& ObjectLists_Row(int32_t type, int32_t sub)
{
    static const ObjectEventRow kEmpty;
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0 || sub >= EVENT_LIST_SUBTYPES)
        return kEmpty;
    return L().rows[type][sub];
}

void ObjectLists_BuildRows(int32_t type, int32_t lastSub)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT)
        return;
    if (lastSub >= EVENT_LIST_SUBTYPES)
        lastSub = EVENT_LIST_SUBTYPES - 1;
    if (lastSub < 0)
        return;
    if (type == EVENT_COLLISION) {
        // collision handlers also match the other object's ancestors
        for (int32_t s = 0; s <= lastSub; ++s) {
            ObjectEventRow& row = L().rows[type][s];
            row.count = 0;
            for (int32_t i = 0; i < Object_Count(); ++i)
                if (CObject* o = Object_Lookup(i); o != nullptr && o->HasEvent(type, s) != nullptr)
                    Append(row, i);
        }
        return;
    }
    for (int32_t s = 0; s <= lastSub; ++s)
        L().rows[type][s].count = 0;
    // One walk over each object's parent chain and the handler tables met
    // on it gives every sub-type the object handles, own or inherited (as
    // CObject::HasEvent finds them); objects go in ascending index order.
    const int32_t count = Object_Count();
    std::vector<int32_t> stamp(static_cast<size_t>(lastSub) + 1, -1);
    std::vector<int32_t> handled;
    for (int32_t i = 0; i < count; ++i) {
        CObject* o = Object_Lookup(i);
        if (o == nullptr)
            continue;
        handled.clear();
        int32_t steps = count + 1;
        for (CObject* a = o; a != nullptr && steps-- > 0; a = a->parentIndex < 0 ? nullptr : Object_Lookup(a->parentIndex)) {
            const std::vector<CEvent*>& table = a->events[type];
            const size_t n = std::min(table.size(), stamp.size());
            for (size_t s = 0; s < n; ++s) {
                if (table[s] == nullptr || !table[s]->IsLoaded() || stamp[s] == i)
                    continue;
                stamp[s] = i;
                handled.push_back(static_cast<int32_t>(s));
            }
        }
        for (int32_t s : handled)
            Append(L().rows[type][s], i);
    }
}

void ObjectLists_BuildCollisionPairs(bool rtreeCollisions)
{
    auto& pairs = L().pairs;
    pairs.clear();
    const int32_t count = Object_Count();
    bool anyWithoutPhysics = false;
    for (int32_t i = 0; i < count; ++i)
        if (CObject* o = Object_Lookup(i); o != nullptr && !o->physicsEnabled)
            anyWithoutPhysics = true;
    const bool flagOnly = rtreeCollisions && anyWithoutPhysics;
    const std::vector<std::vector<int32_t>> children = ChildLists(count);
    std::vector<int32_t> seen(static_cast<size_t>(count), -1);
    std::vector<int32_t> targets;
    std::unordered_set<uint64_t> known;
    // Pairs in the order of the first object, then of the other; a pair
    // both objects name is stored once, under the smaller index first.
    for (int32_t i = 0; i < count; ++i) {
        CObject* oi = Object_Lookup(i);
        if (oi == nullptr)
            continue;
        CollisionTargets(oi, count, children, seen, i, &targets);
        for (int32_t j : targets) {
            CObject* oj = Object_Lookup(j);
            if (flagOnly) {
                oi->flags |= OBJECT_FLAG_COLLISION_PAIR;
                if (oj != nullptr)
                    oj->flags |= OBJECT_FLAG_COLLISION_PAIR;
                continue;
            }
            if (oj == nullptr)
                continue;
            const uint64_t lo = static_cast<uint32_t>(i < j ? i : j), hi = static_cast<uint32_t>(i < j ? j : i);
            if (!known.insert(lo << 32 | hi).second)
                continue;
            oi->flags |= OBJECT_FLAG_COLLISION_PAIR;
            oj->flags |= OBJECT_FLAG_COLLISION_PAIR;
            pairs.push_back({i, j, oi, oj, 1});
        }
    }
}

void ObjectLists_Build(bool rtreeCollisions)
{
    // Key codes run to 255, so every keyboard row exists.
    ObjectLists_BuildRows(EVENT_CREATE, 0);
    ObjectLists_BuildRows(EVENT_DESTROY, 0);
    ObjectLists_BuildRows(EVENT_ALARM, 12);
    ObjectLists_BuildRows(EVENT_STEP, 16);
    for (ObjectEventRow& row : L().rows[EVENT_COLLISION])
        row.count = 0;
    ObjectLists_BuildRows(EVENT_KEYBOARD, 255);
    ObjectLists_BuildRows(EVENT_MOUSE, 128);
    ObjectLists_BuildRows(EVENT_OTHER, 128);
    ObjectLists_BuildRows(EVENT_DRAW, 0);
    ObjectLists_BuildRows(EVENT_KEYPRESS, 255);
    ObjectLists_BuildRows(EVENT_KEYRELEASE, 255);
    ObjectLists_BuildCollisionPairs(rtreeCollisions);
}

const std::vector<CollisionPair>& ObjectLists_Pairs() { return L().pairs; }

void ObjectLists_Free()
{
    for (auto& type : L().rows)
        for (ObjectEventRow& row : type) {
            row.count = 0;
            row.indices.clear();
            row.indices.shrink_to_fit();
        }
    L().pairs.clear();
    L().pairs.shrink_to_fit();
}

void ObjectLists_ForgetObject(int32_t index)
{
    for (CollisionPair& p : L().pairs) {
        if (p.a != index && p.b != index)
            continue;
        p.active = 0;
        if (p.a == index)
            p.objectA = nullptr;
        if (p.b == index)
            p.objectB = nullptr;
    }
}
