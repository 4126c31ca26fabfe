// indexOf, lastIndexOf and the callback methods: they work on the element
// store in place. A comparator or callback may push to the array or
// shrink it, which reallocates or frees the store's slots: every loop reads
// the slots again after each call and never indexes past the current count.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "js/js_array.h"
#include "js/js_array_methods.h"
#include "js/js_call.h"
#include "js/js_compare.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_library.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

QVObjectBase* StoreOfThis(CInstance* self)
{
    QVObjectBase* store = JS_ElementStore(JS_SelfObject(self));
    if (store == nullptr)
        JS_ThrowTypeError("NoMessage");
    return store;
}

// A counted copy of element i (unset past the current count).
RValue ElementCopy(QVObjectBase* store, int64_t i)
{
    RValue v = RValue_Unset();
    if (i >= 0 && i < store->slotCount)
        JS_CopyValue(&v, store->slots[i]);
    return v;
}

// fromIndex of indexOf and lastIndexOf by ToInteger (NaN 0), a negative
// one counting from the end: the first index searched, which may lie
// outside 0 .. count - 1. False when an exception is now pending.
bool StartArg(const ArgReader& in, double count, double absent, double* start)
{
    double n = absent;
    if (in.Passed(1) && !JS_ArgInteger(in, 1, &n))
        return false;
    *start = n < 0 ? count + n : n;
    return true;
}

void IndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr)
        return;
    BuiltinReader<2> in(argc, args);
    double start = 0;
    if (!StartArg(in, store->slotCount, 0, &start))
        return;
    double answer = -1;
    const RValue& s = *in.V(0);
    // the conversion of fromIndex may have changed the array: the loop
    // reads the count again
    double from = std::clamp(start, 0.0, static_cast<double>(store->slotCount));
    for (int64_t i = static_cast<int64_t>(from); i < store->slotCount; ++i) {
        if (JS_StrictEquals(s, store->slots[i])) {
            answer = static_cast<double>(i);
            break;
        }
    }
    JS_SetResult(result, RValue_Real(answer));
}

void LastIndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr)
        return;
    double count = store->slotCount;
    BuiltinReader<2> in(argc, args);
    double start = 0;
    if (!StartArg(in, count, count - 1, &start))
        return;
    double answer = -1;
    const RValue& s = *in.V(0);
    for (int64_t i = static_cast<int64_t>(std::clamp(start, -1.0, count - 1)); i >= 0; --i) {
        if (i < store->slotCount && JS_StrictEquals(s, store->slots[i])) {
            answer = static_cast<double>(i);
            break;
        }
    }
    JS_SetResult(result, RValue_Real(answer));
}

enum class Walk { Every, Some, ForEach, Map, Filter };

const char* const kWalkNames[] = {"every", "some", "forEach", "map", "filter"};

// Calls the callback; false when the method must end (an exception is
// pending, or the TypeError for a call that could not complete was raised).
bool CallBack(QVObjectBase* thisArg, QVObjectBase* callback, RValue* r, int argc, RValue* args, const char* method)
{
    int status = JS_CallFunction(thisArg, r, callback, argc, args);
    if (status == JS_PENDING || JS_ExceptionUnwinding())
        return false;
    if (status != JS_DONE) {
        std::string message = std::string("Type error occurred in function called by Array.prototype.") + method;
        JS_ThrowTypeError(message.c_str());
        return false;
    }
    return true;
}

bool CallableArg(const ArgReader& in, const char* method)
{
    if (in.Passed(0) && JS_IsCallable(*in.V(0)))
        return true;
    std::string message = std::string("Could not call comparison function from Array.prototype.") + method;
    JS_ThrowTypeError(message.c_str());
    return false;
}

template <Walk W>
void WalkMethod(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    const char* method = kWalkNames[static_cast<int>(W)];
    BuiltinReader<2> in(argc, args);
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr || !CallableArg(in, method))
        return;
    QVObjectBase* callback = in.V(0)->pObj;
    QVObjectBase* thisArg = in.Passed(1) && JS_IsObject(*in.V(1)) ? in.V(1)->pObj : nullptr;
    QVObjectBase* a = nullptr;
    if (W == Walk::Map || W == Walk::Filter) {
        a = JS_NewArrayObject(0);
        if (a == nullptr)
            return;
    }
    RValue keep = a != nullptr ? JS_ObjectValue(a) : RValue_Undefined();
    QVObjectBase* target = a != nullptr ? JS_ElementStore(a) : nullptr;
    RValue self_ = JS_ObjectValue(JS_SelfObject(self));
    int32_t count = store->slotCount;
    for (int32_t i = 0; i < count && i < store->slotCount; ++i) {
        if (RValue_Kind(store->slots[i]) == VALUE_UNSET) {
            if (W == Walk::Map)
                JS_ArrayStoreElement(target, i, RValue_Unset());
            continue;
        }
        RValue callArgs[3] = {ElementCopy(store, i), RValue_Real(i), self_};
        RValue r = RValue_Undefined();
        bool ok = CallBack(thisArg, callback, &r, 3, callArgs, method);
        bool truth = ok && JS_ToBoolean(r);
        if (ok && W == Walk::Map)
            JS_ArrayStoreElement(target, i, r);
        if (ok && W == Walk::Filter && truth)
            JS_ArrayStoreElement(target, target->slotCount, callArgs[0]);
        JS_Release(&r);
        JS_Release(&callArgs[0]);
        if (!ok)
            return;
        if (W == Walk::Every && !truth) {
            JS_SetResult(result, RValue_Bool(false));
            return;
        }
        if (W == Walk::Some && truth) {
            JS_SetResult(result, RValue_Bool(true));
            return;
        }
    }
    if (W == Walk::Every || W == Walk::Some)
        JS_SetResult(result, RValue_Bool(W == Walk::Every));
    else if (W != Walk::ForEach)
        JS_SetResult(result, keep);
}

template <bool Right>
void Reduce(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    const char* method = Right ? "reduceRight" : "reduce";
    BuiltinReader<2> in(argc, args);
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr || !CallableArg(in, method))
        return;
    QVObjectBase* callback = in.V(0)->pObj;
    int64_t count = store->slotCount;
    int64_t i = Right ? count - 1 : 0;
    int64_t step = Right ? -1 : 1;
    RValue acc = RValue_Undefined();
    if (in.Passed(1)) {
        JS_CopyValue(&acc, *in.V(1));
    } else if (count > 0) {
        acc = ElementCopy(store, i);
        i += step;
    }
    RValue self_ = JS_ObjectValue(JS_SelfObject(self));
    for (; i >= 0 && i < count; i += step) {
        if (i >= store->slotCount || RValue_Kind(store->slots[i]) == VALUE_UNSET)
            continue;
        RValue callArgs[4] = {acc, ElementCopy(store, i), RValue_Real(static_cast<double>(i)), self_};
        RValue r = RValue_Undefined();
        bool ok = CallBack(nullptr, callback, &r, 4, callArgs, method);
        JS_Release(&callArgs[1]);
        JS_Release(&acc);
        acc = r;
        if (!ok) {
            JS_Release(&acc);
            return;
        }
    }
    // An empty array without an initial value gives undefined: the store's
    // unset value never reaches scripts.
    JS_SetResult(result, RValue_Kind(acc) == VALUE_UNSET ? RValue_Undefined() : acc);
}

}  // namespace

void JS_AddArrayStoreMethods(QVObjectBase* p)
{
    const struct { const char* name; JSNative native; } kMethods[] = {
        {"sort", JS_Array_prototype_sort}, {"indexOf", IndexOf}, {"lastIndexOf", LastIndexOf},
        {"every", WalkMethod<Walk::Every>}, {"some", WalkMethod<Walk::Some>},
        {"forEach", WalkMethod<Walk::ForEach>}, {"map", WalkMethod<Walk::Map>},
        {"filter", WalkMethod<Walk::Filter>}, {"reduce", Reduce<false>}, {"reduceRight", Reduce<true>},
    };
    for (const auto& m : kMethods)
        JS_AddMethod(p, m.name, m.native, 1);
}
