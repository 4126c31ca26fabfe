// Property-name enumeration for for-in and Object.keys, over snapshots checked again.
#include "js/js_forin.h"

#include <cstring>
#include <unordered_map>

#include "core/error_hook.h"
#include "js/js_array.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "js/js_wrappers.h"
#include "script/builtin_args.h"
#include "script/object_base.h"
#include "script/variable_list.h"

namespace {

// Turns an object's property names into a sequence a script loop can step through.
// F_JS_ForInIterator converts the value to an object, stores a ForInIterator under a fresh id in
// s_iterators and hands the script that id; the next and delete calls look the id up again. Each
// iterator first yields its own object's snapshot, then builds a nested iterator for the prototype
// and forwards to it. OwnRaw decides what counts as present, both for those checks and for
// JS_RawLookup. The stored object pointers are reported to the collector through ForIn_VisitLive.
std::unordered_map<int64_t, std::unique_ptr<ForInIterator>> s_iterators;
// Ids only count up, even across ForIn_ReleaseAll, so an id kept from a deleted loop finds nothing
// rather than another loop's iterator.
int64_t s_nextId = 1;

bool ElementsOf(QVObjectBase* o) { return JS_HasClass(o, "Array") || JS_HasClass(o, "Arguments"); }

// Finds an entry on the object itself, without its prototypes: elements first, then named members,
// then the index positions of a String object. Unset slots and internal names count as absent.
RValue* OwnRaw(QVObjectBase* o, const char* name)
{
    if (ElementsOf(o)) {
        int64_t index = JS_NumericNameIndex(name);
        QVObjectBase* store = JS_ElementStore(o);
        // With an element store, an index name is settled here: "7" on a store of 3 slots gives
        // null and never reaches the named members.
        if (index >= 0 && store != nullptr) {
            if (index < store->slotCount && RValue_Kind(store->slots[index]) != VALUE_UNSET)
                return &store->slots[index];
            return nullptr;
        }
    }
    if (JS_IsInternalName(name))
        return nullptr;
    RValue* named = o->FindNamed(name);
    if (named != nullptr && RValue_Kind(*named) != VALUE_UNSET)
        return named;
    // a String object's index placeholder (read only)
    static RValue s_placeholder = [] { RValue v = RValue_Undefined(); v.flags = JS_ATTR_DEFAULT; return v; }();
    int64_t index = JS_NumericNameIndex(name);
    return index >= 0 && index < JS_StringIndexCount(o) ? &s_placeholder : nullptr;
}

}  // namespace

// Walks from the object towards the end of its chain and stops at the first hit, so a nearer entry
// hides a farther one. The depth limit ends a cyclic chain. When nothing is found, owner is left
// as it was.
RValue* JS_RawLookup(QVObjectBase* object, const char* name, QVObjectBase** owner)
{
    for (int32_t depth = 0; object != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        if (RValue* v = OwnRaw(object, name)) {
            if (owner != nullptr)
                *owner = object;
            return v;
        }
        object = JS_PrototypeOf(object);
    }
    return nullptr;
}

// Leaves m_shadow and m_depth alone, because Next sets them on a nested iterator before calling
// this.
void ForInIterator::Init(QVObjectBase* object, int32_t mask, bool walkPrototypes)
{
    m_object = object;
    m_mask = mask;
    m_walkPrototypes = walkPrototypes;
    m_position = 0;
    m_names.clear();
    m_proto.reset();
    Snapshot();
}

void ForInIterator::Snapshot()
{
    if (m_object == nullptr)
        return;
    if (ElementsOf(m_object)) {
        QVObjectBase* store = JS_ElementStore(m_object);
        // Holes are listed too; Visible drops them later, when OwnRaw finds the slot unset.
        for (int32_t i = 0; store != nullptr && i < store->slotCount; ++i)
            m_names.emplace_back(std::to_string(i), true);
    }
    for (int32_t i = 0, n = JS_StringIndexCount(m_object); i < n; ++i) {
        std::string index = std::to_string(i);
        // An index that also exists as a named member is left to the walk below, so it is listed
        // once.
        if (m_object->FindNamed(index.c_str()) == nullptr)
            m_names.emplace_back(std::move(index), true);
    }
    m_object->ForEachNamed([this](const RValue& key, RValue*) {
        // Keys stored by value (not names) are not enumerated.
        if (RValue_Kind(key) != VALUE_STRING)
            return;
        const char* name = RValue_GetString(&key);
        if (name != nullptr && !JS_IsInternalName(name))
            m_names.emplace_back(name, false);
    });
}

bool ForInIterator::Visible(const std::string& name, bool element) const
{
    (void)element;
    RValue* entry = OwnRaw(m_object, name.c_str());
    if (entry == nullptr)
        return false;  // deleted since the snapshot
    if (m_mask != 0 && (entry->flags & m_mask) == 0)
        return false;
    if (m_shadow != nullptr) {
        // An inherited name shows only when nothing nearer hides it.
        QVObjectBase* owner = nullptr;
        // The search starts at the loop's first object and ignores the mask. With x on both the
        // object and its prototype, the prototype's x is dropped, even if the nearer x is not
        // enumerable.
        JS_RawLookup(m_shadow, name.c_str(), &owner);
        return owner == m_object;
    }
    return true;
}

bool ForInIterator::Next(std::string* name)
{
    while (m_position < m_names.size()) {
        // The position moves before the check, so a rejected name is not looked at again.
        const auto& entry = m_names[m_position++];
        if (Visible(entry.first, entry.second)) {
            *name = entry.first;
            return true;
        }
    }
    if (!m_walkPrototypes || m_depth >= JS_PROTOTYPE_DEPTH_MAX)
        return false;
    if (m_proto == nullptr) {
        QVObjectBase* prototype = JS_PrototypeOf(m_object);
        if (prototype == nullptr)
            return false;
        m_proto = std::make_unique<ForInIterator>();
        // Every level gets the loop's first object, not its direct child, so names are checked
        // against the whole chain before it.
        m_proto->m_shadow = m_shadow != nullptr ? m_shadow : m_object;
        m_proto->m_depth = m_depth + 1;
        m_proto->Init(prototype, m_mask, true);
    }
    // Nested walks are made one level at a time; an exhausted one is kept
    // (empty) so a further call stays false.
    return m_proto->Next(name);
}

void ForIn_VisitLive(void (*visit)(QVObjectBase* object, void* context), void* context)
{
    // The map is being walked here, so visit must not create or delete iterators.
    for (auto& entry : s_iterators)
        entry.second->ForEachObject([&](QVObjectBase* o) {
            if (o != nullptr)
                visit(o, context);
        });
}

void ForIn_ReleaseAll() { s_iterators.clear(); }

int32_t ForIn_LiveCount() { return static_cast<int32_t>(s_iterators.size()); }

void F_JS_ForInIterator(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue v = *BuiltinReader<1>(argc, args).V(0);
    uint32_t kind = RValue_Kind(v);
    if (kind == VALUE_UNDEFINED || kind == VALUE_NULL) {
        *result = RValue_Undefined();
        return;
    }
    RValue object = RValue_Unset();
    if (F_JS_ToObject(&object, v) != JS_DONE || !JS_IsObject(object)) {
        JS_Release(&object);
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto it = std::make_unique<ForInIterator>();
    it->Init(object.pObj, 1, true);
    int64_t id = s_nextId++;
    // Stored before the local reference is released, so the collector can already reach the object
    // through the iterator.
    s_iterators.emplace(id, std::move(it));
    JS_Release(&object);
    RValue out = RValue_Unset();
    out.v64 = id;
    out.flags = 0;
    out.kind = VALUE_ITERATOR;
    *result = out;
}

void F_JS_ForInIteratorGetNext(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    if (a.Kind(0) != VALUE_ITERATOR) {
        VM_BuiltinError("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return;
    }
    auto found = s_iterators.find(a.V(0)->v64);
    std::string name;
    // An unknown id ends the loop just as an exhausted iterator does: the result is undefined.
    if (found != s_iterators.end() && found->second->Next(&name))
        *result = JS_PropertyNameText(name.c_str());
    else
        *result = RValue_Undefined();
}

void F_JS_ForInIteratorDelete(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Undefined();
    // Undefined is what F_JS_ForInIterator gives for a null or undefined operand, so there is
    // nothing to free.
    if (a.Kind(0) == VALUE_UNDEFINED)
        return;
    if (a.Kind(0) != VALUE_ITERATOR) {
        VM_BuiltinError("For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point");
        return;
    }
    s_iterators.erase(a.V(0)->v64);
}
