// Whether a script function's call may free its locals object and its
// Arguments object when it returns. Decided once per code object from its
// instructions: code that makes no function value (a function value keeps the
// locals as its scope) and never touches local slot 0 (the Arguments object)
// or an enclosing function's arguments leaves nothing that refers to either
// object. Taking the scope head does not count: the head is an instance or a
// call's this value, never a call's locals or Arguments object. Such code
// cannot see its Arguments object either, so its calls make none.
#pragma once

#include "script/code.h"

/// Decides it for the code and caches the answer in the code object.
bool JS_DecideCallObjects(CCode* code);
/// True when calls of the code free both objects at return (cached).
inline bool JS_CallObjectsFreeable(CCode* code)
{
    if (code == nullptr)
        return false;
    return code->jsCallObjectsFreeable >= 0 ? code->jsCallObjectsFreeable > 0 : JS_DecideCallObjects(code);
}
/// Decides it for every code object of the package (at load).
void JS_CheckCallObjects();
