// Generic element access for Array.prototype's methods.
#include "js/js_array_like.h"

#include <cinttypes>
#include <cstdio>

#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// Gives the array methods one way to reach elements of any object: an index is written out as
// decimal text in a small local buffer and goes through the ordinary property routines. The length
// helpers convert "length", and the walkable one also refuses what no array can hold.
// ArrayLike::Open fixes the object, store and length for a method, so it must succeed before Get
// is called. Get then reads an Array's store directly and falls back to names for accessor
// elements and other objects.
struct IndexName {
    char text[24];
    explicit IndexName(int64_t i) { std::snprintf(text, sizeof text, "%" PRId64, i); }
};

}  // namespace

bool JS_ArrayLikeLength(QVObjectBase* o, uint32_t* n)
{
    RValue length = RValue_Unset();
    JS_Get(o, &length, "length");
    // A missing "length" is turned into undefined first, so that it converts to 0 like an
    // undefined one.
    if (RValue_Kind(length) == VALUE_UNSET)
        length = RValue_Undefined();
    bool ok = JS_ArgUint32(ValueRules(&length, 1), 0, n);
    JS_Release(&length);
    return ok;
}

bool JS_WalkableLength(QVObjectBase* o, uint32_t* n)
{
    if (!JS_ArrayLikeLength(o, n))
        return false;
    // A "length" of 4294967295 passes the plain conversion but is refused here; 16777216 is the
    // largest that passes.
    if (*n <= static_cast<uint32_t>(JS_ARRAY_LENGTH_MAX))
        return true;
    JS_ThrowRangeError("Invalid array length");
    return false;
}

namespace {

// A refused write (a locked property, a getter without a setter, an object
// that takes no new names) throws TypeError, except on a String object or
// a function: the methods that change them go on without writing what they
// lock.
bool RefusalThrows(QVObjectBase* o) { return !JS_HasClass(o, "String") && !JS_IsCallableObject(o); }

}  // namespace

void JS_GetIndex(QVObjectBase* o, int64_t i, RValue* out) { JS_Get(o, out, IndexName(i).text); }
bool JS_HasIndex(QVObjectBase* o, int64_t i) { return JS_HasProperty(o, IndexName(i).text); }
bool JS_PutIndex(QVObjectBase* o, int64_t i, const RValue& v)
{
    JS_Put(o, v, IndexName(i).text, RefusalThrows(o));
    return !JS_ExceptionUnwinding();
}
bool JS_DeleteIndex(QVObjectBase* o, int64_t i)
{
    RValue answer = RValue_Unset();
    JS_DeleteDefault(o, &answer, IndexName(i).text, true);
    return !JS_ExceptionUnwinding();
}
bool JS_PutLength(QVObjectBase* o, double n)
{
    JS_Put(o, RValue_Real(n), "length", RefusalThrows(o));
    return !JS_ExceptionUnwinding();
}

QVObjectBase* JS_ArrayStoreOf(QVObjectBase* o) { return JS_HasClass(o, "Array") ? JS_ElementStore(o) : nullptr; }

QVObjectBase* JS_PlainArrayStoreOf(QVObjectBase* o)
{
    QVObjectBase* store = JS_ArrayStoreOf(o);
    return JS_StoreHasAccessor(store) ? nullptr : store;
}

bool ArrayLike::Open(CInstance* self)
{
    object = JS_ThisObject(self);
    if (object == nullptr)
        return false;
    store = JS_ArrayStoreOf(object);
    if (store != nullptr) {
        // The store's count is already within the array bound, so no conversion or check is
        // needed.
        length = static_cast<uint32_t>(store->slotCount);
        return true;
    }
    return JS_WalkableLength(object, &length);
}

bool ArrayLike::Get(int64_t k, RValue* out) const
{
    *out = RValue_Unset();
    if (store != nullptr && !JS_IsAccessorElement(store, k)) {
        // The count is read afresh at each call, since a callback may have shrunk the array after
        // Open took the length.
        if (k >= store->slotCount || RValue_Kind(store->slots[k]) == VALUE_UNSET)
            return false;
        JS_CopyValue(out, store->slots[k]);
        return true;
    }
    IndexName name(k);
    if (!JS_HasProperty(object, name.text))
        return false;
    JS_Get(object, out, name.text);
    // A getter that threw must leave nothing for the caller to release, so any partial value is
    // dropped and `out` is unset again.
    if (JS_ExceptionUnwinding()) {
        JS_Release(out);
        *out = RValue_Unset();
        return false;
    }
    // The property exists, so an unset answer becomes undefined; unset would read as an absent
    // element.
    if (RValue_Kind(*out) == VALUE_UNSET)
        *out = RValue_Undefined();
    return true;
}
