// The set handler: typed comparisons by difference against the math epsilon.
#include <cmath>
#include <cstring>

#include "script/js_seam.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_string_table.h"

namespace {
// Compares the two top stack items and replaces them with an int32 0 or 1. DoSet reads each item
// into a CmpOperand, Difference reduces the pair to left minus right, and VM_CompareDecide tests
// that number against g_MathEpsilon for the wanted relation. A pair without a difference, such as
// a string with a number, is unequal and has no order. Two int items take a short path, and kinds
// from 7 up go to the JavaScript form.
enum CmpClass { K_DOUBLE, K_INT32, K_INT64, K_BOOL, K_STRING, K_FLOAT, K_UNDEFINED, K_NONE };

// s only borrows: its record belongs to held or ownedString, so ReleaseCmp may run only once the
// comparison is done.
struct CmpOperand {
    int32_t cls = K_NONE;
    double d = 0;
    int64_t l = 0;
    const RefString* s = nullptr;
    RValue held{};           // value whose reference is released afterwards
    bool holds = false;
    RefString* ownedString = nullptr;
};
}  // namespace

static int32_t ReadCmp(int32_t side, int32_t type, uint8_t* p, VMExec* ctx, CmpOperand* out)
{
    switch (type) {
    case VT_DOUBLE: out->cls = K_DOUBLE; out->d = VM_Load<double>(p); return 8;
    // Difference has no rule for K_FLOAT, so a float item is unequal to everything.
    case VT_FLOAT: out->cls = K_FLOAT; out->d = VM_Load<float>(p); return 4;
    case VT_INT: out->cls = K_INT32; out->l = VM_Load<int32_t>(p); return 4;
    case VT_LONG: out->cls = K_INT64; out->l = VM_Load<int64_t>(p); return 8;
    case VT_BOOL: out->cls = K_BOOL; out->l = VM_Load<int32_t>(p); return 4;
    case VT_STRING:
        out->cls = K_STRING;
        out->ownedString = VMStr_Take(VM_Load<uint32_t>(p));
        out->s = out->ownedString;
        return 4;
    case VT_VARIABLE: {
        RValue v = VM_LoadValue(p);
        out->held = v;
        out->holds = true;
        switch (RValue_Kind(v)) {
        case VALUE_REAL: case VALUE_BOOL: out->cls = K_DOUBLE; out->d = v.val; break;
        case VALUE_STRING: out->cls = K_STRING; out->s = v.pRefString; break;
        // Arrays, pointers and objects compare by v32, just like int32 values.
        case VALUE_INT32: case VALUE_ARRAY: case VALUE_PTR: case VALUE_OBJECT:
            out->cls = K_INT32;
            out->l = v.v32;
            break;
        case VALUE_INT64: out->cls = K_INT64; out->l = v.v64; break;
        case VALUE_UNDEFINED: out->cls = K_UNDEFINED; out->l = v.v32; break;
        default:
            VM_Error(ctx, side == 1 ? "DoSet :1: Malformed variable" : "DoSet :2: Malformed variable");
            out->cls = K_NONE;
            break;
        }
        return 16;
    }
    default: out->cls = K_NONE; return 0;
    }
}

// Clears no fields, so it must run just once per operand.
static void ReleaseCmp(CmpOperand* o)
{
    if (o->holds && RValue_NeedsFree(o->held))
        RValue_Free(&o->held);
    if (o->ownedString != nullptr)
        RefString_Free(o->ownedString);
}

// Asks for a record, not for text: an empty string's record counts too.
static bool HasRecord(const CmpOperand& o) { return o.s != nullptr; }

// Byte-wise order of two string operands; missing texts equal the empty text
// and are otherwise the greater, whichever side they stand on.
static double StringDifference(const CmpOperand& l, const CmpOperand& r)
{
    const char* a = l.s != nullptr ? l.s->text : nullptr;
    const char* b = r.s != nullptr ? r.s->text : nullptr;
    if (a == nullptr || b == nullptr) {
        const char* present = a != nullptr ? a : b;
        return (present == nullptr || present[0] == '\0') ? 0.0 : 1.0;
    }
    int c = std::strcmp(a, b);
    return c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0;
}

// Difference left - right; false when the pair has none (only != is true).
static bool Difference(const CmpOperand& l, const CmpOperand& r, double* d)
{
    int32_t a = l.cls, b = r.cls;
    auto num = [](const CmpOperand& o) { return o.cls == K_DOUBLE ? o.d : static_cast<double>(o.l); };
    auto is = [](int32_t c, int32_t x, int32_t y) { return c == x || c == y; };
    // A NaN difference still returns true, and VM_CompareDecide then gives 0 even for !=.
    if (a == K_DOUBLE && b == K_DOUBLE) { *d = l.d - r.d; return true; }
    if ((a == K_DOUBLE && is(b, K_INT32, K_INT64)) || (b == K_DOUBLE && is(a, K_INT32, K_INT64))) {
        *d = num(l) - num(r);
        return true;
    }
    // The difference loses its fraction: 1.5 against a true bool gives 0.5, then 0, and compares
    // equal.
    if ((a == K_DOUBLE && b == K_BOOL) || (a == K_BOOL && b == K_DOUBLE)) {
        *d = VM_TruncToInt32(num(l) - num(r));
        return true;
    }
    // The order follows the wrapped result: 2147483647 against -1 gives -2147483648 and counts as
    // less.
    if (is(a, K_INT32, K_BOOL) && is(b, K_INT32, K_BOOL)) {
        *d = VM_Wrap32(static_cast<uint32_t>(l.l) - static_cast<uint32_t>(r.l));
        return true;
    }
    // Subtracting before converting keeps a difference of 1 between huge values, which doubles
    // could round away.
    if (is(a, K_INT32, K_INT64) && is(b, K_INT32, K_INT64)) {
        *d = static_cast<double>(VM_Wrap64(static_cast<uint64_t>(l.l) - static_cast<uint64_t>(r.l)));
        return true;
    }
    if (a == K_BOOL && b == K_STRING) { *d = VM_Wrap32(static_cast<uint32_t>(l.l) - (HasRecord(r) ? 1u : 0u)); return true; }
    if (a == K_STRING && b == K_BOOL) { *d = VM_Wrap32((HasRecord(l) ? 1u : 0u) - static_cast<uint32_t>(r.l)); return true; }
    if (a == K_STRING && b == K_STRING) { *d = StringDifference(l, r); return true; }
    if (a == K_UNDEFINED && b == K_UNDEFINED) {
        *d = VM_Wrap32(static_cast<uint32_t>(l.l) - static_cast<uint32_t>(r.l));
        return true;
    }
    return false;
}

uint8_t* DoSet(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t kind = VM_Mode(word);
    if (kind >= 7) {
        return VM_JSForm(VMJS_SET, word, sp, ctx);
    }
    uint32_t types = (word >> 16) & 0xFF;
    if (types == (VT_INT << 4 | VT_INT)) {
        // Two .i items: the wrapped 32-bit difference, as in the general path.
        double d = VM_Wrap32(VM_Load<uint32_t>(sp + 4) - VM_Load<uint32_t>(sp));
        // The result overwrites the left item; ints hold no references, so nothing needs
        // releasing.
        VM_Store<int32_t>(sp + 4, VM_CompareDecide(kind, d, g_MathEpsilon));
        return sp + 4;
    }
    CmpOperand r, l;
    int32_t rs = ReadCmp(1, VM_Type1(word), sp, ctx, &r);
    int32_t ls = ReadCmp(2, VM_Type2(word), sp + rs, ctx, &l);
    double d = 0;
    // Kind 4 is !=, the one relation that holds without a difference.
    int32_t result = Difference(l, r, &d) ? VM_CompareDecide(kind, d, g_MathEpsilon) : (kind == 4 ? 1 : 0);
    ReleaseCmp(&r);
    ReleaseCmp(&l);
    // Pops both items and leaves room for the 4-byte result: two values move sp up by 16 + 16 - 4
    // = 28.
    sp += rs + ls - 4;
    VM_Store<int32_t>(sp, result);
    return sp;
}
