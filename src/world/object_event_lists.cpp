// Building the per-event object rows and the collision-pair list.
#include "world/object_event_lists.h"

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
    const int32_t count = Object_Count();
    for (int32_t s = 0; s <= lastSub; ++s) {
        ObjectEventRow& row = L().rows[type][s];
        row.count = 0;
        for (int32_t i = 0; i < count; ++i) {
            CObject* o = Object_Lookup(i);
            if (o != nullptr && o->HasEvent(type, s) != nullptr)
                Append(row, i);
        }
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
    for (int32_t i = 0; i < count; ++i) {
        CObject* oi = Object_Lookup(i);
        if (oi == nullptr)
            continue;
        for (int32_t j = 0; j < count; ++j) {
            if (oi->HasEvent(EVENT_COLLISION, j) == nullptr)
                continue;
            CObject* oj = Object_Lookup(j);
            if (flagOnly) {
                oi->flags |= OBJECT_FLAG_COLLISION_PAIR;
                if (oj != nullptr)
                    oj->flags |= OBJECT_FLAG_COLLISION_PAIR;
                continue;
            }
            if (oj == nullptr)
                continue;
            const int32_t lo = i < j ? i : j, hi = i < j ? j : i;
            bool known = false;
            for (const CollisionPair& p : pairs)
                if (p.a == lo && p.b == hi)
                    known = true;
            if (known)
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
