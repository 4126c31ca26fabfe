// Type tests: each compares the whole kind word of its argument, so a real
// that carries a data-structure mark is not reported as a real.
#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"

namespace {

void KindIs(RValue* result, int argc, RValue* args, uint32_t kind)
{
    BuiltinArgs<1> a(argc, args);
    result->val = a.get()[0].kind == kind ? 1.0 : 0.0;
}

}  // namespace

void F_IsReal(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_REAL); }
void F_IsString(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_STRING); }
void F_IsArray(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_ARRAY); }
void F_IsPtr(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_PTR); }
void F_IsVec3(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_VEC3); }
void F_IsUndefined(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_UNDEFINED); }
void F_IsInt32(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_INT32); }
void F_IsVec4(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_VEC4); }
void F_IsMatrix(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_MATRIX); }
void F_IsInt64(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_INT64); }
void F_IsBool(RValue* result, CInstance*, CInstance*, int argc, RValue* args) { KindIs(result, argc, args, VALUE_BOOL); }
