// Number, String and Boolean wrapper objects from ToObject and their [[Construct]].
#include "js/js_wrappers.h"

#include <cmath>
#include <cstring>
#include <string>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"
#include "js/js_utf16.h"
#include "script/builtin_args.h"
#include "script/object_base.h"
#include "script/variable_list.h"

QVObjectBase* g_JSNumberPrototype = nullptr;
QVObjectBase* g_JSStringPrototype = nullptr;
QVObjectBase* g_JSBooleanPrototype = nullptr;

namespace {

// A String object's own properties: its named entries, then its indices.
// Only canonical non-negative decimal names are indices; an index at or past
// the length is not an own property.
void StringGetOwnProperty(QVObjectBase* object, RValue* out, const char* name)
{
    JS_GetOwnPropertyDefault(object, out, name);
    uint32_t kind = RValue_Kind(*out);
    if ((kind != VALUE_UNSET && kind != VALUE_UNDEFINED) || JS_ExceptionUnwinding())
        return;
    JS_Release(out);
    // the decimal text of a number's magnitude starts with a digit or "Infinity"
    if ((name[0] < '0' || name[0] > '9') && name[0] != 'I')
        return;
    RValue nameValue = RValue_String(name);
    double i = JS_ToInteger(nameValue);
    JS_Release(&nameValue);
    RValue canonical = RValue_Unset();
    JS_ToString(&canonical, RValue_Real(std::fabs(i)));
    const char* text = RValue_GetString(&canonical);
    bool isIndex = text != nullptr && std::strcmp(text, name) == 0;
    JS_Release(&canonical);
    if (!isIndex)
        return;
    const C_UTF16String* units = JS_StringUnits(object);
    int32_t length = JS_StringIndexCount(object);
    if (i >= static_cast<double>(length))
        return;  // past the text there is no own index
    char16_t unit = 0;
    if (units != nullptr) {
        unit = units->At(i);
    } else {
        RValue* primitive = object->Internal(INTERNAL_PRIMITIVE_VALUE);
        const char* text = primitive != nullptr ? RValue_GetString(primitive) : nullptr;
        if (text != nullptr)
            JS_CodeUnitAt(text, static_cast<size_t>(primitive->pRefString->length), static_cast<size_t>(i), &unit);
    }
    JS_UnitsToValue(out, &unit, 1);
    out->flags = JS_ENUMERABLE;
}

// A String object's members: the UTF-16 copy of its text when it keeps one
// (owned: freed with the object), the own-property hook and "length". Its
// index names enumerate as placeholders without a stored entry each (see
// JS_StringIndexCount), so wrapping a long text costs no per-unit entries.
void InitStringObject(QVObjectBase* o, const RValue& primitive, bool keepUnits)
{
    const RefString* text = RValue_Kind(primitive) == VALUE_STRING ? primitive.pRefString : nullptr;
    const char* chars = text != nullptr ? text->text : nullptr;
    size_t bytes = text != nullptr ? static_cast<size_t>(text->length) : 0;
    size_t length;
    if (keepUnits) {
        auto* units = new C_UTF16String(chars, bytes);
        length = units->Length();
        // Set in place: the internal setter never stores an owning value.
        RValue* slot = o->InternalSlot(INTERNAL_PRIMITIVE_VALUE_UTF16);
        JS_Release(slot);
        *slot = RValue_OwnedPtr(units);
    } else {
        length = C_UTF16String::CountUnits(chars, bytes);
    }
    JS_SetInternalPtr(o, "[[GetOwnProperty]]", reinterpret_cast<void*>(&StringGetOwnProperty));
    JS_SetMember(o, "length", RValue_Real(static_cast<double>(length)), 0);
}

QVObjectBase* NewWrapper(const char* className, const RValue& primitive, bool keepUnits)
{
    QVObjectBase* o = JS_NewObject();
    bool isNumber = std::strcmp(className, "Number") == 0;
    bool isString = std::strcmp(className, "String") == 0;
    QVObjectBase* prototype = isNumber ? g_JSNumberPrototype : isString ? g_JSStringPrototype : g_JSBooleanPrototype;
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(prototype != nullptr ? prototype : g_JSObjectPrototype));
    JS_SetInternalString(o, "[[Class]]", className);
    if (isNumber || isString) {
        JS_SetInternal(o, "[[PrimitiveValue]]", primitive);
    } else {
        // a Boolean keeps its value as the real 0 or 1
        JS_SetInternal(o, "[[PrimitiveValue]]", RValue_Real(primitive.val != 0.0 ? 1.0 : 0.0));
        JS_AttachConstructorHolder(o);
    }
    if (isString)
        InitStringObject(o, primitive, keepUnits);
    return o;
}

}  // namespace

const C_UTF16String* JS_StringUnits(QVObjectBase* object)
{
    RValue* v = object != nullptr ? object->Internal(INTERNAL_PRIMITIVE_VALUE_UTF16) : nullptr;
    return v != nullptr && RValue_Kind(*v) == VALUE_PTR && (v->flags & RVALUE_FLAG_OWNED) != 0
               ? static_cast<const C_UTF16String*>(v->ptr) : nullptr;
}

int32_t JS_StringIndexCount(QVObjectBase* object)
{
    if (object == nullptr || !JS_HasClass(object, "String") || object->Internal(INTERNAL_PRIMITIVE_VALUE) == nullptr)
        return -1;
    if (const C_UTF16String* units = JS_StringUnits(object))
        return static_cast<int32_t>(units->Length());
    RValue* length = object->FindNamed("length");
    return length != nullptr && RValue_Kind(*length) == VALUE_REAL ? static_cast<int32_t>(length->val) : -1;
}

void JS_AttachConstructorHolder(QVObjectBase* object)
{
    QVObjectBase* holder = JS_NewObject();
    JS_SetMember(holder, "constructor", JS_ObjectValue(object), JS_ATTR_BUILTIN);
    object->EnsureSlots(1);
    *object->GetSlotDirect(0) = JS_ObjectValue(holder);
    object->GetSlotDirect(0)->flags = JS_ATTR_BUILTIN;
}

QVObjectBase* JS_NewWrapper(const char* className, const RValue& primitive)
{
    return NewWrapper(className, primitive, true);
}

QVObjectBase* JS_WrapText(const RValue& text) { return NewWrapper("String", text, false); }

void JS_Number_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    // a conversion that fails without raising keeps the value it left
    RValue n = RValue_Real(0.0);
    if (argc > 0 && JS_ToNumber(&n, *BuiltinReader<1>(argc, args).V(0)) == JS_PENDING)
        return;
    *result = JS_ObjectValue(JS_NewWrapper("Number", n));
}

void JS_String_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue s = RValue_String("");
    if (argc > 0) {
        JS_Release(&s);
        int status = JS_ToString(&s, *BuiltinReader<1>(argc, args).V(0));
        if (status == JS_FAILED)
            JS_ThrowTypeError("Could not convert argument to a string in new String");
        if (status != JS_DONE)
            return;
    }
    *result = JS_ObjectValue(JS_NewWrapper("String", s));
    JS_Release(&s);
}

void JS_Boolean_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = JS_ObjectValue(JS_NewWrapper("Boolean", RValue_Bool(argc > 0 && JS_ToBoolean(*BuiltinReader<1>(argc, args).V(0)))));
}
