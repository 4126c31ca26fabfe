// String.prototype's methods and String.fromCharCode: index-based methods
// count UTF-16 units of the UTF-8 text; split, replace, concat and
// localeCompare work on its bytes.
#pragma once

class QVObjectBase;

/// Adds the methods to String.prototype and fromCharCode to the constructor.
void JS_AddStringMethods(QVObjectBase* prototype, QVObjectBase* constructor);
