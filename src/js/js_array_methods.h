// Array.prototype: the generic methods that work through "length" and the
// decimal member names (join, push, pop, shift, reverse, slice, splice,
// concat, toString, toLocaleString, unshift), and those of
// js_array_iteration.cpp (searching, callbacks) and js_array_sort.cpp, which
// are generic too and work on an Array's element store directly.
#pragma once

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

/// Adds every method to Array.prototype and isArray to the constructor.
void JS_AddArrayMethods(QVObjectBase* prototype, QVObjectBase* constructor);
/// sort, indexOf, lastIndexOf and the callback methods.
void JS_AddArrayStoreMethods(QVObjectBase* prototype);
/// Array.prototype.sort (js_array_sort.cpp).
void JS_Array_prototype_sort(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
