// Strict and loose equality, less-than and instanceof.
#pragma once

#include "core/rvalue.h"

class CInstance;
class QVObjectBase;

bool JS_StrictEquals(const RValue& a, const RValue& b);
/// out becomes the real 1 or 0; JSStatus.
int JS_Equals(RValue* out, const RValue& a, const RValue& b);
/// out becomes the real 1 or 0, or undefined when either side is NaN.
int JS_LessThan(RValue* out, const RValue& x, const RValue& y, bool leftFirst);
/// 0 false, 1 true, 2 the function's prototype is not an object.
int JS_Function_HasInstance(QVObjectBase* function, const RValue& value);
/// The "[[HasInstance]]" entry of function objects.
int JS_Function_HasInstanceHook(QVObjectBase* function, const RValue* value);
void F_JS_Instanceof(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
