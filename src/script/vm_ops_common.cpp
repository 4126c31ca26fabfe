// Operand classes and result items of the value handlers.
#include "script/vm_ops_common.h"

#include "script/js_seam.h"
#include "script/vm_string_table.h"

// Turns typed stack items into classed operands and results back into stack items. A handler reads
// the right item, uses the returned size to find the left one, computes, releases both operands
// and pushes with the same types and sizes. Unusable values come back as OC_NONE through Report,
// which stays silent for a null text, so the handler can carry on with a balanced stack.
static int32_t Report(const char* text, VMExec* ctx)
{
    if (text != nullptr)
        VM_Error(ctx, "%s", text);
    return OC_NONE;
}

int32_t VM_ReadOperand(const VMOpTexts& texts, int32_t side, int32_t type, uint8_t* p, VMExec* ctx, VMOperand* out)
{
    int32_t i = side == 1 ? 0 : 1;
    out->type = type;
    switch (type) {
    case VT_DOUBLE: out->cls = OC_DOUBLE; out->d = VM_Load<double>(p); return 8;
    case VT_INT: out->cls = OC_INT32; out->l = VM_Load<int32_t>(p); return 4;
    case VT_LONG: out->cls = OC_INT64; out->l = VM_Load<int64_t>(p); return 8;
    case VT_BOOL: out->cls = OC_BOOL; out->l = VM_Load<int32_t>(p); return 4;
    // A float item gets no usable class and no message here; the bitwise and shift handlers then
    // report their execution error.
    case VT_FLOAT: out->cls = OC_NONE; out->d = VM_Load<float>(p); return 4;
    case VT_STRING:
        // The operand owns the record even when strings are rejected, so VM_ReleaseOperand frees
        // it on the error path too.
        out->ownedString = VMStr_Take(VM_Load<uint32_t>(p));
        out->s = out->ownedString;
        out->cls = texts.stringItem[i] != nullptr ? Report(texts.stringItem[i], ctx) : OC_STRING;
        return 4;
    case VT_VARIABLE: {
        out->raw = VM_LoadValue(p);
        // Set before the kind is examined, so that a rejected array or string value is still
        // released.
        out->ownsRaw = true;
        switch (RValue_Kind(out->raw)) {
        case VALUE_REAL: case VALUE_BOOL: out->cls = OC_DOUBLE; out->d = out->raw.val; break;
        case VALUE_INT32: out->cls = OC_INT32; out->l = out->raw.v32; break;
        case VALUE_INT64: out->cls = OC_INT64; out->l = out->raw.v64; break;
        case VALUE_STRING:
            out->s = out->raw.pRefString;
            out->cls = texts.stringValue[i] != nullptr ? Report(texts.stringValue[i], ctx) : OC_STRING;
            break;
        case VALUE_ARRAY: out->cls = Report(texts.array[i], ctx); break;
        case VALUE_PTR: out->cls = Report(texts.pointer[i], ctx); break;
        case VALUE_UNDEFINED: out->cls = Report(texts.undefinedValue[i], ctx); break;
        default: out->cls = Report(texts.malformed[i], ctx); break;
        }
        return 16;
    }
    default: out->cls = OC_NONE; return 0;
    }
}

// Clearing the owner fields makes a second call a no-op. s keeps its old pointer and must not be
// read afterwards.
void VM_ReleaseOperand(VMOperand* op)
{
    if (op->ownsRaw && RValue_NeedsFree(op->raw))
        RValue_Free(&op->raw);
    op->ownsRaw = false;
    if (op->ownedString != nullptr)
        RefString_Free(op->ownedString);
    op->ownedString = nullptr;
}

static bool IsNumberItem(int32_t t) { return t == VT_DOUBLE || t == VT_INT || t == VT_LONG; }

// The item types are tested in order before the result class matters, so a value on either side
// decides the slot. A value with an int pops 20 bytes and pushes 16, leaving sp 4 higher.
uint8_t* VM_PushBinaryResult(uint8_t* sp, int32_t rightType, int32_t rightSize, int32_t leftType, int32_t leftSize,
                             const VMOpResult& r)
{
    sp += rightSize + leftSize;
    if (rightType == VT_VARIABLE || leftType == VT_VARIABLE) {
        RValue v;
        v.v64 = 0;
        v.flags = 0;
        switch (r.cls) {
        case OC_DOUBLE: v.val = r.d; v.kind = VALUE_REAL; break;
        case OC_INT32: v.v32 = static_cast<int32_t>(r.l); v.kind = VALUE_INT32; break;
        case OC_INT64: v.v64 = r.l; v.kind = VALUE_INT64; break;
        // The record goes into the pushed value with no reference added here, so the caller must
        // hand over one it owns.
        case OC_STRING: v.pRefString = r.s; v.kind = VALUE_STRING; break;
        case OC_BOOL: v.val = r.l != 0 ? 1.0 : 0.0; v.kind = VALUE_BOOL; break;
        default: v.kind = VALUE_UNDEFINED; break;
        }
        sp -= 16;
        VM_StoreValue(sp, v);
        return sp;
    }
    if (rightType == VT_INT && leftType == VT_INT) {
        sp -= 4;
        VM_Store<int32_t>(sp, static_cast<int32_t>(r.l));
        return sp;
    }
    // A string made from direct items (two texts joined, a text repeated by
    // a number) is a string item.
    if (r.cls == OC_STRING) {
        sp -= 4;
        VM_Store<uint32_t>(sp, VMStr_Add(r.s));
        return sp;
    }
    if (rightType == VT_BOOL && leftType == VT_BOOL) {
        sp -= 4;
        VM_Store<int32_t>(sp, static_cast<int32_t>(r.l));
        return sp;
    }
    if (IsNumberItem(rightType) && IsNumberItem(leftType)) {
        sp -= 8;
        if (r.cls == OC_DOUBLE)
            VM_Store<double>(sp, r.d);
        else
            VM_Store<int64_t>(sp, r.l);
        return sp;
    }
    // A pair the item types reserve no result for (a bool with a double in
    // and/or, ...): push an undefined value so the stack stays balanced.
    sp -= 16;
    // A bool with a double pops 12 bytes and gets 16 back, so sp ends 4 lower than it started.
    VM_StoreValue(sp, RValue_Undefined());
    return sp;
}

uint8_t* VM_JSForm(int32_t op, uint32_t word, uint8_t* sp, VMExec* ctx)
{
    return g_VMJSHooks.valueOp(static_cast<VMJSOp>(op), word, sp, ctx);
}

// Takes the same arguments as the valueOp hook. The operands stay on the stack, as sp is returned
// unchanged.
uint8_t* VM_JSFormWithoutRuntime(VMJSOp op, uint32_t, uint8_t* sp, VMExec* ctx)
{
    if (op == VMJS_CALLV)
        VM_Error(ctx, "DoCall :: function values need the JavaScript runtime");
    else
        VM_Error(ctx, "JavaScript-mode operation without the JavaScript runtime");
    return sp;
}
