// Small pieces the standard objects' methods share: number arguments,
// results, receivers and text conversions of the methods.
#pragma once

#include <cstdint>
#include <string>

#include "core/rvalue.h"
#include "js/js_object.h"

class ArgReader;
class CInstance;
class TextBuffer;

/// Longest text a method builds (bytes); longer results raise RangeError
/// "Invalid string length" instead of using up the machine's memory.
constexpr size_t JS_STRING_LENGTH_MAX = size_t(1) << 28;

/// Replaces the native's result.
void JS_SetResult(RValue* result, const RValue& value);
/// A new string value of the bytes (NUL bytes inside included).
RValue JS_TextValue(const std::string& text);
/// Replaces the native's result with a new string of the bytes.
void JS_SetResultText(RValue* result, const std::string& text);
/// The buffer's text as the result (the buffer is empty afterwards).
void JS_SetResultFromBuffer(RValue* result, TextBuffer* text);
/// The text of the value (JS_ToString); JSStatus.
int JS_ToText(const RValue& value, std::string* out);
/// The receiver as an object; TypeError "NoMessage" when there is none
/// (call and apply give a library method none for undefined and null).
QVObjectBase* JS_ThisObject(CInstance* self);
/// The text of the receiver taken as an object value, or of the text a
/// method was called on without a wrapper (JS_TakeTextThis); TypeError
/// "NoMessage" when there is none. False when an exception is now pending.
bool JS_ThisText(CInstance* self, std::string* out);
/// A method of String.prototype called on a string value gets no wrapper
/// object: its receiver (self) is null and the text waits here until the
/// method takes it, first thing, with JS_TakeTextThis (a copy, references
/// taken; false when none waits). The caller keeps the text alive for the
/// call and clears what was not taken.
void JS_SetTextThis(const RValue& text);
bool JS_TakeTextThis(RValue* out);
/// False (and RangeError "Invalid string length") for a text longer than the
/// maximum.
bool JS_TextLengthOk(size_t bytes);
/// Makes a native function and stores it on the object.
void JS_AddMethod(QVObjectBase* object, const char* name, JSNative native, int32_t length,
                  int32_t flags = JS_ATTR_BUILTIN);
/// The number value of argument i through JS_ToNumber; TypeError "NoMessage"
/// on a failed conversion. False when an exception is now pending.
bool JS_ArgNumber(const ArgReader& args, int i, double* out);
/// The language's conversions of argument i as the standard methods read
/// positions, lengths and texts: ToInteger (NaN 0, infinities kept),
/// ToUint32 and ToString, so undefined, null, texts and objects convert as
/// they do in expressions. A kind the language does not have (a pointer from
/// a built-in) goes through the reader's checked rule and its message. False
/// when an exception is now pending.
bool JS_ArgInteger(const ArgReader& args, int i, double* out);
bool JS_ArgUint32(const ArgReader& args, int i, uint32_t* out);
bool JS_ArgText(const ArgReader& args, int i, std::string* out);
/// A constructor function: the native call, "[[Construct]]", the prototype
/// in slot 0 (flags 6), the prototype's "constructor" (with the flags) and
/// the global member (flags 0).
QVObjectBase* JS_MakeConstructor(QVObjectBase* global, const char* name, JSNative call, JSNative construct,
                                 QVObjectBase* prototype, int32_t length, int32_t constructorFlags);
