// Object resources: CObject with its defaults, parent, event handlers and
// instance lists, and the object table keyed by object index.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "world/instance_list.h"

class CEvent;
class CInstance;

constexpr int32_t EVENT_TYPE_COUNT = 12;

/// Object flag bits.
constexpr uint32_t OBJECT_FLAG_SOLID = 0x1;
constexpr uint32_t OBJECT_FLAG_VISIBLE = 0x2;
constexpr uint32_t OBJECT_FLAG_PERSISTENT = 0x4;
constexpr uint32_t OBJECT_FLAG_COLLISION_PAIR = 0x8;
constexpr uint32_t OBJECT_FLAG_COLLISIONS = 0x10;

struct PhysicsPoint {
    float x, y;
};

class CObject {
public:
    explicit CObject(int32_t index);
    ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

    /// Back to the defaults: no handlers, no parent, empty instance lists
    /// (physics fields and index stay).
    void Clear();
    /// This object's own loaded handler for (type, sub); invalid arguments are
    /// the fatal error "Invalid event argument".
    CEvent* FindEvent(int32_t type, int32_t sub);
    /// Inherited lookup with the collision extension (parents of the other object).
    CEvent* HasEvent(int32_t type, int32_t sub);
    /// Plain inherited test without the collision extension.
    bool HasInheritedEvent(int32_t type, int32_t sub);
    /// Whether objectIndex is a parent, grandparent, ... of this object.
    bool HasAncestor(int32_t objectIndex);
    /// Entry sub of events[type], growing the array with unloaded handlers
    /// (collision: the entry for that other object, made when missing).
    CEvent* GetEventSlot(int32_t type, int32_t sub);
    /// The collision entry for the other object, made when missing.
    CEvent* CollisionSlot(int32_t other);

    void AddInstance(CInstance* instance);
    void RemoveInstance(CInstance* instance);
    /// Links the new parent (may be null): the instances of this object and
    /// its descendants leave the lists of the old ancestors and join those
    /// of the new ones.
    void Reparent(CObject* newParent);
    void ClearInstanceLists();

    bool IsSolid() const { return (flags & OBJECT_FLAG_SOLID) != 0; }
    bool IsVisible() const { return (flags & OBJECT_FLAG_VISIBLE) != 0; }
    bool IsPersistent() const { return (flags & OBJECT_FLAG_PERSISTENT) != 0; }

    uint32_t flags = OBJECT_FLAG_VISIBLE | OBJECT_FLAG_COLLISIONS;
    int32_t spriteIndex = -1;
    int32_t depth = 0;
    int32_t parentIndex = -1;
    int32_t maskIndex = -1;
    std::string name;
    bool hasName = false;
    int32_t index;
    bool physicsEnabled = false;
    bool physicsSensor = false;
    int32_t physicsShape = 0;
    int32_t physicsGroup = 0;
    float physicsDensity = 0, physicsRestitution = 0;
    float physicsLinearDamping = 0, physicsAngularDamping = 0;
    float physicsFriction = 0.2f;
    bool physicsAwake = true;
    bool physicsKinematic = false;
    std::vector<PhysicsPoint> physicsPoints;
    CObject* parent = nullptr;
    /// Handlers per event type, indexed by sub-type; entries may be null.
    /// Collision handlers are not kept here (that row stays empty).
    std::vector<CEvent*> events[EVENT_TYPE_COUNT];
    /// Collision handlers by the other object's index, ascending. Their
    /// sub-types are object indices, so an array indexed by them would be as
    /// long as the object table for every object with a collision event.
    std::vector<std::pair<int32_t, CEvent*>> collisionEvents;
    /// Live instances of exactly this object, and of it and its descendants.
    CInstanceList instances;
    CInstanceList instancesWithChildren;

    /// Inherited lookups already made, by type and sub-type (below
    /// OBJECT_RESOLVED_SUB_LIMIT, not collisions); an entry holds while its
    /// generation is the table's handler generation.
    struct ResolvedHandler {
        uint32_t generation = 0;
        int32_t owner = -1;
        CEvent* handler = nullptr;
    };
    std::vector<ResolvedHandler> resolved[EVENT_TYPE_COUNT];
};

/// Sub-types at or above this are looked up every time instead of remembered.
constexpr int32_t OBJECT_RESOLVED_SUB_LIMIT = 512;

// ---- Object table ---------------------------------------------------------------
/// New empty table, count 0.
void Object_Init();
/// Reads an OBJT chunk (payload of `length` bytes inside the package image
/// `image` of `imageSize` bytes; offsets are file offsets). On a malformed
/// chunk or a parent cycle sets *error and returns false.
bool Object_LoadChunk(const uint8_t* payload, uint64_t length, const uint8_t* image, uint64_t imageSize,
                      int32_t headerVersion, bool haveCode, std::string* error);
/// Prepares every handler and links the parents; false on a failed load.
bool Object_Prepare();
/// object_add: a new empty object "__newobject<index>"; returns its index.
int32_t Object_Add();
/// object_delete: forgets the object; indices are not reused.
bool Object_Delete(int32_t index);
bool Object_Exists(int32_t index);
CObject* Object_Lookup(int32_t index);
/// The name, "<undefined>" without an object.
const char* Object_GetName(int32_t index);
/// First object in table order with exactly this name, or -1.
int32_t Object_Find(const char* name);
/// Sets each parent pointer from the parent index when that names an object.
void Object_LinkParents();
void Object_ClearAllInstanceLists();
void Object_FreeAll();
/// Number of object slots (the chunk's entry count plus object_add calls).
int32_t Object_Count();
/// Whether any object has a loaded handler of its own for (type, sub), that
/// is whether any object handles it at all (inheritance included). Not for
/// collision events.
bool Object_AnyHandles(int32_t type, int32_t sub);
/// Whether (type, sub) can name an event (type 0 to 11, sub-type not
/// negative); otherwise reports the fatal "Invalid event argument".
bool Object_ValidEventArgs(int32_t type, int32_t sub);
/// Inserts a made object under its index (tests and object_add); takes ownership.
void Object_Insert(CObject* object);
/// Raises the slot count (tests building tables by hand).
void Object_SetCount(int32_t count);
/// Forgets every remembered inherited lookup. Anything that changes a handler,
/// a parent index or the object table calls it (tests writing parentIndex
/// directly too).
void Object_HandlersChanged();
/// Inherited lookup of (type, sub) from `start` (no collision extension),
/// remembered per object until the handlers or parents change; *owner
/// receives the index of the object holding the handler.
CEvent* Object_ResolveHandlerSlow(CObject* start, int32_t type, int32_t sub, int32_t* owner);
/// Bumped on any change that can alter an inherited lookup; 0 is never current.
extern uint32_t g_ObjectHandlerGeneration;
/// Object_ResolveHandlerSlow with its remembered answer read in line: event
/// dispatch asks it once per instance and event.
inline CEvent* Object_ResolveHandler(CObject* start, int32_t type, int32_t sub, int32_t* owner)
{
    if (start != nullptr && type >= 0 && type < EVENT_TYPE_COUNT && sub >= 0 &&
        sub < static_cast<int32_t>(start->resolved[type].size())) {
        const CObject::ResolvedHandler& entry = start->resolved[type][static_cast<size_t>(sub)];
        if (entry.generation == g_ObjectHandlerGeneration) {
            if (owner != nullptr && entry.handler != nullptr)
                *owner = entry.owner;
            return entry.handler;
        }
    }
    return Object_ResolveHandlerSlow(start, type, sub, owner);
}
/// Whether following parents from any object runs into a loop; *where names
/// the first object found on one.
bool Object_FindParentCycle(int32_t* where);
