// indexOf, lastIndexOf and the callback methods, generic as the language
// has them: they work on any object with a "length" (js_array_like.h), an
// Array on its element store in place. A callback may push to the array or
// shrink it, which reallocates or frees the store's slots: every element is
// read again after each call, and one past the current count is absent.
#include <algorithm>
#include <cmath>
#include <string>

#include "js/js_array.h"
#include "js/js_array_like.h"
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

// fromIndex of indexOf and lastIndexOf by ToInteger (NaN 0), a negative
// one counting from the end: the first index searched, which may lie
// outside 0 .. length - 1. False when an exception is now pending.
bool StartArg(const ArgReader& in, double length, double absent, double* start)
{
    double n = absent;
    if (in.Passed(1) && !JS_ArgInteger(in, 1, &n))
        return false;
    *start = n < 0 ? length + n : n;
    return true;
}

// Searches from `from` by `step` while the index stays in 0 .. length - 1;
// the first index whose present element is strictly equal to s, or -1.
// False when reading an element threw.
bool Search(const ArrayLike& o, const RValue& s, double from, int64_t step, double* answer)
{
    *answer = -1;
    // from may be infinite: only -1 .. length matter
    const int64_t first = static_cast<int64_t>(std::clamp(from, -1.0, static_cast<double>(o.length)));
    for (int64_t i = first; i >= 0 && i < static_cast<int64_t>(o.length); i += step) {
        RValue e = RValue_Unset();
        bool present = o.Get(i, &e);
        bool found = present && JS_StrictEquals(s, e);
        JS_Release(&e);
        if (JS_ExceptionUnwinding())
            return false;
        if (found) {
            *answer = static_cast<double>(i);
            break;
        }
    }
    return true;
}

void IndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ArrayLike o;
    if (!o.Open(self))
        return;
    BuiltinReader<2> in(argc, args);
    double start = 0, answer = -1;
    // an empty receiver answers before fromIndex is converted
    if (o.length > 0 && (!StartArg(in, o.length, 0, &start) || !Search(o, *in.V(0), std::max(start, 0.0), 1, &answer)))
        return;
    JS_SetResult(result, RValue_Real(answer));
}

void LastIndexOf(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    ArrayLike o;
    if (!o.Open(self))
        return;
    BuiltinReader<2> in(argc, args);
    double length = o.length, start = 0, answer = -1;
    if (o.length > 0 && (!StartArg(in, length, length - 1, &start) ||
                         !Search(o, *in.V(0), std::min(start, length - 1), -1, &answer)))
        return;
    JS_SetResult(result, RValue_Real(answer));
}

enum class Walk { Every, Some, ForEach, Map, Filter };

const char* const kWalkNames[] = {"every", "some", "forEach", "map", "filter"};

// Calls the callback; false when the method must end (an exception is
// pending, or the TypeError for a call that could not complete was raised).
bool CallBack(JSCallback& callback, RValue* r, int argc, RValue* args, const char* method)
{
    int status = callback.Call(r, argc, args);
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
    ArrayLike o;
    if (!o.Open(self) || !CallableArg(in, method))
        return;
    JSCallback callback(in.V(0)->pObj, in.Passed(1) ? *in.V(1) : RValue_Undefined());
    // map's array has the receiver's length, its absent elements holes
    QVObjectBase* a = nullptr;
    if (W == Walk::Map || W == Walk::Filter) {
        a = JS_NewArrayObject(W == Walk::Map ? static_cast<int32_t>(o.length) : 0);
        if (a == nullptr)
            return;
    }
    QVObjectBase* target = a != nullptr ? JS_ElementStore(a) : nullptr;
    RValue callArgs[3] = {RValue_Unset(), RValue_Undefined(), JS_ObjectValue(o.object)};
    for (int64_t i = 0; i < static_cast<int64_t>(o.length); ++i) {
        if (!o.Get(i, &callArgs[0])) {
            if (JS_ExceptionUnwinding())
                return;
            continue;
        }
        callArgs[1] = RValue_Real(static_cast<double>(i));
        RValue r = RValue_Undefined();
        bool ok = CallBack(callback, &r, 3, callArgs, method);
        bool truth = ok && W != Walk::ForEach && W != Walk::Map && JS_ToBoolean(r);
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
        JS_SetResult(result, JS_ObjectValue(a));
}

// reduce and reduceRight: without an initial value the first present
// element is the start, and a receiver with none refuses (TypeError). A
// hole is no element; an undefined element is one.
template <bool Right>
void Reduce(RValue* result, CInstance* self, CInstance*, int argc, RValue* args)
{
    const char* method = Right ? "reduceRight" : "reduce";
    BuiltinReader<2> in(argc, args);
    ArrayLike o;
    if (!o.Open(self) || !CallableArg(in, method))
        return;
    JSCallback callback(in.V(0)->pObj, RValue_Undefined());
    int64_t length = o.length;
    int64_t step = Right ? -1 : 1;
    int64_t i = Right ? length - 1 : 0;
    RValue acc = RValue_Unset();
    if (in.Passed(1)) {
        JS_CopyValue(&acc, *in.V(1));
    } else {
        for (; i >= 0 && i < length; i += step) {
            if (o.Get(i, &acc))
                break;
            if (JS_ExceptionUnwinding())
                return;
        }
        if (RValue_Kind(acc) == VALUE_UNSET) {
            JS_ThrowTypeError("Reduce of empty array with no initial value");
            return;
        }
        i += step;
    }
    RValue callArgs[4] = {RValue_Unset(), RValue_Unset(), RValue_Undefined(), JS_ObjectValue(o.object)};
    for (; i >= 0 && i < length; i += step) {
        if (!o.Get(i, &callArgs[1])) {
            if (JS_ExceptionUnwinding())
                break;
            continue;
        }
        callArgs[0] = acc;
        callArgs[2] = RValue_Real(static_cast<double>(i));
        RValue r = RValue_Undefined();
        bool ok = CallBack(callback, &r, 4, callArgs, method);
        JS_Release(&callArgs[1]);
        JS_Release(&acc);
        acc = r;
        if (!ok)
            break;
    }
    if (JS_ExceptionUnwinding()) {
        JS_Release(&acc);
        return;
    }
    JS_SetResult(result, acc);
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
