#include "js/js_wrappers.h"

#include <cstring>

#include "js/js_call.h"
#include "js/js_convert.h"
#include "js/js_exception.h"
#include "js/js_object.h"

QVObjectBase* g_JSNumberPrototype = nullptr;
QVObjectBase* g_JSStringPrototype = nullptr;
QVObjectBase* g_JSBooleanPrototype = nullptr;

QVObjectBase* JS_NewWrapper(const char* className, const RValue& primitive)
{
    QVObjectBase* o = JS_NewObject();
    QVObjectBase* prototype = std::strcmp(className, "Number") == 0   ? g_JSNumberPrototype
                              : std::strcmp(className, "String") == 0 ? g_JSStringPrototype
                                                                       : g_JSBooleanPrototype;
    JS_SetInternal(o, "[[Prototype]]", JS_ObjectValue(prototype != nullptr ? prototype : g_JSObjectPrototype));
    JS_SetInternalString(o, "[[Class]]", className);
    JS_SetInternal(o, "[[PrimitiveValue]]", primitive);
    if (RValue_Kind(primitive) == VALUE_STRING) {
        const char* text = RValue_GetString(&primitive);
        int32_t units = 0;
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text != nullptr ? text : ""); *c; ++c) {
            if ((*c & 0xC0) != 0x80)
                units += (*c >= 0xF0) ? 2 : 1;
        }
        JS_SetMember(o, "length", RValue_Real(units), 0);
    }
    return o;
}

void JS_Number_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue n = RValue_Real(0.0);
    if (argc > 0 && JS_ToNumber(&n, args[0]) != JS_DONE)
        return;
    *result = JS_ObjectValue(JS_NewWrapper("Number", n));
}

void JS_String_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    RValue s = RValue_String("");
    if (argc > 0) {
        JS_Release(&s);
        if (JS_ToString(&s, args[0]) != JS_DONE)
            return;
    }
    *result = JS_ObjectValue(JS_NewWrapper("String", s));
    JS_Release(&s);
}

void JS_Boolean_Construct(RValue* result, CInstance*, CInstance*, int argc, RValue* args)
{
    *result = JS_ObjectValue(JS_NewWrapper("Boolean", RValue_Bool(argc > 0 && JS_ToBoolean(args[0]))));
}
