// Type tests: each compares the whole kind word of its argument, so a real
// that carries a data-structure mark is not reported as a real.
#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"

namespace {

void KindIs(RValue* result, int argc, RValue* args, uint32_t kind)
{
    BuiltinReader<1> a(argc, args);
    result->val = (*a.Value(0)).kind == kind ? 1.0 : 0.0;
}

}  // namespace

BUILTIN(F_IsReal) { KindIs(result, argc, args, VALUE_REAL); }
BUILTIN(F_IsString) { KindIs(result, argc, args, VALUE_STRING); }
BUILTIN(F_IsArray) { KindIs(result, argc, args, VALUE_ARRAY); }
BUILTIN(F_IsPtr) { KindIs(result, argc, args, VALUE_PTR); }
BUILTIN(F_IsVec3) { KindIs(result, argc, args, VALUE_VEC3); }
BUILTIN(F_IsUndefined) { KindIs(result, argc, args, VALUE_UNDEFINED); }
BUILTIN(F_IsInt32) { KindIs(result, argc, args, VALUE_INT32); }
BUILTIN(F_IsVec4) { KindIs(result, argc, args, VALUE_VEC4); }
BUILTIN(F_IsMatrix) { KindIs(result, argc, args, VALUE_MATRIX); }
BUILTIN(F_IsInt64) { KindIs(result, argc, args, VALUE_INT64); }
BUILTIN(F_IsBool) { KindIs(result, argc, args, VALUE_BOOL); }
