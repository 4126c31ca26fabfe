// Arithmetic handlers: add, sub, mul, div, rem, mod (typed forms) and neg.
#include <cmath>
#include <cstring>

#include "script/js_seam.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_string_table.h"

// Carries out the arithmetic instructions on the typed value stack. Outside the JavaScript forms,
// which go to VM_JSForm, a two-operand handler calls BinaryArith with its operation and error
// texts. That tries FastPair on the raw stack bytes first; otherwise it reads both operands, lets
// Compute choose by operand class, releases them and pushes the result. The right operand lies on
// top of the stack, the left one above it in memory. After an error is reported a result is still
// pushed, so the stack keeps its layout.
#define SIDE_TEXTS(H, what) {H " :1: " what, H " :2: " what}

// The two leading pairs, which hold the string refusals in kSub, are null here because Compute
// joins two strings.
static const VMOpTexts kAdd = {
    {nullptr, nullptr}, {nullptr, nullptr},
    SIDE_TEXTS("DoAdd", "illegal array use"), SIDE_TEXTS("DoAdd", "illegal pointer use"),
    SIDE_TEXTS("DoAdd", "undefined value"), SIDE_TEXTS("DoAdd", "Malformed variable"),
    "DoAdd :: Execution Error"};
static const VMOpTexts kSub = {
    {"DoSub :: Execution Engine - Cannot operate on string type", "DoSub :: Execution Engine - Cannot operate on string type"},
    {"DoSub :: Execution Engine - Cannot operate on string type", "DoSub :: Execution Engine - Cannot operate on string type"},
    SIDE_TEXTS("DoSub", "illegal array use"), SIDE_TEXTS("DoSub", "illegal pointer use"),
    SIDE_TEXTS("DoSub", "undefined value"), SIDE_TEXTS("DoSub", "Malformed variable"),
    "DoSub:: Execution Error"};
// The string pairs are null as in kAdd, since Compute accepts a string on the right. A string on
// the left matches none of its cases and ends in the execution error.
static const VMOpTexts kMul = {
    {nullptr, nullptr}, {nullptr, nullptr},
    {"illegal array use", "Variable is malformed"}, {"illegal pointer use", "illegal pointer use"},
    {"undefined value", "undefined value"}, {"Variable is malformed", "Variable is malformed"},
    "DoMul :: Execution Error"};

// H must be a string literal, because each text is built by joining adjacent literals: "DoDiv"
// makes the last one "DoDiv :: Execution Error".
#define DIVISION_TEXTS(H)                                                                              \
    {{H " :: Execution Engine - Cannot operate on string type", H " :: Execution Engine - Cannot operate on string type"}, \
     {H " :1: Execution Engine - Cannot operate on string type", H " :: Execution Engine - Cannot operate on string type"}, \
     SIDE_TEXTS(H, "illegal array use"), SIDE_TEXTS(H, "illegal pointer use"),                        \
     SIDE_TEXTS(H, "undefined value"), SIDE_TEXTS(H, "Malformed variable"), H " :: Execution Error"}

static const VMOpTexts kDiv = DIVISION_TEXTS("DoDiv");
static const VMOpTexts kRem = DIVISION_TEXTS("DoRem");
static const VMOpTexts kMod = DIVISION_TEXTS("DoMod");

enum ArithOp { A_ADD, A_SUB, A_MUL, A_DIV, A_REM, A_MOD };

static bool IsNumber(int32_t cls) { return cls == OC_DOUBLE || cls == OC_INT32 || cls == OC_INT64; }
// Integer classes keep their value in l, also for int32. An int64 beyond 2^53 in magnitude may be
// rounded here.
static double AsDouble(const VMOperand& o) { return o.cls == OC_DOUBLE ? o.d : static_cast<double>(o.l); }

// Repeats a text count times into a new record.
static RefString* RepeatText(const RefString* s, int32_t count)
{
    const char* text = VM_RecordText(s);
    size_t len = std::strlen(text);
    // Leaves early for a zero or negative count, so the cast to size_t below only sees positive
    // ones.
    if (count <= 0 || len == 0) {
        RValue v;
        RValue_InitString(&v, "");
        return v.pRefString;
    }
    // Computed in size_t because the product can pass 32 bits: 100000 characters repeated 50000
    // times are 5000000000 bytes.
    size_t total = len * static_cast<size_t>(count);
    char* buffer = new char[total + 1];
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(buffer + len * static_cast<size_t>(i), text, len);
    // RValue_InitString is given no length, so the text must end with a terminator.
    buffer[total] = '\0';
    RValue v;
    RValue_InitString(&v, buffer);
    delete[] buffer;
    return v.pRefString;
}

static int32_t RecordLength(const RefString* s) { return s != nullptr && s->text != nullptr ? s->length : 0; }

// The record the operand alone holds (a popped value or .s item whose
// record has no other reference), taken from it; null otherwise.
static RefString* TakeSoleRecord(VMOperand* o)
{
    RefString* s = o->s;
    // With a second reference the text may not change in place, as the other holder would see the
    // change.
    if (s == nullptr || s->text == nullptr || s->refCount != 1)
        return nullptr;
    if (o->ownsRaw && o->raw.pRefString == s) {
        // Giving up ownership here hands the reference to the caller; otherwise the release in
        // BinaryArith would still count it as the operand's.
        o->ownsRaw = false;
        return s;
    }
    if (o->ownedString == s) {
        o->ownedString = nullptr;
        return s;
    }
    // The count is one but the operand does not own that reference, so it belongs to someone else
    // and cannot be taken.
    return nullptr;
}

// Left text then right text: appended in place when the left operand is the
// record's only holder, otherwise one new record.
static RefString* ConcatText(VMOperand* l, const RefString* b)
{
    // In a chain such as a + b + c, the joined text of a + b is usually held by the stack alone,
    // so c is appended to it without copying the first part again.
    if (RefString* sole = TakeSoleRecord(l)) {
        RefString_Append(sole, VM_RecordText(b), RecordLength(b));
        return sole;
    }
    return RefString_Concat(VM_RecordText(l->s), RecordLength(l->s), VM_RecordText(b), RecordLength(b));
}

// Integer operations on two integer classes; 32 bits when both are int32.
static bool ComputeInteger(ArithOp op, const VMOperand& l, const VMOperand& r, VMOpResult* out, VMExec* ctx)
{
    // One int64 operand is enough to make the whole operation and its result 64 bits wide.
    bool wide = l.cls == OC_INT64 || r.cls == OC_INT64;
    out->cls = wide ? OC_INT64 : OC_INT32;
    int64_t a = l.l, b = r.l;
    // Checked before the width is chosen, so both divisions below are covered. Returning true
    // tells BinaryArith that the error has been reported, which avoids a second message.
    if ((op == A_DIV || op == A_REM || op == A_MOD) && b == 0) {
        VM_Error(ctx, "%s", op == A_DIV ? "DoDiv :: Divide by zero" : op == A_REM ? "DoRem :: Divide by zero"
                                                                                  : "DoMod :: Divide by zero");
        out->l = 0;
        return true;
    }
    if (wide) {
        // Unsigned arithmetic, because signed overflow is undefined in C++.
        uint64_t ua = static_cast<uint64_t>(a), ub = static_cast<uint64_t>(b);
        switch (op) {
        case A_ADD: out->l = VM_Wrap64(ua + ub); break;
        case A_SUB: out->l = VM_Wrap64(ua - ub); break;
        case A_MUL: out->l = VM_Wrap64(ua * ub); break;
        // rem yields the quotient and mod the remainder: 7 rem 2 is 3, 7 mod 2 is 1.
        case A_DIV: case A_REM: out->l = VM_Div64(a, b); break;
        case A_MOD: out->l = VM_Rem64(a, b); break;
        }
    } else {
        int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
        uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
        switch (op) {
        // Overflow wraps within 32 bits and does not widen: 2147483647 + 1 gives -2147483648.
        case A_ADD: out->l = VM_Wrap32(ux + uy); break;
        case A_SUB: out->l = VM_Wrap32(ux - uy); break;
        case A_MUL: out->l = VM_Wrap32(ux * uy); break;
        case A_DIV: case A_REM: out->l = VM_Div32(x, y); break;
        case A_MOD: out->l = VM_Rem32(x, y); break;
        }
    }
    return true;
}

// rem with a double on one side: the truncated quotient, as a double.
static void ComputeRemDouble(const VMOperand& l, const VMOperand& r, VMOpResult* out, VMExec* ctx)
{
    out->cls = OC_DOUBLE;
    // A double divisor is tested after truncation, so 0.5 counts as zero.
    bool zero = r.cls == OC_DOUBLE ? VM_TruncToInt32(std::fabs(r.d)) == 0 : r.l == 0;
    if (zero) {
        VM_Error(ctx, "DoRem :: Divide by zero");
        return;
    }
    // This pairing divides in 32 bits, while the others below use 64: 7 rem 2.5 becomes 7 / 2 and
    // gives 3.
    if (l.cls == OC_INT32 && r.cls == OC_DOUBLE) {
        out->d = VM_Div32(static_cast<int32_t>(l.l), VM_TruncToInt32(r.d));
        return;
    }
    int64_t a = l.cls == OC_DOUBLE ? VM_TruncToInt64(l.d) : l.l;
    int64_t b = r.cls == OC_DOUBLE ? VM_TruncToInt64(r.d) : r.l;
    // The zero test above truncated to 32 bits and this divisor to 64, so it is tested again
    // before dividing.
    out->d = static_cast<double>(b == 0 ? 0 : VM_Div64(a, b));
}

static bool Compute(ArithOp op, VMOperand& l, const VMOperand& r, VMOpResult* out, VMExec* ctx)
{
    // A false result from this function means that no case fits the operand classes; errors
    // reported on the way still return true.
    if (IsNumber(l.cls) && IsNumber(r.cls)) {
        if (l.cls != OC_DOUBLE && r.cls != OC_DOUBLE)
            return ComputeInteger(op, l, r, out, ctx);
        // Taken out before the conversion to double, since rem truncates its operands to integers
        // first.
        if (op == A_REM) {
            ComputeRemDouble(l, r, out, ctx);
            return true;
        }
        double a = AsDouble(l), b = AsDouble(r);
        out->cls = OC_DOUBLE;
        switch (op) {
        case A_ADD: out->d = a + b; break;
        case A_SUB: out->d = a - b; break;
        case A_MUL: out->d = a * b; break;
        case A_DIV: out->d = a / b; break;
        case A_MOD: {
            // A double divisor closer to zero than 1e-10 is refused, but an integer one only when
            // it is exactly zero.
            bool zero = r.cls == OC_DOUBLE ? std::fabs(r.d) < 1e-10 : r.l == 0;
            if (zero) {
                VM_Error(ctx, "DoMod :: Divide by zero");
                return true;
            }
            // fmod gives the result the sign of the left operand: -7.5 mod 2 is -1.5.
            out->d = std::fmod(a, b);
            break;
        }
        default: break;
        }
        return true;
    }
    // Both sides must be strings. A string and a number match no case, so add does not convert
    // either one.
    if (op == A_ADD && l.cls == OC_STRING && r.cls == OC_STRING) {
        out->cls = OC_STRING;
        out->s = ConcatText(&l, r.s);
        return true;
    }
    // The count must be on the left and is truncated: 2.9 * "ab" gives "abab". An int64 count is
    // not accepted.
    if (op == A_MUL && r.cls == OC_STRING && (l.cls == OC_DOUBLE || l.cls == OC_INT32)) {
        int32_t count = l.cls == OC_INT32 ? static_cast<int32_t>(l.l) : VM_TruncToInt32(l.d);
        out->cls = OC_STRING;
        out->s = RepeatText(r.s, count);
        return true;
    }
    return false;
}

// Two .i or two .d items without a zero divisor: computed in place, the
// common case of loops and expressions.
static bool FastPair(ArithOp op, uint32_t word, uint8_t** sp)
{
    // Both type nibbles must match, so one comparison settles the two operands.
    uint32_t types = (word >> 16) & 0xFF;
    if (types == (VT_INT << 4 | VT_INT)) {
        // The right operand is at sp and the left one 4 bytes above it. The result overwrites the
        // left slot, so sp moves up by one item.
        uint32_t r = VM_Load<uint32_t>(*sp), l = VM_Load<uint32_t>(*sp + 4);
        uint32_t v;
        switch (op) {
        case A_ADD: v = l + r; break;
        case A_SUB: v = l - r; break;
        case A_MUL: v = l * r; break;
        // Integer div, rem and mod need the zero check, so they take the general path with sp
        // untouched.
        default: return false;
        }
        *sp += 4;
        VM_Store<uint32_t>(*sp, v);
        return true;
    }
    // rem and mod are left out because they test their divisor in Compute.
    if (types == (VT_DOUBLE << 4 | VT_DOUBLE) && op != A_REM && op != A_MOD) {
        double r = VM_Load<double>(*sp), l = VM_Load<double>(*sp + 8);
        double v = op == A_ADD ? l + r : op == A_SUB ? l - r : op == A_MUL ? l * r : l / r;
        *sp += 8;
        VM_Store<double>(*sp, v);
        return true;
    }
    return false;
}

// General path for two operands: sp must point at the right one, and the returned pointer is at
// the result that replaces both.
static uint8_t* BinaryArith(ArithOp op, const VMOpTexts& texts, uint32_t word, uint8_t* sp, VMExec* ctx)
{
    if (FastPair(op, word, &sp))
        return sp;
    int32_t rt = VM_Type1(word), lt = VM_Type2(word);
    VMOperand r, l;
    // The right operand is read first because its size rs tells where the left one starts.
    int32_t rs = VM_ReadOperand(texts, 1, rt, sp, ctx, &r);
    int32_t ls = VM_ReadOperand(texts, 2, lt, sp + rs, ctx, &l);
    VMOpResult result;
    if (!Compute(op, l, r, &result, ctx)) {
        VM_Error(ctx, "%s", texts.executionError);
        // A default result takes the place of the missing one, so the push below has something
        // defined to store.
        result = VMOpResult{};
    }
    // Released only after Compute, which still reads the operands' text records.
    VM_ReleaseOperand(&r);
    VM_ReleaseOperand(&l);
    return VM_PushBinaryResult(sp, rt, rs, lt, ls, result);
}

uint8_t* DoAdd(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t mode = VM_Mode(word);
    // Add has two JavaScript modes, as does neg; sub, mul, div and mod test for mode 1 alone.
    if (mode == 1 || mode == 2)
        return VM_JSForm(VMJS_ADD, word, sp, ctx);
    return BinaryArith(A_ADD, kAdd, word, sp, ctx);
}

uint8_t* DoSub(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    return VM_Mode(word) == 1 ? VM_JSForm(VMJS_SUB, word, sp, ctx) : BinaryArith(A_SUB, kSub, word, sp, ctx);
}

uint8_t* DoMul(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    return VM_Mode(word) == 1 ? VM_JSForm(VMJS_MUL, word, sp, ctx) : BinaryArith(A_MUL, kMul, word, sp, ctx);
}

uint8_t* DoDiv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    return VM_Mode(word) == 1 ? VM_JSForm(VMJS_DIV, word, sp, ctx) : BinaryArith(A_DIV, kDiv, word, sp, ctx);
}

// rem has no JavaScript form, so its mode bits are not looked at.
uint8_t* DoRem(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    return BinaryArith(A_REM, kRem, word, sp, ctx);
}

uint8_t* DoMod(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    return VM_Mode(word) == 1 ? VM_JSForm(VMJS_MOD, word, sp, ctx) : BinaryArith(A_MOD, kMod, word, sp, ctx);
}

// Negates the top item in place. Size and type stay the same, so sp is returned unchanged.
uint8_t* DoNeg(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t mode = VM_Mode(word);
    if (mode == 1 || mode == 2)
        return VM_JSForm(VMJS_NEG, word, sp, ctx);
    switch (VM_Type1(word)) {
    case VT_DOUBLE: VM_Store<double>(sp, -VM_Load<double>(sp)); break;
    case VT_FLOAT: VM_Store<float>(sp, -VM_Load<float>(sp)); break;
    // A .b item is negated as a 32-bit integer. Subtracting from unsigned zero keeps the lowest
    // value defined: -2147483648 stays as it is.
    case VT_INT: case VT_BOOL: VM_Store<int32_t>(sp, VM_Wrap32(0u - VM_Load<uint32_t>(sp))); break;
    case VT_LONG: VM_Store<int64_t>(sp, VM_Wrap64(0u - VM_Load<uint64_t>(sp))); break;
    case VT_STRING: VM_Error(ctx, "DoNeg :: Execution Engine - Cannot operate on string type"); break;
    case VT_VARIABLE: {
        // Works on a copy, since the slot may be only 4-byte aligned and must not be accessed as
        // an RValue.
        RValue v = VM_LoadValue(sp);
        switch (RValue_Kind(v)) {
        // A boolean value keeps its number in val like a real, unlike a .b stack item.
        case VALUE_REAL: case VALUE_BOOL: v.val = -v.val; break;
        case VALUE_INT32: v.v32 = VM_Wrap32(0u - static_cast<uint32_t>(v.v32)); break;
        case VALUE_INT64: v.v64 = VM_Wrap64(0u - static_cast<uint64_t>(v.v64)); break;
        case VALUE_STRING: VM_Error(ctx, "DoNeg :1: Execution Engine - Cannot operate on string type"); break;
        case VALUE_ARRAY: VM_Error(ctx, "DoNeg :1: illegal array use"); break;
        case VALUE_PTR: VM_Error(ctx, "DoNeg :1: illegal pointer use"); break;
        case VALUE_UNDEFINED: VM_Error(ctx, "DoNeg :1: undefined value"); break;
        default: VM_Error(ctx, "DoNeg :1: Malformed variable"); break;
        }
        // Also reached after an error, when v is unchanged, so the slot keeps its value and any
        // reference in it.
        VM_StoreValue(sp, v);
        break;
    }
    default: break;
    }
    return sp;
}
