// Argument, receiver, result and text helpers the standard objects' methods share.
#include "js/js_library.h"

#include <cmath>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_text_buffer.h"
#include "script/builtin_args.h"
#include "script/object_base.h"

// Converts arguments and receivers, stores results and wires up constructors for the standard
// objects' native methods. Values of the language go through JS_ToNumber or JS_ToString: JS_FAILED
// becomes a TypeError here, and any other status but JS_DONE just gives false, so a method must
// return at once on false. A string receiver travels through the one static s_textThis, set before
// the call and taken by JS_TakeTextThis, which JS_ThisText tries first when self is null. Results
// go through JS_SetResult, which releases the value it replaces.
void JS_SetResult(RValue* result, const RValue& value)
{
    RValue old = *result;
    *result = value;
    // Released only once the new value is in place, so *result never holds a value already let go.
    JS_Release(&old);
}

RValue JS_TextValue(const std::string& text)
{
    // The length goes along, so NUL bytes stay in the text. It is narrowed to 32 bits; a text
    // JS_TextLengthOk accepts, at most 2^28 bytes, fits.
    return RValue_StringRecord(RefString_Concat(text.data(), static_cast<int32_t>(text.size()), nullptr, 0));
}

void JS_SetResultText(RValue* result, const std::string& text)
{
    JS_SetResult(result, JS_TextValue(text));
}

void JS_SetResultFromBuffer(RValue* result, TextBuffer* text)
{
    RValue v = RValue_Unset();
    text->MoveToValue(&v);
    JS_SetResult(result, v);
}

int JS_ToText(const RValue& value, std::string* out)
{
    RValue s = RValue_Unset();
    int status = JS_ToString(&s, value);
    // On any status but JS_DONE *out keeps what it held, and this function raises nothing itself;
    // its callers turn JS_FAILED into a TypeError.
    if (status == JS_DONE) {
        const char* text = RValue_GetString(&s);
        if (text != nullptr)
            out->assign(text, static_cast<size_t>(s.pRefString->length));  // NUL bytes inside too
        else
            out->clear();
    }
    JS_Release(&s);
    return status;
}

namespace {
RValue s_textThis = RValue_Unset();  // not owned: the caller holds the text
}  // namespace

void JS_SetTextThis(const RValue& text) { s_textThis = text; }

bool JS_TakeTextThis(RValue* out)
{
    // The kind doubles as the mark that a text waits: resetting it to unset below makes a second
    // take, such as one from a nested call, answer false.
    if (RValue_Kind(s_textThis) != VALUE_STRING)
        return false;
    JS_CopyValue(out, s_textThis);
    s_textThis = RValue_Unset();
    return true;
}

QVObjectBase* JS_ThisObject(CInstance* self)
{
    QVObjectBase* o = JS_SelfObject(self);
    if (o == nullptr)
        JS_ThrowTypeError("NoMessage");
    return o;
}

bool JS_ThisText(CInstance* self, std::string* out)
{
    RValue text = RValue_Unset();
    if (self == nullptr && JS_TakeTextThis(&text)) {
        const RefString* r = text.pRefString;
        out->assign(r != nullptr ? r->text : "", r != nullptr ? static_cast<size_t>(r->length) : 0);
        JS_Release(&text);
        return true;
    }
    QVObjectBase* o = JS_SelfObject(self);
    int status = o != nullptr ? JS_ToText(JS_ObjectValue(o), out) : JS_FAILED;
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    return status == JS_DONE;
}

bool JS_TextLengthOk(size_t bytes)
{
    if (bytes <= JS_STRING_LENGTH_MAX)
        return true;
    JS_ThrowRangeError("Invalid string length");
    return false;
}

void JS_AddMethod(QVObjectBase* object, const char* name, JSNative native, int32_t length, int32_t flags)
{
    JS_SetMember(object, name, JS_ObjectValue(JS_NewBuiltinFunction(native, length, false)), flags);
}

bool JS_ArgNumber(const ArgReader& args, int i, double* out)
{
    RValue n = RValue_Unset();
    int status = JS_ToNumber(&n, *args.V(i));
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    if (status != JS_DONE)
        return false;
    *out = n.val;
    return true;
}

namespace {

// The kinds a value of the language can have. Anything else (a pointer or
// an array of the runtime's own built-ins) keeps the checked reader's rule,
// which reports it under the running method's name.
bool LanguageKind(uint32_t kind)
{
    switch (kind) {
    case VALUE_REAL: case VALUE_STRING: case VALUE_UNDEFINED: case VALUE_OBJECT:
    case VALUE_INT32: case VALUE_INT64: case VALUE_NULL: case VALUE_BOOL: return true;
    default: return false;
    }
}

// ToNumber of argument i; a kind the language does not have gets `rule`
// (one of the reader's checked rules) instead.
template <typename Rule>
bool ArgNumberOr(const ArgReader& args, int i, double* out, Rule rule)
{
    if (LanguageKind(args.Kind(i)))
        return JS_ArgNumber(args, i, out);
    *out = rule();
    // A checked rule returns a plain value even when it raises, so failure is read from the
    // pending exception; *out is already written by then.
    return !JS_ExceptionUnwinding();
}

}  // namespace

bool JS_ArgInteger(const ArgReader& args, int i, double* out)
{
    // -2.7 gives -2 and NaN gives 0; an infinity passes through, so a caller must clamp before
    // turning the result into an integer type.
    double d = 0;
    if (!ArgNumberOr(args, i, &d, [&] { return static_cast<double>(args.I64(i)); }))
        return false;
    *out = std::isnan(d) ? 0.0 : std::trunc(d);
    return true;
}

bool JS_ArgUint32(const ArgReader& args, int i, uint32_t* out)
{
    double d = 0;
    if (!ArgNumberOr(args, i, &d, [&] { return static_cast<double>(args.U32(i)); }))
        return false;
    *out = JS_DoubleToUint32(d);
    return true;
}

bool JS_ArgText(const ArgReader& args, int i, std::string* out)
{
    if (!LanguageKind(args.Kind(i))) {
        // Read as a C text, so it ends at the first NUL byte, unlike the JS_ToText path, which
        // keeps the length.
        const char* text = args.S(i);
        out->assign(text != nullptr ? text : "");
        return !JS_ExceptionUnwinding();
    }
    int status = JS_ToText(*args.V(i), out);
    if (status == JS_FAILED)
        JS_ThrowTypeError("NoMessage");
    return status == JS_DONE;
}

QVObjectBase* JS_MakeConstructor(QVObjectBase* global, const char* name, JSNative call, JSNative construct,
                                 QVObjectBase* prototype, int32_t length, int32_t constructorFlags)
{
    QVObjectBase* f = JS_NewBuiltinFunction(call, length, false);
    JS_SetInternalPtr(f, "[[Construct]]", reinterpret_cast<void*>(construct));
    f->EnsureSlots(1);
    *f->GetSlotDirect(0) = JS_ObjectValue(prototype);
    // Set after the assignment, which replaces the whole value and its flags with it.
    f->GetSlotDirect(0)->flags = JS_ATTR_BUILTIN;
    JS_SetMember(prototype, "constructor", JS_ObjectValue(f), constructorFlags);
    JS_SetMember(global, name, JS_ObjectValue(f), 0);
    return f;
}
