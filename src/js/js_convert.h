// The language's conversions on the runtime's value type. Operations that may
// run script code (valueOf, toString) return a JSStatus.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"
#include "js/js_object.h"

class CInstance;

bool JS_ToBoolean(const RValue& value);
/// out becomes a real.
int JS_ToNumber(RValue* out, const RValue& value);
/// The numeric-text grammar: the whole text must match, else NaN.
double JS_TextToNumber(const char* text);
double JS_ToInteger(const RValue& value);
int JS_ToInt32(RValue* out, const RValue& value);
int JS_ToUint32(RValue* out, const RValue& value);
/// Plain double conversions (no objects): NaN and infinities give 0.
int32_t JS_DoubleToInt32(double d);
uint32_t JS_DoubleToUint32(double d);
/// out becomes a string (owned).
int JS_ToString(RValue* out, const RValue& value);
/// The property name a string value stands for. A name is a C text, so the
/// unit 0 cannot be in it as it is: the byte 0xC0 (never part of UTF-8)
/// escapes a NUL as C0 80 and itself as C0 C0, and each text names its own
/// property. The text itself when nothing needs escaping, else `buffer`'s.
const char* JS_PropertyName(const RValue& text, std::string* buffer);
/// The text a property name stands for (the escapes undone), a new string.
RValue JS_PropertyNameText(const char* name);
/// The same for a name of `length` bytes.
RValue JS_PropertyNameText(const char* name, size_t length);
/// Hint: VALUE_REAL (number), VALUE_STRING (text), anything else none.
int F_JS_ToPrimitive(RValue* out, const RValue& value, uint32_t hint);
int JS_Object_DefaultValue(QVObjectBase* object, RValue* out, uint32_t hint);
/// The text form of an object (string(), show_debug_message, arrays
/// holding it): its callable "toString" called with the object as this and
/// no arguments; true with the string it returned in out. An exception
/// thrown by it stays pending for the running code.
bool JS_ObjectToText(QVObjectBase* object, RValue* out);
/// JS_DONE with an object in out, JS_FAILED otherwise.
int F_JS_ToObject(RValue* out, const RValue& value);
bool JS_IsCallableObject(QVObjectBase* object);
bool JS_IsCallable(const RValue& value);
bool JS_IsWhiteSpace(uint32_t c);
/// The position of the first character of p that is no white space.
const char* JS_SkipWhiteSpace(const char* p);
/// Value of a digit of radix 36 in either case; 99 for any other character.
int JS_DigitValue(char c);
/// typeof text ("number", "string", ...).
const char* JS_TypeofText(const RValue& value);
void F_JS_Typeof(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
/// True for real, string, undefined, int32, int64, null and boolean.
bool JS_IsPrimitive(const RValue& value);
