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

/// Whether a library method's this was an object. Function.prototype.call
/// and apply give a library method no object for an undefined or null this
/// and, for a primitive, the object ToObject makes of it: a method that
/// takes this without ToObject asks here.
bool JS_ThisWasObject(CInstance* self);
/// The this a method got as no object: VALUE_UNDEFINED or VALUE_NULL.
uint32_t JS_AbsentThisKind();

/// Property descriptors: JS_DONE, JS_FAILED, or JS_PENDING when reading the
/// descriptor object threw.
int JS_ToPropertyDescriptor(RValue* out, const RValue& source);
void JS_FromPropertyDescriptor(RValue* out, const RValue& property);
