// Each form pops its operands as values (right first), converts them through
// the runtime and pushes one result. A conversion that throws leaves the
// operands popped and nothing pushed: the interpreter then moves to the
// handler.
#include "js/js_ops.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>
#include <vector>

#include "js/js_array.h"
#include "js/js_call.h"
#include "js/js_compare.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_native_names.h"
#include "js/js_object.h"
#include "js/js_string.h"
#include "js/js_utf16.h"
#include "script/code.h"
#include "script/error_report.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/script.h"
#include "script/vm_call.h"
#include "script/vm_variable_ops.h"

namespace {

// The answer wherever a conversion yields something other than a real, and the result of a
// remainder that has no value.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Owns the two popped values: the destructor releases both on every way out, so a form may return
// early after a failed conversion without cleaning up. Both start unset, so releasing a side that
// was never filled is harmless. Pass it by pointer or reference, since a copy would release the
// same references a second time.
struct Operands {
    RValue left = RValue_Unset();
    RValue right = RValue_Unset();
    ~Operands()
    {
        JS_Release(&left);
        JS_Release(&right);
    }
};

// The right operand was pushed last and lies on top, so it comes off first. The instruction word
// carries both stack types: Type1 describes the right operand, Type2 the left. The returned
// pointer is past both items, which is where the result goes.
uint8_t* PopTwo(uint32_t word, uint8_t* sp, Operands* o)
{
    o->right = RValue_Undefined();
    o->left = RValue_Undefined();
    sp = VM_PopAsValue(&o->right, VM_Type1(word), sp);
    return VM_PopAsValue(&o->left, VM_Type2(word), sp);
}

// The stack grows downwards, so a push lowers sp by the 16 bytes of a value before storing. The
// slot takes over the reference v holds: callers hand over a fresh string or a call's result and
// do not release it afterwards.
uint8_t* PushValue(uint8_t* sp, const RValue& v)
{
    sp -= 16;
    VM_StoreValue(sp, v);
    return sp;
}

uint8_t* PushReal(uint8_t* sp, double d) { return PushValue(sp, RValue_Real(d)); }

// A truth value takes a 4-byte integer slot, not a 16-byte value. Later 16-byte items can
// therefore start at addresses that are only 4-byte aligned, which matters to code that reads them
// in place.
uint8_t* PushBoolItem(uint8_t* sp, bool b)
{
    sp -= 4;
    VM_Store<int32_t>(sp, b ? 1 : 0);
    return sp;
}

// Unset marks a variable that was never found and is distinct from undefined: undefined goes on to
// the conversions, unset raises a ReferenceError.
bool Unset(const RValue& v) { return RValue_Kind(v) == VALUE_UNSET; }

// Pops the one operand of a unary form; an unset value throws the text.
bool PopOperand(uint32_t word, uint8_t** sp, RValue* v, const char* unsetText)
{
    *sp = VM_PopAsValue(v, VM_Type1(word), *sp);
    // On the failing path v is unset and holds no reference, so callers return at once without
    // releasing it.
    if (!Unset(*v))
        return true;
    JS_ThrowReferenceError(unsetText);
    return false;
}

// Checks both operands for unset values (left first).
bool CheckUnset(const Operands& o, const char* before, const char* after)
{
    // The left side is tested first, so when both are unset the error names the left one.
    if (Unset(o.left)) {
        JS_ThrowReferenceError(before);
        return false;
    }
    if (Unset(o.right)) {
        JS_ThrowReferenceError(after);
        return false;
    }
    return true;
}

// A conversion's status: 1 throws the TypeError text; false when the
// handler must stop.
bool Converted(int status, const char* text)
{
    // Only JS_FAILED raises the TypeError here. With any other status but JS_DONE the exception is
    // already under way, and throwing again would replace it; the caller just gets false.
    if (status == JS_FAILED) {
        JS_ThrowTypeError(text);
        return false;
    }
    return status == JS_DONE;
}

// Both operands numbers already: what the conversions would give them.
bool BothNumbers(const Operands& o, double* l, double* r)
{
    // Tests the kinds before writing, so l and r stay untouched when the answer is false and the
    // caller can go on to the full conversion.
    if (!JS_IsNumber(o.left) || !JS_IsNumber(o.right))
        return false;
    *l = JS_NumberOf(o.left);
    *r = JS_NumberOf(o.right);
    return true;
}

// Gets both operands as doubles, by the shortcut when they are numbers already. Otherwise the left
// conversion finishes before the right one starts: converting an object can run script code, so
// the order is observable, and a throw on the left must keep the right from being converted at
// all.
bool TwoNumbers(const Operands& o, double* l, double* r, const char* leftText, const char* rightText)
{
    if (BothNumbers(o, l, r))
        return true;
    // Preset to NaN so that both hold a valid real even before a conversion writes to them.
    RValue nl = RValue_Real(kNaN), nr = RValue_Real(kNaN);
    if (!Converted(JS_ToNumber(&nl, o.left), leftText) || !Converted(JS_ToNumber(&nr, o.right), rightText))
        return false;
    *l = RValue_Kind(nl) == VALUE_REAL ? nl.val : kNaN;
    *r = RValue_Kind(nr) == VALUE_REAL ? nr.val : kNaN;
    return true;
}

// Mode 2 always adds numerically. The other form follows the language's + rule: both sides become
// primitives, then a string on either side joins texts, otherwise numbers are added. So "1" + 2
// gives "12", while null + 1 gives 1.
uint8_t* Add(uint32_t word, uint8_t* sp)
{
    Operands o;
    sp = PopTwo(word, sp, &o);
    bool numeric = VM_Mode(word) == 2;
    if (!CheckUnset(o, numeric ? "could not find variable before '+'" : "could not find variable before '+' operator",
                    numeric ? "could not find variable after '+'" : "could not find variable after '+' operator"))
        return sp;
    double l = 0, r = 0;
    // Two numbers add alike in both modes, so this shortcut skips the primitive and string steps
    // without changing the result.
    if (BothNumbers(o, &l, &r))
        return PushReal(sp, l + r);
    if (numeric) {
        if (!TwoNumbers(o, &l, &r, "Could not convert left-hand-side of add operator to a number # 2",
                        "Could not convert right-hand-side of add operator to a number # 2"))
            return sp;
        return PushReal(sp, l + r);
    }
    // Holds the primitives separately from o, because ToPrimitive may create new strings that need
    // their own release. Both sides are made primitive before either is tested for being a string:
    // an object on the right can still turn out to be text. VALUE_UNSET passes no preferred type.
    Operands p;
    if (!Converted(F_JS_ToPrimitive(&p.left, o.left, VALUE_UNSET), "Could not convert left-hand-side of add operator to a primitive") ||
        !Converted(F_JS_ToPrimitive(&p.right, o.right, VALUE_UNSET), "Could not convert right-hand-side of add operator to a primitive"))
        return sp;
    // Decided on the primitives, not the original operands, so an object whose primitive is a
    // string also leads to joining.
    if (RValue_Kind(p.left) == VALUE_STRING || RValue_Kind(p.right) == VALUE_STRING) {
        Operands t;
        if (!Converted(JS_ToString(&t.left, p.left), "Could not convert left-hand-side of add operator to a string") ||
            !Converted(JS_ToString(&t.right, p.right), "Could not convert right-hand-side of add operator to a string"))
            return sp;
        // by the records' lengths: a text made from units may hold NUL bytes;
        // two surrogate halves that meet here are their pair's character
        const RefString* a = RValue_GetString(&t.left) != nullptr ? t.left.pRefString : nullptr;
        const RefString* b = RValue_GetString(&t.right) != nullptr ? t.right.pRefString : nullptr;
        return PushValue(sp, RValue_StringRecord(JS_ConcatTexts(a != nullptr ? a->text : "", a != nullptr ? a->length : 0,
                                                                  b != nullptr ? b->text : "", b != nullptr ? b->length : 0)));
    }
    // Works from the primitives in p, not from o: converting the original objects again would run
    // their script conversions a second time.
    if (!TwoNumbers(p, &l, &r, "Could not convert left-hand-side of add operator to a number",
                    "Could not convert right-hand-side of add operator to a number"))
        return sp;
    return PushReal(sp, l + r);
}

// The remainder takes the sign of the dividend, as fmod does: -7 % 3 is -1 and 7 % -3 is 1.
double JSMod(double l, double r)
{
    // The test r == 0 also holds for negative zero.
    if (std::isnan(l) || std::isnan(r) || std::isinf(l) || r == 0)
        return kNaN;
    // Returning l itself keeps the sign of a zero dividend, so -0 % 5 stays -0, and 5 % Infinity
    // is 5.
    if (std::isinf(r) || l == 0)
        return l;
    return std::fmod(l, r);
}

// Subtraction, multiplication, division and remainder share one path, differing only in their
// texts and the final step. None of them joins strings, so "7" - "2" gives 5. Dividing by zero is
// ordinary floating point: 1 / 0 is Infinity and 0 / 0 is NaN.
uint8_t* Arith(VMJSOp op, uint32_t word, uint8_t* sp)
{
    Operands o;
    sp = PopTwo(word, sp, &o);
    struct Texts { const char *before, *after, *left, *right; };
    static const Texts kSub{"could not find variable before '-'", "could not find variable after '-'",
                            "Could not convert left-hand-side of subtraction operator to a number",
                            "Could not convert right-hand-side of subtraction operator to a number"};
    static const Texts kMul{"could not find lhs variable on multiply", "could not find lhs variable on multiply",
                            "Could not convert left-hand-side of '*' operator to a number",
                            "Could not convert right-hand-side of '*' operator to a number"};
    static const Texts kDiv{"could not find lhs variable on div", "could not find lhs variable on div", kMul.left, kMul.right};
    static const Texts kMod{"could not find lhs variable on mod", "could not find lhs variable on mod",
                            "Could not convert left-hand-side of '%' operator to a number",
                            "Could not convert right-hand-side of '%' operator to a number"};
    const Texts& t = op == VMJS_SUB ? kSub : op == VMJS_MUL ? kMul : op == VMJS_DIV ? kDiv : kMod;
    double l = 0, r = 0;
    // The unset test must come first: TwoNumbers would hand an unset value to the conversions
    // instead of raising the ReferenceError.
    if (!CheckUnset(o, t.before, t.after) || !TwoNumbers(o, &l, &r, t.left, t.right))
        return sp;
    switch (op) {
    case VMJS_SUB: return PushReal(sp, l - r);
    case VMJS_MUL: return PushReal(sp, l * r);
    case VMJS_DIV: return PushReal(sp, l / r);
    default: return PushReal(sp, JSMod(l, r));
    }
}

// Serves unary minus and, in mode 2, unary plus, which only converts: plus on "5" gives 5, minus
// gives -5.
uint8_t* Negate(uint32_t word, uint8_t* sp)
{
    RValue v = RValue_Undefined();
    bool plus = VM_Mode(word) == 2;
    if (!PopOperand(word, &sp, &v, plus ? "could not find lhs variable in unary - #2" : "could not find lhs variable in unary-"))
        return sp;
    RValue n = RValue_Real(kNaN);
    int status = JS_ToNumber(&n, v);
    // The operand is released before the status is looked at, so the throwing path needs no
    // cleanup of its own.
    JS_Release(&v);
    if (!Converted(status, "Unary - could not convert expr to a number"))
        return sp;
    double d = RValue_Kind(n) == VALUE_REAL ? n.val : kNaN;
    // NaN is replaced by the one constant, so negation never flips its sign bit. Zero does change
    // sign: minus 0 gives -0.
    return PushReal(sp, std::isnan(d) ? kNaN : (plus ? d : -d));
}

// Converts both sides to 32-bit integers, works on those and pushes the result as a real. NaN and
// the infinities count as 0, so NaN | 5 is 5.
uint8_t* Bitwise(VMJSOp op, uint32_t word, uint8_t* sp)
{
    Operands o;
    sp = PopTwo(word, sp, &o);
    // Both right shifts arrive as one operation; bit 0x8000 of the word picks the unsigned one. -8
    // >> 28 gives -1, since the sign bit is copied in, while the unsigned form shifts 0xFFFFFFF8
    // and gives 15.
    bool unsignedShift = op == VMJS_SHR && (word & 0x8000) != 0;
    const char* before = op == VMJS_AND ? "could not find variable before '&'" : op == VMJS_OR ? "could not find variable before '|'"
                       : op == VMJS_XOR ? "could not find variable before '^'" : op == VMJS_SHL ? "could not find variable before '<<'"
                                                                                : "could not find variable before '>>'";
    const char* after = op == VMJS_AND ? "could not find variable after '&'" : op == VMJS_OR ? "could not find variable after '|'"
                      : op == VMJS_XOR ? "could not find variable after '^'" : op == VMJS_SHL ? "could not find variable after '<<'"
                                                                               : "could not find variable after '>>'";
    const char* name = op == VMJS_AND ? "DoAdd" : op == VMJS_XOR ? "DoXor" : "DoOr";
    const char* suffix = op != VMJS_SHR ? "" : unsignedShift ? " #1" : " #2";
    if (!CheckUnset(o, before, after))
        return sp;
    char leftText[80], rightText[80];
    std::snprintf(leftText, sizeof leftText, "%s - could not convert lhs expr to a number%s", name, suffix);
    std::snprintf(rightText, sizeof rightText, "%s - could not convert rhs expr to a number%s", name, suffix);
    RValue nl = RValue_Real(0), nr = RValue_Real(0);
    // Only the unsigned shift reads its left side as unsigned, so that -1 becomes 4294967295 and
    // the result is never negative.
    int ls = op == VMJS_SHR && unsignedShift ? JS_ToUint32(&nl, o.left) : JS_ToInt32(&nl, o.left);
    if (!Converted(ls, leftText))
        return sp;
    int rs = op == VMJS_SHR ? JS_ToUint32(&nr, o.right) : JS_ToInt32(&nr, o.right);
    if (!Converted(rs, rightText))
        return sp;
    // The left number is kept in both signed and unsigned form, and each operation below picks the
    // one it needs.
    int32_t l = JS_DoubleToInt32(nl.val);
    uint32_t lu = JS_DoubleToUint32(nl.val);
    uint32_t r = JS_DoubleToUint32(nr.val);
    switch (op) {
    case VMJS_AND: return PushReal(sp, l & JS_DoubleToInt32(nr.val));
    case VMJS_OR: return PushReal(sp, l | JS_DoubleToInt32(nr.val));
    case VMJS_XOR: return PushReal(sp, l ^ JS_DoubleToInt32(nr.val));
    // Shifts the unsigned form, since moving bits into the sign of a signed integer is not
    // dependable in C++, then reads the bits back as signed: 1 << 31 gives -2147483648. Masking
    // with 31 uses the low five bits of the count, so 1 << 33 is 1 << 1, or 2; an unmasked count
    // of 32 or more would be undefined.
    case VMJS_SHL: return PushReal(sp, static_cast<int32_t>(lu << (r & 31)));
    default:
        if (unsignedShift)
            return PushReal(sp, static_cast<double>(lu >> (r & 31)));
        return PushReal(sp, static_cast<double>(l >> (r & 31)));
    }
}

// Mode 1 is logical not, which pushes a 4-byte truth value and cannot fail in conversion. Any
// other mode is bitwise not, which pushes a 16-byte real: ~5 is -6.
uint8_t* Not(uint32_t word, uint8_t* sp)
{
    RValue v = RValue_Undefined();
    bool logical = VM_Mode(word) == 1;
    if (!PopOperand(word, &sp, &v, logical ? "could not find lhs variable in logical not" : "could not find lhs variable in binary not"))
        return sp;
    if (logical) {
        bool b = JS_ToBoolean(v);
        JS_Release(&v);
        return PushBoolItem(sp, !b);
    }
    RValue n = RValue_Real(0);
    int status = JS_ToInt32(&n, v);
    JS_Release(&v);
    if (!Converted(status, "Unary ~ could not convert expr to a number"))
        return sp;
    return PushReal(sp, ~JS_DoubleToInt32(n.val));
}

// The mode picks the comparison: 7 to 10 are the ordering tests, 11 is in, 12 and 13 are == and
// !=, 14 is ===, and what remains is !==. Every answer is pushed as a 4-byte truth value.
uint8_t* Compare(uint32_t word, uint8_t* sp)
{
    Operands o;
    sp = PopTwo(word, sp, &o);
    int32_t kind = VM_Mode(word);
    if (kind >= 7 && kind <= 10) {
        if (Unset(o.left) || Unset(o.right)) {
            JS_ThrowReferenceError("could not find lhs variable on assignment");
            return sp;
        }
        double l = 0, r = 0;
        if (BothNumbers(o, &l, &r)) {
            // 7 <, 8 >, 9 <=, 10 >=; NaN on either side answers false
            bool answer = kind == 7 ? l < r : kind == 8 ? l > r : kind == 9 ? l <= r : l >= r;
            return PushBoolItem(sp, answer);
        }
        RValue out = RValue_Real(0);
        // All four orderings are built from one less-than: a > b is b < a, a <= b is not (b < a),
        // and a >= b is not (a < b). The last argument tells JS_LessThan whether its first operand
        // is the source's left side, so conversions still run left to right after the swap.
        bool swap = kind == 8 || kind == 9;
        int status = swap ? JS_LessThan(&out, o.right, o.left, false) : JS_LessThan(&out, o.left, o.right, true);
        if (status != JS_DONE)
            return sp;
        // Undefined means a side became NaN. It has to be caught before the negation below: 3 <=
        // undefined asks whether undefined < 3, and negating a plain false would wrongly answer
        // true.
        if (RValue_Kind(out) == VALUE_UNDEFINED)
            return PushBoolItem(sp, false);
        bool answer = out.val != 0;
        // Modes 7 and 8 take the answer as it is; 9 and 10 negate it. For "b" >= "a" the test "b"
        // < "a" is false, so the result is true.
        return PushBoolItem(sp, kind == 7 || kind == 8 ? answer : !answer);
    }
    if (kind == 11) {
        if (!CheckUnset(o, "could not find variable before 'in'", "could not find variable after 'in'"))
            return sp;
        // Tested before the left side is converted, so a primitive on the right throws without
        // running any conversion of the key.
        if (!JS_IsObject(o.right)) {
            JS_ThrowTypeError("right-hand side of in operator must be an object");
            return sp;
        }
        RValue name = RValue_Unset();
        if (!Converted(JS_ToString(&name, o.left), "could not convert left-hand side of in operator to a string")) {
            JS_Release(&name);
            return sp;
        }
        // The key handed to the lookup may point into this buffer or into name, so both must live
        // until JS_HasProperty has returned; name is released only after that.
        std::string escaped;
        bool found = JS_HasProperty(o.right.pObj, JS_PropertyName(name, &escaped));
        JS_Release(&name);
        return PushBoolItem(sp, found);
    }
    if (kind == 12 || kind == 13) {
        if (!CheckUnset(o, "could not find variable before comparison", "could not find variable after comparison"))
            return sp;
        RValue out = RValue_Real(0);
        if (JS_Equals(&out, o.left, o.right) != JS_DONE)
            return sp;
        // One equality result serves both modes. For 5 == "5" out is 1, which matches mode 12 and
        // gives true; in mode 13 the same result gives false.
        return PushBoolItem(sp, (out.val != 0) == (kind == 12));
    }
    if (!CheckUnset(o, "could not find variable before '==='/'!=='", "could not find variable after '==='/'!=='"))
        return sp;
    // Strict equality converts nothing, so there is no status to check here.
    return PushBoolItem(sp, JS_StrictEquals(o.left, o.right) == (kind == 14));
}

// An odd mode converts to a truth value in a 4-byte slot, an even one to a number in a 16-byte
// slot. The code that follows must expect the matching size.
uint8_t* Conv(uint32_t word, uint8_t* sp)
{
    RValue v = RValue_Undefined();
    if (!PopOperand(word, &sp, &v, "could not find lhs variable on conv"))
        return sp;
    if ((VM_Mode(word) & 1) != 0) {
        bool b = JS_ToBoolean(v);
        JS_Release(&v);
        return PushBoolItem(sp, b);
    }
    RValue n = RValue_Real(kNaN);
    int status = JS_ToNumber(&n, v);
    JS_Release(&v);
    if (!Converted(status, "DoConv - could not convert expr to a number"))
        return sp;
    return PushReal(sp, RValue_Kind(n) == VALUE_REAL ? n.val : kNaN);
}

// call.v: the callee on top, the this value below it, then the arguments.
uint8_t* CallValue(uint32_t word, uint8_t* sp, VMExec* ctx)
{
    int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    // The callee and this take 32 bytes and each argument 16, so a call with two arguments needs
    // 64 bytes between sp and the frame pointer. This comes before any load, so a bad count cannot
    // read past the frame.
    if (ctx->framePointer - sp < 32 + 16 * argc) {
        VM_Error(ctx, "DoCall :: %d arguments are not on the stack", argc);
        return sp;
    }
    RValue callee = VM_LoadValue(sp);
    RValue thisValue = VM_LoadValue(sp + 16);
    uint8_t* args = sp + 32;
    if (!JS_IsObject(callee)) {
        // tested before the release, which leaves every value unset
        const bool unset = Unset(callee);
        JS_Release(&callee);
        if (unset)
            JS_ThrowReferenceError("Invalid callv target");
        else
            JS_ThrowTypeError("Invalid callv target #2");
        return sp + 16;
    }
    QVObjectBase* f = callee.pObj;
    RValue thisObject = RValue_Unset();
    uint32_t tk = RValue_Kind(thisValue);
    RValue* native = f->Internal(INTERNAL_CALL_CPP);
    // Stays null when the function has no native entry or its slot is not a pointer. The choices
    // of this below and the native call further down depend on it.
    JSNative fn = native != nullptr && RValue_Kind(*native) == VALUE_PTR ? reinterpret_cast<JSNative>(native->ptr) : nullptr;
    // a String method on a string value takes the text itself, no wrapper
    bool textThis = tk == VALUE_STRING && fn != nullptr && JS_IsTextMethod(fn);
    // Nothing to convert: thisObject stays unset, and thisValue, which keeps the text alive, is
    // released only after the call.
    if (textThis) {
    } else if (tk == VALUE_OBJECT || tk == VALUE_PTR) {
        thisObject = JS_ObjectValue(thisValue.pObj);
    } else if (F_JS_ToObject(&thisObject, thisValue) != JS_DONE) {
        if (tk == VALUE_UNDEFINED || tk == VALUE_NULL || tk == VALUE_UNSET) {
            // no receiver: the global scope serves as this, except to a
            // library native, whose own ToObject refuses undefined and null
            thisObject = JS_ObjectValue(fn != nullptr && JS_IsLibraryNative(f) ? nullptr : g_GlobalObject);
        } else {
            VM_Error(ctx, "could not convert rvalue of kind=%d to object", static_cast<int>(tk));
            return sp;
        }
    }
    // A script body is looked for first and the native entry only if there is none. An object with
    // neither is not callable and ends in the TypeError at the bottom.
    RValue* scriptValue = f->Internal(INTERNAL_CALL_SCRIPT);
    if (scriptValue != nullptr && RValue_Kind(*scriptValue) == VALUE_PTR && scriptValue->ptr != nullptr) {
        auto* script = static_cast<CScript*>(scriptValue->ptr);
        RValue argumentsValue = RValue_Unset();
        // Built while the callee is still held and the arguments are still in their stack slots;
        // both are inputs to the locals and the Arguments object.
        QVObjectBase* locals = JS_NewCallLocalsOnStack(f, script->GetCode(), argc, args, &argumentsValue);
        JS_Release(&callee);
        JS_Release(&thisValue);
        uint8_t* next = VM_CallScript(script, argc, args, ctx, locals, &argumentsValue);
        if (next != args - 16) {  // entered (a script without code leaves its 0 below the arguments)
            // Set only once the script has been entered. If nothing was entered, the current code
            // goes on running and must keep its own self.
            ctx->self = reinterpret_cast<CInstance*>(thisObject.pObj);
            // The frame owns the locals: its return frees them (and the
            // Arguments object) unless the code made a function value.
            if (locals->objectKind == OBJECT_KIND_CALL_LOCALS)
                ctx->localsBorrowed = 0;
        }
        return next;
    }
    RValue result = RValue_Undefined();
    if (fn != nullptr) {
        // Stack slots may be only 4-byte aligned, so the native gets its arguments in a proper
        // array. The bytes are moved without taking new references: from here the array stands for
        // the slots, and each value is released exactly once, after the call.
        std::vector<RValue> aligned(static_cast<size_t>(argc));
        if (argc > 0)
            std::memcpy(static_cast<void*>(aligned.data()), args, 16 * static_cast<size_t>(argc));
        // Counts this native call as a nested run. When that is refused the native is not called,
        // but the callee, this and the arguments are still released below.
        const bool entered = VM_NestedRunEnter();
        if (entered) {
            if (textThis)
                JS_RunTextMethod(fn, thisValue, &result, ctx->other, argc, aligned.data());
            else
                JS_CallNative(*native, &result, reinterpret_cast<CInstance*>(thisObject.pObj), ctx->other, argc, aligned.data());
            VM_NestedRunLeave();
            // The native may have run script code of its own, so the current execution context is
            // put back to this one.
            g_VMState.exec = ctx;
        }
        JS_Release(&callee);
        JS_Release(&thisValue);
        // An exception (or a call refused for want of stack) drops the
        // argument slots: what they hold goes now either way.
        for (RValue& a : aligned)
            JS_Release(&a);
        if (!entered || JS_ExceptionUnwinding()) {
            JS_Release(&result);
            return args;
        }
        // Drops the argument slots and puts the result where the last of them ended. The callee,
        // this and all arguments are thus replaced by one value.
        return PushValue(args + 16 * argc, result);
    }
    JS_Release(&callee);
    JS_ThrowTypeError("Invalid callv target #1");
    return sp + 16;
}

}  // namespace

// Entry point for the value handlers: picks the form by op and returns the new stack pointer,
// which the interpreter must continue with. Comparisons of every sort arrive as VMJS_SET and are
// told apart by the mode in the word. An unknown operation reports an error and returns sp
// unchanged.
uint8_t* JS_ValueOp(VMJSOp op, uint32_t word, uint8_t* sp, VMExec* ctx)
{
    switch (op) {
    case VMJS_ADD: return Add(word, sp);
    case VMJS_SUB: case VMJS_MUL: case VMJS_DIV: case VMJS_MOD: return Arith(op, word, sp);
    case VMJS_NEG: return Negate(word, sp);
    case VMJS_AND: case VMJS_OR: case VMJS_XOR: case VMJS_SHL: case VMJS_SHR: return Bitwise(op, word, sp);
    case VMJS_NOT: return Not(word, sp);
    case VMJS_SET: return Compare(word, sp);
    case VMJS_CONV: return Conv(word, sp);
    case VMJS_CALLV: return CallValue(word, sp, ctx);
    default:
        VM_Error(ctx, "JavaScript-mode operation %d is not known", static_cast<int>(op));
        return sp;
    }
}
