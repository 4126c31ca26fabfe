// Arrays and Arguments objects: the elements live in an element store (a
// plain object in dense slot 1) whose slots are the elements in index order;
// its slot count is the length. Lengths are bounded: above
// JS_ARRAY_LENGTH_MAX a store refuses to grow and scripts get the
// RangeError "Invalid array length".
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class QVObjectBase;

/// Most elements one array or Arguments object may hold (16M: 256 MB).
constexpr int32_t JS_ARRAY_LENGTH_MAX = 1 << 24;

/// A new Array object of `length` holes (null and a RangeError when the
/// length is too big).
QVObjectBase* JS_NewArrayObject(int32_t length);
/// A new Array object holding copies of the values (flags 7), or null.
QVObjectBase* JS_NewArrayOf(int32_t count, const RValue* values);
/// The element store of an Array or Arguments object, or null.
QVObjectBase* JS_ElementStore(QVObjectBase* object);
/// Writes one element (flags 7), growing the store; false for a negative or
/// too big index (the caller reports it).
bool JS_ArrayStoreElement(QVObjectBase* store, int64_t index, const RValue& value);
/// Whether an element of the store is an accessor (defined with a getter or
/// setter): such an element is read and written by name, so its functions
/// run with this = the array.
bool JS_IsAccessorElement(const QVObjectBase* store, int64_t index);
bool JS_StoreHasAccessor(const QVObjectBase* store);
/// A store by name to an accessor element of an array or Arguments object:
/// its setter runs with this = the object (without a setter nothing is
/// stored). False when the name is no accessor element.
bool JS_ArrayPutAccessorElement(QVObjectBase* object, const char* name, const RValue& value);
/// Sets the length: shorter drops elements, longer adds holes. False (and a
/// RangeError) for a length that is not a valid array length.
bool JS_ArraySetLength(QVObjectBase* array, double length);

/// Member access by key value (computed members, o[k]): a number key that
/// is an array index addresses an array's elements; any other key is the
/// property named by its text (ToString: -1 is "-1", 1e21 "1e+21"), read
/// with [[Get]] and written with [[Put]]. Get: true when something was
/// found (an array index always is). Put: false when nothing was stored (a
/// refused index throws RangeError, a key whose conversion threw).
bool JS_GetMember(const RValue& object, const RValue& key, RValue* out);
bool JS_PutMember(const RValue& object, const RValue& key, const RValue& value);

void JS_ArrayGetOwnProperty(QVObjectBase* array, RValue* out, const char* name);
int JS_ArrayDefineOwnProperty(QVObjectBase* array, const char* name, const RValue* desc, bool throwFlag);
void JS_ArgumentsGetOwnProperty(QVObjectBase* arguments, RValue* out, const char* name);
int JS_ArgumentsDefineOwnProperty(QVObjectBase* arguments, const char* name, const RValue* desc, bool throwFlag);
void JS_CreateArgumentsObject(RValue* out, QVObjectBase* callee, int32_t argc, const RValue* args, bool omitCallee);

/// The index of a property name that is the decimal text of an array index
/// (ASCII digits without a leading zero), or -1; "", "01" and digits above
/// the largest array index (4294967294) are ordinary names.
int64_t JS_NumericNameIndex(const char* name);
