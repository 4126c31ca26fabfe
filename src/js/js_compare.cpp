// Strict and loose equality, less-than and instanceof.
#include "js/js_compare.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/utf8.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

namespace {

// A record without text reads as an empty string, so callers get a pointer they can compare or
// decode.
const char* TextOf(const RValue& v)
{
    const char* t = RValue_GetString(&v);
    return t != nullptr ? t : "";
}

// The record's length in bytes (a text may hold NUL bytes).
size_t LengthOf(const RValue& v)
{
    return RValue_GetString(&v) != nullptr ? static_cast<size_t>(v.pRefString->length) : 0;
}

// Byte for byte over the records' lengths.
bool SameText(const RValue& a, const RValue& b)
{
    // The lengths are compared first, so memcmp does not read past the shorter text.
    size_t la = LengthOf(a);
    return la == LengthOf(b) && std::memcmp(TextOf(a), TextOf(b), la) == 0;
}

// Numbers are tested before kinds, so an int32 3 equals a real 3.0. Objects are equal by identity.
// Kinds not listed, arrays among them, are unequal even to themselves.
bool SameKindEquals(const RValue& a, const RValue& b)
{
    if (JS_IsNumber(a) && JS_IsNumber(b))
        return JS_NumberOf(a) == JS_NumberOf(b);  // NaN is unequal to itself
    uint32_t ka = RValue_Kind(a);
    if (ka != RValue_Kind(b))
        return false;
    switch (ka) {
    case VALUE_UNDEFINED: case VALUE_NULL: return true;
    case VALUE_STRING: return SameText(a, b);
    case VALUE_OBJECT: return a.pObj == b.pObj;
    case VALUE_BOOL: return a.val == b.val;
    default: return false;
    }
}

// True when the two sides can be compared without a conversion.
bool SameKindClass(const RValue& a, const RValue& b)
{
    return (JS_IsNumber(a) && JS_IsNumber(b)) || RValue_Kind(a) == RValue_Kind(b);
}

// Converts one side to a number and compares again.
int EqualsAfter(RValue* out, const RValue& x, const RValue& y, bool convertLeft, bool toPrimitive, int depth);

// Either decides the result or converts one side through EqualsAfter, which calls back with depth
// + 1. For true == "1", the left side becomes 1, then "1" becomes 1 at depth 1, and at depth 2 the
// two numbers compare equal.
int EqualsDepth(RValue* out, const RValue& x, const RValue& y, int depth)
{
    *out = RValue_Real(0.0);
    // Bounds the mutual recursion. A comparison still undecided after five conversions ends as
    // unequal, since out already holds 0.
    if (depth > 4)
        return JS_DONE;
    if (SameKindClass(x, y)) {
        out->val = SameKindEquals(x, y) ? 1.0 : 0.0;
        return JS_DONE;
    }
    uint32_t kx = RValue_Kind(x), ky = RValue_Kind(y);
    if (JS_IsNumber(x) && ky == VALUE_STRING)
        return EqualsAfter(out, x, y, false, false, depth);
    if (kx == VALUE_STRING && JS_IsNumber(y))
        return EqualsAfter(out, x, y, true, false, depth);
    if ((kx == VALUE_UNDEFINED && ky == VALUE_NULL) || (kx == VALUE_NULL && ky == VALUE_UNDEFINED)) {
        out->val = 1.0;
        return JS_DONE;
    }
    // Booleans come before objects: for an object against true, true becomes 1 first and the next
    // round then converts the object.
    if (ky == VALUE_BOOL)
        return EqualsAfter(out, x, y, false, false, depth);
    if (kx == VALUE_BOOL)
        return EqualsAfter(out, x, y, true, false, depth);
    if (kx == VALUE_OBJECT && (ky == VALUE_STRING || JS_IsNumber(y)))
        return EqualsAfter(out, x, y, true, true, depth);
    if (ky == VALUE_OBJECT && (kx == VALUE_STRING || JS_IsNumber(x)))
        return EqualsAfter(out, x, y, false, true, depth);
    // What is left, such as null against 0, is unequal without a conversion.
    return JS_DONE;
}

int EqualsAfter(RValue* out, const RValue& x, const RValue& y, bool convertLeft, bool toPrimitive, int depth)
{
    const RValue& side = convertLeft ? x : y;
    RValue converted = RValue_Unset();
    // The unset hint leaves the order of valueOf and toString to JS_Object_DefaultValue, which
    // chooses by the object's class.
    int status = toPrimitive ? F_JS_ToPrimitive(&converted, side, VALUE_UNSET) : JS_ToNumber(&converted, side);
    // Pending is handed on without raising another error; only a failed conversion becomes a
    // TypeError here.
    if (status == JS_PENDING) {
        JS_Release(&converted);
        return JS_PENDING;
    }
    if (status == JS_FAILED) {
        JS_Release(&converted);
        const char* which = convertLeft ? "left" : "right";
        char text[80];
        std::snprintf(text, sizeof text, "Failed to convert %s-hand-side of == to a %s.", which,
                      toPrimitive ? "primitive" : "number");
        JS_ThrowTypeError(text);
        return JS_FAILED;
    }
    // The sides keep their places, so a later error still names the right one. The converted value
    // is released after the comparison that reads it.
    status = convertLeft ? EqualsDepth(out, converted, y, depth + 1) : EqualsDepth(out, x, converted, depth + 1);
    JS_Release(&converted);
    return status;
}

// Code-point order of two UTF-8 texts over the records' lengths, NUL bytes
// included (the prefix rules first).
bool TextLess(const RValue& vx, const RValue& vy)
{
    const char *x = TextOf(vx), *y = TextOf(vy);
    size_t lx = LengthOf(vx), ly = LengthOf(vy);
    // y is a prefix of x or equal to it, so "ab" < "a" and "a" < "a" are both false.
    if (lx >= ly && std::memcmp(x, y, ly) == 0)
        return false;
    // Equal texts have returned above, so x is a strict prefix here: "a" < "ab" is true.
    if (ly >= lx && std::memcmp(x, y, lx) == 0)
        return true;
    const char *xEnd = x + lx, *yEnd = y + ly;
    while (x < xEnd && y < yEnd) {
        // Decoding moves both pointers on; the first differing code point decides.
        uint32_t a = UTF8_DecodeFull(&x), b = UTF8_DecodeFull(&y);
        if (a != b)
            return a < b;
    }
    return y < yEnd;
}

}  // namespace

bool JS_StrictEquals(const RValue& a, const RValue& b)
{
    // No conversion takes place, so 1 and "1" are unequal.
    if (!SameKindClass(a, b))
        return false;
    return SameKindEquals(a, b);
}

int JS_Equals(RValue* out, const RValue& a, const RValue& b) { return EqualsDepth(out, a, b, 0); }

// leftFirst sets just the order in which the operands are converted, which scripts can observe
// through their valueOf and toString. The question answered remains x < y.
int JS_LessThan(RValue* out, const RValue& x, const RValue& y, bool leftFirst)
{
    *out = RValue_Real(0.0);
    RValue px = RValue_Unset(), py = RValue_Unset();
    int status = JS_DONE;
    if (leftFirst) {
        status = F_JS_ToPrimitive(&px, x, VALUE_REAL);
        // The second operand is not converted unless the first conversion finished, so its methods
        // do not run after an error.
        if (status == JS_DONE)
            status = F_JS_ToPrimitive(&py, y, VALUE_REAL);
    } else {
        status = F_JS_ToPrimitive(&py, y, VALUE_REAL);
        if (status == JS_DONE)
            status = F_JS_ToPrimitive(&px, x, VALUE_REAL);
    }
    if (status != JS_DONE) {
        JS_Release(&px);
        JS_Release(&py);
        if (status == JS_FAILED)
            JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
        return status;
    }
    // Text order applies when both sides are strings: "10" < "9" is true, while "10" < 9 compares
    // 10 with 9 and is false.
    if (RValue_Kind(px) == VALUE_STRING && RValue_Kind(py) == VALUE_STRING) {
        out->val = TextLess(px, py) ? 1.0 : 0.0;
    } else {
        RValue nx = RValue_Real(0.0), ny = RValue_Real(0.0);
        JS_ToNumber(&nx, px);
        JS_ToNumber(&ny, py);
        double a = RValue_Kind(nx) == VALUE_REAL ? nx.val : NAN, b = RValue_Kind(ny) == VALUE_REAL ? ny.val : NAN;
        // Undefined lets the caller tell an unordered comparison from a plain false, which matters
        // when it negates the answer.
        if (std::isnan(a) || std::isnan(b))
            *out = RValue_Undefined();
        else
            out->val = a < b ? 1.0 : 0.0;
    }
    JS_Release(&px);
    JS_Release(&py);
    return JS_DONE;
}

int JS_Function_HasInstance(QVObjectBase* function, const RValue& value)
{
    if (!JS_IsObject(value))
        return 0;
    // Slot 0 of the function object is read as its prototype property.
    RValue* prototype = function->FindSlot(0);
    if (prototype == nullptr || !JS_IsObject(*prototype))
        return 2;
    // The walk starts at the value's prototype, not at the value, so the function's own prototype
    // object is not matched against itself.
    QVObjectBase* o = JS_PrototypeOf(value.pObj);
    // The depth limit ends the walk on a chain that loops.
    for (int32_t depth = 0; o != nullptr && depth < JS_PROTOTYPE_DEPTH_MAX; ++depth) {
        if (o == prototype->pObj)
            return 1;
        o = JS_PrototypeOf(o);
    }
    return 0;
}

// F_JS_Instanceof calls this through a cast pointer, so the signature must stay in step with the
// type written there.
int JS_Function_HasInstanceHook(QVObjectBase* function, const RValue* value) { return JS_Function_HasInstance(function, *value); }

// The right operand comes first in args and the left one second.
void F_JS_Instanceof(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    RValue rhs = a.Passed(0) ? *a.V(0) : RValue_Unset();
    RValue lhs = a.Passed(1) ? *a.V(1) : RValue_Unset();
    if (RValue_Kind(lhs) == VALUE_UNSET) {
        JS_ThrowReferenceError("lhs of instanceof does not exist");
        return;
    }
    if (RValue_Kind(rhs) == VALUE_UNSET) {
        JS_ThrowReferenceError("rhs of instanceof does not exist");
        return;
    }
    *result = RValue_Bool(false);
    if (!JS_IsObject(rhs)) {
        JS_ThrowTypeError("Trying to look for instances of something which isn't an object");
        return;
    }
    // The answer is left to the object's hook; an object without one is not a function for this
    // operator.
    RValue* hook = JS_InternalFind(rhs.pObj, "[[HasInstance]]");
    if (hook == nullptr || RValue_Kind(*hook) != VALUE_PTR) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (2)");
        return;
    }
    if (hook->ptr == nullptr) {
        JS_ThrowTypeError("Trying to find instances of something which isn't a function (1)");
        return;
    }
    int answer = reinterpret_cast<int (*)(QVObjectBase*, const RValue*)>(hook->ptr)(rhs.pObj, &lhs);
    // On this path the result keeps the false stored earlier.
    if (answer == 2)
        JS_ThrowTypeError("Left-hand side of instanceof is not an object");
    else
        *result = RValue_Bool(answer == 1);
}
