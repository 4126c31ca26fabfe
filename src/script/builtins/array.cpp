// Array built-ins: sizes of the two-dimensional arrays held in values, and
// element reads and writes by combined index (row * 32000 + column). Writes go
// into the record argument 0 holds, which is the script variable's record.
#include <cstdint>

#include "core/error_hook.h"
#include "core/rvalue.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"

namespace {

constexpr int64_t ARRAY_ROW_STRIDE = 32000;

bool IsArray(const RValue& v) { return RValue_Kind(v) == VALUE_ARRAY; }
bool HasRecord(const RValue& v) { return IsArray(v) && v.pRefArray != nullptr; }

// Combined index of (row, column); a pair whose index would not fit an int32
// maps to a negative row, which reads as out of range and writes nothing.
int32_t CombinedIndex(int32_t row, int32_t column)
{
    int64_t index = static_cast<int64_t>(row) * ARRAY_ROW_STRIDE + column;
    if (index > INT32_MAX || index < INT32_MIN + 1)
        return -ARRAY_ROW_STRIDE;
    return static_cast<int32_t>(index);
}

// Element read that leaves the result at the real 0 when out of range.
void ReadElement(RValue* result, RValue* array, int32_t index)
{
    RValue element = RValue_Real(0.0);
    if (RValue_ArrayGet(&element, array, index)) {
        RValue_Clear(result);
        *result = element;  // the reference moves into the result
    }
}

// Checks shared by array_set and its pre form; true when the write may go ahead.
bool CheckSet(int argc, const RValue* args, int expected, const char* notArray, const char* badCount)
{
    if (argc < 1 || !IsArray(args[0])) {
        VM_BuiltinError("%s", notArray);
        return false;
    }
    if (argc != expected || args[0].pRefArray == nullptr) {
        VM_BuiltinError("%s", badCount);
        return false;
    }
    return true;
}

bool Set1D(int argc, RValue* args)
{
    BuiltinReader<2> a(argc, args);
    if (!CheckSet(argc, args, 3, "array_set :: argument 0 is not an array", "array_set :: takes 3 arguments"))
        return false;
    RValue_ArraySet(&args[0], &args[2], a.I(1));
    return true;
}

bool Set2D(int argc, RValue* args)
{
    BuiltinReader<3> a(argc, args);
    if (!CheckSet(argc, args, 4, "array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments"))
        return false;
    RValue_ArraySet(&args[0], &args[3], CombinedIndex(a.I(1), a.I(2)));
    return true;
}

void CopyInto(RValue* result, const RValue* value)
{
    RValue_Clear(result);
    RValue_Copy(result, value);
}

}  // namespace

BUILTIN(F_ArrayLength1D)
{
    BuiltinReader<1> a(argc, args);
    const RValue& v = (*a.Value(0));
    if (HasRecord(v) && v.pRefArray->rowCount > 0 && v.pRefArray->rows != nullptr)
        result->val = v.pRefArray->rows[0].length;
}

BUILTIN(F_ArrayLength2D)
{
    BuiltinReader<2> a(argc, args);
    const RValue& v = (*a.Value(0));
    if (!HasRecord(v))
        return;
    int32_t row = a.I(1);
    if (row >= 0 && row < v.pRefArray->rowCount && v.pRefArray->rows != nullptr)
        result->val = v.pRefArray->rows[row].length;
}

BUILTIN(F_ArrayHeight2D)
{
    if (argc == 1 && HasRecord(args[0]))
        result->val = args[0].pRefArray->rowCount;
}

BUILTIN(F_ArrayGet)
{
    BuiltinReader<2> a(argc, args);
    RValue* v = a.Value(0);
    if (!HasRecord(v[0])) {
        *result = RValue_Undefined();
        return;
    }
    int32_t index = a.I(1);
    RValue element = RValue_Real(0.0);
    if (!RValue_ArrayGet(&element, &v[0], index)) {
        VM_BuiltinError("array_get :: Index [%d,%d] out of range [%d,%d]", g_ArrayError.row, g_ArrayError.column,
                        g_ArrayError.rowCount, g_ArrayError.rowLength);
        return;
    }
    *result = element;
}

BUILTIN(F_ArrayGet2D)
{
    BuiltinReader<3> a(argc, args);
    if (argc != 3 || !IsArray(args[0]))
        return;
    ReadElement(result, &args[0], CombinedIndex(a.I(1), a.I(2)));
}

BUILTIN(F_ArraySet)
{
    Set1D(argc, args);
}

BUILTIN(F_ArraySetPre)
{
    if (Set1D(argc, args))
        CopyInto(result, &args[2]);
}

BUILTIN(F_ArraySetPost)
{
    BuiltinReader<3> a(argc, args);
    RValue* v = a.Value(0);
    int32_t index = a.I(1);
    // A non-array argument is reported by the read itself.
    ReadElement(result, &v[0], index);
    if (HasRecord(v[0]))
        RValue_ArraySet(&v[0], &v[2], index);
}

BUILTIN(F_ArraySet2D)
{
    Set2D(argc, args);
}

BUILTIN(F_ArraySet2DPre)
{
    if (Set2D(argc, args))
        CopyInto(result, &args[3]);
}

BUILTIN(F_ArraySet2DPost)
{
    BuiltinReader<3> a(argc, args);
    if (!CheckSet(argc, args, 4, "array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments"))
        return;
    int32_t index = CombinedIndex(a.I(1), a.I(2));
    ReadElement(result, &args[0], index);
    RValue_ArraySet(&args[0], &args[3], index);
}
