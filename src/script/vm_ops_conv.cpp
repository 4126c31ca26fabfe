// The conv handler (typed item conversions) and popz/break (DoPopNull).
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/value_text.h"
#include "script/builtin_args.h"
#include "script/js_seam.h"
#include "script/vm_handlers.h"
#include "script/vm_ops_common.h"
#include "script/vm_string_table.h"

namespace {
// A source item after a .v has been replaced by the item type of its kind.
struct ConvSource {
    // VT_ERROR doubles as "nothing converted yet": ConvertValueFallback tests for it after its
    // switch to tell that no case filled the struct.
    int32_t type = VT_ERROR;
    double d = 0;
    float f = 0;
    int32_t i = 0;
    int64_t l = 0;
    // Set to null when the reference moves into the result, so whatever is still here after
    // WriteConverted is the caller's to release.
    RefString* s = nullptr;  // reference owned by the handler
};
}  // namespace

static uint32_t NewText(const char* format, ...) __attribute__((format(printf, 1, 2)));
static uint32_t NewText(const char* format, ...)
{
    // vsnprintf cuts longer text to fit. The longest text the integer formats below can give is
    // the lowest 64-bit number, 20 characters plus the terminator.
    char buffer[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return VMStr_NewText(buffer);
}

// Writes the destination item for a typed source; returns the new sp.
static uint8_t* WriteConverted(ConvSource& src, int32_t dst, uint8_t* sp)
{
    // The pointer is parsed in the default cases below, so src.s must stay alive until the switch
    // is done.
    const char* text = src.type == VT_STRING ? VM_RecordText(src.s) : "";
    auto asDouble = [&]() -> double {
        switch (src.type) {
        case VT_DOUBLE: return src.d;
        case VT_FLOAT: return VM_TruncToInt32(src.f);
        case VT_INT: return src.i;
        // Beyond 2^53 a double cannot hold every integer: 9007199254740993 becomes
        // 9007199254740992.
        case VT_LONG: return static_cast<double>(src.l);
        case VT_BOOL: return src.i != 0 ? 1.0 : 0.0;
        // Reads a leading number and ignores the rest: "12abc" gives 12, and text without a number
        // gives 0.
        default: return std::atof(text);
        }
    };
    // The source is already off the stack and held in src, so a result may overwrite its old slot.
    // The stack grows down: each case lowers sp by the size of its result, then stores there.
    switch (dst) {
    case VT_DOUBLE:
        sp -= 8;
        VM_Store<double>(sp, asDouble());
        break;
    case VT_FLOAT: {
        float f;
        switch (src.type) {
        case VT_DOUBLE: f = static_cast<float>(src.d); break;
        case VT_FLOAT: f = src.f; break;
        case VT_INT: f = static_cast<float>(src.i); break;
        case VT_LONG: f = static_cast<float>(src.l); break;
        case VT_BOOL: f = src.i != 0 ? 1.0f : 0.0f; break;
        default: f = static_cast<float>(std::atof(text)); break;
        }
        sp -= 4;
        VM_Store<float>(sp, f);
        break;
    }
    case VT_INT: {
        int32_t i;
        switch (src.type) {
        case VT_DOUBLE: i = VM_TruncToInt32(src.d); break;
        case VT_FLOAT: i = VM_TruncToInt32(src.f); break;
        case VT_INT: i = src.i; break;
        // Keeps the low 32 bits, so 4294967297 becomes 1.
        case VT_LONG: i = static_cast<int32_t>(src.l); break;
        case VT_BOOL: i = src.i != 0 ? 1 : 0; break;
        // Parsing stops at the first character that is no decimal digit: "12.9" gives 12, "abc"
        // gives 0.
        default: i = static_cast<int32_t>(std::strtol(text, nullptr, 10)); break;
        }
        sp -= 4;
        VM_Store<int32_t>(sp, i);
        break;
    }
    case VT_LONG: {
        int64_t l;
        switch (src.type) {
        case VT_DOUBLE: l = VM_TruncToInt64(src.d); break;
        case VT_FLOAT: l = VM_TruncToInt64(src.f); break;
        case VT_INT: l = src.i; break;
        case VT_LONG: l = src.l; break;
        case VT_BOOL: l = src.i != 0 ? 1 : 0; break;
        default: l = static_cast<int32_t>(std::strtol(text, nullptr, 10)); break;
        }
        sp -= 8;
        VM_Store<int64_t>(sp, l);
        break;
    }
    case VT_BOOL: {
        int32_t b;
        switch (src.type) {
        // Truth is a threshold here, not a test against zero: 0.5 and all negative numbers are
        // false, 0.6 is true. The integer cases likewise need more than 0, so -1 is false.
        case VT_DOUBLE: b = src.d > 0.5; break;
        case VT_FLOAT: b = src.f > 0.5f; break;
        case VT_INT: b = src.i > 0; break;
        case VT_LONG: b = src.l > 0; break;
        case VT_BOOL: b = src.i != 0; break;
        // Only the exact lowercase word counts; "True" and "1" are false.
        default: b = std::strcmp(text, "true") == 0; break;
        }
        sp -= 4;
        VM_Store<int32_t>(sp, b);
        break;
    }
    case VT_VARIABLE: {
        RValue v;
        // Payload and flags are cleared first because each case sets just one payload member and
        // the kind, while the whole value is stored.
        v.v64 = 0;
        v.flags = 0;
        switch (src.type) {
        case VT_DOUBLE: v.val = src.d; v.kind = VALUE_REAL; break;
        case VT_FLOAT: v.val = src.f; v.kind = VALUE_REAL; break;
        case VT_INT: v.val = src.i; v.kind = VALUE_REAL; break;
        // A 64-bit integer keeps its own kind, since a real could round it; a 32-bit one fits a
        // real exactly.
        case VT_LONG: v.v64 = src.l; v.kind = VALUE_INT64; break;
        case VT_BOOL: v.val = src.i != 0 ? 1.0 : 0.0; v.kind = VALUE_BOOL; break;
        // The reference moves into the value. Without the null, DoConv would free a string the
        // stack item still uses.
        default: v.pRefString = src.s; src.s = nullptr; v.kind = VALUE_STRING; break;
        }
        sp -= 16;
        VM_StoreValue(sp, v);
        break;
    }
    case VT_STRING: {
        uint32_t h;
        switch (src.type) {
        // %g keeps six significant digits: 1234567.0 becomes "1.23457e+06".
        case VT_DOUBLE: h = NewText("%g", src.d); break;
        case VT_FLOAT: h = NewText("%g", static_cast<double>(src.f)); break;
        case VT_INT: h = NewText("%d", src.i); break;
        case VT_LONG: h = NewText("%lld", static_cast<long long>(src.l)); break;
        case VT_BOOL: h = VMStr_NewText(src.i != 0 ? "true" : "false"); break;
        // The record goes back into the string table under a handle, so the reference passes on
        // and no text is copied.
        default: h = VMStr_Add(src.s); src.s = nullptr; break;
        }
        sp -= 4;
        VM_Store<uint32_t>(sp, h);
        break;
    }
    default:
        break;
    }
    return sp;
}

// After a .v source error returned: converts the value by its kind with the
// argument getters and its text form.
static uint8_t* ConvertValueFallback(RValue v, int32_t dst, uint8_t* sp, VMExec* ctx)
{
    // The getters convert straight to the destination type, so WriteConverted then has a source of
    // the same type and little more to do than store it.
    ConvSource src;
    switch (dst) {
    case VT_DOUBLE: src.type = VT_DOUBLE; src.d = ValueRules(&v, 1).R(0); break;
    case VT_FLOAT: src.type = VT_FLOAT; src.f = ValueRules(&v, 1).F(0); break;
    case VT_INT: src.type = VT_INT; src.i = ValueRules(&v, 1).I(0); break;
    case VT_LONG: src.type = VT_LONG; src.l = ValueRules(&v, 1).I64(0); break;
    case VT_BOOL:
        src.type = VT_BOOL;
        src.i = RValue_Kind(v) == VALUE_STRING ? std::strcmp(VM_RecordText(v.pRefString), "true") == 0 : ValueRules(&v, 1).B(0);
        break;
    case VT_STRING: {
        src.type = VT_STRING;
        if (RValue_Kind(v) == VALUE_STRING) {
            src.s = v.pRefString;
            // src needs a reference of its own, because v's is released below.
            RefString_Retain(src.s);
        } else {
            char* text = RValue_TextForm(&v);
            RValue tmp;
            // tmp is not freed, as its reference passes to src.s. A null text form counts as empty
            // text.
            RValue_InitString(&tmp, text != nullptr ? text : "");
            VM_Free(text);
            src.s = tmp.pRefString;
        }
        break;
    }
    default:
        VM_Error(ctx, "DoConv :: Execution Error");
        break;
    }
    // Has to wait until the switch has read v: DoConv has already popped the item, so this is its
    // last owner.
    if (RValue_NeedsFree(v))
        RValue_Free(&v);
    // A destination without a case above, such as VT_VARIABLE, ends here: converting an array to a
    // value reports the second error and pushes undefined.
    if (src.type == VT_ERROR) {
        sp -= 16;
        VM_StoreValue(sp, RValue_Undefined());
        return sp;
    }
    return WriteConverted(src, dst, sp);
}

uint8_t* DoConv(uint32_t word, uint8_t* sp, const uint8_t*, VMExec* ctx)
{
    int32_t mode = VM_Mode(word);
    if ((mode & 3) != 0) {
        return VM_JSForm(VMJS_CONV, word, sp, ctx);
    }
    int32_t from = VM_Type1(word), to = VM_Type2(word);
    if (from > VT_STRING || to > VT_STRING || from == VT_DSTRING || to == VT_DSTRING) {
        VM_Error(ctx, "DoConv :: Execution Error");
        return sp + VM_TypeStackSize(from);
    }
    ConvSource src;
    src.type = from;
    switch (from) {
    case VT_DOUBLE: src.d = VM_Load<double>(sp); sp += 8; break;
    case VT_FLOAT: src.f = VM_Load<float>(sp); sp += 4; break;
    case VT_INT: case VT_BOOL: src.i = VM_Load<int32_t>(sp); sp += 4; break;
    case VT_LONG: src.l = VM_Load<int64_t>(sp); sp += 8; break;
    case VT_STRING: src.s = VMStr_Take(VM_Load<uint32_t>(sp)); sp += 4; break;
    case VT_VARIABLE: {
        RValue v = VM_LoadValue(sp);
        const char* error = nullptr;
        switch (RValue_Kind(v)) {
        // A bool value is treated as a real from here on, so true converts to the text "1", while
        // a typed VT_BOOL item gives "true".
        case VALUE_REAL: case VALUE_BOOL: src.type = VT_DOUBLE; src.d = v.val; break;
        // No retain: the reference held by the stack item moves to src.s.
        case VALUE_STRING: src.type = VT_STRING; src.s = v.pRefString; break;
        case VALUE_INT32: src.type = VT_INT; src.i = v.v32; break;
        case VALUE_INT64: src.type = VT_LONG; src.l = v.v64; break;
        case VALUE_UNDEFINED: case VALUE_NULL: src.type = VT_BOOL; src.i = v.v32; break;
        case VALUE_ARRAY: error = "DoConv :1: illegal array use"; break;
        case VALUE_PTR: error = "DoConv :1: illegal pointer use"; break;
        case VALUE_UNSET:
            // If the hook returns true, the handler leaves at once with sp unmoved, the item still
            // on the stack. Otherwise the ordinary error path follows.
            if (g_VMJSHooks.throwReferenceError("DoConv :1: Could not find variable"))
                return sp;
            error = "DoConv :1: Could not find variable";
            break;
        default: error = "DoConv :1: Malformed variable"; break;
        }
        // Popped before the error is reported, so the fallback gets an sp without the source and
        // pushes only its result.
        sp += 16;
        if (error != nullptr) {
            VM_Error(ctx, "%s", error);
            return ConvertValueFallback(v, to, sp, ctx);
        }
        break;
    }
    default: break;
    }
    sp = WriteConverted(src, to, sp);
    // Reached with a reference when the text was only read, as in string to int. It must follow
    // WriteConverted, which reads the text through it.
    if (src.s != nullptr)
        RefString_Free(src.s);
    return sp;
}

uint8_t* DoPopNull(uint32_t word, uint8_t* sp, const uint8_t* operand, VMExec* ctx)
{
    // Break words share this handler. Passing true makes DoBreak set pc back to this instruction,
    // so that it can run the one a breakpoint covers.
    if (word >= 0xFF000000u)
        return DoBreak(word, sp, operand, ctx, true);
    switch (VM_Type1(word)) {
    case VT_DOUBLE: case VT_LONG: return sp + 8;
    case VT_FLOAT: case VT_INT: case VT_BOOL: return sp + 4;
    case VT_STRING:
        RefString_Free(VMStr_Take(VM_Load<uint32_t>(sp)));
        return sp + 4;
    case VT_VARIABLE: {
        RValue v = VM_LoadValue(sp);
        if (RValue_Kind(v) == VALUE_UNSET)
            g_VMJSHooks.throwReferenceError("DoPopNull : Could not find variable");
        // The hook's answer is not used, so the item is popped either way.
        if (RValue_NeedsFree(v))
            RValue_Free(&v);
        // Overwrites the slot being given up, so that no pointer to a freed value stays behind in
        // stack memory.
        VM_StoreValue(sp, RValue_Undefined());
        return sp + 16;
    }
    default:
        return sp;
    }
}
