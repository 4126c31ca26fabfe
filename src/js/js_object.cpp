// Property operations of JavaScript objects. Internal properties are fields
// of the object beside its named table, reached only through the
// JS_Internal* helpers: every language-level operation answers "absent" for a
// name beginning "[[" and never writes one, so no script can read, forge or
// delete a hook, a code pointer or an owned text copy.
#include "js/js_object.h"

#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_exception.h"
#include "js/js_object_atoms.h"
#include "script/object_base.h"
#include "script/variable_list.h"
#include "script/variable_names.h"

QVObjectBase* g_JSObjectPrototype = nullptr;
QVObjectBase* g_JSFunctionPrototype = nullptr;
QVObjectBase* g_JSArrayPrototype = nullptr;

void JS_Release(RValue* v)
{
    if (RValue_NeedsFree(*v))
        RValue_Free(v);
    *v = RValue_Unset();
}

void JS_CopyValue(RValue* dst, const RValue& src)
{
    RValue_Copy(dst, &src);
    if (RValue_Kind(*dst) == VALUE_PTR)
        dst->flags &= ~RVALUE_FLAG_OWNED;
}

bool JS_IsAccessorPair(const RValue& v) { return JS_IsObject(v) && v.pObj->objectKind == OBJECT_KIND_ACCESSOR; }

// ---- Internal properties --------------------------------------------------------------------------

RValue* JS_InternalOwn(QVObjectBase* object, const char* name)
{
    return object != nullptr ? object->Internal(ObjectInternal_Index(name)) : nullptr;
}

RValue* JS_InternalFind(QVObjectBase* object, const char* name)
{
    return JS_InternalFindAt(object, ObjectInternal_Index(name));
}

RValue* JS_InternalFindAt(QVObjectBase* object, int32_t index)
{
    for (int32_t depth = 0; object != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        if (RValue* v = object->Internal(index))
            return v;
        object = JS_PrototypeOf(object);
    }
    return nullptr;
}

QVObjectBase* JS_PrototypeOf(QVObjectBase* object) { return object != nullptr ? object->Prototype() : nullptr; }

const char* JS_ClassOf(QVObjectBase* object)
{
    RValue* c = object != nullptr ? object->Internal(INTERNAL_CLASS) : nullptr;
    if (c == nullptr && object != nullptr && object->objectKind == OBJECT_KIND_JS_ORDINARY)
        return "Object";  // an ordinary object holds no entry for its class until it takes another
    const char* text = c != nullptr && RValue_Kind(*c) == VALUE_STRING ? RValue_GetString(c) : nullptr;
    return text != nullptr ? text : "";
}

bool JS_HasClass(QVObjectBase* object, const char* className) { return std::strcmp(JS_ClassOf(object), className) == 0; }

namespace {

// Replaces a stored value by a copy of `value` with the flags given.
void Overwrite(RValue* slot, const RValue& value, int32_t flags)
{
    RValue old = *slot;
    JS_CopyValue(slot, value);
    slot->flags = flags;
    JS_Release(&old);
}

}  // namespace

void JS_SetInternal(QVObjectBase* object, const char* name, const RValue& value)
{
    JS_SetInternalAt(object, ObjectInternal_Index(name), value);
}

void JS_SetInternalAt(QVObjectBase* object, int32_t index, const RValue& value)
{
    if (object == nullptr || index < 0 || !object->IsExtensible())
        return;
    if (index == INTERNAL_PROTOTYPE)
        object->SetPrototype(JS_IsObject(value) ? value.pObj : nullptr);
    else
        Overwrite(object->InternalSlot(index), value, 0);
}

void JS_SetInternalPtr(QVObjectBase* object, const char* name, const void* pointer)
{
    JS_SetInternal(object, name, RValue_Ptr(const_cast<void*>(pointer)));
}

namespace {

// One shared string per class name: every object's "[[Class]]" refers to it
// instead of holding a record and a text block of its own. The few names
// live for the process (a deque: a name's place never moves).
const RValue& ClassNameValue(const char* text)
{
    static std::deque<RValue>& names = *new std::deque<RValue>();
    for (const RValue& v : names)
        if (std::strcmp(RValue_GetString(&v), text) == 0)
            return v;
    names.push_back(RValue_String(text));
    return names.back();
}

}  // namespace

void JS_SetInternalString(QVObjectBase* object, const char* name, const char* text)
{
    if (ObjectInternal_Index(name) == INTERNAL_CLASS) {
        JS_SetInternal(object, name, ClassNameValue(text));
        return;
    }
    RValue s = RValue_String(text);
    JS_SetInternal(object, name, s);
    JS_Release(&s);
}

// ---- Objects ----------------------------------------------------------------------------------------

QVObjectBase* JS_NewObject()
{
    QVObjectBase* o = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    o->EnsureNamedTable();
    o->SetPrototype(g_JSObjectPrototype);
    // Class "Object", extensible and the default hooks, without entries.
    o->objectKind = OBJECT_KIND_JS_ORDINARY;
    return o;
}

void JS_CreateObject(RValue* result, CInstance*, CInstance*, int, RValue*)
{
    *result = JS_ObjectValue(JS_NewObject());
}

// ---- Lookups ------------------------------------------------------------------------------------------

namespace {

// A property name: its text and table hash, and its atom when the caller
// has one. The hash is worked out once for every object a walk visits; by
// atom a lookup matches the shared key record without hashing or comparing
// text.
struct Name {
    const char* text;
    int32_t length;
    int32_t hash;
    const JSAtom* atom;
};

Name NameOf(const char* text)
{
    Name n{text, 0, 0, nullptr};
    n.atom = JS_AtomOfText(text, &n.length, &n.hash);
    return n;
}
Name NameOf(const JSAtom* atom) { return Name{atom->Text(), atom->key.pRefString->length, atom->hash, atom}; }

RValue* NamedValue(QVObjectBase* object, const Name& n)
{
    if (n.text == nullptr)
        return nullptr;
    return object->FindNamedHashed(n.text, n.length, n.hash, n.atom != nullptr ? n.atom->key.pRefString : nullptr);
}

// A new named property: keyed by the name's atom when it has one (the
// record shared, not copied). Other names (computed keys, parsed text) get
// their own copy, so the atom table holds only names that code spells out.
RValue* AddNamed(QVObjectBase* object, const Name& n)
{
    const JSAtom* atom = n.atom != nullptr ? n.atom : JS_AtomFind(n.text, n.hash);
    return atom != nullptr ? object->AddNamed(&atom->key) : object->AddNamedText(n.text);
}

void SetMemberOf(QVObjectBase* object, const Name& n, const RValue& value, int32_t flags)
{
    // The value may be another entry of this table, which an added entry
    // can move: its bits are taken first (the entry keeps its reference).
    const RValue held = value;
    RValue* named = NamedValue(object, n);
    if (named == nullptr)
        named = AddNamed(object, n);
    Overwrite(named, held, flags);
}

// The dense slot of a compiled variable name. Slot 0 holds a function's
// prototype and is its "prototype" property (the compiler gives that name
// slot 0); slot 1 holds the element store of an array or Arguments object
// and is never a property.
RValue* DenseSlot(QVObjectBase* object, const char* name)
{
    if (object->slotCount == 0)
        return nullptr;
    int32_t k = Code_FindVariableSlot(object, name);
    return k == 0 || k >= 2 ? object->FindSlot(k) : nullptr;
}

// Named-table entry, else the dense slot of a compiled variable name.
RValue* OwnEntry(QVObjectBase* object, const Name& n)
{
    if (RValue* named = NamedValue(object, n))
        return named;
    return DenseSlot(object, n.text);
}

bool SlotIsSet(const RValue* v) { return v != nullptr && RValue_Kind(*v) != VALUE_UNSET && RValue_Kind(*v) != VALUE_UNDEFINED; }

// An ordinary object without internal entries of its own: it has what every
// ordinary object has (the most common case of the lookups below).
bool BareOrdinary(const QVObjectBase* object)
{
    return object->objectKind == OBJECT_KIND_JS_ORDINARY && !object->HasInternals();
}

// The nearest entry of internal `index` along the chain. An ordinary object
// holds no entries for what every ordinary object has: reaching one first
// gives null with *ordinary set.
RValue* NearestInternal(QVObjectBase* object, int32_t index, bool* ordinary)
{
    *ordinary = object != nullptr && BareOrdinary(object);
    if (*ordinary)
        return nullptr;
    for (int32_t depth = 0; object != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        if (RValue* entry = object->Internal(index))
            return entry;
        if (object->objectKind == OBJECT_KIND_JS_ORDINARY) {
            *ordinary = true;
            return nullptr;
        }
        object = JS_PrototypeOf(object);
    }
    return nullptr;
}

void* DefaultHook(int32_t index)
{
    switch (index) {
    case INTERNAL_GET_OWN_PROPERTY: return reinterpret_cast<void*>(&JS_GetOwnPropertyDefault);
    case INTERNAL_DELETE: return reinterpret_cast<void*>(&JS_DeleteDefault);
    case INTERNAL_DEFINE_OWN_PROPERTY: return reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault);
    default: return nullptr;
    }
}

// The property hook of internal `index`: the nearest entry along the chain,
// an ordinary object standing for the default hooks it holds no entries of.
// The object is not null.
inline void* HookOf(QVObjectBase* object, int32_t index)
{
    if (BareOrdinary(object)) [[likely]]
        return DefaultHook(index);
    bool ordinary = false;
    RValue* hook = NearestInternal(object, index, &ordinary);
    if (hook != nullptr)
        return RValue_Kind(*hook) == VALUE_PTR ? hook->ptr : nullptr;
    return ordinary ? DefaultHook(index) : nullptr;
}

// Whether a raw entry decides a write: an accessor pair by its setter, a
// data value by its writable bit; undefined decides nothing.
bool EntryDecidesPut(const RValue& entry, bool* answer)
{
    if (JS_IsAccessorPair(entry)) {
        *answer = SlotIsSet(entry.pObj->FindSlot(1));
        return true;
    }
    *answer = (entry.flags & JS_WRITABLE) != 0;
    return true;
}

void Reject(bool throwFlag, int* result)
{
    if (throwFlag)
        JS_ThrowTypeError("NoMessage");
    *result = throwFlag ? 2 : 0;
}

// Whether every getter and setter the descriptor's pair gives is the one the
// current pair holds (undefined given where none is held is the same).
bool SameAccessorParts(const RValue& current, const RValue& desc)
{
    for (int32_t i = 0; i < 2; ++i) {
        const RValue* given = desc.pObj->FindSlot(i);
        if (given == nullptr || RValue_Kind(*given) == VALUE_UNSET)
            continue;
        const RValue* held = current.pObj->FindSlot(i);
        if (SlotIsSet(held) != SlotIsSet(given) || (SlotIsSet(given) && held->pObj != given->pObj))
            return false;
    }
    return true;
}

// The default define with the property's own entry already looked up.
int DefineOver(QVObjectBase* object, const Name& n, RValue* current, const RValue* desc, bool throwFlag)
{
    int result = 1;
    if (current != nullptr && RValue_Kind(*current) == VALUE_UNSET)
        current = nullptr;
    RValue value = JS_DescriptorValue(*desc, current);
    if (current == nullptr) {
        // "[[Extensible]]" along the chain; none anywhere adds nothing.
        bool ordinary = false;
        RValue* ext = NearestInternal(object, INTERNAL_EXTENSIBLE, &ordinary);
        if (ext != nullptr ? RValue_ToReal(ext) <= 0.5 : !ordinary) {
            Reject(throwFlag, &result);
            return result;
        }
    } else {
        if (JS_SameValue(*current, value) && current->flags == value.flags)
            return 1;
        bool configurable = (current->flags & JS_CONFIGURABLE) != 0;
        if (!configurable && (((value.flags & JS_CONFIGURABLE) != 0) ||
                              ((value.flags ^ current->flags) & JS_ENUMERABLE) != 0)) {
            Reject(throwFlag, &result);
            return result;
        }
        // A value of undefined is data like any other; a property changes
        // between data and accessor, or takes other accessor functions,
        // only while it is configurable.
        bool currentAccessor = JS_IsAccessorPair(*current), descAccessor = JS_IsAccessorPair(value);
        bool refused = false;
        if (currentAccessor != descAccessor)
            refused = !configurable;
        else if (currentAccessor)
            refused = !configurable && !SameAccessorParts(*current, value);
        else
            refused = !configurable && (current->flags & JS_WRITABLE) == 0 &&
                      ((value.flags & JS_WRITABLE) != 0 || !JS_SameValue(*current, value));
        if (refused) {
            Reject(throwFlag, &result);
            return result;
        }
    }
    // Store: over the current property in its place; a new one in its dense
    // slot, otherwise the named table.
    RValue* slot = current;
    if (slot == nullptr && NamedValue(object, n) == nullptr)
        slot = DenseSlot(object, n.text);
    if (slot != nullptr)
        Overwrite(slot, value, value.flags);
    else if (object->IsExtensible()) {
        SetMemberOf(object, n, value, value.flags);
    }
    return 1;
}

// [[DefineOwnProperty]]: the object's hook, the default one without a call.
int DefineOf(QVObjectBase* object, const Name& n, const RValue& desc, bool throwFlag)
{
    void* hook = HookOf(object, INTERNAL_DEFINE_OWN_PROPERTY);
    if (hook == nullptr || hook == reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault))
        return DefineOver(object, n, OwnEntry(object, n), &desc, throwFlag);
    return reinterpret_cast<JSDefineHook>(hook)(object, n.text, &desc, throwFlag);
}

// Set while [[Get]] and [[HasProperty]] walk the prototype chain: own
// lookups hand accessor pairs back uncalled, so that a getter runs once with
// this = the object read rather than the prototype that holds the pair, and
// not at all when only presence is asked.
bool g_pairsUncalled = false;

class PairsUncalled {
public:
    PairsUncalled() : m_outer(g_pairsUncalled) { g_pairsUncalled = true; }
    ~PairsUncalled() { g_pairsUncalled = m_outer; }
    PairsUncalled(const PairsUncalled&) = delete;
    PairsUncalled& operator=(const PairsUncalled&) = delete;

private:
    bool m_outer;
};

void GetOwnDefaultOf(QVObjectBase* object, RValue* out, const Name& n)
{
    RValue* entry = OwnEntry(object, n);
    if (entry == nullptr)
        return;
    JS_CopyValue(out, *entry);
    if (JS_IsAccessorPair(*out) && !g_pairsUncalled) {
        RValue pair = *out;
        *out = RValue_Unset();
        JS_CallGetter(object, out, pair);
        JS_Release(&pair);
    }
}

// [[GetOwnProperty]]: the object's hook, the default one without a call.
void GetOwnOf(QVObjectBase* object, RValue* out, const Name& n)
{
    *out = RValue_Unset();
    if (object == nullptr || JS_IsInternalName(n.text))
        return;
    void* hook = HookOf(object, INTERNAL_GET_OWN_PROPERTY);
    if (hook == reinterpret_cast<void*>(&JS_GetOwnPropertyDefault))
        GetOwnDefaultOf(object, out, n);
    else if (hook != nullptr)
        reinterpret_cast<JSGetOwnHook>(hook)(object, out, n.text);
}

void GetPropertyOf(QVObjectBase* object, RValue* out, const Name& n)
{
    *out = RValue_Unset();
    for (int32_t depth = 0; object != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        GetOwnOf(object, out, n);
        if (RValue_Kind(*out) != VALUE_UNSET || JS_ExceptionUnwinding())
            return;
        object = JS_PrototypeOf(object);
    }
}

void GetOf(QVObjectBase* object, RValue* out, const Name& n)
{
    {
        PairsUncalled walk;
        GetPropertyOf(object, out, n);
    }
    if (!JS_IsAccessorPair(*out))
        return;
    RValue pair = *out;
    *out = RValue_Unset();
    RValue* getter = pair.pObj->FindSlot(0);
    if (!SlotIsSet(getter))
        *out = RValue_Undefined();
    else
        JS_CallGetter(object, out, pair);
    JS_Release(&pair);
}

bool CanPutOf(QVObjectBase* object, const Name& n)
{
    if (object == nullptr || JS_IsInternalName(n.text))
        return false;
    // Accessor pairs are judged by their setter from the raw entries: the own
    // lookup would run the getter and see only its result.
    RValue* raw = OwnEntry(object, n);
    bool answer = false;
    if (raw != nullptr && RValue_Kind(*raw) != VALUE_UNSET) {
        if (EntryDecidesPut(*raw, &answer))
            return answer;
    } else {
        RValue own;
        GetOwnOf(object, &own, n);
        // an element holding undefined is a hole of a dense store, not a
        // property that decides
        bool present = SlotIsSet(&own);
        bool writable = (own.flags & JS_WRITABLE) != 0;
        JS_Release(&own);
        if (present)
            return writable;
    }
    // No own property: the inherited one or the extensibility decides.
    QVObjectBase* o = JS_PrototypeOf(object);
    for (int32_t depth = 0; o != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        RValue* inherited = OwnEntry(o, n);
        if (inherited != nullptr && RValue_Kind(*inherited) != VALUE_UNSET) {
            if (EntryDecidesPut(*inherited, &answer))
                return answer;
            break;
        }
        o = JS_PrototypeOf(o);
    }
    return object->IsExtensible();
}

void PutOf(QVObjectBase* object, const RValue& value, const Name& n, bool throwFlag)
{
    if (object == nullptr || JS_IsInternalName(n.text))
        return;
    // The common case, an own data property: its writable bit decides and
    // it keeps its attributes.
    RValue* own = OwnEntry(object, n);
    if (own != nullptr && RValue_Kind(*own) != VALUE_UNSET && !JS_IsAccessorPair(*own)) {
        if ((own->flags & JS_WRITABLE) == 0) {
            if (throwFlag)
                JS_ThrowTypeError("NoMessage");
            return;
        }
        void* hook = HookOf(object, INTERNAL_DEFINE_OWN_PROPERTY);
        if (hook == reinterpret_cast<void*>(&JS_DefineOwnPropertyDefault) && !JS_IsAccessorPair(value)) {
            // what the default define does with a writable data property
            Overwrite(own, value, own->flags);
            return;
        }
        RValue desc = value;
        desc.flags = own->flags;
        DefineOf(object, n, desc, throwFlag);
        return;
    }
    if (!CanPutOf(object, n)) {
        if (throwFlag)
            JS_ThrowTypeError("NoMessage");
        return;
    }
    // The own lookup yields a getter's result, so accessors are found on the
    // raw entries of the object and its chain.
    RValue* entry = nullptr;
    QVObjectBase* o = object;
    for (int32_t depth = 0; o != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX && entry == nullptr; ++depth) {
        entry = OwnEntry(o, n);
        if (entry != nullptr && RValue_Kind(*entry) == VALUE_UNSET)
            entry = nullptr;
        if (entry == nullptr)
            o = JS_PrototypeOf(o);
    }
    if (entry != nullptr && JS_IsAccessorPair(*entry)) {
        RValue pair;
        JS_CopyValue(&pair, *entry);
        JS_CallSetter(object, value, pair);
        JS_Release(&pair);
        return;
    }
    RValue desc = value;
    // An existing own data property keeps its attributes.
    desc.flags = o == object && entry != nullptr ? entry->flags : JS_ATTR_DEFAULT;
    DefineOf(object, n, desc, throwFlag);
}

void StoreMemberOf(QVObjectBase* object, const RValue& value, const Name& n)
{
    if (object == nullptr || JS_IsInternalName(n.text))
        return;
    RValue* slot = OwnEntry(object, n);
    if (slot == nullptr || RValue_Kind(*slot) == VALUE_UNSET) {
        PutOf(object, value, n, false);
        return;
    }
    if (JS_IsAccessorPair(*slot)) {
        RValue pair;
        JS_CopyValue(&pair, *slot);
        JS_CallSetter(object, value, pair);
        JS_Release(&pair);
        return;
    }
    if ((slot->flags & JS_WRITABLE) == 0)
        return;
    Overwrite(slot, value, slot->flags);
}

}  // namespace

void JS_SetMember(QVObjectBase* object, const char* name, const RValue& value, int32_t flags)
{
    SetMemberOf(object, NameOf(name), value, flags);
}

void JS_GetOwnPropertyDefault(QVObjectBase* object, RValue* out, const char* name)
{
    *out = RValue_Unset();
    if (object == nullptr || JS_IsInternalName(name))
        return;
    GetOwnDefaultOf(object, out, NameOf(name));
}

void JS_GetOwnProperty(QVObjectBase* object, RValue* out, const char* name) { GetOwnOf(object, out, NameOf(name)); }

void JS_GetOwnPropertyEntry(QVObjectBase* object, RValue* out, const char* name)
{
    *out = RValue_Unset();
    if (object == nullptr || JS_IsInternalName(name))
        return;
    Name n = NameOf(name);
    // the own lookup would run a getter: an accessor is taken from its entry
    RValue* entry = OwnEntry(object, n);
    if (entry != nullptr && JS_IsAccessorPair(*entry))
        JS_CopyValue(out, *entry);
    else
        GetOwnOf(object, out, n);
}

void JS_GetProperty(QVObjectBase* object, RValue* out, const char* name) { GetPropertyOf(object, out, NameOf(name)); }

bool JS_HasProperty(QVObjectBase* object, const char* name)
{
    RValue v;
    PairsUncalled walk;
    JS_GetProperty(object, &v, name);
    bool found = RValue_Kind(v) != VALUE_UNSET;
    JS_Release(&v);
    return found;
}

void JS_Get(QVObjectBase* object, RValue* out, const char* name) { GetOf(object, out, NameOf(name)); }

void JS_GetAtom(QVObjectBase* object, RValue* out, const JSAtom* atom) { GetOf(object, out, NameOf(atom)); }

bool JS_CanPut(QVObjectBase* object, const char* name) { return CanPutOf(object, NameOf(name)); }

void JS_Put(QVObjectBase* object, const RValue& value, const char* name, bool throwFlag)
{
    if (JS_ArrayPutAccessorElement(object, name, value))
        return;
    PutOf(object, value, NameOf(name), throwFlag);
}

void JS_PutAtom(QVObjectBase* object, const RValue& value, const JSAtom* atom, bool throwFlag)
{
    PutOf(object, value, NameOf(atom), throwFlag);
}

void JS_StoreMember(QVObjectBase* object, const RValue& value, const char* name)
{
    StoreMemberOf(object, value, NameOf(name));
}

void JS_StoreMemberAtom(QVObjectBase* object, const RValue& value, const JSAtom* atom)
{
    StoreMemberOf(object, value, NameOf(atom));
}

int JS_DefineOwnProperty(QVObjectBase* object, const char* name, const RValue& desc, bool throwFlag)
{
    if (object == nullptr || JS_IsInternalName(name))
        return 0;
    return DefineOf(object, NameOf(name), desc, throwFlag);
}

namespace {

// The attributes a descriptor gives `value`: a partial descriptor's missing
// ones are the current property's. Writable carries over only between two
// data properties; a property changing kind starts without it.
int32_t DescriptorFlags(const RValue& desc, const RValue* current, const RValue& value)
{
    if ((desc.flags & JS_DESC_PARTIAL) == 0)
        return desc.flags;
    int32_t kept = 0;
    if (current != nullptr) {
        kept = current->flags & (JS_ENUMERABLE | JS_CONFIGURABLE);
        if (!JS_IsAccessorPair(*current) && !JS_IsAccessorPair(value))
            kept |= current->flags & JS_WRITABLE;
    }
    int32_t given = (desc.flags >> JS_DESC_GIVEN_SHIFT) & JS_ATTR_DEFAULT;
    return (desc.flags & given) | (kept & ~given);
}

// An accessor descriptor over an accessor property: the functions it does
// not give are the property's.
RValue MergedPair(const RValue& desc, const RValue& current)
{
    RValue parts[2];
    bool changed = false;
    for (int32_t i = 0; i < 2; ++i) {
        const RValue* given = desc.pObj->FindSlot(i);
        const RValue* held = current.pObj->FindSlot(i);
        bool keep = (given == nullptr || RValue_Kind(*given) == VALUE_UNSET) && held != nullptr;
        parts[i] = keep ? *held : given != nullptr ? *given : RValue_Unset();
        changed |= keep && RValue_Kind(*held) != VALUE_UNSET;
    }
    if (!changed)
        return desc;
    QVObjectBase* pair = QVObjectBase_Alloc(2, VALUE_UNSET, true);
    pair->objectKind = OBJECT_KIND_ACCESSOR;
    for (int32_t i = 0; i < 2; ++i)
        *pair->GetSlotDirect(i) = parts[i];  // function objects: no references to take
    return JS_ObjectValue(pair);
}

}  // namespace

RValue JS_DescriptorValue(const RValue& desc, const RValue* current)
{
    if (current != nullptr && RValue_Kind(*current) == VALUE_UNSET)
        current = nullptr;
    RValue value;
    // "writable" without a value still describes data: over an accessor it
    // asks for a data property holding undefined
    bool dataAsked = (desc.flags & JS_DESC_PARTIAL) != 0 && (desc.flags & (JS_WRITABLE << JS_DESC_GIVEN_SHIFT)) != 0;
    if (RValue_Kind(desc) == VALUE_UNSET)
        value = current != nullptr && !(dataAsked && JS_IsAccessorPair(*current)) ? *current : RValue_Undefined();
    else if (current != nullptr && JS_IsAccessorPair(desc) && JS_IsAccessorPair(*current))
        value = MergedPair(desc, *current);
    else
        value = desc;
    value.flags = DescriptorFlags(desc, current, value);
    return value;
}

int JS_DefineOwnPropertyDefault(QVObjectBase* object, const char* name, const RValue* desc, bool throwFlag)
{
    if (object == nullptr || JS_IsInternalName(name))
        return 0;
    Name n = NameOf(name);
    return DefineOver(object, n, OwnEntry(object, n), desc, throwFlag);
}

namespace {

void RejectDelete(bool throwFlag)
{
    if (throwFlag)
        JS_ThrowTypeError("Trying to delete a non-configurable variable in a strict mode script.");
}

}  // namespace

void JS_DeleteDefault(QVObjectBase* object, RValue* out, const char* name, bool throwFlag)
{
    *out = RValue_Bool(false);
    if (object == nullptr || name == nullptr || JS_IsInternalName(name))
        return;
    int64_t index = name[0] != '\0' ? JS_NumericNameIndex(name) : -1;
    if (index >= 0 && (JS_HasClass(object, "Array") || JS_HasClass(object, "Arguments"))) {
        QVObjectBase* store = JS_ElementStore(object);
        // past the count there is no element to keep: deleting nothing succeeds
        if (store == nullptr || index >= store->slotCount) {
            *out = RValue_Bool(true);
            return;
        }
        RValue* element = store->FindSlot(static_cast<int32_t>(index));
        JS_Release(element);
        *element = RValue_Undefined();
        *out = RValue_Bool(true);
        return;
    }
    // an array's length is answered by its hook, not stored, and cannot go
    if (std::strcmp(name, "length") == 0 && JS_HasClass(object, "Array")) {
        RejectDelete(throwFlag);
        return;
    }
    RValue* named = object->FindNamed(name);
    RValue* slot = nullptr;
    if (named == nullptr) {
        slot = DenseSlot(object, name);
        if (slot != nullptr && RValue_Kind(*slot) == VALUE_UNSET)
            slot = nullptr;
    }
    RValue* value = named != nullptr ? named : slot;
    if (value == nullptr) {
        *out = RValue_Bool(true);
        return;
    }
    if ((value->flags & JS_CONFIGURABLE) == 0) {
        RejectDelete(throwFlag);
        return;
    }
    if (named != nullptr)
        object->RemoveNamed(named);
    else
        JS_Release(slot);
    *out = RValue_Bool(true);
}

void JS_Delete(QVObjectBase* object, RValue* out, const char* name, bool throwFlag)
{
    *out = RValue_Bool(false);
    if (object == nullptr || JS_IsInternalName(name))
        return;
    void* hook = HookOf(object, INTERNAL_DELETE);
    if (hook == nullptr)
        JS_DeleteDefault(object, out, name, throwFlag);
    else
        reinterpret_cast<JSDeleteHook>(hook)(object, out, name, throwFlag);
}

bool JS_SameValue(const RValue& a, const RValue& b)
{
    uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
    if (ka != kb)
        return false;
    switch (ka) {
    // true is the same as true: a fixed boolean survives freeze and an
    // equal redefinition
    case VALUE_BOOL: return (a.val != 0) == (b.val != 0);
    // NaN is the same as NaN; +0 and -0 differ
    case VALUE_REAL: return a.val == b.val ? std::signbit(a.val) == std::signbit(b.val) : std::isnan(a.val) && std::isnan(b.val);
    case VALUE_INT32: return a.v32 == b.v32;
    case VALUE_INT64: return a.v64 == b.v64;
    case VALUE_STRING: {
        const char* x = RValue_GetString(&a);
        const char* y = RValue_GetString(&b);
        return std::strcmp(x != nullptr ? x : "", y != nullptr ? y : "") == 0;
    }
    case VALUE_UNDEFINED: case VALUE_NULL: return true;
    case VALUE_OBJECT: return a.pObj == b.pObj;
    default: return false;
    }
}

QVObjectBase* JS_NewAccessorPairOf(const RValue& getter, const RValue& setter)
{
    QVObjectBase* pair = QVObjectBase_Alloc(2, VALUE_UNSET, true);
    pair->objectKind = OBJECT_KIND_ACCESSOR;
    const RValue* parts[2] = {&getter, &setter};
    for (int i = 0; i < 2; ++i) {
        if (JS_IsObject(*parts[i])) {
            RValue* slot = pair->GetSlotDirect(i);
            *slot = *parts[i];
            slot->kind = VALUE_ACCESSOR;
            slot->flags = 0;
        }
    }
    return pair;
}
