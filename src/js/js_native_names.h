// Names of the native functions of the standard objects as scripts reach
// them: "Array.prototype.slice", "Math.abs", "Error". A native runs with its
// name as the running built-in's, so the argument readers' messages say which
// method refused an argument, as they do for a built-in the game calls.
#pragma once

#include "js/js_object.h"

class CInstance;
class QVObjectBase;

/// Records the name of every native reachable from the global object: its
/// functions, the constructors with their members and prototype methods and
/// the members of its plain objects (Math, JSON). A native already named
/// keeps its first name.
void JS_NameNatives(QVObjectBase* global);
/// The recorded name of the native, or "".
const char* JS_NativeName(JSNative native);
/// Calls the native with `name` as the running built-in's, and gives the
/// caller's name back afterwards.
void JS_RunNamed(const char* name, JSNative native, RValue* result, CInstance* self, CInstance* other, int argc,
                 RValue* args);
/// JS_RunNamed under the native's recorded name.
void JS_RunNative(JSNative native, RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
