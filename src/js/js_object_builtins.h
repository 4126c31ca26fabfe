// Object and Function: constructors, Object's static functions,
// Object.prototype and Function.prototype methods; the Array constructor and
// the Number, String and Boolean functions called without new.
#pragma once

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

#define KINET_JS_NATIVE(name) void name(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args)
KINET_JS_NATIVE(JS_Object_Call);
KINET_JS_NATIVE(JS_Object_Construct);
KINET_JS_NATIVE(JS_Object_prototype_toString);
KINET_JS_NATIVE(JS_Object_prototype_toLocaleString);
KINET_JS_NATIVE(JS_Object_prototype_valueOf);
KINET_JS_NATIVE(JS_Object_prototype_hasOwnProperty);
KINET_JS_NATIVE(JS_Object_prototype_isPrototypeOf);
KINET_JS_NATIVE(JS_Object_prototype_propertyIsEnumerable);
KINET_JS_NATIVE(JS_Function_prototype_toString);
KINET_JS_NATIVE(JS_Function_prototype_apply);
KINET_JS_NATIVE(JS_Function_prototype_call);
KINET_JS_NATIVE(JS_Array_Construct);
KINET_JS_NATIVE(JS_String_Call);
KINET_JS_NATIVE(JS_Boolean_Call);
KINET_JS_NATIVE(JS_Number_Call);
#undef KINET_JS_NATIVE

/// getPrototypeOf, defineProperty, keys and the other statics of Object.
void JS_Object_AddStatics(QVObjectBase* object);

/// Property descriptors: JS_DONE or JS_FAILED.
int JS_ToPropertyDescriptor(RValue* out, const RValue& source);
void JS_FromPropertyDescriptor(RValue* out, const RValue& property);
