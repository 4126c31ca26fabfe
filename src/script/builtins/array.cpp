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
bool CheckSet(const ArgReader& a, int expected, const char* notArray, const char* badCount)
{
    if (a.Count() < 1 || !IsArray(*a.V(0))) {
        VM_BuiltinError("%s", notArray);
        return false;
    }
    if (a.Count() != expected || a.V(0)->pRefArray == nullptr) {
        VM_BuiltinError("%s", badCount);
        return false;
    }
    return true;
}

bool Set1D(const BuiltinReader<3>& a)
{
    if (!CheckSet(a, 3, "array_set :: argument 0 is not an array", "array_set :: takes 3 arguments"))
        return false;
    RValue_ArraySet(a.Value(0), a.Value(2), a.I(1));
    return true;
}

bool Set2D(const BuiltinReader<4>& a)
{
    if (!CheckSet(a, 4, "array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments"))
        return false;
    RValue_ArraySet(a.Value(0), a.Value(3), CombinedIndex(a.I(1), a.I(2)));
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
    BuiltinReader<1> a(argc, args);
    if (argc == 1 && HasRecord(*a.V(0)))
        result->val = a.V(0)->pRefArray->rowCount;
}

BUILTIN(F_ArrayGet)
{
    BuiltinReader<2> a(argc, args);
    if (!HasRecord(*a.V(0))) {
        *result = RValue_Undefined();
        return;
    }
    int32_t index = a.I(1);
    RValue element = RValue_Real(0.0);
    if (!RValue_ArrayGet(&element, a.Value(0), index)) {
        VM_BuiltinError("array_get :: Index [%d,%d] out of range [%d,%d]", g_ArrayError.row, g_ArrayError.column,
                        g_ArrayError.rowCount, g_ArrayError.rowLength);
        return;
    }
    *result = element;
}

BUILTIN(F_ArrayGet2D)
{
    BuiltinReader<3> a(argc, args);
    if (argc != 3 || !IsArray(*a.V(0)))
        return;
    ReadElement(result, a.Value(0), CombinedIndex(a.I(1), a.I(2)));
}

BUILTIN(F_ArraySet)
{
    BuiltinReader<3> a(argc, args);
    Set1D(a);
}

BUILTIN(F_ArraySetPre)
{
    BuiltinReader<3> a(argc, args);
    if (Set1D(a))
        CopyInto(result, a.V(2));
}

BUILTIN(F_ArraySetPost)
{
    BuiltinReader<3> a(argc, args);
    int32_t index = a.I(1);
    // A non-array argument is reported by the read itself.
    ReadElement(result, a.Value(0), index);
    if (HasRecord(*a.V(0)))
        RValue_ArraySet(a.Value(0), a.Value(2), index);
}

BUILTIN(F_ArraySet2D)
{
    BuiltinReader<4> a(argc, args);
    Set2D(a);
}

BUILTIN(F_ArraySet2DPre)
{
    BuiltinReader<4> a(argc, args);
    if (Set2D(a))
        CopyInto(result, a.V(3));
}

BUILTIN(F_ArraySet2DPost)
{
    BuiltinReader<4> a(argc, args);
    if (!CheckSet(a, 4, "array_set_2d :: argument 0 is not an array", "array_set_2d :: takes 4 arguments"))
        return;
    int32_t index = CombinedIndex(a.I(1), a.I(2));
    ReadElement(result, a.Value(0), index);
    RValue_ArraySet(a.Value(0), a.Value(3), index);
}
