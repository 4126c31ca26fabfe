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

QVObjectBase* g_GlobalObject = nullptr;
QVObjectBase* g_ScopeChainHead = nullptr;

// The pool lives for the process: pooled objects stay reachable until exit.
static std::vector<QVObjectBase*>& s_slotTable = *new std::vector<QVObjectBase*>();
static std::vector<int32_t>& s_freeSlots = *new std::vector<int32_t>();  // empty entries of s_slotTable
static std::vector<QVObjectBase*>& s_pool = *new std::vector<QVObjectBase*>();  // freed plain objects, reused first

static void ReleaseSlot(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
}

QVObjectBase::~QVObjectBase()
{
    ReleaseContents();
    std::free(slots);
    std::free(internals);
    delete m_overflow;
    delete varList;
    ObjectSlotTable::Remove(this);
}

void QVObjectBase::ReleaseContents()
{
    for (int32_t i = 0; i < slotCount; ++i) {
        ReleaseSlot(&slots[i]);
        slots[i] = RValue_Unset();
    }
    if (m_overflow != nullptr) {
        for (auto& entry : *m_overflow)
            ReleaseSlot(&entry.second);
        m_overflow->clear();
    }
    if (varList != nullptr)
        varList->Clear();
    for (int32_t i = 0; i < internalCapacity; ++i) {
        ReleaseSlot(&internals[i]);
        internals[i] = RValue_Unset();
    }
}

int32_t ObjectInternal_Index(const char* name)
{
    static const char* const kNames[INTERNAL_COUNT] = {
        "[[Prototype]]", "[[Class]]", "[[Extensible]]", "[[GetOwnProperty]]", "[[Delete]]",
        "[[DefineOwnProperty]]", "[[Call_Cpp]]", "[[HasInstance]]", "[[Construct]]", "[[Call_Script]]",
        "[[Code]]", "[[FormalParameters]]", "[[Scope]]", "[[Call_Cpp_Builtin]]", "[[PrimitiveValue]]",
        "[[PrimitiveValue_UTF16]]",
    };
    // the length picks the one or two names worth comparing
    static const auto kLengths = [] {
        std::array<size_t, INTERNAL_COUNT> lengths{};
        for (int32_t i = 0; i < INTERNAL_COUNT; ++i)
            lengths[i] = std::strlen(kNames[i]);
        return lengths;
    }();
    if (name == nullptr || name[0] != '[' || name[1] != '[')
        return -1;
    size_t length = std::strlen(name);
    for (int32_t i = 0; i < INTERNAL_COUNT; ++i)
        if (kLengths[i] == length && std::memcmp(kNames[i] + 2, name + 2, length - 2) == 0)
            return i;
    return -1;
}

RValue* QVObjectBase::InternalSlot(int32_t i)
{
    if (i >= internalCapacity) {
        // The prototype alone (all an ordinary object holds), then the
        // internals every other object has, the property hooks, and the
        // rest on demand.
        int32_t n = i < INTERNAL_CLASS              ? INTERNAL_CLASS
                    : i < INTERNAL_GET_OWN_PROPERTY ? INTERNAL_GET_OWN_PROPERTY
                    : i < INTERNAL_CALL_CPP         ? INTERNAL_CALL_CPP
                                                    : INTERNAL_COUNT;
        const size_t bytes = sizeof(RValue) * static_cast<size_t>(n);
        auto* grown = static_cast<RValue*>(std::realloc(internals, bytes));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(bytes));
        for (int32_t k = internalCapacity; k < n; ++k)
            grown[k] = RValue_Unset();
        internals = grown;
        internalCapacity = n;
    }
    return &internals[i];
}

void QVObjectBase::EnsureSlots(int32_t n)
{
    if (n <= slotCount)
        return;
    if (n > slotCapacity) {
        const size_t bytes = sizeof(RValue) * static_cast<size_t>(n);
        auto* grown = static_cast<RValue*>(std::realloc(slots, bytes));
        if (grown == nullptr)
            MemoryManager_OutOfMemory(static_cast<long long>(bytes));
        slots = grown;
        slotCapacity = n;
    }
    for (int32_t i = slotCount; i < n; ++i) {
        RValue v = RValue_Unset();
        v.kind = defaultKind;
        slots[i] = v;
        // a value kept in the overflow map moves into its dense slot
        if (m_overflow != nullptr) {
            auto it = m_overflow->find(i);
            if (it != m_overflow->end()) {
                slots[i] = it->second;
                m_overflow->erase(it);
            }
        }
    }
    slotCount = n;
}

RValue* QVObjectBase::OverflowSlot(int32_t k)
{
    if (m_overflow == nullptr)
        m_overflow = new std::unordered_map<int32_t, RValue>();
    auto it = m_overflow->find(k);
    if (it != m_overflow->end())
        return &it->second;
    RValue v = RValue_Unset();
    v.kind = defaultKind;
    return &m_overflow->emplace(k, v).first->second;
}

void QVObjectBase::SetPtrMember(const char* name, void* pointer, int32_t flags)
{
    if (int32_t internal = ObjectInternal_Index(name); internal >= 0) {
        RValue* v = InternalSlot(internal);
        ReleaseSlot(v);
        *v = RValue_Ptr(pointer);
        v->flags = flags;
        return;
    }
    if (varList == nullptr)
        varList = new CVariableList();
    VariableNode* node = varList->FindName(name);
    if (node == nullptr)
        node = varList->Link(CVariableList::NewNameNode(name));
    ReleaseSlot(&node->value);
    node->value = RValue_Ptr(pointer);
    node->value.flags = flags;
}

bool QVObjectBase::IsExtensible()
{
    RValue* e = Internal(INTERNAL_EXTENSIBLE);
    return e == nullptr || RValue_ToReal(e) != 0.0;
}

// ---- Object slot table and pool ----------------------------------------------

int32_t ObjectSlotTable::Add(QVObjectBase* object)
{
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
    if (i >= 0 && i < static_cast<int32_t>(s_slotTable.size()) && s_slotTable[i] == object) {
        s_slotTable[i] = nullptr;
        s_freeSlots.push_back(i);
    }
    object->poolIndex = -1;
}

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
}  // namespace

void QVObjectBase_SetCeiling(int32_t ceiling) { s_ceiling = ceiling > 0 ? ceiling : INT32_MAX; }

static void CheckCeiling()
{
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
    object->defaultKind = defaultKind;
    object->outerScope = nullptr;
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

void QVObjectBase_Relist(QVObjectBase* object)
{
    CheckCeiling();
    object->visitStamp = 0;
    object->poolIndex = ObjectSlotTable::Add(object);
}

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
    object->slotCount = 0;  // capacity is kept for the next user
    object->outerScope = nullptr;
    // A named-member list would send the next user's slot writes to names.
    delete object->varList;
    object->varList = nullptr;
    s_pool.push_back(object);
}

// ---- Instance base --------------------------------------------------------------

CInstanceBase::~CInstanceBase() = default;

static constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

void CInstanceBase::SetPosition(float nx, float ny)
{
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
    inst->speed = static_cast<float>(std::sqrt(h * h + v * v));
    if (h == 0.0 && v == 0.0)
        return;
    double d = std::atan2(-v, h) / kDegToRad;
    if (d < 0)
        d += 360.0;
    inst->direction = static_cast<float>(d);
}

static void ComponentsFromMotion(CInstanceBase* inst)
{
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
    double w = std::fmod(static_cast<double>(d), 360.0);
    if (w < 0)
        w += 360.0;
    direction = static_cast<float>(w);
    ComponentsFromMotion(this);
}

void CInstanceBase::SetSpeed(float s)
{
    if (s == speed)
        return;
    speed = s;
    ComponentsFromMotion(this);
}

double CInstanceBase::GetAlarm(int32_t i) const { return (i >= 0 && i < 12) ? alarms[i] : -1.0; }

void CInstanceBase::SetAlarm(int32_t i, int32_t v)
{
    if (i >= 0 && i < 12)
        alarms[i] = v;
}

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
    out->v64 = 0;
    out->pObj = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    out->flags = 0;
    out->kind = VALUE_OBJECT;
}

void ObjectBase_InstallValueHooks()
{
    Hooks_Set(g_ValueHooks, &ValueHooks::newObject, NewPooledObject, "script", "values: new object");
}

void GlobalObject_Create(int32_t slotCount)
{
    ObjectBase_InstallValueHooks();
    GlobalObject_Destroy();
    g_GlobalObject = QVObjectBase_Alloc(slotCount, VALUE_UNSET, true);
    // save games write and check this many global slots
    g_GlobalSlotCount = slotCount;
    if (g_VMJSMode && g_GlobalObject->varList == nullptr)
        g_GlobalObject->varList = new CVariableList();
    g_ScopeChainHead = g_GlobalObject;
}

void GlobalObject_Destroy()
{
    if (g_GlobalObject == nullptr)
        return;
    if (g_ScopeChainHead == g_GlobalObject)
        g_ScopeChainHead = nullptr;
    QVObjectBase* g = g_GlobalObject;
    g_GlobalObject = nullptr;
    QVObjectBase_Free(g);
}
