// Mark-and-sweep collection of pooled script objects in JavaScript-mode games.
#include "js/js_collector.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "js/js_error.h"
#include "js/js_exception.h"
#include "js/js_forin.h"
#include "js/js_init.h"
#include "js/js_object.h"
#include "js/js_object_atoms.h"
#include "js/js_wrappers.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/vm_exec.h"

namespace {

// Anonymous-namespace state shared by the functions below. No code removes a visitor, so a
// registered function must stay callable for as long as collections or scrubs can run.
std::vector<JSRootVisitor> s_visitors;
// Stamp of the current marking pass. An object counts as marked when its visitStamp equals this
// number, so raising it unmarks the whole pool without touching an object.
int32_t s_counter = 0;
// Written by a full collection alone; a pass that asks about one target leaves the previous count
// standing.
int32_t s_lastCollected = 0;

// Object and Value just queue what they are given; Drain does the scanning. Objects are recognised
// as seen by their stamp, arrays by membership in a set.
struct Marker {
    std::vector<QVObjectBase*> objects;
    std::vector<const RefArray*> arrays;
    std::unordered_set<const RefArray*> seenArrays;

    // The stamp is set before the object is queued, so an object enters the list once per pass and
    // reference cycles come to an end.
    void Object(QVObjectBase* o)
    {
        if (o != nullptr && o->visitStamp != s_counter) {
            o->visitStamp = s_counter;
            objects.push_back(o);
        }
    }
    void Value(const RValue& v)
    {
        switch (RValue_Kind(v)) {
        case VALUE_OBJECT: case VALUE_ACCESSOR: Object(v.pObj); break;
        case VALUE_ARRAY:
            // insert reports false for an array met before, so an array that contains itself is
            // scanned once.
            if (v.pRefArray != nullptr && seenArrays.insert(v.pRefArray).second)
                arrays.push_back(v.pRefArray);
            break;
        default: break;
        }
    }
    void Drain()
    {
        // Scanning an object can queue arrays and the reverse, so the walk is finished when both
        // lists are empty.
        while (!objects.empty() || !arrays.empty()) {
            if (!arrays.empty()) {
                // Taken off the list before its cells are scanned, because Value may push to the
                // same vector.
                const RefArray* a = arrays.back();
                arrays.pop_back();
                for (int32_t r = 0; r < a->rowCount; ++r)
                    for (int32_t c = 0; c < a->rows[r].length; ++c)
                        Value(a->rows[r].values[c]);
                continue;
            }
            QVObjectBase* o = objects.back();
            objects.pop_back();
            for (int32_t i = 0; i < o->slotCount; ++i)
                Value(o->slots[i]);
            o->ForEachOverflow([&](int32_t, RValue* v) { Value(*v); });
            o->ForEachInternal([&](RValue* v) { Value(*v); });
            o->ForEachNamedUnordered([&](const RValue& key, RValue* v) {
                // A named entry keeps its key alive as well as its value.
                Value(key);
                Value(*v);
            });
            // These two links are not among the values visited above. Without them an object
            // reachable just as a prototype or as an outer scope would be swept.
            Object(o->Prototype());
            Object(o->OuterScope());
        }
    }
};

// Replaces references to deleted instances with null everywhere a
// script value can live: every registered object, the arrays they reach,
// the root visitors' containers and the thrown value.
struct DeadScrubber {
    // Addresses to compare against; IsDead looks a pointer up without reading the object behind
    // it.
    std::unordered_set<const void*> dead;
    std::vector<RefArray*> arrays;
    std::unordered_set<const RefArray*> seenArrays;

    bool IsDead(const QVObjectBase* o) const { return o != nullptr && dead.count(o) != 0; }
    void Value(RValue* v)
    {
        switch (RValue_Kind(*v)) {
        case VALUE_OBJECT:
            // The cell is overwritten in place, payload first and then kind, so the stale pointer
            // does not survive behind a null.
            if (IsDead(v->pObj)) {
                v->v64 = 0;
                v->kind = VALUE_NULL;
            }
            break;
        case VALUE_ARRAY:
            if (v->pRefArray != nullptr && seenArrays.insert(v->pRefArray).second)
                arrays.push_back(v->pRefArray);
            break;
        default: break;
        }
    }
    // Unlike Marker, this does not follow references to other objects: the caller hands in the
    // objects one by one, and o must not be null. Arrays are queued for Drain.
    void Object(QVObjectBase* o)
    {
        for (int32_t i = 0; i < o->slotCount; ++i)
            Value(&o->slots[i]);
        o->ForEachOverflow([&](int32_t, RValue* v) { Value(v); });
        o->ForEachInternal([&](RValue* v) { Value(v); });
        o->ForEachNamedUnordered([&](const RValue&, RValue* v) { Value(v); });
        // A dead prototype ends the chain here; the links beyond it are not joined up again.
        if (IsDead(o->Prototype()))
            o->SetPrototype(nullptr);
        if (IsDead(o->OuterScope()))
            o->SetOuterScope(nullptr);
    }
    void Drain()
    {
        // Value can queue nested arrays while this runs, hence the loop on the list itself.
        while (!arrays.empty()) {
            RefArray* a = arrays.back();
            arrays.pop_back();
            for (int32_t r = 0; r < a->rowCount; ++r)
                for (int32_t c = 0; c < a->rows[r].length; ++c)
                    Value(&a->rows[r].values[c]);
        }
    }
};

// A visitor reports an object as a bare pointer, which leaves no cell to clear.
void ScrubObjectThunk(QVObjectBase*, void*) {}
// The containers hand out their own cells; clearing one in place is their
// value's change, as a script store would be.
void ScrubValueThunk(const RValue* v, void* context) { static_cast<DeadScrubber*>(context)->Value(const_cast<RValue*>(v)); }

// Visitors are plain functions, so the Marker travels through the context pointer and is recovered
// here.
void MarkObjectThunk(QVObjectBase* o, void* context) { static_cast<Marker*>(context)->Object(o); }
void MarkValueThunk(const RValue* v, void* context) { static_cast<Marker*>(context)->Value(*v); }

}  // namespace

void JS_AddRootVisitor(JSRootVisitor visitor)
{
    if (std::find(s_visitors.begin(), s_visitors.end(), visitor) == s_visitors.end())
        s_visitors.push_back(visitor);
}

int32_t JS_LastCollectedCount() { return s_lastCollected; }

void JS_ForgetDeadInstances()
{
    // With no deleted instance waiting, the walk over the whole pool is skipped.
    if (!DeadInstances_Pending())
        return;
    const std::vector<const void*>& list = DeadInstances_List();
    DeadScrubber scrub;
    scrub.dead.insert(list.begin(), list.end());
    int32_t count = ObjectSlotTable::Count();
    for (int32_t i = 0; i < count; ++i)
        if (QVObjectBase* o = ObjectSlotTable::Get(i))
            scrub.Object(o);
    // Scanning an object a second time changes nothing, since its dead references are null by
    // then.
    for (QVObjectBase* o : {g_GlobalObject, g_ScopeChainHead})
        if (o != nullptr)
            scrub.Object(o);
    scrub.Value(const_cast<RValue*>(&JS_ThrownValue()));
    JSRootMarker roots{ScrubObjectThunk, ScrubValueThunk, &scrub};
    for (JSRootVisitor visit : s_visitors)
        visit(roots);
    // The arrays queued by the objects, the thrown value and the visitors are cleared here, which
    // must come before the release below.
    scrub.Drain();
    DeadInstances_Release();
}

bool VM_CollectGarbage(QVObjectBase* target)
{
    // Comes before marking, which would otherwise follow pointers to deleted instances, and also
    // before the early return, so it happens even when no collection does.
    JS_ForgetDeadInstances();
    if (!g_VMJSMode || g_VMState.exec != nullptr)
        return false;
    // No loop is running: iterators a throw left behind go now.
    ForIn_ReleaseAll();
    ++s_counter;
    // Zero is not used as a stamp, so an object carrying 0 counts as unmarked.
    if (s_counter == 0)
        s_counter = 1;
    int32_t count = ObjectSlotTable::Count();
    Marker marker;
    // Object ignores null, so a root that is not set up needs no check.
    marker.Object(g_GlobalObject);
    marker.Object(g_ScopeChainHead);
    for (QVObjectBase* p : {g_JSObjectPrototype, g_JSFunctionPrototype, g_JSArrayPrototype, g_JSNumberPrototype,
                            g_JSStringPrototype, g_JSBooleanPrototype, JS_InstancePrototype()})
        marker.Object(p);
    for (const char* kind : {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"})
        marker.Object(JS_ErrorPrototype(kind));
    marker.Value(JS_ThrownValue());
    JSRootMarker roots{MarkObjectThunk, MarkValueThunk, &marker};
    for (JSRootVisitor visit : s_visitors)
        visit(roots);
    marker.Drain();
    // Asking about one target ends here: it is garbage if marking did not reach it. Nothing is
    // freed.
    if (target != nullptr)
        return target->visitStamp != s_counter;
    s_lastCollected = 0;
    for (int32_t i = 0; i < count; ++i) {
        QVObjectBase* o = ObjectSlotTable::Get(i);
        // Empty entries, objects marked in this pass and instances, marked or not, are passed
        // over.
        if (o == nullptr || o->visitStamp == s_counter || o->IsInstance())
            continue;
        QVObjectBase_Free(o);
        ++s_lastCollected;
    }
    JS_AtomsSweep();
    return false;
}

void JS_FreeAllObjects()
{
    // The run's values go now; nothing is left to clear.
    DeadInstances_Release();
    ForIn_ReleaseAll();
    JS_ExceptionReset();
    JS_Reset();
    int32_t count = ObjectSlotTable::Count();
    // Instances are left alone here too, as in the sweep.
    for (int32_t i = 0; i < count; ++i) {
        QVObjectBase* o = ObjectSlotTable::Get(i);
        if (o != nullptr && !o->IsInstance())
            QVObjectBase_Free(o);
    }
}
