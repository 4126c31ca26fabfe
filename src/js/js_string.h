// String.prototype's methods and String.fromCharCode: index-based methods
// count UTF-16 units of the UTF-8 text; split, replace, concat and
// localeCompare work on its bytes.
#pragma once

#include "js/js_object.h"

class QVObjectBase;

/// Adds the methods to String.prototype and fromCharCode to the constructor.
void JS_AddStringMethods(QVObjectBase* prototype, QVObjectBase* constructor);
/// True for a method of String.prototype that takes a string value as its
/// receiver without a wrapper object (JS_TakeTextThis, js_library.h).
bool JS_IsTextMethod(JSNative native);
/// Drops the UTF-16 copies kept of the texts such methods ran on.
void JS_ForgetTextUnits();
