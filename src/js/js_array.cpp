// Arrays and Arguments objects over an element store, with bounded lengths.
#include "js/js_array.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "script/object_base.h"
#include "script/variable_list.h"

namespace {

// Builds Array and Arguments objects and serves reads and writes of their elements. Each object
// keeps its elements in a separate store object, and the store's slot count is an array's length.
// The creating functions attach the store and register a pair of hooks; the hooks turn index names
// into slots and leave other names, except an array's "length", to the default routines.
// JS_GetMember and JS_PutMember skip the name for a numeric index on an Array, unless that element
// is an accessor. Array writes on both routes end in JS_ArrayStoreElement, which grows the store
// through GrowTo.
QVObjectBase* NewStore(int32_t capacity)
{
    QVObjectBase* store = QVObjectBase_Alloc(0, VALUE_UNSET, false);
    if (capacity > 0) {
        store->EnsureSlots(capacity);
        // Reserved slots must not count as elements, so the count goes back to 0 here and the
        // caller raises it when it wants elements.
        store->slotCount = 0;
    }
    return store;
}

// Grows the store's capacity by half (at least to `count`) and its count to
// `count`; new slots below the count that are unset become undefined.
bool GrowTo(QVObjectBase* store, int64_t count)
{
    // The test runs on the 64-bit count, before the narrowing to 32 bits below could change its
    // value.
    if (count > JS_ARRAY_LENGTH_MAX)
        return false;
    int32_t want = static_cast<int32_t>(count);
    if (want > store->SlotCapacity()) {
        // Growing by half keeps repeated appends from reallocating each time: a full store of 100
        // slots asked for 101 gets 150. A request beyond that wins, and the bound caps both.
        int64_t capacity = std::max<int64_t>(int64_t(store->SlotCapacity()) * 3 / 2, want);
        capacity = std::min<int64_t>(capacity, JS_ARRAY_LENGTH_MAX);
        // The count is saved and put back around the reservation; otherwise the spare capacity
        // would become part of the array's length.
        int32_t old = store->slotCount;
        store->EnsureSlots(static_cast<int32_t>(capacity));
        store->slotCount = old;
    }
    int32_t old = store->slotCount;
    store->EnsureSlots(want);
    // Storing at index 5 of a store with 3 elements asks for a count of 6, so slots 3 to 5 become
    // undefined here and slot 5 then takes the value.
    for (int32_t i = old; i < want; ++i)
        if (RValue_Kind(store->slots[i]) == VALUE_UNSET)
            store->slots[i] = RValue_Undefined();
    return true;
}

void InstallArrayHooks(QVObjectBase* o)
{
    JS_SetInternalPtr(o, "[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayGetOwnProperty));
    JS_SetInternalPtr(o, "[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_ArrayDefineOwnProperty));
}

void SetStore(QVObjectBase* o, QVObjectBase* store)
{
    // Slot 1 must exist before it is addressed directly. JS_ElementStore looks for the store in
    // this same slot, so the two must stay in step.
    o->EnsureSlots(2);
    RValue* slot = o->GetSlotDirect(1);
    *slot = JS_ObjectValue(store);
    slot->flags = 0;
}

// The largest array index of the language; larger numbers and names are
// ordinary property names.
constexpr int64_t kLargestArrayIndex = 4294967294;

// A number key that is an array index (a whole number from 0, -0 included,
// up to the largest index): its index.
bool ArrayIndexKey(const RValue& key, int64_t* index)
{
    double d = JS_NumberOf(key);
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too. It also comes before the cast, which is undefined for a double outside the
    // integer's range. 2.5 fails the floor test, and 4294967295 is one too large.
    if (!(d >= 0 && d <= static_cast<double>(kLargestArrayIndex)) || d != std::floor(d))
        return false;
    *index = static_cast<int64_t>(d);
    return true;
}

// Element `index` of an array, or `absent` past its length (a hole stays
// unset).
void ReadElement(QVObjectBase* array, int64_t index, RValue* out, const RValue& absent)
{
    // `absent` lets the two callers differ past the end: JS_GetMember passes undefined, while
    // JS_ArrayGetOwnProperty passes unset to say there is no own element.
    QVObjectBase* store = JS_ElementStore(array);
    if (store != nullptr && index < store->slotCount)
        JS_CopyValue(out, store->slots[index]);
    else
        *out = absent;
}

// Calls `use` with the property name a key value stands for (the
// language's ToString of it) and gives its answer; false when the
// conversion threw.
template <typename Use>
bool WithKeyName(const RValue& key, Use use)
{
    // The name handed to `use` may point into this buffer or into the string value, so `use` must
    // not keep it after it returns.
    std::string escaped;
    if (RValue_Kind(key) == VALUE_STRING)
        return use(JS_PropertyName(key, &escaped));  // the caller holds the key throughout
    RValue name = RValue_Unset();
    bool done = JS_ToString(&name, key) == JS_DONE;
    if (done)
        done = use(JS_PropertyName(name, &escaped));
    // Released only after `use` has run, because the property name may still point into this
    // string.
    JS_Release(&name);
    return done;
}

}  // namespace

int64_t JS_NumericNameIndex(const char* name)
{
    // Only the canonical text of an index names it: "01" and "" are
    // ordinary names.
    if (name == nullptr || name[0] == '\0' || (name[0] == '0' && name[1] != '\0'))
        return -1;
    int64_t index = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9')
            return -1;
        // "42" gives 4, then 4 * 10 + 2 = 42. The bound is tested after each digit, so a long run
        // of digits stops early and cannot overflow: "4294967295" reaches 429496729, then
        // 4294967295, and is refused.
        index = index * 10 + (*c - '0');
        if (index > kLargestArrayIndex)
            return -1;
    }
    return index;
}

QVObjectBase* JS_ElementStore(QVObjectBase* object)
{
    // The class is not looked at, only whether slot 1 holds an object. A caller that must tell an
    // Array from other objects checks the class itself, as JS_GetMember does.
    RValue* slot = object != nullptr ? object->FindSlot(1) : nullptr;
    return slot != nullptr && JS_IsObject(*slot) ? slot->pObj : nullptr;
}

QVObjectBase* JS_NewArrayObject(int32_t length)
{
    if (length < 0 || length > JS_ARRAY_LENGTH_MAX) {
        JS_ThrowRangeError("Invalid array length");
        return nullptr;
    }
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(g_JSArrayPrototype != nullptr ? g_JSArrayPrototype : g_JSObjectPrototype));
    JS_SetInternalString(o, "[[Class]]", "Array");
    InstallArrayHooks(o);
    // NewStore leaves the count at 0, and the count is then raised directly rather than through
    // GrowTo, which would fill the slots with undefined and leave no holes.
    QVObjectBase* store = NewStore(length);
    store->EnsureSlots(length);  // the new slots are unset: holes
    SetStore(o, store);
    return o;
}

QVObjectBase* JS_NewArrayOf(int32_t count, const RValue* values)
{
    QVObjectBase* a = JS_NewArrayObject(count);
    if (a == nullptr)
        return nullptr;
    QVObjectBase* store = JS_ElementStore(a);
    // The array was created with `count` slots, so these stores fall inside it and the store does
    // not grow.
    for (int32_t i = 0; i < count; ++i)
        JS_ArrayStoreElement(store, i, values[i]);
    return a;
}

bool JS_ArrayStoreElement(QVObjectBase* store, int64_t index, const RValue& value)
{
    if (store == nullptr || index < 0 || index >= JS_ARRAY_LENGTH_MAX)
        return false;
    // Growth may move the slots, so it has to happen before the slot's address is taken below.
    if (index >= store->slotCount && !GrowTo(store, index + 1))
        return false;
    RValue* slot = &store->slots[index];
    // The old value is released only after the new one is in place. Storing the value that is
    // already there would otherwise drop its last reference before the copy takes one.
    RValue old = *slot;
    JS_CopyValue(slot, value);
    slot->flags = JS_ATTR_DEFAULT;  // enumerable like any element the language stores
    JS_Release(&old);
    return true;
}

bool JS_IsAccessorElement(const QVObjectBase* store, int64_t index)
{
    // A negative index answers false, so the -1 that JS_NumericNameIndex gives for an ordinary
    // name can be passed in unchecked.
    return store != nullptr && index >= 0 && index < store->slotCount && JS_IsAccessorPair(store->slots[index]);
}

bool JS_ArrayPutAccessorElement(QVObjectBase* object, const char* name, const RValue& value)
{
    if (!JS_HasClass(object, "Array") && !JS_HasClass(object, "Arguments"))
        return false;
    QVObjectBase* store = JS_ElementStore(object);
    int64_t index = JS_NumericNameIndex(name);
    if (!JS_IsAccessorElement(store, index))
        return false;
    // The setter is script code and may replace the element or shrink the array, so a counted copy
    // keeps the getter and setter pair alive during the call.
    RValue pair = RValue_Unset();
    JS_CopyValue(&pair, store->slots[index]);
    JS_CallSetter(object, value, pair);
    JS_Release(&pair);
    return true;
}

bool JS_StoreHasAccessor(const QVObjectBase* store)
{
    // Scans the whole store, so the cost grows with the length. A null store has no accessor,
    // which JS_PlainArrayStoreOf relies on.
    for (int32_t k = 0; store != nullptr && k < store->slotCount; ++k)
        if (JS_IsAccessorPair(store->slots[k]))
            return true;
    return false;
}

bool JS_ArraySetLength(QVObjectBase* array, double length)
{
    QVObjectBase* store = JS_ElementStore(array);
    if (store == nullptr)
        return false;
    // The negated comparison catches NaN as well as negative numbers. Infinity equals its own
    // floor and is stopped by the upper bound.
    if (!(length >= 0) || length != std::floor(length) || length > JS_ARRAY_LENGTH_MAX) {
        JS_ThrowRangeError("Invalid array length");
        return false;
    }
    int32_t n = static_cast<int32_t>(length);
    if (n >= store->slotCount)
        return GrowTo(store, n);
    // Going from length 5 to 2 releases slots 2, 3 and 4 while the count still covers them, and
    // only then lowers the count.
    for (int32_t i = n; i < store->slotCount; ++i)
        JS_Release(&store->slots[i]);
    store->slotCount = n;
    return true;
}

bool JS_GetMember(const RValue& object, const RValue& key, RValue* out)
{
    if (!JS_IsObject(object))
        return false;
    QVObjectBase* o = object.pObj;
    int64_t index;
    // An accessor element leaves this shortcut and is read by name below, so that its getter runs
    // instead of the pair itself being returned.
    if (JS_IsNumber(key) && ArrayIndexKey(key, &index) && JS_HasClass(o, "Array") &&
        !JS_IsAccessorElement(JS_ElementStore(o), index)) {
        ReadElement(o, index, out, RValue_Undefined());
        return true;
    }
    return WithKeyName(key, [&](const char* name) {
        JS_Get(o, out, name);
        return RValue_Kind(*out) != VALUE_UNSET;
    });
}

bool JS_PutMember(const RValue& object, const RValue& key, const RValue& value)
{
    if (!JS_IsObject(object))
        return false;
    QVObjectBase* o = object.pObj;
    int64_t index;
    if (JS_IsNumber(key) && ArrayIndexKey(key, &index) && JS_HasClass(o, "Array") &&
        !JS_IsAccessorElement(JS_ElementStore(o), index)) {
        // Index 16777215 is the last one a store takes. Indexes from 16777216 to 4294967294 are
        // still array indexes, so they throw here and do not turn into named properties.
        if (!JS_ArrayStoreElement(JS_ElementStore(o), index, value)) {
            JS_ThrowRangeError("Invalid array length");
            return false;
        }
        return true;
    }
    // Any other key is a property name: a number by its text ("-1", "2.5",
    // "NaN", "1e+21"), so storing it again replaces the one property.
    const RValue held = value;  // an entry of this table would move as one is added
    return WithKeyName(key, [&](const char* name) {
        // An internal name is refused quietly: nothing is stored and no exception is raised.
        if (JS_IsInternalName(name))
            return false;
        JS_Put(o, held, name, false);
        return true;
    });
}

void JS_ArrayGetOwnProperty(QVObjectBase* array, RValue* out, const char* name)
{
    *out = RValue_Unset();
    int64_t index = JS_NumericNameIndex(name);
    // A name that is an index is settled here, found or not, and does not go on to the default
    // lookup.
    if (index >= 0) {
        // past the length there is no own element: the prototypes answer
        if (JS_HasClass(array, "Array"))
            ReadElement(array, index, out, RValue_Unset());
        return;
    }
    if (std::strcmp(name, "length") == 0) {
        QVObjectBase* store = JS_ElementStore(array);
        *out = RValue_Real(store != nullptr ? store->slotCount : 0);
        // An array's "length" is made up from the store's count at each read. Its flags hold
        // writable alone, so it is neither enumerable nor configurable.
        out->flags = JS_WRITABLE;
        return;
    }
    JS_GetOwnPropertyDefault(array, out, name);
}

int JS_ArrayDefineOwnProperty(QVObjectBase* array, const char* name, const RValue* desc, bool throwFlag)
{
    int64_t index = JS_NumericNameIndex(name);
    if (index >= 0) {
        QVObjectBase* store = JS_ElementStore(array);
        // The element as it stands is passed along with the descriptor, or null when the index
        // lies past the count.
        const RValue* current = store != nullptr && index < store->slotCount ? &store->slots[index] : nullptr;
        if (!JS_ArrayStoreElement(store, index, JS_DescriptorValue(*desc, current))) {
            JS_ThrowRangeError("Invalid array length");
            return 2;
        }
        return 1;
    }
    if (std::strcmp(name, "length") == 0) {
        // The answer 2 goes with a pending exception and 1 with success. A length that is not
        // already a number is refused, not converted.
        if (!JS_IsNumber(*desc)) {
            JS_ThrowRangeError("Invalid array length");
            return 2;
        }
        return JS_ArraySetLength(array, JS_NumberOf(*desc)) ? 1 : 2;
    }
    return JS_DefineOwnPropertyDefault(array, name, desc, throwFlag);
}

void JS_ArgumentsGetOwnProperty(QVObjectBase* arguments, RValue* out, const char* name)
{
    *out = RValue_Unset();
    int64_t index = JS_NumericNameIndex(name);
    QVObjectBase* store = JS_ElementStore(arguments);
    // Only slots below the count are answered from the store. Other names, "length" among them,
    // are ordinary properties of an Arguments object.
    if (index >= 0 && store != nullptr && index < store->slotCount) {
        JS_CopyValue(out, store->slots[index]);
        return;
    }
    JS_GetOwnPropertyDefault(arguments, out, name);
}

int JS_ArgumentsDefineOwnProperty(QVObjectBase* arguments, const char* name, const RValue* desc, bool throwFlag)
{
    int64_t index = JS_NumericNameIndex(name);
    QVObjectBase* store = JS_ElementStore(arguments);
    if (index >= 0 && store != nullptr && index < store->slotCount) {
        // An element inside the store is written there; the count does not
        // change (an index past it is an ordinary property, below).
        RValue old = store->slots[index];
        RValue value = JS_DescriptorValue(*desc, &old);
        JS_CopyValue(&store->slots[index], value);
        // The descriptor's own flags are kept here, while JS_ArrayStoreElement gives an Array's
        // element the default ones.
        store->slots[index].flags = value.flags;
        JS_Release(&old);
        return 1;
    }
    return JS_DefineOwnPropertyDefault(arguments, name, desc, throwFlag);
}

void JS_CreateArgumentsObject(RValue* out, QVObjectBase* callee, int32_t argc, const RValue* args, bool omitCallee)
{
    QVObjectBase* o = JS_NewObject();
    JS_SetInternal(o, "[[Extensible]]", RValue_Real(1.0));
    JS_SetInternalPtr(o, "[[GetOwnProperty]]", reinterpret_cast<void*>(&JS_ArgumentsGetOwnProperty));
    JS_SetInternalPtr(o, "[[DefineOwnProperty]]", reinterpret_cast<void*>(&JS_ArgumentsDefineOwnProperty));
    JS_SetInternalString(o, "[[Class]]", "Arguments");
    // This "length" is the number of arguments passed. It is a property of its own, because the
    // store may hold more slots than that.
    JS_SetMember(o, "length", RValue_Real(argc), JS_ATTR_BUILTIN);
    double declared = 0;
    if (RValue* length = callee != nullptr ? callee->FindNamed("length") : nullptr; length != nullptr && JS_IsNumber(*length))
        declared = JS_NumberOf(*length);
    int32_t room = argc;
    if (declared > room)
        room = declared > 255 ? 255 : static_cast<int32_t>(declared);
    QVObjectBase* store = NewStore(room);
    // Raises the count over the reserved slots and fills them with undefined. One argument to a
    // function that declares three gives three slots, the last two undefined, while "length" stays
    // 1.
    GrowTo(store, room);
    for (int32_t i = argc - 1; i >= 0; --i) {
        JS_CopyValue(&store->slots[i], args[i]);
        store->slots[i].flags = JS_ATTR_DEFAULT;
    }
    SetStore(o, store);
    if (!omitCallee)
        JS_DefineOwnProperty(o, "callee", [&] {
            RValue v = JS_ObjectValue(callee);
            // The attributes travel in the value's flags, so they are set before the property is
            // defined.
            v.flags = JS_ATTR_BUILTIN;
            return v;
        }(), false);
    *out = JS_ObjectValue(o);
}
