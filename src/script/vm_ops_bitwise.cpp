// Bitwise and shift handlers: and, or, xor, not, shl, shr (typed forms).
#include "script/js_seam.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_string_table.h"

// Runs the and, or, xor, shift and not instructions on the VM stack. Binary reads the right
// operand at sp and the left one just above it, passes both to ComputeBitwise or ComputeShift,
// releases them and pushes a result whose size follows from the item types. The compute functions
// look only at operand classes and return false for a pair they have no rule for, which Binary
// turns into an execution error. The typed form of not rewrites its item in place.
#define SIDE_TEXTS(H, what) {H " :1: " what, H " :2: " what}
#define STR_TEXT(H, side) H " " side " Execution Engine - Cannot operate on string type"

// Strings have non-null texts here and in the tables below, so these handlers report them instead
// of computing with them.
static const VMOpTexts kAnd = {
    {STR_TEXT("DoAnd", "::"), STR_TEXT("DoAnd", "::")}, {STR_TEXT("DoAnd", ":1:"), STR_TEXT("DoAnd", ":2:")},
    SIDE_TEXTS("DoAnd", "illegal array use"), SIDE_TEXTS("DoAnd", "illegal pointer use"),
    SIDE_TEXTS("DoAnd", "undefined value"), SIDE_TEXTS("DoAnd", "Malformed variable"), "DoAnd :: Execution Error"};
static const VMOpTexts kOr = {
    {STR_TEXT("DoOr", "::"), STR_TEXT("DoOr", ":2:")}, {STR_TEXT("DoOr", ":1:"), STR_TEXT("DoOr", ":2:")},
    SIDE_TEXTS("DoOr", "illegal array use"), SIDE_TEXTS("DoOr", "illegal pointer use"),
    SIDE_TEXTS("DoOr", "undefined value"), SIDE_TEXTS("DoOr", "Malformed variable"), "DoOr :: Execution Error"};
static const VMOpTexts kXor = {
    {STR_TEXT("DoXor", ":1:"), STR_TEXT("DoXor", ":2:")}, {STR_TEXT("DoXor", ":1:"), STR_TEXT("DoXor", ":2:")},
    SIDE_TEXTS("DoXor", "illegal array use"), SIDE_TEXTS("DoXor", "illegal pointer use"),
    SIDE_TEXTS("DoXor", "undefined value"), SIDE_TEXTS("DoXor", "Malformed variable"), "DoXor :: Execution Error"};
// shl names its right operand with "::" where the others say ":1:".
static const VMOpTexts kShl = {
    {STR_TEXT("DoShl", "::"), STR_TEXT("DoShl", ":2:")}, {STR_TEXT("DoShl", "::"), STR_TEXT("DoShl", ":2:")},
    {"DoShl :: illegal array use", "DoShl :2: illegal array use"},
    {"DoShl :: illegal pointer use", "DoShl :2: illegal pointer use"},
    {"DoShl :: undefined value", "DoShl :2: undefined value"},
    {"DoShl :: Malformed variable", "DoShl :2: Malformed variable"}, "DoShl :: Execution Error"};
static const VMOpTexts kShr = {
    {STR_TEXT("DoShr", ":1:"), STR_TEXT("DoShr", ":2:")}, {STR_TEXT("DoShr", ":1:"), STR_TEXT("DoShr", ":2:")},
    SIDE_TEXTS("DoShr", "illegal array use"), SIDE_TEXTS("DoShr", "illegal pointer use"),
    SIDE_TEXTS("DoShr", "undefined value"), SIDE_TEXTS("DoShr", "Malformed variable"), "DoShr :: Execution Error"};

enum BitOp { B_AND, B_OR, B_XOR };

static int64_t Apply(BitOp op, int64_t a, int64_t b)
{
    switch (op) {
    case B_AND: return a & b;
    case B_OR: return a | b;
    // Covers B_XOR; a new BitOp value without its own case would be computed as xor.
    default: return a ^ b;
    }
}

static int64_t AsInt64(const VMOperand& o) { return o.cls == OC_DOUBLE ? VM_TruncToInt64(o.d) : o.l; }
static bool IsNumber(int32_t c) { return c == OC_DOUBLE || c == OC_INT32 || c == OC_INT64; }

// The result takes the wider class of the two: double over int64 over int32. Returns false for
// other pairs, such as an int32 with a bool.
static bool ComputeBitwise(BitOp op, const VMOperand& l, const VMOperand& r, VMOpResult* out)
{
    if (IsNumber(l.cls) && IsNumber(r.cls)) {
        // Doubles lose their fraction before the operation: 6.9 and 3 gives 6 & 3 = 2, returned as
        // 2.0.
        int64_t v = Apply(op, AsInt64(l), AsInt64(r));
        if (l.cls == OC_DOUBLE || r.cls == OC_DOUBLE) {
            out->cls = OC_DOUBLE;
            out->d = static_cast<double>(v);
        } else if (l.cls == OC_INT64 || r.cls == OC_INT64) {
            out->cls = OC_INT64;
            out->l = v;
        } else {
            out->cls = OC_INT32;
            out->l = static_cast<int32_t>(v);
        }
        return true;
    }
    if (l.cls == OC_BOOL && r.cls == OC_BOOL) {
        out->cls = OC_BOOL;
        switch (op) {
        // And and or count only a stored 1 as true, xor any nonzero value, so a bool item holding
        // 2 differs between them.
        case B_AND: out->l = (l.l == 1 && r.l == 1) ? 1 : 0; break;
        case B_OR: out->l = (l.l == 1 || r.l == 1) ? 1 : 0; break;
        case B_XOR: out->l = ((l.l != 0) != (r.l != 0)) ? 1 : 0; break;
        }
        return true;
    }
    // Only a bool item has class OC_BOOL; VM_ReadOperand turns a bool inside a value into a
    // double, so that mix lands here too.
    bool boolDouble = (l.cls == OC_BOOL && r.cls == OC_DOUBLE) || (l.cls == OC_DOUBLE && r.cls == OC_BOOL);
    if (boolDouble && op != B_XOR) {
        const VMOperand& b = l.cls == OC_BOOL ? l : r;
        const VMOperand& d = l.cls == OC_BOOL ? r : l;
        // And takes the bool as a number, so 1 and 6.0 gives 1 & 6 = 0; or takes it as 0 or 1, so
        // 1 or 6.0 gives 7.0.
        int64_t bv = op == B_AND ? static_cast<int64_t>(static_cast<int32_t>(b.l)) : (b.l == 1 ? 1 : 0);
        out->cls = OC_DOUBLE;
        out->d = static_cast<double>(Apply(op, bv, VM_TruncToInt64(d.d)));
        return true;
    }
    return false;
}

// 64-bit shift by a count taken modulo 256.
static int64_t Shift64(int64_t v, uint32_t n, bool left, bool clearTop)
{
    int64_t r;
    // C++ leaves shifts by 64 or more undefined and n can reach 255, so those counts are answered
    // directly. Shifting left on unsigned bits makes overflow wrap.
    if (left)
        r = n >= 64 ? 0 : VM_Wrap64(static_cast<uint64_t>(v) << n);
    else
        r = n >= 64 ? (v < 0 ? -1 : 0) : (v >> n);
    // Clears the sign bit alone, after an arithmetic shift: -8 by 2 gives -2, then
    // 0x7FFFFFFFFFFFFFFE. A count of 0 clears it as well.
    if (!left && clearTop)
        r &= INT64_MAX;
    return r;
}

static int32_t Shift32(int32_t v, uint32_t n, bool left, bool clearTop)
{
    // Counts wrap at 32 here: 33 shifts by 1 and -1 by 31.
    n &= 31;
    int32_t r = left ? VM_Wrap32(static_cast<uint32_t>(v) << n) : (v >> n);
    if (!left && clearTop)
        r &= INT32_MAX;
    return r;
}

static bool ComputeShift(bool left, bool clearTop, const VMOperand& v, const VMOperand& c, VMOpResult* out)
{
    if (!IsNumber(v.cls) || !IsNumber(c.cls))
        return false;
    // An int64 count moves even an int32 value to the 64-bit path. Shifting int32 1 left by 40
    // gives 1 << 8 = 256 with an int32 count, but 1099511627776 with an int64 count.
    if (v.cls == OC_INT32 && (c.cls == OC_INT32 || c.cls == OC_DOUBLE)) {
        uint32_t n = static_cast<uint32_t>(c.cls == OC_DOUBLE ? VM_TruncToInt64(c.d) : c.l);
        int32_t r = Shift32(static_cast<int32_t>(v.l), n, left, clearTop);
        if (c.cls == OC_DOUBLE) {
            out->cls = OC_DOUBLE;
            out->d = r;
        } else {
            out->cls = OC_INT32;
            out->l = r;
        }
        return true;
    }
    // A negative count becomes a large one: -1 turns into 255, so a left shift gives 0.
    uint32_t n = static_cast<uint32_t>(AsInt64(c)) & 0xFF;
    int64_t r = Shift64(AsInt64(v), n, left, clearTop);
    if (v.cls == OC_DOUBLE || c.cls == OC_DOUBLE) {
        out->cls = OC_DOUBLE;
        out->d = static_cast<double>(r);
    } else {
        out->cls = OC_INT64;
        out->l = r;
    }
    return true;
}

template <typename F>
static uint8_t* Binary(const VMOpTexts& texts, uint32_t word, uint8_t* sp, VMExec* ctx, F compute)
{
    int32_t rt = VM_Type1(word), lt = VM_Type2(word);
    VMOperand r, l;
    int32_t rs = VM_ReadOperand(texts, 1, rt, sp, ctx, &r);
    int32_t ls = VM_ReadOperand(texts, 2, lt, sp + rs, ctx, &l);
    VMOpResult result;
    // An unusable operand has already reported its own text in VM_ReadOperand, so this general
    // error follows it. The reset makes the push see OC_NONE and zeros.
    if (!compute(l, r, &result)) {
        VM_Error(ctx, "%s", texts.executionError);
        result = VMOpResult{};
    }
    VM_ReleaseOperand(&r);
    VM_ReleaseOperand(&l);
    return VM_PushBinaryResult(sp, rt, rs, lt, ls, result);
}

static uint8_t* BitwiseHandler(BitOp op, const VMOpTexts& texts, VMJSOp js, uint32_t word, uint8_t* sp, VMExec* ctx)
{
    if (VM_Mode(word) != 0)
        return VM_JSForm(js, word, sp, ctx);
    return Binary(texts, word, sp, ctx,
                  [op](const VMOperand& l, const VMOperand& r, VMOpResult* out) { return ComputeBitwise(op, l, r, out); });
}

uint8_t* DoAnd(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx) { return BitwiseHandler(B_AND, kAnd, VMJS_AND, word, sp, ctx); }
uint8_t* DoOr(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx) { return BitwiseHandler(B_OR, kOr, VMJS_OR, word, sp, ctx); }
uint8_t* DoXor(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx) { return BitwiseHandler(B_XOR, kXor, VMJS_XOR, word, sp, ctx); }

static uint8_t* ShiftHandler(bool left, const VMOpTexts& texts, VMJSOp js, uint32_t word, uint8_t* sp, VMExec* ctx)
{
    if (VM_Mode(word) != 0)
        return VM_JSForm(js, word, sp, ctx);
    // Bit 15 of the instruction word matters for right shifts only.
    bool clearTop = !left && (word & 0x8000) != 0;
    // An int64 item against a value has no result item of its own: the
    // result is an undefined value, keeping the stack balanced.
    int32_t rt = VM_Type1(word), lt = VM_Type2(word);
    bool unreserved = (rt == VT_LONG && lt == VT_VARIABLE) || (rt == VT_VARIABLE && lt == VT_LONG);
    return Binary(texts, word, sp, ctx,
                  [left, clearTop, unreserved](const VMOperand& l, const VMOperand& r, VMOpResult* out) {
                      // The shift is computed even when its result is dropped, so that an unusable
                      // operand still reaches the execution error.
                      if (!ComputeShift(left, clearTop, l, r, out))
                          return false;
                      if (unreserved)
                          *out = VMOpResult{};
                      return true;
                  });
}

uint8_t* DoShl(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx) { return ShiftHandler(true, kShl, VMJS_SHL, word, sp, ctx); }
uint8_t* DoShr(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx) { return ShiftHandler(false, kShr, VMJS_SHR, word, sp, ctx); }

uint8_t* DoNot(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t mode = VM_Mode(word);
    // Only modes 1 and 2 leave here, while the two-operand handlers send off every nonzero mode.
    if (mode == 1 || mode == 2)
        return VM_JSForm(VMJS_NOT, word, sp, ctx);
    switch (VM_Type1(word)) {
    // The result keeps the operand's type and size, so sp stays put: 5.7 becomes ~5 = -6.0.
    case VT_DOUBLE: VM_Store<double>(sp, static_cast<double>(~VM_TruncToInt64(VM_Load<double>(sp)))); break;
    case VT_FLOAT: VM_Store<float>(sp, static_cast<float>(~VM_TruncToInt32(VM_Load<float>(sp)))); break;
    case VT_INT: VM_Store<int32_t>(sp, ~VM_Load<int32_t>(sp)); break;
    case VT_LONG: VM_Store<int64_t>(sp, ~VM_Load<int64_t>(sp)); break;
    case VT_BOOL: VM_Store<int32_t>(sp, VM_Load<int32_t>(sp) == 0 ? 1 : 0); break;
    case VT_STRING: VM_Error(ctx, "DoNot :: Execution Engine - Cannot operate on string type"); break;
    case VT_VARIABLE: {
        RValue v = VM_LoadValue(sp);
        switch (RValue_Kind(v)) {
        case VALUE_REAL: case VALUE_BOOL: v.val = static_cast<double>(~VM_TruncToInt64(v.val)); break;
        case VALUE_INT32: v.v32 = ~v.v32; break;
        case VALUE_INT64: v.v64 = ~v.v64; break;
        case VALUE_STRING: VM_Error(ctx, "DoNot :: Execution Engine - Cannot operate on string type"); break;
        case VALUE_ARRAY: VM_Error(ctx, "DoNot :: illegal array use"); break;
        default: VM_Error(ctx, "DoNot :: Malformed variable"); break;
        }
        // After an error this stores the value back unchanged; nothing is released, so its
        // reference stays with the slot.
        VM_StoreValue(sp, v);
        break;
    }
    default: break;
    }
    return sp;
}
