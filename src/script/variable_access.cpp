// Variable access by id: one object, the global object, the scope chain and
// targets. Ids below 10,000 go to the built-in registry; the others are slot
// indices + 100,000 into an object's slots (dense, or overflow on demand).
#include "script/variable_access.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/error_hook.h"
#include "core/value_bytes.h"
#include "core/ibuffer.h"
#include "script/builtin_variables.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/js_seam.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/variable_names.h"
#include "script/vm_exec.h"
#include "script/variable_scope.h"

// Reads and writes script variables by id on one object, the global object, the scope chain, or
// the instances a target number selects. Ids from 0 up to VARIABLE_BUILTIN_LIMIT use the built-in
// table, and others become a slot index by subtracting VARIABLE_ID_BASE. Target calls resolve the
// number to instances through g_WorldHooks, then use the single-object calls or the slot itself.
// The save functions at the end write globals in an order their load functions must repeat.
// g_InstanceNotFound tells a failed read that had no instance from one that had no variable.
bool g_InstanceNotFound = false;
WorldHooks g_WorldHooks;
// The size given to the global object when it is created on demand, and the number of values in a
// save's positional block, so it must match between saving and loading.
int32_t g_GlobalSlotCount = 0;

// One byte for each global slot, indexed by id minus VARIABLE_ID_BASE, non-zero when used. It is
// empty until Variable_InitGlobalUsed or a load sizes it.
static std::vector<uint8_t> s_globalUsed;

// ---- World wrappers ----------------------------------------------------------------

CInstanceBase* World_InstanceFind(int32_t id)
{
    return id < 0 ? nullptr : g_WorldHooks.instanceFind(id);
}

const char* World_ObjectGetName(int32_t objectIndex)
{
    const char* name = g_WorldHooks.objectGetName(objectIndex);
    // Callers pass the name straight into messages, so it is never null.
    return name != nullptr ? name : "<undefined>";
}

bool World_ObjectExists(int32_t objectIndex)
{
    return g_WorldHooks.objectExists(objectIndex);
}

bool World_InstanceIsA(const CInstanceBase* instance, int32_t objectIndex)
{
    // The walk starts at the instance's own object, so an exact match counts too. For an instance
    // of object 7 whose parent is 3, asking for 3 compares 7, moves to 3 and answers true; a
    // negative parent ends the chain with false.
    int32_t o = instance->objectIndex;
    // a parent chain from a package is outside input: bound the walk
    for (int guard = 0; o >= 0 && guard < 100000; ++guard) {
        if (o == objectIndex)
            return true;
        o = g_WorldHooks.objectParent(o);
    }
    return false;
}

void World_ForEachActive(TInstanceVisitor visit, void* context)
{
    g_WorldHooks.forEachActive(visit, context);
}

void World_ForEachObjectInstance(int32_t objectIndex, TInstanceVisitor visit, void* context)
{
    g_WorldHooks.forEachObjectInstance(objectIndex, visit, context);
}

void World_ForEachPendingObjectChange(TInstanceVisitor visit, void* context)
{
    g_WorldHooks.forEachPendingObjectChange(visit, context);
}

void World_ForEachPendingActivation(TInstanceVisitor visit, void* context)
{
    g_WorldHooks.forEachPendingActivation(visit, context);
}

// Visitors return true to ask for the next instance and false to stop, so the caller's pointer
// receives the first live one and stays null when there is none.
static bool FirstLive(CInstanceBase* inst, void* context)
{
    if (!inst->IsLive())
        return true;
    *static_cast<CInstanceBase**>(context) = inst;
    return false;
}

CInstanceBase* World_FirstLiveActive()
{
    CInstanceBase* found = nullptr;
    World_ForEachActive(FirstLive, &found);
    return found;
}

// ---- One object --------------------------------------------------------------------

static RValue* ObjectSlot(QVObjectBase* object, int32_t id)
{
    // Id 100,005 is slot 5.
    return object->GetSlotDirect(id - VARIABLE_ID_BASE);
}

bool Variable_GetValueOf(QVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* out)
{
    if (object == nullptr)
        return false;
    // Named storage is used only by an object that has a named table and no dense slots.
    // Variable_SetValueOf makes the same test, and the two must agree or a stored value would not
    // be found again.
    if (object->slotCount > 0 || !object->HasNamedTable())
        return RValue_ArrayGet(out, ObjectSlot(object, id), arrayIndex);
    return object->NamedGetId(id, arrayIndex, out);
}

bool Variable_SetValueOf(QVObjectBase* object, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (object == nullptr)
        return false;
    if (object->slotCount > 0 || !object->HasNamedTable())
        RValue_Set(ObjectSlot(object, id), value, arrayIndex);
    else
        object->VariableTable()->SetValue(id, arrayIndex, value);
    return true;
}

bool Variable_GetValue(CInstance* object, int32_t id, int32_t arrayIndex, RValue* out)
{
    // Built-in ids are settled before the null test, so a getter also runs with a null object. An
    // id in this range without a row or getter fails here and does not fall through to the slots.
    if (id >= 0 && id < VARIABLE_BUILTIN_LIMIT) {
        if (id >= g_BuiltinVariableCount || g_BuiltinVariables[id].getter == nullptr)
            return false;
        return g_BuiltinVariables[id].getter(object, arrayIndex, out);
    }
    if (object == nullptr)
        return false;
    return Variable_GetValueOf(Instance_Base(object), id, arrayIndex, out);
}

bool Variable_SetValue(CInstance* object, int32_t id, int32_t arrayIndex, RValue* value)
{
    if (id >= 0 && id < VARIABLE_BUILTIN_LIMIT) {
        // The setter is called on the strength of canSet alone, so a row marked canSet must carry
        // one.
        if (id >= g_BuiltinVariableCount || !g_BuiltinVariables[id].canSet)
            return false;
        return g_BuiltinVariables[id].setter(object, arrayIndex, value);
    }
    if (object == nullptr)
        return false;
    return Variable_SetValueOf(Instance_Base(object), id, arrayIndex, value);
}

// ---- Global object -------------------------------------------------------------------

// The callable object that a bare built-in function name reads as in
// JavaScript mode.
static bool BuiltinFunctionObject(const char* name, RValue* out)
{
    int32_t index = -1;
    // Only indices from 0 to below FUNCTION_SCRIPT_BASE are looked up in the function registry;
    // other names are left for the caller to treat as not found.
    if (name == nullptr || !Function_Find(name, &index) || index < 0 || index >= FUNCTION_SCRIPT_BASE)
        return false;
    const char* fnName;
    TBuiltinFunction fn;
    int32_t argCount;
    uint8_t flag;
    Function_GetEntry(index, &fnName, &fn, &argCount, &flag);
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    // Nothing is cached: each successful call makes another object, which carries the native
    // function pointer as a member.
    RValue_NewObject(out);
    if (RValue_Kind(*out) == VALUE_OBJECT && out->pObj != nullptr)
        out->pObj->SetPtrMember("[[Call_Cpp]]", reinterpret_cast<void*>(fn), FUNCTION_VALUE_REGISTRY);
    return true;
}

// The global object keeps every global in its slots (dense, overflow beyond),
// so push.g, push.v global, pop and the by-name built-ins share one storage.
bool Variable_GetGlobal(int32_t id, int32_t arrayIndex, RValue* out)
{
    if (g_GlobalObject == nullptr)
        return false;
    bool ok = RValue_ArrayGet(out, ObjectSlot(g_GlobalObject, id), arrayIndex);
    // A set slot wins. Only when the slot reads as unset and the global object has a named table
    // are a named member, and after it a built-in function, tried under the id's name.
    if (RValue_Kind(*out) != VALUE_UNSET || !g_GlobalObject->HasNamedTable())
        return ok;
    const char* name = Variable_GetNameInScope(nullptr, SCOPE_GLOBAL, id);
    if (RValue* named = g_GlobalObject->FindNamed(name)) {
        if (RValue_NeedsFree(*out))
            RValue_Free(out);
        RValue_Copy(out, named);
        return true;
    }
    if (BuiltinFunctionObject(name, out))
        return true;
    return ok;
}

// Assignment keeps a slot's property flags; a new variable gets flags 7.
static void StoreKeepingFlags(RValue* slot, RValue* value, int32_t arrayIndex)
{
    // Kind and flags are read before the store, because afterwards the slot no longer shows
    // whether it was unset.
    bool wasUnset = RValue_Kind(*slot) == VALUE_UNSET;
    int32_t flags = slot->flags;
    RValue_Set(slot, value, arrayIndex);
    // Flags 7 include bit 2, which ScopeChain_Delete tests, so a variable made by assignment can
    // be deleted (7 & 2 is 2).
    slot->flags = wasUnset ? 7 : flags;
}

void Variable_SetGlobal(int32_t id, int32_t arrayIndex, RValue* value)
{
    // The first write creates the global object, while a read before that simply fails in
    // Variable_GetGlobal.
    if (g_GlobalObject == nullptr)
        GlobalObject_Create(g_GlobalSlotCount);
    StoreKeepingFlags(ObjectSlot(g_GlobalObject, id), value, arrayIndex);
}

// ---- Scope chain -----------------------------------------------------------------------

static bool IsAccessorPair(const RValue* v)
{
    return RValue_Kind(*v) == VALUE_OBJECT && v->pObj != nullptr && v->pObj->objectKind == OBJECT_KIND_ACCESSOR;
}

// A value found along the chain that is an accessor pair (a built-in
// variable offered by the runtime, a property defined with a getter) reads
// as its getter's result; `holder` is the object that has it.
static bool ChainFound(QVObjectBase* holder, RValue* out)
{
    if (IsAccessorPair(out) && g_VMJSVariableHooks.callGetter != nullptr) [[unlikely]] {
        RValue pair = *out;  // an object value: nothing to release
        *out = RValue_Unset();
        g_VMJSVariableHooks.callGetter(holder, out, pair);
        // Unset means "no such variable" to the readers here, so a getter that produces nothing is
        // turned into undefined.
        if (RValue_Kind(*out) == VALUE_UNSET)
            *out = RValue_Undefined();
    }
    return true;
}

bool ScopeChain_Get(int32_t id, int32_t arrayIndex, RValue* out)
{
    // The loop tests the kind of out even for an object where no slot was read, so an old value
    // left in it would pass for a find.
    if (RValue_NeedsFree(*out))
        RValue_Free(out);
    *out = RValue_Unset();
    bool result = false;
    const char* name = nullptr;
    // The walk goes from the innermost scope outwards and the first value that is not unset wins.
    // Within one object the slot is tried before the named table.
    for (QVObjectBase* o = g_ScopeChainHead; o != nullptr; o = o->OuterScope()) {
        if (o->slotCount > 0) {
            // FindSlot can answer null, in which case this object's slots are passed over and its
            // named table is tried next.
            RValue* slot = o->FindSlot(id - VARIABLE_ID_BASE);
            if (slot != nullptr)
                result = RValue_ArrayGet(out, slot, arrayIndex);
        }
        if (RValue_Kind(*out) != VALUE_UNSET)
            return ChainFound(o, out);
        if (o->HasNamedTable()) {
            // The name is looked up once, and only when an object with a named table or the
            // built-in function fallback needs it.
            if (name == nullptr)
                name = Variable_GetNameInScope(nullptr, SCOPE_CHAIN, id);
            if (RValue* named = o->FindNamed(name)) {
                RValue_Copy(out, named);
                if (RValue_Kind(*out) != VALUE_UNSET)
                    return ChainFound(o, out);
            }
        }
    }
    if (name == nullptr)
        name = Variable_GetNameInScope(nullptr, SCOPE_CHAIN, id);
    if (BuiltinFunctionObject(name, out))
        return true;
    // The answer of the last slot read is kept for this point, so a slot that exists but is unset
    // can still decide the result.
    return result;
}

void ScopeChain_Set(int32_t id, int32_t arrayIndex, RValue* value)
{
    const char* name = Variable_GetNameInScope(nullptr, SCOPE_CHAIN, id);
    RValue* target = nullptr;
    QVObjectBase* holder = nullptr;
    // Looks for the innermost object where the variable already has a value, so an assignment
    // inside a function changes an outer variable and does not make a new one. The loop stops as
    // soon as target is set, which leaves holder on the object that owns it.
    for (QVObjectBase* o = g_ScopeChainHead; o != nullptr && target == nullptr; o = o->OuterScope()) {
        holder = o;
        RValue* slot = o->FindSlot(id - VARIABLE_ID_BASE);
        if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) {
            target = slot;
        } else if (RValue* named = o->FindNamed(name); named != nullptr && RValue_Kind(*named) != VALUE_UNSET) {
            target = named;
        }
    }
    // No scope has the variable, so it is made in the head of the chain, in slots or by name under
    // the same test as Variable_SetValueOf. With no chain at all the value is dropped.
    if (target == nullptr) {
        QVObjectBase* first = g_ScopeChainHead;
        if (first == nullptr)
            return;
        if (first->slotCount > 0 || !first->HasNamedTable()) {
            target = first->GetSlotDirect(id - VARIABLE_ID_BASE);
        } else {
            first->VariableTable()->SetValue(id, arrayIndex, value);
            return;
        }
    }
    // a store to an accessor pair calls its setter (none: the store is dropped)
    if (IsAccessorPair(target)) {
        if (g_VMJSVariableHooks.callSetter != nullptr) {
            RValue pair = *target;  // the setter may replace the property
            g_VMJSVariableHooks.callSetter(holder, *value, pair);
        }
        // Returning here keeps the pair in place; the plain store below would overwrite the
        // property with the value.
        return;
    }
    StoreKeepingFlags(target, value, arrayIndex);
}

// Removes the innermost set variable only, so an outer one of the same name becomes visible again.
// The result is false only when that variable lacks flag bit 2; a variable found nowhere counts as
// deleted.
bool ScopeChain_Delete(int32_t id, int32_t arrayIndex)
{
    const char* name = Variable_GetNameInScope(nullptr, SCOPE_CHAIN, id);
    for (QVObjectBase* o = g_ScopeChainHead; o != nullptr; o = o->OuterScope()) {
        RValue* slot = o->FindSlot(id - VARIABLE_ID_BASE);
        if (slot != nullptr && RValue_Kind(*slot) != VALUE_UNSET) {
            if ((slot->flags & 2) == 0)
                return false;
            // A slot is tied to its id by position, so it is set to unset and kept, whereas a
            // named entry is taken out of its table.
            RValue unset = RValue_Unset();
            RValue_Set(slot, &unset, arrayIndex);
            return true;
        }
        if (RValue* named = o->FindNamed(name); named != nullptr && RValue_Kind(*named) != VALUE_UNSET) {
            if ((named->flags & 2) == 0)
                return false;
            o->RemoveNamed(named);
            return true;
        }
    }
    return true;
}

// ---- Targets -----------------------------------------------------------------------------

bool Variable_GetOfInstanceId(int32_t instanceId, int32_t id, int32_t arrayIndex, RValue* out)
{
    CInstanceBase* inst = World_InstanceFind(instanceId);
    if (inst != nullptr && !inst->markedForDestruction)
        return Variable_GetValue(Instance_Of(inst), id, arrayIndex, out);
    // This function raises the flag but does not clear it. Variable_GetOfTarget clears it on
    // entry, and a direct caller that reads the flag has to do the same.
    g_InstanceNotFound = true;
    return false;
}

namespace {
// Carries the search into the visitors and the result back; found stays null until one matches.
struct FindFirst {
    int32_t objectIndex;
    bool exactObject;   // pending queues compare the object (and ancestors unless exact)
    CInstanceBase* found;
};

bool TakeFirstLive(CInstanceBase* inst, void* context)
{
    auto* f = static_cast<FindFirst*>(context);
    if (inst == nullptr)
        return false;  // a null entry ends the list
    if (!inst->IsLive())
        return true;
    f->found = inst;
    return false;
}

bool TakeFirstLiveOfObject(CInstanceBase* inst, void* context)
{
    auto* f = static_cast<FindFirst*>(context);
    // Unlike the object's own list above, a null entry in a queue is skipped. A queue can hold
    // instances of other objects, hence the match below.
    if (inst == nullptr || !inst->IsLive())
        return true;
    bool match = f->exactObject ? inst->objectIndex == f->objectIndex : World_InstanceIsA(inst, f->objectIndex);
    if (!match)
        return true;
    f->found = inst;
    return false;
}

CInstanceBase* FirstLiveOfObject(int32_t objectIndex, bool exactInQueues)
{
    // The object's own list is searched first, then pending object changes, then pending
    // activations, each queue only if nothing was found before it. exactInQueues affects the
    // queues alone: with 3 the parent of 7, a queued instance of 7 answers for 3 only when it is
    // false.
    FindFirst f{objectIndex, exactInQueues, nullptr};
    World_ForEachObjectInstance(objectIndex, TakeFirstLive, &f);
    if (f.found == nullptr)
        World_ForEachPendingObjectChange(TakeFirstLiveOfObject, &f);
    if (f.found == nullptr)
        World_ForEachPendingActivation(TakeFirstLiveOfObject, &f);
    return f.found;
}
}  // namespace

bool Variable_GetOfObject(int32_t objectIndex, int32_t id, int32_t arrayIndex, RValue* out)
{
    CInstanceBase* inst = FirstLiveOfObject(objectIndex, false);
    if (inst == nullptr) {
        g_InstanceNotFound = true;
        return false;
    }
    return Variable_GetValue(Instance_Of(inst), id, arrayIndex, out);
}

bool Variable_GetOfTarget(int32_t target, int32_t id, int32_t arrayIndex, RValue* out)
{
    // Sorts the target by range: 5 is an object index, 100,005 an instance id. A negative number
    // other than SCOPE_ALL, or SCOPE_ALL with nothing live, reaches the end and sets the flag
    // again.
    g_InstanceNotFound = false;
    if (target == SCOPE_ALL) {
        CInstanceBase* inst = World_FirstLiveActive();
        if (inst != nullptr)
            return Variable_GetValue(Instance_Of(inst), id, arrayIndex, out);
    } else if (target >= VARIABLE_ID_BASE) {
        return Variable_GetOfInstanceId(target, id, arrayIndex, out);
    } else if (target >= 0) {
        return Variable_GetOfObject(target, id, arrayIndex, out);
    }
    g_InstanceNotFound = true;
    return false;
}

const char* Variable_TargetName(int32_t target)
{
    if (target == SCOPE_ALL) {
        CInstanceBase* inst = World_FirstLiveActive();
        if (inst == nullptr) {
            g_InstanceNotFound = true;
            return "<unknown_object>";
        }
        return World_ObjectGetName(inst->objectIndex);
    }
    // An object index is named without any instance of it having to exist.
    if (target >= 0 && target < VARIABLE_ID_BASE)
        return World_ObjectGetName(target);
    if (target >= VARIABLE_ID_BASE) {
        CInstanceBase* inst = World_InstanceFind(target);
        if (inst != nullptr && !inst->markedForDestruction)
            return World_ObjectGetName(inst->objectIndex);
    }
    return "<unknown_object>";
}

namespace {
// One request shared by all visits of a store. SetOne reads id as a variable id, but SetSlotOne
// reads it as a bare slot number. written records that at least one instance was reached.
struct SetAll {
    int32_t objectIndex;
    int32_t id;
    int32_t arrayIndex;
    RValue* value;
    bool exactObject;
    bool written;
    bool result;
};

bool SetOne(CInstanceBase* inst, void* context)
{
    auto* s = static_cast<SetAll*>(context);
    if (inst == nullptr || !inst->IsLive())
        return true;
    // Each visit replaces result, so a store to several instances reports the outcome of the last
    // one.
    s->result = Variable_SetValue(Instance_Of(inst), s->id, s->arrayIndex, s->value);
    s->written = true;
    return true;
}

bool SetOneOfObject(CInstanceBase* inst, void* context)
{
    auto* s = static_cast<SetAll*>(context);
    if (inst == nullptr || !inst->IsLive())
        return true;
    bool match = s->exactObject ? inst->objectIndex == s->objectIndex : World_InstanceIsA(inst, s->objectIndex);
    if (match)
        SetOne(inst, context);
    return true;
}

bool SetSlotOne(CInstanceBase* inst, void* context)
{
    auto* s = static_cast<SetAll*>(context);
    if (inst == nullptr || !inst->IsLive())
        return true;
    // An objectIndex of -1 turns the object test off, which lets one visitor serve both unfiltered
    // lists and the mixed queue.
    if (s->objectIndex >= 0 && inst->objectIndex != s->objectIndex && s->exactObject)
        return true;
    RValue_Set(inst->GetSlotDirect(s->id), s->value, s->arrayIndex);
    s->written = true;
    return true;
}
}  // namespace

// An object or instance id without a live target is reported, not fatal:
// the store's caller goes on to its own failure ("Variable set failed").
static void ReportNoTarget(int32_t target, const char* objectName)
{
    char text[1024];
    if (objectName != nullptr)
        std::snprintf(text, sizeof text, "Unable to find any instance for object index '%d' name '%s'", target,
                      objectName);
    else
        std::snprintf(text, sizeof text, "Unable to find any instance for object index '%d'", target);
    Error_Report(text, false);
}

bool Variable_SetOfTargets(int32_t target, int32_t id, int32_t arrayIndex, RValue* value)
{
    // exactObject is false, so queued instances of child objects are written as well.
    SetAll s{target, id, arrayIndex, value, false, false, false};
    if (target == SCOPE_ALL) {
        World_ForEachActive(SetOne, &s);
        if (!s.written) {
            VM_BuiltinError("Unable to find any instance for object index '%d'", -3);
            return false;
        }
        return s.result;
    }
    if (target < 0)
        return false;
    if (target < VARIABLE_ID_BASE) {
        World_ForEachObjectInstance(target, SetOne, &s);
        World_ForEachPendingObjectChange(SetOneOfObject, &s);
        World_ForEachPendingActivation(SetOneOfObject, &s);
        if (!s.written) {
            ReportNoTarget(target, World_ObjectGetName(target));
            return false;
        }
        return s.result;
    }
    CInstanceBase* inst = World_InstanceFind(target);
    // An instance id is tested for destruction only, without the IsLive test that object targets
    // go through.
    if (inst != nullptr && !inst->markedForDestruction)
        return Variable_SetValue(Instance_Of(inst), id, arrayIndex, value);
    ReportNoTarget(target, nullptr);
    return false;
}

// ---- Raw slot access ----------------------------------------------------------------------

static bool ReadSlot(CInstanceBase* inst, int32_t slot, int32_t arrayIndex, RValue* out)
{
    // The outcome of the array read is not passed on: false from the raw slot readers means that
    // no instance was found. They leave g_InstanceNotFound untouched.
    RValue_ArrayGet(out, inst->GetSlotDirect(slot), arrayIndex);
    return true;
}

bool Variable_GetSlotOfInstanceId(int32_t instanceId, int32_t slot, int32_t arrayIndex, RValue* out)
{
    CInstanceBase* inst = World_InstanceFind(instanceId);
    if (inst == nullptr || inst->markedForDestruction)
        return false;
    return ReadSlot(inst, slot, arrayIndex, out);
}

bool Variable_GetSlotOfObject(int32_t objectIndex, int32_t slot, int32_t arrayIndex, RValue* out)
{
    // Exact matching in the queues: a queued instance of a child object does not answer here,
    // though it does in Variable_GetOfObject.
    CInstanceBase* inst = FirstLiveOfObject(objectIndex, true);
    if (inst == nullptr)
        return false;
    return ReadSlot(inst, slot, arrayIndex, out);
}

bool Variable_GetSlotOfTarget(int32_t target, int32_t slot, int32_t arrayIndex, RValue* out)
{
    if (target == SCOPE_ALL) {
        CInstanceBase* inst = World_FirstLiveActive();
        return inst != nullptr && ReadSlot(inst, slot, arrayIndex, out);
    }
    if (target >= VARIABLE_ID_BASE)
        return Variable_GetSlotOfInstanceId(target, slot, arrayIndex, out);
    if (target >= 0)
        return Variable_GetSlotOfObject(target, slot, arrayIndex, out);
    return false;
}

bool Variable_SetSlotOfTargets(int32_t target, int32_t slot, int32_t arrayIndex, RValue* value)
{
    // objectIndex starts at -1 so that the walks over active instances and over the object's own
    // list take what they are given.
    SetAll s{-1, slot, arrayIndex, value, true, false, false};
    if (target == SCOPE_ALL) {
        World_ForEachActive(SetSlotOne, &s);
        return true;
    }
    if (target >= VARIABLE_ID_BASE) {
        CInstanceBase* inst = World_InstanceFind(target);
        if (inst != nullptr && !inst->markedForDestruction)
            RValue_Set(inst->GetSlotDirect(slot), value, arrayIndex);
        // A missing instance is not an error for raw slots: the value is dropped and the call
        // still succeeds. Only a negative target other than SCOPE_ALL gives false.
        return true;
    }
    if (target >= 0) {
        World_ForEachObjectInstance(target, SetSlotOne, &s);
        // The queue is not sorted by object, so the filter is switched on before it is walked.
        s.objectIndex = target;
        World_ForEachPendingObjectChange(SetSlotOne, &s);
        return true;
    }
    return false;
}

// ---- Global-used table ------------------------------------------------------------------------

void Variable_InitGlobalUsed() { s_globalUsed.assign(10000, 0); }

bool Variable_IsGlobalUsed(int32_t id)
{
    // The subtraction is done in 64 bits because a very negative id minus the base would overflow
    // 32.
    int64_t k = static_cast<int64_t>(id) - VARIABLE_ID_BASE;
    return k >= 0 && k < static_cast<int64_t>(s_globalUsed.size()) && s_globalUsed[k] != 0;
}

// Swapping with an empty vector gives the memory back, which clear() need not do.
void Variable_FreeGlobalUsed() { std::vector<uint8_t>().swap(s_globalUsed); }

int32_t Variable_GlobalUsedLength() { return static_cast<int32_t>(s_globalUsed.size()); }

// ---- Save games ----------------------------------------------------------------------------

static void WriteInt(IBuffer* buffer, int32_t v)
{
    // The buffer takes script values; a double holds every 32-bit integer exactly, so nothing is
    // lost on the way.
    RValue n = RValue_Real(v);
    buffer->Write(eBuffer_S32, &n);
}

static int32_t ReadInt(IBuffer* buffer)
{
    RValue n = RValue_Real(0.0);
    buffer->Read(eBuffer_S32, &n);
    double d = RValue_ToReal(&n);
    if (RValue_NeedsFree(n))
        RValue_Free(&n);
    return BuiltinVar_TruncInt(d);
}

void Variable_SaveGlobals(IBuffer* buffer)
{
    if (g_GlobalObject == nullptr)
        GlobalObject_Create(g_GlobalSlotCount);
    // The layout is slot count, values, table length, table entries. With 2 slots and a table of 3
    // that is 2, two values, 3, three integers; Variable_LoadGlobals must read in the same order.
    WriteInt(buffer, g_GlobalSlotCount);
    for (int32_t i = 0; i < g_GlobalSlotCount; ++i)
        RValue_Serialise(g_GlobalObject->GetSlotDirect(i), buffer);
    WriteInt(buffer, static_cast<int32_t>(s_globalUsed.size()));
    for (uint8_t b : s_globalUsed)
        WriteInt(buffer, b);
}

bool Variable_LoadGlobals(IBuffer* buffer)
{
    if (g_GlobalObject == nullptr)
        GlobalObject_Create(g_GlobalSlotCount);
    int32_t stored = ReadInt(buffer);
    // The values carry no names and are matched by position alone, so a different count is
    // reported before any is read.
    if (stored != g_GlobalSlotCount)
        VM_BuiltinError("Save game format has changed");
    for (int32_t i = 0; i < g_GlobalSlotCount; ++i)
        RValue_Deserialise(g_GlobalObject->GetSlotDirect(i), buffer);
    int32_t n = ReadInt(buffer);
    // the length comes from a file: a negative or absurd one empties the table
    if (n <= 0 || n > (1 << 24)) {
        // The largest accepted length is 1 << 24, which is 16,777,216 entries.
        Variable_FreeGlobalUsed();
        return true;
    }
    s_globalUsed.assign(static_cast<size_t>(n), 0);
    for (int32_t i = 0; i < n; ++i)
        s_globalUsed[i] = ReadInt(buffer) != 0 ? 1 : 0;
    return true;
}

// ---- Globals named at run time in save games ----------------------------------------------

std::vector<NamedSlot> Variable_RunTimeSlots(QVObjectBase* object, int32_t scope, int32_t first)
{
    // Entries point at the object's own values and are not copies, so the list must be used before
    // those slots are changed or freed.
    std::vector<NamedSlot> found;
    auto take = [&](int32_t k, RValue* value) {
        if (k < first || RValue_Kind(*value) == VALUE_UNSET)
            return;
        const int32_t id = VARIABLE_ID_BASE + k;
        const char* name = Variable_GetNameInScope(nullptr, scope, id);
        // Loading finds the slot by name, so a variable is kept only if its name leads back to
        // this same id; otherwise its value would return to another slot.
        if (Variable_FindInScope(name, scope) == id)
            found.push_back({k, name, value});
    };
    for (int32_t k = first < 0 ? 0 : first; k < object->slotCount; ++k)
        take(k, &object->slots[k]);
    object->ForEachOverflow(take);
    // Overflow entries arrive in whatever order the object visits them; sorting gives the list a
    // fixed slot order.
    std::sort(found.begin(), found.end(), [](const NamedSlot& a, const NamedSlot& b) { return a.slot < b.slot; });
    return found;
}

static std::vector<NamedSlot> RunTimeGlobals()
{
    if (g_GlobalObject == nullptr)
        return {};
    // Slots below the package's own count are left out, since this block is for names that
    // appeared during the run.
    return Variable_RunTimeSlots(g_GlobalObject, SCOPE_GLOBAL, Variable_PackageGlobalSlotCount());
}

bool Variable_HasRunTimeGlobals() { return !RunTimeGlobals().empty(); }

void Variable_SaveRunTimeGlobals(IBuffer* buffer)
{
    const std::vector<NamedSlot> named = RunTimeGlobals();
    // The count comes first, then a name and a value for each variable.
    WriteInt(buffer, static_cast<int32_t>(named.size()));
    for (const NamedSlot& v : named) {
        buffer->WriteString(v.name);
        RValue_Serialise(v.value, buffer);
    }
}

// With apply false the block is read through and discarded, which moves the buffer past it and
// changes no global.
bool Variable_LoadRunTimeGlobals(IBuffer* buffer, bool apply)
{
    RValue count = RValue_Real(0.0);
    if (buffer->Read(eBuffer_S32, &count) != 0)
        return false;
    const double n = RValue_ToReal(&count);
    // Written as a negated range so that NaN, which fails every comparison, is refused along with
    // negative counts and those of 2^31 or more.
    if (!(n >= 0 && n < 2147483648.0))
        return false;
    if (apply) {
        if (g_GlobalObject == nullptr)
            GlobalObject_Create(g_GlobalSlotCount);
        // the save replaces every global of this run, those named at run time
        // too: every slot past the package's is unset before the names fill it
        const int32_t first = Variable_PackageGlobalSlotCount();
        auto unset = [first](int32_t k, RValue* value) {
            if (k >= first) {
                // The old value is released before the slot is marked unset, or what it owned
                // would leak.
                RValue_Clear(value);
                *value = RValue_Unset();
            }
        };
        for (int32_t k = first; k < g_GlobalObject->slotCount; ++k)
            unset(k, &g_GlobalObject->slots[k]);
        g_GlobalObject->ForEachOverflow(unset);
    }
    for (int64_t k = 0; k < static_cast<int64_t>(n); ++k) {
        char* text = buffer->ReadString();
        // Starts as a valid value, so the clear at the end of the pass also works when no name was
        // read and nothing was deserialised.
        RValue value = RValue_Undefined();
        bool ok = text != nullptr && RValue_Deserialise(&value, buffer);
        if (ok && apply && text[0] != 0) {
            // The name may have another slot in this run than in the one that saved it, so the id
            // is looked up afresh. A result below VARIABLE_ID_BASE is no slot and its value is
            // dropped.
            const int32_t id = Variable_LookupInScope(text, SCOPE_GLOBAL);
            if (id >= VARIABLE_ID_BASE) {
                RValue* slot = g_GlobalObject->GetSlotDirect(id - VARIABLE_ID_BASE);
                RValue_Clear(slot);
                RValue_Copy(slot, &value);
            }
        }
        RValue_Clear(&value);
        if (text != nullptr)
            VM_Free(text);
        // Tested last so that the value and the name are released on failure too. Globals applied
        // before the failing entry keep their loaded values.
        if (!ok)
            return false;
    }
    return true;
}
