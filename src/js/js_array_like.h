// The receiver of Array.prototype's generic methods: any object with a
// "length", its elements read and written through their decimal names
// (strings, Arguments objects and plain objects alike). An Array reads its
// element store directly, with the same answers and no name per element.
#pragma once

#include <cstdint>

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

/// "length" by ToUint32 (missing, undefined and null are 0); false when an
/// exception is now pending.
bool JS_ArrayLikeLength(QVObjectBase* o, uint32_t* n);
/// The same, refusing (RangeError) a length no array can have: methods that
/// walk every index cannot be held in a loop of four billion steps.
bool JS_WalkableLength(QVObjectBase* o, uint32_t* n);

/// Element access by index through the decimal member names. The writes
/// answer false when an exception is now pending (a setter threw, or the
/// write was refused: TypeError, but not on a String object or a function).
void JS_GetIndex(QVObjectBase* o, int64_t i, RValue* out);
bool JS_HasIndex(QVObjectBase* o, int64_t i);
bool JS_PutIndex(QVObjectBase* o, int64_t i, const RValue& v);
bool JS_DeleteIndex(QVObjectBase* o, int64_t i);
bool JS_PutLength(QVObjectBase* o, double n);

/// An Array's element store, which the generic methods may use in place of
/// the names; null for any other object (an Arguments object's "length" is
/// a property of its own, not its store's count).
QVObjectBase* JS_ArrayStoreOf(QVObjectBase* o);
/// JS_ArrayStoreOf when no element is an accessor, else null: the methods
/// that move slots directly take such an array through its names, so its
/// getters and setters run.
QVObjectBase* JS_PlainArrayStoreOf(QVObjectBase* o);

/// The receiver as an object with its length read once.
struct ArrayLike {
    QVObjectBase* object = nullptr;
    QVObjectBase* store = nullptr;  // JS_ArrayStoreOf(object)
    uint32_t length = 0;

    /// ToObject of the receiver (none: TypeError "NoMessage") and its walkable
    /// length; false when an exception is now pending.
    bool Open(CInstance* self);
    /// Element k when it is present (a counted copy in out, which the caller
    /// releases): a store's slot below its current count that is no hole, or
    /// a property the object has. False when absent or when reading it threw
    /// (JS_ExceptionUnwinding tells).
    bool Get(int64_t k, RValue* out) const;
};
