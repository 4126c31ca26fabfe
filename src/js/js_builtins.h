// The built-ins through which compiled JavaScript-mode code reaches the
// runtime ("@@typeof@@", "@@new@@", "@@throw@@", ...) and the test-harness
// failures. They are registered for every game; outside JavaScript mode a
// call is a built-in error.
#pragma once

#include "core/rvalue.h"

class CInstance;

/// Registers the 23 built-ins (last in the platform family).
void JS_RegisterBuiltins();
/// True for the built-in variables that behave as globals (exact names).
bool JS_IsBuiltinVariableName(const char* name);

void F_JS_This(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_Other(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_GlobalScope(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_NewCVLArray(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_NewArray(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_NewObject(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_NewProperty(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_JS_Delete(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_TestFailed(RValue* result, CInstance* self, CInstance* other, int argc, RValue* args);
