// Slot storage of script objects, the object pool and the global object.
#include "script/object_base.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "script/variable_access.h"
#include "script/variable_list.h"
#include "script/vm_exec.h"

// Stores the values of script objects in three places: a dense slot array, an overflow map for
// indices outside it, and an extras block that holds the internal properties. QVObjectBase_Alloc
// takes an object from the pool or makes a new one and lists it in the slot table;
// QVObjectBase_Free unlists it, releases its values and pools it again, except for instances,
// which are deleted. The instance setters keep speed and direction in step with their components
// and mark changes that affect the bounding box. Memory of dead instances can be held back until
// DeadInstances_Release, and the global object is an ordinary pooled object.
QVObjectBase* g_GlobalObject = nullptr;
QVObjectBase* g_ScopeChainHead = nullptr;

// The pool lives for the process: pooled objects stay reachable until exit.
static std::vector<QVObjectBase*>& s_slotTable = *new std::vector<QVObjectBase*>();
// The table never shrinks; an index listed here is handed out again before the table grows.
static std::vector<int32_t>& s_freeSlots = *new std::vector<int32_t>();  // empty entries of s_slotTable
static std::vector<QVObjectBase*>& s_pool = *new std::vector<QVObjectBase*>();  // freed plain objects, reused first

static void ReleaseSlot(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
}

// A plain JavaScript object is one chunk of 64 bytes; instances place their
// hot fields after it (world/instance_storage.cpp checks where they land).
static_assert(sizeof(QVObjectBase) == 56, "the object base grew: plain objects and the instance layout depend on its size");

// ReleaseContents has to come first, as it reads the slots, the overflow map and the internals
// that are freed after it. The map was made with new and the extras block with malloc, so each is
// given back its own way.
QVObjectBase::~QVObjectBase()
{
    ReleaseContents();
    DropNamedTable();
    std::free(slots);
    if (m_extras != nullptr)
        delete m_extras->overflow;
    std::free(m_extras);
    ObjectSlotTable::Remove(this);
}

// Releases the values but keeps the slot array, the overflow map and the extras block for a next
// user. slotCount is left alone; QVObjectBase_Free resets it afterwards.
void QVObjectBase::ReleaseContents()
{
    for (int32_t i = 0; i < slotCount; ++i) {
        ReleaseSlot(&slots[i]);
        // An unset slot owns nothing, so a second pass, such as the destructor's, releases nothing
        // twice.
        slots[i] = RValue_Unset();
    }
    ClearNamedTable();
    m_prototype = nullptr;
    if (m_extras == nullptr)
        return;
    if (m_extras->overflow != nullptr) {
        for (auto& entry : *m_extras->overflow)
            ReleaseSlot(&entry.second);
        m_extras->overflow->clear();
    }
    for (int32_t i = 0; i < m_extras->internalCount; ++i)
        ReleaseSlot(&m_extras->internals[i]);
    // the next user starts with none: an ordinary object then answers its
    // hooks without a walk
    m_extras->internalCount = 0;
}

// Creates the block on first use with no room for internals. InternalSlot grows it with realloc,
// so it must come from malloc, and a pointer returned here can be stale after an InternalSlot
// call.
ObjectExtras* QVObjectBase::Extras()
{
    if (m_extras == nullptr) {
        m_extras = static_cast<ObjectExtras*>(std::malloc(sizeof(ObjectExtras)));
        if (m_extras == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(sizeof(ObjectExtras)));
        m_extras->outerScope = nullptr;
        m_extras->overflow = nullptr;
        m_extras->slotCapacity = 0;
        m_extras->internalCount = 0;
    }
    return m_extras;
}

namespace {

// A name's position is the index ObjectInternal_Index returns, so the order must match the
// INTERNAL_ constants.
constexpr const char* kInternalNames[INTERNAL_COUNT] = {
    "[[Prototype]]", "[[Class]]", "[[Extensible]]", "[[GetOwnProperty]]", "[[Delete]]",
    "[[DefineOwnProperty]]", "[[Call_Cpp]]", "[[HasInstance]]", "[[Construct]]", "[[Call_Script]]",
    "[[Code]]", "[[FormalParameters]]", "[[Scope]]", "[[Call_Cpp_Builtin]]", "[[PrimitiveValue]]",
    "[[PrimitiveValue_UTF16]]",
};

constexpr size_t TextLength(const char* text)
{
    size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

// The length and the first letter inside the brackets tell the names apart:
// they pick the one name worth comparing.
constexpr uint32_t kInternalBuckets = 32;
// The mask works as a remainder because the bucket count is a power of two. "[[Class]]" has length
// 9 and first letter C (67): 9 * 14 + 67 = 193, and 193 & 31 gives bucket 1.
constexpr uint32_t InternalBucket(size_t length, char first)
{
    return static_cast<uint32_t>(length * 14 + static_cast<unsigned char>(first)) & (kInternalBuckets - 1);
}

// An index of -1 marks an empty bucket. distinct turns false when two names meet in one bucket,
// which stops the build at the assertion below.
struct InternalLookup {
    std::array<int8_t, kInternalBuckets> index{};
    std::array<uint8_t, INTERNAL_COUNT> length{};
    bool distinct = true;
};

constexpr InternalLookup MakeInternalLookup()
{
    InternalLookup t;
    for (auto& i : t.index)
        i = -1;
    for (int32_t i = 0; i < INTERNAL_COUNT; ++i) {
        const size_t length = TextLength(kInternalNames[i]);
        t.length[i] = static_cast<uint8_t>(length);
        int8_t& at = t.index[InternalBucket(length, kInternalNames[i][2])];
        // Has to look at the bucket before the next line fills it, or it would find each one
        // taken.
        t.distinct = t.distinct && at < 0;
        at = static_cast<int8_t>(i);
    }
    return t;
}

constexpr InternalLookup kInternalLookup = MakeInternalLookup();
static_assert(kInternalLookup.distinct, "two internal property names share a bucket");

}  // namespace

// Returns -1 for a name that is not an internal property. Behind the two brackets, name[2] is at
// worst the terminator, so reading it is within the string.
int32_t ObjectInternal_Index(const char* name)
{
    if (name == nullptr || name[0] != '[' || name[1] != '[')
        return -1;
    const size_t length = std::strlen(name);
    const int32_t i = kInternalLookup.index[InternalBucket(length, name[2])];
    // The length is compared first, which keeps memcmp inside both texts.
    if (i < 0 || kInternalLookup.length[i] != length || std::memcmp(kInternalNames[i] + 2, name + 2, length - 2) != 0)
        return -1;
    return i;
}

// Internal i lives at internals[i - 1], so i must be at least 1. The pointer holds until a later
// call grows the block. Room is made in groups: index 1 makes room for 1 and 2, index 4 for 1 to
// 5, and index 12 for 1 to 15.
RValue* QVObjectBase::InternalSlot(int32_t i)
{
    ObjectExtras* extras = Extras();
    if (i > extras->internalCount) {
        // The internals every object but an ordinary one has, then the
        // property hooks, and the rest on demand (the prototype, index 0,
        // is the object's own field).
        int32_t n = i < INTERNAL_GET_OWN_PROPERTY ? INTERNAL_GET_OWN_PROPERTY - 1
                    : i < INTERNAL_CALL_CPP       ? INTERNAL_CALL_CPP - 1
                                                  : INTERNAL_COUNT - 1;
        // (a block kept from an earlier user mostly has the room already:
        // the resize then stays in place)
        const size_t bytes = sizeof(ObjectExtras) + sizeof(RValue) * static_cast<size_t>(n);
        auto* grown = static_cast<ObjectExtras*>(std::realloc(extras, bytes));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(bytes));
        // Cells past the old count may hold leftovers of an earlier user that were already
        // released; they are overwritten, not released again.
        for (int32_t k = grown->internalCount; k < n; ++k)
            grown->internals[k] = RValue_Unset();
        grown->internalCount = n;
        m_extras = extras = grown;
    }
    return &extras->internals[i - 1];
}

// Frees room without releasing values, so it must follow ReleaseContents and does nothing while
// slotCount is not 0. With keep at 64, an array of 64 slots stays and one of 65 goes; the overflow
// map goes in either case.
void QVObjectBase::TrimRoom(int32_t keep)
{
    if (slotCount != 0 || m_extras == nullptr)
        return;
    if (m_extras->slotCapacity > keep) {
        std::free(slots);
        slots = nullptr;
        m_extras->slotCapacity = 0;
    }
    delete m_extras->overflow;
    m_extras->overflow = nullptr;
}

// Grows to exactly n slots and never shrinks. The array may move, so pointers into slots must be
// fetched again afterwards.
void QVObjectBase::EnsureSlots(int32_t n)
{
    if (n <= slotCount)
        return;
    if (n > SlotCapacity()) {
        const size_t bytes = sizeof(RValue) * static_cast<size_t>(n);
        auto* grown = static_cast<RValue*>(std::realloc(slots, bytes));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(bytes));
        slots = grown;
        Extras()->slotCapacity = n;
    }
    const uint32_t kind = DefaultKind();
    for (int32_t i = slotCount; i < n; ++i) {
        RValue v = RValue_Unset();
        v.kind = kind;
        slots[i] = v;
        // a value kept in the overflow map moves into its dense slot
        if (m_extras != nullptr && m_extras->overflow != nullptr) {
            // With 10 slots and a value kept under 15, EnsureSlots(20) copies it to slots[15] and
            // erases the map entry without releasing it, so the value keeps a single owner.
            auto it = m_extras->overflow->find(i);
            if (it != m_extras->overflow->end()) {
                slots[i] = it->second;
                m_extras->overflow->erase(it);
            }
        }
    }
    slotCount = n;
}

// Creates the entry when it is missing, so even a lookup adds one. The pointer survives later
// insertions, but not an EnsureSlots that reaches k, which moves the value out.
RValue* QVObjectBase::OverflowSlot(int32_t k)
{
    ObjectExtras* extras = Extras();
    if (extras->overflow == nullptr)
        extras->overflow = new std::unordered_map<int32_t, RValue>();
    auto it = extras->overflow->find(k);
    if (it != extras->overflow->end())
        return &it->second;
    RValue v = RValue_Unset();
    v.kind = DefaultKind();
    return &extras->overflow->emplace(k, v).first->second;
}

// Internal names go to the extras block, other names to the named members, where a missing one is
// added. The old value is released before it is overwritten.
void QVObjectBase::SetPtrMember(const char* name, void* pointer, int32_t flags)
{
    RValue* v = nullptr;
    if (int32_t internal = ObjectInternal_Index(name); internal > INTERNAL_PROTOTYPE)
        v = InternalSlot(internal);
    else if (internal == INTERNAL_PROTOTYPE)
        return;  // the prototype is an object, never a pointer
    else if ((v = FindNamed(name)) == nullptr)
        v = AddNamedText(name);
    ReleaseSlot(v);
    *v = RValue_Ptr(pointer);
    // Set last, because the assignment above replaces the whole value, flags included.
    v->flags = flags;
}

// An object without the internal property counts as extensible; only a stored value that converts
// to 0 says otherwise.
bool QVObjectBase::IsExtensible()
{
    RValue* e = Internal(INTERNAL_EXTENSIBLE);
    return e == nullptr || RValue_ToReal(e) != 0.0;
}

// ---- Object slot table and pool ----------------------------------------------

int32_t ObjectSlotTable::Add(QVObjectBase* object)
{
    // The index freed last is reused first, so an index kept after its object was removed may name
    // another object. The caller must store the result in poolIndex, or Remove cannot find the
    // entry.
    if (!s_freeSlots.empty()) {
        int32_t i = s_freeSlots.back();
        s_freeSlots.pop_back();
        s_slotTable[i] = object;
        return i;
    }
    s_slotTable.push_back(object);
    return static_cast<int32_t>(s_slotTable.size() - 1);
}

void ObjectSlotTable::Remove(QVObjectBase* object)
{
    int32_t i = object->poolIndex;
    // The entry must still hold this object. A repeated Remove therefore cannot put the same index
    // on the free list twice, which would give it to two objects.
    if (i >= 0 && i < static_cast<int32_t>(s_slotTable.size()) && s_slotTable[i] == object) {
        s_slotTable[i] = nullptr;
        s_freeSlots.push_back(i);
    }
    object->poolIndex = -1;
}

// Counts empty entries too: it is the bound for a walk with Get, which returns null for those.
int32_t ObjectSlotTable::Count() { return static_cast<int32_t>(s_slotTable.size()); }

int32_t ObjectSlotTable::LiveCount() { return static_cast<int32_t>(s_slotTable.size() - s_freeSlots.size()); }

QVObjectBase* ObjectSlotTable::Get(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(s_slotTable.size()))
        return nullptr;
    return s_slotTable[index];
}

namespace {
int32_t s_ceiling = INT32_MAX;
// Slots a pooled object keeps for its next user.
constexpr int32_t kPooledSlots = 64;
}  // namespace

// Zero or a negative value lifts the ceiling.
void QVObjectBase_SetCeiling(int32_t ceiling) { s_ceiling = ceiling > 0 ? ceiling : INT32_MAX; }

static void CheckCeiling()
{
    // Runs before the new object is listed: a ceiling of 100 admits 100 live objects and reports
    // out of memory at the request for one more.
    if (ObjectSlotTable::LiveCount() >= s_ceiling)
        MemoryManager_OutOfMemory(static_cast<long long>(sizeof(QVObjectBase)));
}

QVObjectBase* QVObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool allocateSlots)
{
    CheckCeiling();
    QVObjectBase* object;
    if (!s_pool.empty()) {
        object = s_pool.back();
        s_pool.pop_back();
    } else {
        object = new QVObjectBase();
    }
    // The kind must be set before EnsureSlots, which gives it to the slots it creates. slotCount
    // must be 0 by then as well, since filling starts there and would otherwise skip slots.
    object->SetDefaultKind(defaultKind);
    object->SetOuterScope(nullptr);
    object->objectKind = OBJECT_KIND_PLAIN;
    object->visitStamp = 0;
    object->slotCount = 0;
    if (slotCount < 0)
        slotCount = 0;
    if (allocateSlots)
        object->EnsureSlots(slotCount);
    object->poolIndex = ObjectSlotTable::Add(object);
    return object;
}

// Lists an existing object again under a new index. It must have been removed before, because Add
// does not look for an older entry.
void QVObjectBase_Relist(QVObjectBase* object)
{
    CheckCeiling();
    object->visitStamp = 0;
    object->poolIndex = ObjectSlotTable::Add(object);
}

// A plain object must not be freed twice: it would stand in the pool twice and be handed to two
// users.
void QVObjectBase_Free(QVObjectBase* object)
{
    if (object == nullptr)
        return;
    if (object->IsInstance()) {
        delete object;
        return;
    }
    ObjectSlotTable::Remove(object);
    object->ReleaseContents();
    // Comes after ReleaseContents, which needs the count to find the values, and before TrimRoom,
    // which acts only on an object with no slots.
    object->slotCount = 0;
    // A few slots stay for the next user; a large array's room goes now, or
    // in time every object the pool hands out would carry it.
    object->TrimRoom(kPooledSlots);
    object->SetOuterScope(nullptr);
    // A named table would send the next user's slot writes to names.
    object->DropNamedTable();
    s_pool.push_back(object);
}

// ---- Instance base --------------------------------------------------------------

CInstanceBase::~CInstanceBase() = default;

namespace {
struct DeadBlock {
    void* block;
    size_t size;
    void (*release)(void* block, size_t size);
};
// Both lists are filled and emptied together; the second lets DeadInstances_List hand out bare
// addresses.
struct DeadInstances {
    std::vector<DeadBlock> blocks;
    std::vector<const void*> addresses;
};
DeadInstances& s_dead = *new DeadInstances();
}  // namespace

// On true the block belongs to this list until DeadInstances_Release; on false nothing was kept
// and the caller still has to free it.
bool DeadInstances_Hold(void* block, size_t size, void (*release)(void* block, size_t size))
{
    if (!g_VMJSMode || block == nullptr)
        return false;
    s_dead.blocks.push_back({block, size, release});
    s_dead.addresses.push_back(block);
    return true;
}

bool DeadInstances_Pending() { return !s_dead.blocks.empty(); }

const std::vector<const void*>& DeadInstances_List() { return s_dead.addresses; }

void DeadInstances_Release()
{
    std::vector<DeadBlock> blocks;
    // Emptied before the callbacks run, so a block held during a release joins a fresh list
    // instead of changing the one being walked.
    blocks.swap(s_dead.blocks);
    s_dead.addresses.clear();
    for (const DeadBlock& b : blocks)
        b.release(b.block, b.size);
}

static constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

void CInstanceBase::SetPosition(float nx, float ny)
{
    // Setting the same position again leaves the flags alone and so causes no bounding box update.
    if (nx != x || ny != y) {
        x = nx;
        y = ny;
        moved = true;
        bboxDirty = true;
    }
}

// direction and speed follow hspeed and vspeed (y grows downwards)
static void MotionFromComponents(CInstanceBase* inst)
{
    double h = inst->hspeed, v = inst->vspeed;
    // Written to the field directly, as SetSpeed would compute the components anew from the old
    // direction.
    inst->speed = static_cast<float>(std::sqrt(h * h + v * v));
    // An instance that stops keeps its last direction, so a later SetSpeed moves it on the same
    // way.
    if (h == 0.0 && v == 0.0)
        return;
    // hspeed 3 and vspeed -4 give speed 5 and about 53.13 degrees. Straight down (0, 2) gives -90,
    // which becomes 270.
    double d = std::atan2(-v, h) / kDegToRad;
    if (d < 0)
        d += 360.0;
    inst->direction = static_cast<float>(d);
}

static void ComponentsFromMotion(CInstanceBase* inst)
{
    // The reverse of MotionFromComponents: direction 90 with speed 2 gives an hspeed of about 0
    // and a vspeed of -2, which is upwards.
    double r = inst->direction * kDegToRad;
    inst->hspeed = static_cast<float>(inst->speed * std::cos(r));
    inst->vspeed = static_cast<float>(-inst->speed * std::sin(r));
}

void CInstanceBase::SetHSpeed(float v)
{
    if (v == hspeed)
        return;
    hspeed = v;
    MotionFromComponents(this);
}

void CInstanceBase::SetVSpeed(float v)
{
    if (v == vspeed)
        return;
    vspeed = v;
    MotionFromComponents(this);
}

void CInstanceBase::SetDirection(float d)
{
    // fmod keeps the sign of its input, hence the correction: 725 becomes 5, and -90 becomes 270.
    double w = std::fmod(static_cast<double>(d), 360.0);
    if (w < 0)
        w += 360.0;
    direction = static_cast<float>(w);
    ComponentsFromMotion(this);
}

// A negative speed is kept as it is and moves against the direction: -2 at direction 0 gives
// hspeed -2. Setting a component later makes speed positive again.
void CInstanceBase::SetSpeed(float s)
{
    if (s == speed)
        return;
    speed = s;
    ComponentsFromMotion(this);
}

// Valid alarms are 0 to 11. Outside that range reading gives -1 and SetAlarm does nothing.
double CInstanceBase::GetAlarm(int32_t i) const { return (i >= 0 && i < 12) ? alarms[i] : -1.0; }

void CInstanceBase::SetAlarm(int32_t i, int32_t v)
{
    if (i >= 0 && i < 12)
        alarms[i] = v;
}

// Like SetPosition, this and the next three setters raise both flags only on a real change,
// because each value affects the bounding box.
void CInstanceBase::SetImageXScale(float v) { if (v != imageXScale) { imageXScale = v; moved = true; bboxDirty = true; } }
void CInstanceBase::SetImageYScale(float v) { if (v != imageYScale) { imageYScale = v; moved = true; bboxDirty = true; } }
void CInstanceBase::SetImageAngle(float v) { if (v != imageAngle) { imageAngle = v; moved = true; bboxDirty = true; } }
void CInstanceBase::SetMaskIndex(int32_t i) { if (i != maskIndex) { maskIndex = i; moved = true; bboxDirty = true; } }

static float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
void CInstanceBase::SetPathPosition(float v) { pathPosition = Clamp01(v); }
void CInstanceBase::SetPathPositionPrevious(float v) { pathPositionPrevious = Clamp01(v); }

// ---- Global object ---------------------------------------------------------------

static void NewPooledObject(RValue* out)
{
    // Overwrites out without releasing it, so it must not hold an owned value.
    out->v64 = 0;
    out->pObj = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

void ObjectBase_InstallValueHooks()
{
    Hooks_Set(g_ValueHooks, &ValueHooks::newObject, NewPooledObject, "script", "values: new object");
}

// Can be called again for a restart: the earlier global object is freed first, so its values do
// not carry over.
void GlobalObject_Create(int32_t slotCount)
{
    ObjectBase_InstallValueHooks();
    GlobalObject_Destroy();
    g_GlobalObject = QVObjectBase_Alloc(slotCount, VALUE_UNSET, true);
    // save games write and check this many global slots
    g_GlobalSlotCount = slotCount;
    if (g_VMJSMode)
        g_GlobalObject->EnsureNamedTable();
    g_ScopeChainHead = g_GlobalObject;
}

void GlobalObject_Destroy()
{
    if (g_GlobalObject == nullptr)
        return;
    // A scope chain head that points to another object is left alone.
    if (g_ScopeChainHead == g_GlobalObject)
        g_ScopeChainHead = nullptr;
    QVObjectBase* g = g_GlobalObject;
    // Cleared before the free, so code that runs while the values are released finds null and not
    // a half-emptied object.
    g_GlobalObject = nullptr;
    QVObjectBase_Free(g);
}
