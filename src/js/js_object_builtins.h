// Object and Function: constructors, Object's static functions,
// Object.prototype and Function.prototype methods; the Array constructor and
// the Number, String and Boolean functions called without new.
#pragma once

#include "core/rvalue.h"
#include "script/function_registry.h"

class CInstance;
class QVObjectBase;

BUILTIN(JS_Object_Call);
BUILTIN(JS_Object_Construct);
BUILTIN(JS_Object_prototype_toString);
BUILTIN(JS_Object_prototype_toLocaleString);
BUILTIN(JS_Object_prototype_valueOf);
BUILTIN(JS_Object_prototype_hasOwnProperty);
BUILTIN(JS_Object_prototype_isPrototypeOf);
BUILTIN(JS_Object_prototype_propertyIsEnumerable);
BUILTIN(JS_Function_prototype_toString);
BUILTIN(JS_Function_prototype_apply);
BUILTIN(JS_Function_prototype_call);
BUILTIN(JS_Array_Construct);
BUILTIN(JS_String_Call);
BUILTIN(JS_Boolean_Call);
BUILTIN(JS_Number_Call);

/// getPrototypeOf, defineProperty, keys and the other statics of Object.
void JS_Object_AddStatics(QVObjectBase* object);

/// Property descriptors: JS_DONE or JS_FAILED.
int JS_ToPropertyDescriptor(RValue* out, const RValue& source);
void JS_FromPropertyDescriptor(RValue* out, const RValue& property);
