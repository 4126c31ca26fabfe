// Type tests compare the whole kind word of their argument.
#include "builtins_test_util.h"

using namespace builtin_test;

namespace {

// Calls the type-test built-ins by name and checks that each answers 1 for its own kind and 0 for
// the others. The loop feeds them reals whose kind word was overwritten, while strings and arrays
// are built as proper values. The last test adds mark bits to a real and also calls with no
// argument.
class TypeBuiltins : public BuiltinTest {};

RValue OfKind(uint32_t kind)
{
    RValue v = RValue_Real(0);
    v.kind = kind;
    return v;
}

}  // namespace

TEST_F(TypeBuiltins, EachTestMatchesExactlyItsKind)
{
    const struct {
        const char* name;
        uint32_t kind;
    } tests[] = {
        {"is_real", VALUE_REAL}, {"is_string", VALUE_STRING}, {"is_array", VALUE_ARRAY}, {"is_ptr", VALUE_PTR},
        {"is_vec3", VALUE_VEC3}, {"is_undefined", VALUE_UNDEFINED}, {"is_int32", VALUE_INT32},
        {"is_vec4", VALUE_VEC4}, {"is_matrix", VALUE_MATRIX}, {"is_int64", VALUE_INT64}, {"is_bool", VALUE_BOOL},
    };
    // Strings and arrays are left out, so is_string and is_array must answer 0 all through the
    // loop and get their positive cases after it. No entry in tests matches object, null or unset.
    const uint32_t kinds[] = {VALUE_REAL, VALUE_PTR, VALUE_VEC3, VALUE_UNDEFINED, VALUE_OBJECT, VALUE_INT32,
                              VALUE_VEC4, VALUE_MATRIX, VALUE_INT64, VALUE_NULL, VALUE_BOOL, VALUE_UNSET};
    for (const auto& t : tests) {
        for (uint32_t kind : kinds) {
            RValue v = OfKind(kind);
            RValue r = CallWith(t.name, &v, 1);
            EXPECT_EQ(r.val, kind == t.kind ? 1.0 : 0.0) << t.name << " of kind " << kind;
        }
    }
    EXPECT_EQ(CallReal("is_string", {Str("x")}), 1);
    EXPECT_EQ(CallReal("is_string", {Num(1)}), 0);
    RValue array = RValue_Real(0);
    RValue one = RValue_Real(1);
    RValue_Set(&array, &one, 0);
    EXPECT_EQ(CallWith("is_array", &array, 1).val, 1);
    RValue_Clear(&array);
}

TEST_F(TypeBuiltins, MarkedRealsAreNotReal)
{
    for (uint32_t mark : {KIND_MARK_DS_MAP, KIND_MARK_DS_LIST}) {
        RValue v = RValue_Real(3);
        // The payload stays 3 and only the kind word changes, which is enough for is_real to
        // answer 0.
        v.kind |= mark;
        EXPECT_EQ(CallWith("is_real", &v, 1).val, 0) << mark;
    }
    EXPECT_EQ(CallReal("is_undefined", {}), 1) << "a missing argument reads as undefined";
}
