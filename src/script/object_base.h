// Variable storage of script objects: the dense slot array with its overflow
// map, the optional named-property table, the object pool, the instance base
// that the world model derives CInstance from, and the global object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "core/rvalue.h"

class CVariableList;
class CInstance;

/// Object kinds.
constexpr int32_t OBJECT_KIND_PLAIN = 0;
constexpr int32_t OBJECT_KIND_ACCESSOR = 2;  // slot 0 getter, slot 1 setter
/// A call's locals object that owns the Arguments object in its slot 0 (and
/// so that object's element store in slot 1): freeing it frees both.
constexpr int32_t OBJECT_KIND_CALL_LOCALS = 3;
/// A JavaScript object made ordinary: what it holds no entry for is what
/// every ordinary object has (class "Object", extensible, the default
/// property hooks), so it needs entries for its prototype only.
constexpr int32_t OBJECT_KIND_JS_ORDINARY = 4;

/// Internal properties of JavaScript objects ("[[Prototype]]" and the
/// others): fields beside the named table, never entries of it. The ones
/// every object has come first, so a plain object's block stays short.
enum ObjectInternal : int32_t {
    INTERNAL_PROTOTYPE, INTERNAL_CLASS, INTERNAL_EXTENSIBLE, INTERNAL_GET_OWN_PROPERTY, INTERNAL_DELETE,
    INTERNAL_DEFINE_OWN_PROPERTY, INTERNAL_CALL_CPP, INTERNAL_HAS_INSTANCE, INTERNAL_CONSTRUCT, INTERNAL_CALL_SCRIPT,
    INTERNAL_CODE, INTERNAL_FORMAL_PARAMETERS, INTERNAL_SCOPE, INTERNAL_CALL_CPP_BUILTIN, INTERNAL_PRIMITIVE_VALUE,
    INTERNAL_PRIMITIVE_VALUE_UTF16, INTERNAL_COUNT,
};
/// The internal property a name stands for ("[[Class]]" ...), or -1.
int32_t ObjectInternal_Index(const char* name);

/// Fields an object needs only for some uses: the outer scope of a scope
/// object, the room of the dense slot array, the overflow map of slot
/// numbers past it and the internal properties other than the prototype
/// (index i at internals[i - 1]). Plain objects have none. A pooled object
/// keeps the block for the next user with a count of 0.
struct ObjectExtras {
    QVObjectBase* outerScope;
    std::unordered_map<int32_t, RValue>* overflow;
    int32_t slotCapacity;
    int32_t internalCount;
    RValue internals[];
};

/// A short named table's entry: the key's string record (one reference held)
/// and the value with the property's attributes in its flags.
struct NamedEntry {
    RefString* name;
    RValue value;
};

class QVObjectBase {
public:
    QVObjectBase() = default;
    virtual ~QVObjectBase();
    QVObjectBase(const QVObjectBase&) = delete;
    QVObjectBase& operator=(const QVObjectBase&) = delete;

    /// Value slot of slot index k: the dense entry, else an overflow entry made
    /// on demand with the default kind. Never null; the address stays valid
    /// until the slot array is resized or the object is freed.
    RValue* GetSlotDirect(int32_t k)
    {
        if (static_cast<uint32_t>(k) < static_cast<uint32_t>(slotCount))
            return &slots[k];
        return OverflowSlot(k);
    }
    /// Dense slot k or null (no overflow entry is made).
    RValue* FindSlot(int32_t k)
    {
        return static_cast<uint32_t>(k) < static_cast<uint32_t>(slotCount) ? &slots[k] : nullptr;
    }
    /// Grows the dense array to at least n slots of the default kind.
    void EnsureSlots(int32_t n);
    /// Releases every slot value and the overflow map; the table is cleared.
    void ReleaseContents();
    /// Gives back the room of an emptied object's dense array past `keep`
    /// slots, and its overflow map.
    void TrimRoom(int32_t keep);
    void SetPtrMember(const char* name, void* pointer, int32_t flags);
    bool IsExtensible();
    /// Dense slots plus overflow entries (tests, diagnostics).
    int32_t OverflowCount() const
    {
        return m_extras != nullptr && m_extras->overflow != nullptr ? static_cast<int32_t>(m_extras->overflow->size()) : 0;
    }
    /// Visits every overflow entry as (slot number, value); order unspecified.
    template <typename F>
    void ForEachOverflow(F&& visit)
    {
        if (m_extras != nullptr && m_extras->overflow != nullptr)
            for (auto& entry : *m_extras->overflow)
                visit(entry.first, &entry.second);
    }

    /// True for CInstanceBase and everything derived from it.
    virtual bool IsInstance() const { return false; }

    /// Internal property i, or null when the object has none. The prototype
    /// (index 0) is a field of its own: Prototype, SetPrototype.
    RValue* Internal(int32_t i)
    {
        if (m_extras == nullptr)
            return nullptr;
        // the prototype's index wraps past every count
        const uint32_t k = static_cast<uint32_t>(i) - 1u;
        if (k >= static_cast<uint32_t>(m_extras->internalCount))
            return nullptr;
        RValue* v = &m_extras->internals[k];
        return RValue_Kind(*v) != VALUE_UNSET ? v : nullptr;
    }
    /// Whether the object may hold internal properties besides the prototype.
    bool HasInternals() const { return m_extras != nullptr && m_extras->internalCount > 0; }
    /// The place of internal property i > 0 (made unset when new).
    RValue* InternalSlot(int32_t i);
    /// Visits every internal property the object has but the prototype.
    template <typename F>
    void ForEachInternal(F&& visit)
    {
        if (m_extras != nullptr)
            for (int32_t i = 0; i < m_extras->internalCount; ++i)
                if (RValue_Kind(m_extras->internals[i]) != VALUE_UNSET)
                    visit(&m_extras->internals[i]);
    }

    /// "[[Prototype]]", null for none.
    QVObjectBase* Prototype() const { return m_prototype; }
    /// Sets the prototype. A prototype is searched for every name its
    /// objects lack, often by text: it keeps the hashed table.
    void SetPrototype(QVObjectBase* prototype)
    {
        m_prototype = prototype;
        if (prototype != nullptr && prototype->m_namedKind == NAMED_SHORT) [[unlikely]]
            prototype->MakeHashed();
    }

    /// The next object of a scope chain, or null.
    QVObjectBase* OuterScope() const { return m_extras != nullptr ? m_extras->outerScope : nullptr; }
    void SetOuterScope(QVObjectBase* scope)
    {
        if (scope != nullptr || m_extras != nullptr)
            Extras()->outerScope = scope;
    }
    /// Slots the dense array has room for.
    int32_t SlotCapacity() const { return m_extras != nullptr ? m_extras->slotCapacity : 0; }
    /// The kind new slots take (VALUE_UNSET, VALUE_UNDEFINED ...).
    uint32_t DefaultKind() const { return m_defaultKind == kDefaultUnset ? static_cast<uint32_t>(VALUE_UNSET) : m_defaultKind; }
    void SetDefaultKind(uint32_t kind) { m_defaultKind = kind == VALUE_UNSET ? kDefaultUnset : static_cast<uint8_t>(kind); }

    // ---- Named properties (object_properties.cpp) ------------------------------
    // A table of values keyed by name (or by id or any value). A few names
    // live in one short array searched in turn; more, or any key that is not
    // a name, make it the hashed CVariableList. Both walk in the same order:
    // by bucket of the key's hash, and within a bucket the newest first.
    // Value addresses stay valid until the table gains or loses an entry.

    /// Whether the object has a named table (possibly empty).
    bool HasNamedTable() const { return m_namedKind != NAMED_NONE; }
    /// Gives the object an empty table when it has none (allocates nothing).
    void EnsureNamedTable();
    /// Releases every entry and drops the table.
    void DropNamedTable()
    {
        if (m_namedKind != NAMED_NONE)
            DropNamedEntries();
    }
    /// Releases every entry; the (empty) table stays.
    void ClearNamedTable()
    {
        if (m_namedKind != NAMED_NONE) {
            DropNamedEntries();
            m_namedKind = NAMED_SHORT;
        }
    }
    int32_t NamedCount() const;
    /// The value of a name, or null.
    RValue* FindNamed(const char* name);
    /// FindNamed with the text's length and hash already known; a key that
    /// is `record` (when given) matches without comparing text.
    RValue* FindNamedHashed(const char* name, int32_t length, int32_t hash, const RefString* record)
    {
        // A short table's keys are mostly the records of interned names:
        // one compare an entry, in place.
        if (m_namedKind == NAMED_SHORT && record != nullptr) {
            NamedEntry* first = ShortEntries();
            for (NamedEntry* e = first + m_namedCount; e != first;)
                if ((--e)->name == record)
                    return &e->value;
        }
        return FindNamedByText(name, length, hash, record);
    }
    /// The value of a key equal to `key` (RValue_Equal), or null.
    RValue* FindNamedValue(const RValue* key);
    /// Adds an entry keyed by a copy of `key` (a string shares its record),
    /// its value undefined, making the table when absent. The key is not
    /// looked up: a newer equal key hides an older one.
    RValue* AddNamed(const RValue* key);
    /// AddNamed keyed by a new string of the name.
    RValue* AddNamedText(const char* name);
    /// Removes the entry whose value `value` is (as a find returned it).
    void RemoveNamed(RValue* value);
    /// Visits every entry as (key, value) in walk order.
    template <typename F>
    void ForEachNamed(F&& visit)
    {
        if (m_namedKind == NAMED_SHORT) {
            int8_t order[kNamedShortMax];
            int32_t n = ShortWalkOrder(order);
            for (int32_t i = 0; i < n; ++i)
                visit(ShortKey(order[i]), &ShortEntries()[order[i]].value);
        } else if (m_namedKind == NAMED_HASHED) {
            ForEachHashed(&VisitThunk<std::remove_reference_t<F>>, &visit);
        }
    }
    /// Visits every entry as (key, value) in no particular order.
    template <typename F>
    void ForEachNamedUnordered(F&& visit)
    {
        if (m_namedKind == NAMED_SHORT) {
            for (int32_t i = 0; i < m_namedCount; ++i)
                visit(ShortKey(i), &ShortEntries()[i].value);
        } else if (m_namedKind == NAMED_HASHED) {
            ForEachHashed(&VisitThunk<std::remove_reference_t<F>>, &visit);
        }
    }
    /// The table as a CVariableList (made from the short array, or empty):
    /// what keys by id, saves and copies use.
    CVariableList* VariableTable();
    /// Reads the variable of `id` from the table (CVariableList::GetValue).
    bool NamedGetId(int32_t id, int32_t arrayIndex, RValue* out);
    /// Whether the table holds variable `id`, and its value.
    RValue* FindNamedId(int32_t id);

    /// Names a short table holds before it becomes hashed.
    static constexpr int32_t kNamedShortMax = 8;

    RValue* slots = nullptr;
    int32_t slotCount = 0;
    int32_t poolIndex = -1;

private:
    enum : uint8_t { NAMED_NONE, NAMED_SHORT, NAMED_HASHED };
    static constexpr uint8_t kDefaultUnset = 0xFF;
    // NAMED_SHORT: an array of NamedEntry in the order added, room for the
    // count rounded up to a power of two (null when empty); NAMED_HASHED: a
    // CVariableList.
    void* m_named = nullptr;
    QVObjectBase* m_prototype = nullptr;

public:
    int32_t visitStamp = 0;
    uint8_t objectKind = OBJECT_KIND_PLAIN;

private:
    uint8_t m_namedKind = NAMED_NONE;
    uint8_t m_namedCount = 0;
    uint8_t m_defaultKind = kDefaultUnset;  // a value kind, kDefaultUnset for VALUE_UNSET
    ObjectExtras* m_extras = nullptr;

    RValue* OverflowSlot(int32_t k);
    ObjectExtras* Extras();
    NamedEntry* ShortEntries() const { return static_cast<NamedEntry*>(m_named); }
    CVariableList* Hashed() const { return static_cast<CVariableList*>(m_named); }
    RValue ShortKey(int32_t i) const;
    void DropNamedEntries();
    int32_t ShortWalkOrder(int8_t* order) const;
    /// FindNamedHashed past the short table's record compares.
    RValue* FindNamedByText(const char* name, int32_t length, int32_t hash, const RefString* record);
    void MakeHashed();
    void ForEachHashed(void (*visit)(const RValue& key, RValue* value, void* context), void* context);
    template <typename F>
    static void VisitThunk(const RValue& key, RValue* value, void* context)
    {
        (*static_cast<F*>(context))(key, value);
    }
};

/// Takes an object from the pool (or makes one) with `slotCount` slots of
/// `defaultKind`, a null outer scope, registered in the object slot table.
QVObjectBase* QVObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool allocateSlots);
/// Releases a pooled object's values and returns it to the pool; an instance
/// is deleted instead.
void QVObjectBase_Free(QVObjectBase* object);
/// Lists again an object its user took out of the slot table and kept
/// (ObjectSlotTable::Remove) instead of freeing it, as QVObjectBase_Alloc
/// lists a new one: the ceiling applies.
void QVObjectBase_Relist(QVObjectBase* object);
/// Most objects the slot table may hold when one more is taken from the pool
/// (0: no bound, the start); taking one beyond it is the memory manager's
/// out of memory, which ends the process.
void QVObjectBase_SetCeiling(int32_t ceiling);

/// In a JavaScript-mode game script values may still point at an instance
/// that is deleted. Its memory is held here, so that no new object takes the
/// address, until those values have been cleared (the JavaScript runtime
/// does it before the next script runs and before each collection); then
/// `release` frees it. True when the block is held (JavaScript mode only).
bool DeadInstances_Hold(void* block, size_t size, void (*release)(void* block, size_t size));
/// True while any deleted instance waits.
bool DeadInstances_Pending();
/// The waiting instances: addresses only, their objects are destroyed and
/// must not be read.
const std::vector<const void*>& DeadInstances_List();
/// Frees the memory of every waiting instance.
void DeadInstances_Release();

/// Every pooled object by pool index; a freed entry holds null.
struct ObjectSlotTable {
    static int32_t Add(QVObjectBase* object);
    static void Remove(QVObjectBase* object);
    static int32_t Count();
    /// Slots holding an object.
    static int32_t LiveCount();
    static QVObjectBase* Get(int32_t index);
};

/// What the script engine needs of an instance. The world model derives
/// CInstance from this class (as its only base) and overrides the virtual
/// operations that need sprites, rooms or layers.
class CInstanceBase : public QVObjectBase {
public:
    CInstanceBase() = default;
    ~CInstanceBase() override;
    bool IsInstance() const override { return true; }

    // Motion and state kept consistent by the setters the built-in variables
    // call; the defaults need nothing outside this object.
    virtual void SetPosition(float nx, float ny);
    virtual void SetHSpeed(float v);
    virtual void SetVSpeed(float v);
    virtual void SetDirection(float d);
    virtual void SetSpeed(float s);
    virtual double GetAlarm(int32_t i) const;
    virtual void SetAlarm(int32_t i, int32_t v);
    virtual void ComputeBoundingBox() { bboxDirty = false; }
    virtual void SetSpriteIndex(int32_t i) { spriteIndex = i; moved = true; bboxDirty = true; }
    virtual double GetImageNumber() const { return 0.0; }
    virtual void SetImageXScale(float v);
    virtual void SetImageYScale(float v);
    virtual void SetImageAngle(float v);
    virtual void SetMaskIndex(int32_t i);
    virtual void SetPathPosition(float v);
    virtual void SetPathPositionPrevious(float v);
    virtual void SetPathSpeed(float v) { pathSpeed = v; }
    // Fields the frame's walks read: the world notes the change for them.
    virtual void SetFriction(float v) { friction = v; }
    virtual void SetGravity(float v) { gravity = v; }
    /// Brings xprevious, yprevious and pathPositionPrevious up to date where
    /// the world defers the frame start's copy; call before reading them.
    virtual void SettlePrevious() {}
    virtual void SetXPrevious(float v) { xprevious = v; }
    virtual void SetYPrevious(float v) { yprevious = v; }
    virtual void SetVisible(bool v) { visible = v; }
    virtual void SetTimelineRunning(bool v) { timelineRunning = v; }
    /// Sprite size and origin scaled by the image scale; 0 without a sprite.
    virtual double SpriteWidth() const { return 0.0; }
    virtual double SpriteHeight() const { return 0.0; }
    virtual double SpriteXOffset() const { return 0.0; }
    virtual double SpriteYOffset() const { return 0.0; }
    virtual void SetDepth(float d) { depth = d; }
    virtual int32_t GetLayer() const { return onLayer ? layerId : -1; }
    virtual void SetLayer(int32_t id) { layerId = id; }

    /// Live: neither marked for destruction nor deactivated.
    bool IsLive() const { return !markedForDestruction && !deactivated; }

    // In the line of the object base's header, which a handler's run reads
    // anyway (the slots): what a move writes besides the position. The
    // box-dirty and moved marks; whether the world's list walks hold this
    // instance's box among their packed boxes (a move then drops it there);
    // the instance's slot among those boxes and the work marks, set by the
    // world (instance_work.h).
    bool bboxDirty = false;
    bool moved = false;
    bool boxPacked = false;
    uint32_t i_boxslot = 0;

    int32_t id = 0;
    float xstart = 0, ystart = 0;
    float direction = 0, speed = 0, gravityDirection = 270;
    float imageXScale = 1, imageYScale = 1, imageAngle = 0, imageAlpha = 1;
    uint32_t imageBlend = 0xFFFFFF;
    int32_t maskIndex = -1;
    int32_t alarms[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    float pathSpeed = 0, pathScale = 1, pathOrientation = 0;
    int32_t pathEndAction = 0;
    int32_t timelineIndex = -1;
    float timelinePosition = 0, timelineSpeed = 1;
    int32_t layerId = -1;
    bool onLayer = false;
    float depth = 0;
    void* physicsObject = nullptr;

    // Links of the with-target list (owned by the with-block collector).
    CInstanceBase* withNext = nullptr;
    CInstanceBase* withPrev = nullptr;
    void* withList = nullptr;
    // Unused: places the block below at the start of a cache line (instances
    // are stored on cache-line boundaries).
    uint64_t layoutPadding[3] = {};

    // What the frame's walks and event rows read and write of an instance
    // they visit (state, position, speed, the event-pass serial, image, path
    // and timeline checks): one cache line (instances are stored on
    // cache-line boundaries).
    int32_t objectIndex = -1;
    bool markedForDestruction = false;
    bool deactivated = false;
    bool visible = true;
    bool timelineRunning = false;
    float x = 0, y = 0, xprevious = 0, yprevious = 0;
    float hspeed = 0, vspeed = 0;
    /// The event pass counter when the instance was made: passes begun
    /// before it do not visit it (the world's EventPass_Visits).
    uint64_t i_serial = 0;
    int32_t spriteIndex = -1;
    float imageIndex = 0, imageSpeed = 1;
    int32_t pathIndex = -1;
    float pathPosition = 0, pathPositionPrevious = 0;

    // The next line: friction and gravity (the motion walk reads them of
    // instances that move), the box (the collision queries' list walks read
    // it of every candidate), then the room-order links of CInstance.
    float friction = 0, gravity = 0;
    bool solid = false;
    bool persistent = false;
    bool timelineLoop = false;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;
};

/// The script layer's view of a CInstance (CInstance derives from
/// CInstanceBase as its only base, so the two addresses are the same).
inline CInstanceBase* Instance_Base(CInstance* instance) { return reinterpret_cast<CInstanceBase*>(instance); }
inline CInstance* Instance_Of(CInstanceBase* base) { return reinterpret_cast<CInstance*>(base); }
/// The instance behind self, or null when self is none or a plain script
/// object (a with over an object value in JavaScript mode makes it self).
inline CInstanceBase* Instance_IfInstance(CInstance* self)
{
    auto* object = reinterpret_cast<QVObjectBase*>(self);
    return object != nullptr && object->IsInstance() ? static_cast<CInstanceBase*>(object) : nullptr;
}

/// The object that holds the global variables. One storage serves every
/// access form: dense slots (grown through the overflow map on demand) for
/// ids, and in JavaScript mode a table for named properties.
extern QVObjectBase* g_GlobalObject;
/// Head of the JavaScript scope chain; ends with the global object.
extern QVObjectBase* g_ScopeChainHead;

/// Creates the global object with `slotCount` unset slots (a table too in
/// JavaScript mode) and makes it the scope-chain head; frees an earlier one.
void GlobalObject_Create(int32_t slotCount);
/// Lets the value code make pooled objects (RValue_NewObject);
/// GlobalObject_Create installs it too.
void ObjectBase_InstallValueHooks();
void GlobalObject_Destroy();
