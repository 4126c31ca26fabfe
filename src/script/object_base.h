// Variable storage of script objects: the dense slot array with its overflow
// map, the optional named-property table, the object pool, the instance base
// that the world model derives CInstance from, and the global object.
#pragma once

#include <cstdint>
#include <unordered_map>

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
    void SetPtrMember(const char* name, void* pointer, int32_t flags);
    bool IsExtensible();
    /// Dense slots plus overflow entries (tests, diagnostics).
    int32_t OverflowCount() const { return m_overflow != nullptr ? static_cast<int32_t>(m_overflow->size()) : 0; }
    /// Visits every overflow entry as (slot number, value); order unspecified.
    template <typename F>
    void ForEachOverflow(F&& visit)
    {
        if (m_overflow != nullptr)
            for (auto& entry : *m_overflow)
                visit(entry.first, &entry.second);
    }

    /// True for CInstanceBase and everything derived from it.
    virtual bool IsInstance() const { return false; }

    /// Internal property i, or null when the object has none.
    RValue* Internal(int32_t i)
    {
        return static_cast<uint32_t>(i) < static_cast<uint32_t>(internalCapacity) && RValue_Kind(internals[i]) != VALUE_UNSET
                   ? &internals[i] : nullptr;
    }
    /// The place of internal property i (made unset when new).
    RValue* InternalSlot(int32_t i);
    /// Visits every internal property the object has.
    template <typename F>
    void ForEachInternal(F&& visit)
    {
        for (int32_t i = 0; i < internalCapacity; ++i)
            if (RValue_Kind(internals[i]) != VALUE_UNSET)
                visit(&internals[i]);
    }

    RValue* slots = nullptr;
    int32_t slotCount = 0;
    int32_t slotCapacity = 0;
    CVariableList* varList = nullptr;   // owned; JavaScript mode, or objects without slots
    QVObjectBase* outerScope = nullptr;
    int32_t objectKind = OBJECT_KIND_PLAIN;
    int32_t poolIndex = -1;
    int32_t visitStamp = 0;
    uint32_t defaultKind = VALUE_UNSET;
    RValue* internals = nullptr;        // JavaScript mode: internal properties by ObjectInternal
    int32_t internalCapacity = 0;

private:
    RValue* OverflowSlot(int32_t k);
    std::unordered_map<int32_t, RValue>* m_overflow = nullptr;
};

/// Takes an object from the pool (or makes one) with `slotCount` slots of
/// `defaultKind`, a null outer scope, registered in the object slot table.
QVObjectBase* QVObjectBase_Alloc(int32_t slotCount, uint32_t defaultKind, bool allocateSlots);
/// Releases a pooled object's values and returns it to the pool; an instance
/// is deleted instead.
void QVObjectBase_Free(QVObjectBase* object);
/// Most objects the slot table may hold when one more is taken from the pool
/// (0: no bound, the start); taking one beyond it is the memory manager's
/// out of memory, which ends the process.
void QVObjectBase_SetCeiling(int32_t ceiling);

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
    uint64_t layoutPadding = 0;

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
    // instances that move, whose move writes this line's marks), the box
    // with its marks (the collision queries' list walks read these of every
    // candidate), then the room-order links of CInstance.
    float friction = 0, gravity = 0;
    bool bboxDirty = false;
    bool moved = false;
    bool solid = false;
    bool persistent = false;
    bool timelineLoop = false;
    // the world's list walks hold this instance's box among their packed
    // boxes (a move then drops it there)
    bool boxPacked = false;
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
