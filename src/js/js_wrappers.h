// Number, String and Boolean objects: the wrappers ToObject makes and the
// constructors' [[Construct]].
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;
class C_UTF16String;

extern QVObjectBase* g_JSNumberPrototype;
extern QVObjectBase* g_JSStringPrototype;
extern QVObjectBase* g_JSBooleanPrototype;

/// The number of index names a String object enumerates (its UTF-16
/// length: each index is an undefined placeholder with flags 7 unless a
/// property of that name is stored), -1 for any other object.
int32_t JS_StringIndexCount(QVObjectBase* object);

/// A String object's UTF-16 copy of its text (the object owns it), or null
/// for any other object.
const C_UTF16String* JS_StringUnits(QVObjectBase* object);

/// Dense slot 0 of the object (flags 6) becomes a new object whose
/// "constructor" is the object itself.
void JS_AttachConstructorHolder(QVObjectBase* object);

/// A new wrapper of class "Number", "String" or "Boolean" around the value
/// (a String object keeps the UTF-16 copy of its text).
QVObjectBase* JS_NewWrapper(const char* className, const RValue& primitive);
/// The String object ToObject makes for a text: made for one member access
/// or call, it keeps no UTF-16 copy (the methods decode what they need, and
/// no copy waits in the garbage for the collector).
QVObjectBase* JS_WrapText(const RValue& text);

void JS_Number_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_String_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void JS_Boolean_Construct(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
