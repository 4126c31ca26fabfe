// sort, indexOf, lastIndexOf and the callback methods: they work on the
// element store in place. A comparator or callback may push to the array or
// shrink it, which reallocates or frees the store's slots: every loop reads
// the slots again after each call and never indexes past the current count.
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

// Sort outcomes besides a comparison result.
constexpr int kSortPending = -4;  // an exception is pending
constexpr int kSortFailed = -5;   // a conversion or call could not complete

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

void Swap(QVObjectBase* store, int64_t a, int64_t b)
{
    if (a == b || a >= store->slotCount || b >= store->slotCount)
        return;
    RValue t = store->slots[a];
    store->slots[a] = store->slots[b];
    store->slots[b] = t;
}

struct Sorter {
    QVObjectBase* store;
    QVObjectBase* comparefn;  // null: the default comparator

    int Default(const RValue& x, const RValue& y)
    {
        if (RValue_Kind(x) == VALUE_UNDEFINED)
            return 1;
        if (RValue_Kind(y) == VALUE_UNDEFINED)
            return -1;
        if (RValue_Kind(x) == VALUE_STRING && RValue_Kind(y) == VALUE_STRING) {
            const char* a = RValue_GetString(&x);
            const char* b = RValue_GetString(&y);
            int c = std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "");
            return c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        RValue a = RValue_Unset(), b = RValue_Unset();
        int status = JS_ToString(&a, x);
        if (status == JS_DONE)
            status = JS_ToString(&b, y);
        int answer = status == JS_PENDING || JS_ExceptionUnwinding() ? kSortPending : status == JS_FAILED ? kSortFailed
                                                                                                            : 0;
        if (answer == 0) {
            int c = std::strcmp(RValue_GetString(&a), RValue_GetString(&b));
            answer = c < 0 ? -1 : c > 0 ? 1 : 0;
        }
        JS_Release(&a);
        JS_Release(&b);
        return answer;
    }

    int Function(const RValue& x, const RValue& y)
    {
        RValue pair[2] = {x, y};
        RValue r = RValue_Undefined();
        int status = JS_CallFunction(nullptr, &r, comparefn, 2, pair);
        int answer = kSortFailed;
        if (status == JS_PENDING || JS_ExceptionUnwinding()) {
            answer = kSortPending;
        } else if (status == JS_DONE) {
            // Primitive answers only: an object answer counts as equal
            // rather than running more script code mid-sort.
            RValue n = RValue_Real(0);
            if (JS_IsPrimitive(r))
                JS_ToNumber(&n, r);
            double d = std::trunc(n.val);
            answer = d < 0 ? -1 : d > 0 ? 1 : 0;
        }
        JS_Release(&r);
        return answer;
    }

    // Compares elements i and lo through copies: the comparator may change
    // the array, so the slots are not held across the call.
    int Compare(int64_t i, int64_t lo)
    {
        RValue x = ElementCopy(store, i), y = ElementCopy(store, lo);
        int c = comparefn != nullptr ? Function(x, y) : Default(x, y);
        JS_Release(&x);
        JS_Release(&y);
        return c;
    }

    int Quicksort(int64_t lo, int64_t hi)
    {
        while (true) {
            hi = std::min<int64_t>(hi, store->slotCount - 1);
            if (lo >= hi)
                return 0;
            Swap(store, lo, (lo + hi) / 2);
            int64_t last = lo;
            for (int64_t i = lo + 1; i <= hi && i < store->slotCount; ++i) {
                int c = Compare(i, lo);
                if (c == kSortPending || c == kSortFailed)
                    return c;
                if (c < 0)
                    Swap(store, ++last, i);
            }
            Swap(store, lo, last);
            // Recurse into the smaller side, loop over the larger: the depth
            // stays logarithmic whatever the comparator answers.
            if (last - lo < hi - last) {
                int r = Quicksort(lo, last - 1);
                if (r != 0)
                    return r;
                lo = last + 1;
            } else {
                int r = Quicksort(last + 1, hi);
                if (r != 0)
                    return r;
                hi = last - 1;
            }
        }
    }
};

void Sort(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr)
        return;
    Sorter sorter{store, nullptr};
    BuiltinReader<1> in(argc, args);
    if (argc > 0) {
        const RValue& comparefn = *in.V(0);
        if (!JS_IsCallable(comparefn)) {
            JS_ThrowTypeError("Could not call comparison function from Array.prototype.sort");
            return;
        }
        sorter.comparefn = comparefn.pObj;
    }
    int outcome = sorter.Quicksort(0, static_cast<int64_t>(store->slotCount) - 1);
    if (outcome == kSortPending)
        return;
    if (outcome == kSortFailed) {
        JS_ThrowTypeError("Could not convert array entry to string in call to Array.prototype.sort.");
        return;
    }
    JS_SetResult(result, JS_ObjectValue(JS_SelfObject(self)));
}

// fromIndex of indexOf and lastIndexOf: a number as it is, anything else
// through ToNumber; truncated toward zero.
double StartArg(const RValue& v)
{
    double d = 0;
    if (JS_IsNumber(v)) {
        d = JS_NumberOf(v);
    } else {
        RValue n = RValue_Real(0);
        JS_ToNumber(&n, v);
        d = n.val;
    }
    return std::trunc(d);
}

void IndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr)
        return;
    BuiltinReader<2> in(argc, args);
    double answer = -1;
    double start = in.Passed(1) ? StartArg(*in.V(1)) : 0;
    const RValue& s = *in.V(0);
    if (start >= 0 && start < store->slotCount) {
        for (int32_t i = static_cast<int32_t>(start); i < store->slotCount; ++i) {
            if (JS_StrictEquals(s, store->slots[i])) {
                answer = i;
                break;
            }
        }
    }
    JS_SetResult(result, RValue_Real(answer));
}

void LastIndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    QVObjectBase* store = StoreOfThis(self);
    if (store == nullptr)
        return;
    double answer = -1;
    double count = store->slotCount;
    BuiltinReader<2> in(argc, args);
    double n = in.Passed(1) ? std::min(StartArg(*in.V(1)), count - 1) : count - 1;
    const RValue& s = *in.V(0);
    if (n >= 0) {
        for (int32_t i = static_cast<int32_t>(n); i >= 0; --i) {
            if (JS_StrictEquals(s, store->slots[i])) {
                answer = i;
                break;
            }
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
        {"sort", Sort}, {"indexOf", IndexOf}, {"lastIndexOf", LastIndexOf},
        {"every", WalkMethod<Walk::Every>}, {"some", WalkMethod<Walk::Some>},
        {"forEach", WalkMethod<Walk::ForEach>}, {"map", WalkMethod<Walk::Map>},
        {"filter", WalkMethod<Walk::Filter>}, {"reduce", Reduce<false>}, {"reduceRight", Reduce<true>},
    };
    for (const auto& m : kMethods)
        JS_AddMethod(p, m.name, m.native, 1);
}
