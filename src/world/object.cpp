// CObject operations and the object table. The table is a vector indexed by
// object index; its order (bucket by bucket of 512) is kept for name searches.
#include "world/object.h"

#include <algorithm>
#include <cstdio>

#include "core/console.h"
#include "script/error_report.h"
#include "world/event.h"
#include "world/instance.h"
#include "world/object_event_lists.h"
#include "world/retire.h"

// Keeps game objects in a table by index and answers which handler an object has for an event, its
// own or one inherited. Two parent links serve different work: handler lookups follow parentIndex
// through the table, while instance lists are kept up along the parent pointers, which
// Object_LinkParents and Reparent set. Inherited answers are remembered per object and stamped
// with this generation number, so a change to handlers, parent indices or the table must bump it
// through Object_HandlersChanged. Handlers, and objects removed by Object_Delete, are retired
// rather than deleted at once, since a running event may still be using them.
uint32_t g_ObjectHandlerGeneration = 1;

namespace {

struct ObjectTable {
    std::vector<CObject*> objects;  // by index; null = no object
    int32_t count = 0;
};

ObjectTable& Table()
{
    // Held by a pointer that is not deleted, so the table is built on first use and can still be
    // reached by destructors that run at program exit.
    static ObjectTable* table = new ObjectTable();
    return *table;
}

constexpr int32_t kTableBuckets = 512;

void ResetHandlers(CObject* o)
{
    // Remembered lookups hold bare handler pointers, so they must lapse before the handlers they
    // point to are retired.
    Object_HandlersChanged();
    for (int32_t t = 0; t < EVENT_TYPE_COUNT; ++t) {
        for (CEvent* e : o->events[t])
            World_Retire(e);
        o->events[t].clear();
        o->events[t].shrink_to_fit();
    }
    for (auto& entry : o->collisionEvents)
        World_Retire(entry.second);
    o->collisionEvents.clear();
    o->collisionEvents.shrink_to_fit();
}

// First collision entry whose other object is not below `other`.
std::vector<std::pair<int32_t, CEvent*>>::iterator CollisionEntry(CObject* o, int32_t other)
{
    // The search relies on ascending order. With entries for 3, 7 and 9, asking for 7 gives 7, but
    // asking for 8 gives 9 and asking for 10 gives end(), so callers must compare the index
    // themselves.
    return std::lower_bound(o->collisionEvents.begin(), o->collisionEvents.end(), other,
                            [](const std::pair<int32_t, CEvent*>& e, int32_t key) { return e.first < key; });
}


// Present handler of o itself.
CEvent* OwnHandler(CObject* o, int32_t type, int32_t sub)
{
    if (type == EVENT_COLLISION) {
        auto it = CollisionEntry(o, sub);
        if (it != o->collisionEvents.end() && it->first == sub && it->second->IsLoaded())
            return it->second;
        return nullptr;
    }
    const auto& list = o->events[type];
    // A row can be shorter than sub, or hold null or unloaded entries as padding. These count as
    // no handler, which lets the search go on to the parent.
    if (sub < static_cast<int32_t>(list.size()) && list[sub] != nullptr && list[sub]->IsLoaded())
        return list[sub];
    return nullptr;
}

// The next object up the parent chain by index, or null. Guards against
// parent cycles made at run time: a walk never takes more steps than there
// are object slots.
CObject* ParentOf(CObject* o) { return o->parentIndex < 0 ? nullptr : Object_Lookup(o->parentIndex); }

}  // namespace

bool Object_ValidEventArgs(int32_t type, int32_t sub)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0) {
        Error_Report("Invalid event argument", true);
        return false;
    }
    return true;
}

CEvent* InheritedHandler(CObject* start, int32_t type, int32_t sub, int32_t* owner)
{
    // The owner is written only on a hit; after a miss the caller's variable keeps its earlier
    // value.
    auto found = [owner](const CObject* o, CEvent* e) {
        if (owner != nullptr)
            *owner = o->index;
        return e;
    };
    if (start == nullptr)
        return nullptr;
    if (CEvent* e = OwnHandler(start, type, sub))
        return found(start, e);
    // the parents: at most as many as there are object slots
    int32_t steps = Object_Count();
    // In a table of two objects that are each other's parent, starting at 0 tries 1, then 0 again,
    // and then the step count is used up and the walk ends.
    for (CObject* o = ParentOf(start); o != nullptr && steps-- > 0; o = ParentOf(o))
        if (CEvent* e = OwnHandler(o, type, sub))
            return found(o, e);
    return nullptr;
}

void Object_HandlersChanged()
{
    // New cache entries carry generation 0, so when the counter wraps to 0 it moves on to 1;
    // otherwise blank entries would pass for current ones.
    if (++g_ObjectHandlerGeneration == 0)
        g_ObjectHandlerGeneration = 1;
}

CEvent* Object_ResolveHandlerSlow(CObject* start, int32_t type, int32_t sub, int32_t* owner)
{
    if (start == nullptr || type == EVENT_COLLISION || type < 0 || type >= EVENT_TYPE_COUNT || sub < 0 ||
        sub >= OBJECT_RESOLVED_SUB_LIMIT)
        return InheritedHandler(start, type, sub, owner);
    auto& row = start->resolved[type];
    // Asking for sub-type 5 on an empty row makes six entries; the other five keep generation 0
    // and so still read as not looked up.
    if (sub >= static_cast<int32_t>(row.size()))
        row.resize(static_cast<size_t>(sub) + 1);
    // The reference is taken after the resize, which may move the entries in memory.
    CObject::ResolvedHandler& entry = row[static_cast<size_t>(sub)];
    // A miss is stored too: a null handler with the current generation means the chain was
    // searched and nothing was found, so it is not walked again.
    if (entry.generation != g_ObjectHandlerGeneration) {
        int32_t found = start->index;
        entry.handler = InheritedHandler(start, type, sub, &found);
        entry.owner = found;
        entry.generation = g_ObjectHandlerGeneration;
    }
    if (owner != nullptr && entry.handler != nullptr)
        *owner = entry.owner;
    return entry.handler;
}

CEvent* CollisionHandler(CObject* start, int32_t other, int32_t* owner)
{
    // Extends a failed direct lookup to the ancestors of the other object, nearest first, and for
    // each one searches start's whole parent chain. If 4 has parent 2, 9 has parent 7, and 2
    // handles collisions with 7, then 4 meeting 9 finds that handler. The index `other` itself is
    // left to the caller to try, as HasEvent does.
    CObject* otherObject = Object_Lookup(other);
    if (otherObject == nullptr)
        return nullptr;
    int32_t steps = Object_Count() + 1;
    for (CObject* a = ParentOf(otherObject); a != nullptr && steps-- > 0; a = ParentOf(a))
        if (CEvent* e = InheritedHandler(start, EVENT_COLLISION, a->index, owner))
            return e;
    return nullptr;
}

CObject::CObject(int32_t index0) : index(index0) {}

CObject::~CObject() { ResetHandlers(this); }

// Ancestors' lists are not touched here, so a caller with live instances must take them out of
// those lists first, while parent is still set; Object_Delete works in that order.
void CObject::Clear()
{
    flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS;
    spriteIndex = -1;
    parentIndex = -1;
    maskIndex = -1;
    depth = 0;
    parent = nullptr;
    name.clear();
    hasName = false;
    ResetHandlers(this);
    ClearInstanceLists();
}

CEvent* CObject::FindEvent(int32_t type, int32_t sub)
{
    if (!Object_ValidEventArgs(type, sub))
        return nullptr;
    return OwnHandler(this, type, sub);
}

CEvent* CObject::HasEvent(int32_t type, int32_t sub)
{
    if (!Object_ValidEventArgs(type, sub))
        return nullptr;
    // The exact pair goes first, so a handler naming the other object itself, even an inherited
    // one, wins over a handler naming one of its ancestors.
    if (CEvent* e = InheritedHandler(this, type, sub, nullptr))
        return e;
    if (type != EVENT_COLLISION)
        return nullptr;
    return CollisionHandler(this, sub, nullptr);
}

bool Object_AnyHandles(int32_t type, int32_t sub)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0)
        return false;
    for (CObject* o : Table().objects)
        if (o != nullptr && OwnHandler(o, type, sub) != nullptr)
            return true;
    return false;
}

bool CObject::HasInheritedEvent(int32_t type, int32_t sub)
{
    // Out-of-range arguments give a quiet false here, where HasEvent reports a fatal error.
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0)
        return false;
    return Object_ResolveHandler(this, type, sub, nullptr) != nullptr;
}

bool CObject::HasAncestor(int32_t objectIndex)
{
    // The walk begins at the parent, so an object does not count as its own ancestor unless its
    // parents loop back to it.
    int32_t steps = Object_Count() + 1;
    for (CObject* a = ParentOf(this); a != nullptr && steps-- > 0; a = ParentOf(a))
        if (a->index == objectIndex)
            return true;
    return false;
}

CEvent* CObject::GetEventSlot(int32_t type, int32_t sub)
{
    if (type < 0 || type >= EVENT_TYPE_COUNT || sub < 0)
        return nullptr;
    // Once filled, the slot can hide a handler that was inherited until now, so the remembered
    // answers are dropped.
    Object_HandlersChanged();
    if (type == EVENT_COLLISION)
        return CollisionSlot(sub);
    auto& list = events[type];
    // Asking for sub-type 3 on an empty row adds four blank handlers, 0 to 3; the blanks are not
    // loaded, so lookups pass over them.
    while (static_cast<int32_t>(list.size()) <= sub)
        list.push_back(new CEvent());
    if (list[sub] == nullptr)
        list[sub] = new CEvent();
    return list[sub];
}

CEvent* CObject::CollisionSlot(int32_t other)
{
    Object_HandlersChanged();
    auto it = CollisionEntry(this, other);
    // The search stopped at the first larger index, so inserting there keeps the order: 7 goes
    // between 3 and 9.
    if (it == collisionEvents.end() || it->first != other)
        it = collisionEvents.insert(it, {other, new CEvent()});
    return it->second;
}

void CObject::AddInstance(CInstance* instance)
{
    instances.Append(instance);
    int32_t steps = Object_Count() + 1;
    // Starts with this object itself, so its own instances are in both of its lists.
    for (CObject* o = this; o != nullptr && steps-- > 0; o = o->parent)
        o->instancesWithChildren.Append(instance);
}

void CObject::RemoveInstance(CInstance* instance)
{
    // Must walk the same parent pointers that AddInstance walked, which is why a parent change
    // with live instances goes through Reparent.
    instances.Remove(instance);
    int32_t steps = Object_Count() + 1;
    for (CObject* o = this; o != nullptr && steps-- > 0; o = o->parent)
        o->instancesWithChildren.Remove(instance);
}

void CObject::Reparent(CObject* newParent)
{
    // A removal walks the parents as they are then: an ancestor list left
    // holding these instances would keep them after they are deleted.
    const std::vector<CInstance*> moved = instancesWithChildren.Instances();
    // The walk uses the copy in `moved` because, if the parents form a loop, it can come back to
    // this object and change its own list.
    int32_t steps = Object_Count();
    for (CObject* o = parent; o != nullptr && steps-- > 0; o = o->parent)
        for (CInstance* instance : moved)
            o->instancesWithChildren.Remove(instance);
    // Sets the pointer alone; parentIndex, which handler lookups follow, is not changed here.
    parent = newParent;
    steps = Object_Count();
    for (CObject* o = parent; o != nullptr && steps-- > 0; o = o->parent)
        for (CInstance* instance : moved)
            o->instancesWithChildren.Append(instance);
}

void CObject::ClearInstanceLists()
{
    instances.Clear();
    instancesWithChildren.Clear();
}

// ---- Table ---------------------------------------------------------------------------

void Object_Init()
{
    Object_FreeAll();
}

void Object_Insert(CObject* object)
{
    Object_HandlersChanged();
    ObjectTable& t = Table();
    // The table owns what it is given, so an object it cannot place is deleted here, and the
    // caller must not use the pointer afterwards.
    if (object->index < 0) {
        delete object;
        return;
    }
    if (object->index >= static_cast<int32_t>(t.objects.size()))
        t.objects.resize(static_cast<size_t>(object->index) + 1, nullptr);
    // An object already at this index is deleted and replaced. Its instances are not detached
    // first, as Object_Delete would do.
    delete t.objects[object->index];
    t.objects[object->index] = object;
    // Inserting index 7 into a table of three slots raises the count to 8 and leaves slots 3 to 6
    // null.
    if (object->index >= t.count)
        t.count = object->index + 1;
}

void Object_SetCount(int32_t count)
{
    Object_HandlersChanged();
    // A lower count does not shrink the vector, and Object_Lookup goes by the vector's size, so
    // objects past the count can still be found.
    Table().count = count < 0 ? 0 : count;
    if (static_cast<int32_t>(Table().objects.size()) < Table().count)
        Table().objects.resize(static_cast<size_t>(Table().count), nullptr);
}

int32_t Object_Count() { return Table().count; }

CObject* Object_Lookup(int32_t index)
{
    const ObjectTable& t = Table();
    if (index < 0 || index >= static_cast<int32_t>(t.objects.size()))
        return nullptr;
    return t.objects[index];
}

bool Object_Exists(int32_t index) { return Object_Lookup(index) != nullptr; }

const char* Object_GetName(int32_t index)
{
    CObject* o = Object_Lookup(index);
    if (o == nullptr)
        return "<undefined>";
    // Points into the object's own string, so it holds only until the name changes or the object
    // is freed.
    return o->name.c_str();
}

int32_t Object_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    const ObjectTable& t = Table();
    const int32_t size = static_cast<int32_t>(t.objects.size());
    // Visits 0, 512, 1024 and so on, then 1, 513 and so on. If objects 1 and 512 share a name, 512
    // is therefore the one returned.
    for (int32_t b = 0; b < kTableBuckets && b < size; ++b)
        for (int32_t i = b; i < size; i += kTableBuckets)
            if (t.objects[i] != nullptr && t.objects[i]->hasName && t.objects[i]->name == name)
                return i;
    return -1;
}

int32_t Object_Add()
{
    // With a count of 12 the new object gets index 12 and the name "__newobject12". Object_Delete
    // leaves the count alone, so a deleted index is not handed out again.
    const int32_t index = Object_Count();
    auto* object = new CObject(index);
    object->name = "__newobject" + std::to_string(index);
    object->hasName = true;
    Object_Insert(object);
    Table().count = index + 1;
    return index;
}

bool Object_Delete(int32_t index)
{
    CObject* o = Object_Lookup(index);
    if (o == nullptr)
        return true;
    Object_HandlersChanged();
    // Once the slot is empty, lookups from children, which go by parentIndex, end here and no
    // longer reach this object's handlers.
    Table().objects[index] = nullptr;
    // Live instances keep their object index but lose the object; the lists
    // of its ancestors let go of them, so no list or pointer outlives it.
    for (CInstance* instance : o->instancesWithChildren) {
        int32_t steps = Object_Count() + 1;
        for (CObject* a = o->parent; a != nullptr && steps-- > 0; a = a->parent)
            a->instancesWithChildren.Remove(instance);
    }
    for (CInstance* instance : o->instances)
        if (instance->i_object == o)  // not one already changing to another object
            instance->i_object = nullptr;
    // An instance waiting to change object may refer to o without being in o's lists, so both of
    // its pointers are checked separately.
    for (int32_t i = 0; i < Instance_PendingObjectChangeCount(); ++i)
        if (CInstance* pending = Instance_PendingObjectChange(i)) {
            if (pending->i_previousobject == o)
                pending->i_previousobject = nullptr;
            if (pending->i_object == o)
                pending->i_object = nullptr;
        }
    ObjectLists_ForgetObject(index);
    // Has to follow the loops above, since it empties the lists and the parent pointer they read.
    o->Clear();
    // the event that called this, or a walk of the objects, may be using it
    World_Retire(o);
    // children keep their parent index; their pointer must not dangle
    for (CObject* other : Table().objects)
        if (other != nullptr && other->parent == o)
            other->parent = nullptr;
    return true;
}

void Object_LinkParents()
{
    Object_HandlersChanged();
    for (CObject* o : Table().objects) {
        if (o == nullptr || o->parentIndex < 0 || o->parentIndex > 99999)
            continue;
        // An index that names no object leaves the pointer as it was. Instances already listed are
        // not passed up to the new parent as Reparent does, so linking belongs before instances
        // are added.
        if (CObject* p = Object_Lookup(o->parentIndex))
            o->parent = p;
    }
}

bool Object_FindParentCycle(int32_t* where)
{
    const auto& objects = Table().objects;
    // 0 unvisited, 1 on the current chain, 2 known to end
    std::vector<uint8_t> state(objects.size(), 0);
    for (size_t start = 0; start < objects.size(); ++start) {
        if (objects[start] == nullptr || state[start] != 0)
            continue;
        std::vector<int32_t> chain;
        // With parents 0 to 1, 1 to 2 and 2 to 1, the chain marks 0, 1 and 2, then meets 1 again
        // while it is still marked 1, and reports object 1.
        for (CObject* o = objects[start]; o != nullptr; o = ParentOf(o)) {
            if (state[o->index] == 2)
                break;
            if (state[o->index] == 1) {
                if (where != nullptr)
                    *where = o->index;
                return true;
            }
            state[o->index] = 1;
            chain.push_back(o->index);
        }
        // The chain ended without a loop, so later starts that run into it can stop there, and
        // each object is walked through just once.
        for (int32_t i : chain)
            state[i] = 2;
    }
    return false;
}

void Object_ClearAllInstanceLists()
{
    for (CObject* o : Table().objects)
        if (o != nullptr)
            o->ClearInstanceLists();
}

void Object_FreeAll()
{
    Object_HandlersChanged();
    ObjectTable& t = Table();
    for (CObject* o : t.objects)
        delete o;
    t.objects.clear();
    t.count = 0;
    // Comes last because the destructors above retire their handlers, which then have to be
    // released as well.
    World_FreeRetired();
}
