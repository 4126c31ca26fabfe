// Number, String and Boolean objects: the wrappers ToObject makes and the
// constructors' [[Construct]].
#pragma once

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

extern QVObjectBase* g_JSNumberPrototype;
extern QVObjectBase* g_JSStringPrototype;
extern QVObjectBase* g_JSBooleanPrototype;

/// A new wrapper of class "Number", "String" or "Boolean" around the value.
QVObjectBase* JS_NewWrapper(const char* className, const RValue& primitive);

void JS_Number_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_String_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Boolean_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
