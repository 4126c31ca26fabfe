// variable_global_exists/get/set and variable_local_exists/get/set with
// their one- and two-dimensional array forms, by variable name.
#include "script/builtins/variable_name_builtins.h"

#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/function_registry.h"
#include "script/object_base.h"
#include "script/opcodes.h"
#include "script/variable_access.h"
#include "script/variable_names.h"
#include "script/variable_scope.h"

namespace {

// Reads, writes and tests variables whose names arrive as text in argument 0. Three templates,
// fixed by scope and number of array indexes, turn the name into an id and then go through
// GetGlobal or SetGlobal, or through the self instance for the local forms. A negative id or a
// refused index ends F_Get and F_Set before result or variable is touched. The table at the end
// binds each script name to one instantiation.
constexpr int32_t ARRAY_LIMIT = 32000;

// Element index of the array forms: i, or i * 32000 + j; false (after the
// report) when an index is 32000 or more.
bool ElementIndex(int argc, RValue* args, int dims, int32_t* index)
{
    BuiltinReader<3> a(argc, args);
    *index = VM_NO_INDEX;
    // With no dimensions the index stays VM_NO_INDEX and no further argument is read, since
    // argument 1 of the plain set form is the value.
    if (dims == 0)
        return true;
    int32_t i = a.OptI(1, 0);
    int32_t j = dims == 2 ? a.OptI(2, 0) : 0;
    // Indexes 2 and 5 give 2 * 32000 + 5 = 64005. The upper limit on j keeps it from running into
    // the next row, and the largest pair, 31999 and 31999, gives 1023999999, which still fits
    // int32_t.
    if (i >= ARRAY_LIMIT || j >= ARRAY_LIMIT) {
        Error_Report("Array index >= 32000", false);
        return false;
    }
    *index = dims == 2 ? i * ARRAY_LIMIT + j : i;
    return true;
}

int32_t NameId(RValue* args, int argc, int32_t scope)
{
    const char* name = BuiltinReader<1>(argc, args).OptS(0, nullptr);
    return name != nullptr ? Variable_LookupInScope(name, scope) : -1;
}

// A built-in variable named in the global forms is read and written through
// its accessors, with no instance (instance variables refuse); other ids are
// global slots.
bool GetGlobal(int32_t id, int32_t index, RValue* out)
{
    if (id < VARIABLE_BUILTIN_LIMIT)
        return Variable_GetValue(nullptr, id, index, out);
    return Variable_GetGlobal(id, index, out);
}

void SetGlobal(int32_t id, int32_t index, RValue* value)
{
    if (id < VARIABLE_BUILTIN_LIMIT)
        Variable_SetValue(nullptr, id, index, value);
    else
        Variable_SetGlobal(id, index, value);
}

template <bool Global, int Dims>
BUILTIN(F_Get)
{
    int32_t index;
    int32_t id = NameId(args, argc, Global ? SCOPE_GLOBAL : SCOPE_SELF);
    // The name is resolved first, so an unknown one returns without an index report.
    if (id < 0 || !ElementIndex(argc, args, Dims, &index))
        return;
    RValue_Clear(result);
    if (Global)
        GetGlobal(id, index, result);
    else if (Instance_IfInstance(self) != nullptr)
        Variable_GetValue(self, id, index, result);
}

template <bool Global, int Dims>
BUILTIN(F_Set)
{
    int32_t index;
    int32_t id = NameId(args, argc, Global ? SCOPE_GLOBAL : SCOPE_SELF);
    // A set call carries the name, Dims indexes and the value: with Dims 2 that is four arguments,
    // the value at position 3. The count is tested before ElementIndex, so a short call ends
    // without an index report.
    if (id < 0 || argc < Dims + 2 || !ElementIndex(argc, args, Dims, &index))
        return;
    BuiltinReader<Dims + 2> a(argc, args);
    RValue* value = a.Value(Dims + 1);
    if (Global)
        SetGlobal(id, index, value);
    else if (Instance_IfInstance(self) != nullptr)
        Variable_SetValue(self, id, index, value);
}

template <bool Global>
BUILTIN(F_Exists)
{
    int32_t id = -1;
    const char* name = BuiltinReader<1>(argc, args).OptS(0, nullptr);
    if (name != nullptr)
        id = Variable_FindInScope(name, Global ? SCOPE_GLOBAL : SCOPE_SELF);
    RValue temp = RValue_Undefined();
    bool found = false;
    if (id >= 0) {
        if (Global)
            found = GetGlobal(id, VM_NO_INDEX, &temp);
        else if (Instance_IfInstance(self) != nullptr)
            found = Variable_GetValue(self, id, VM_NO_INDEX, &temp);
    }
    // A read can succeed and still deliver VALUE_UNSET, which counts as not existing. The kind has
    // to be tested before temp is cleared.
    found = found && temp.kind != VALUE_UNSET;
    RValue_Clear(&temp);
    RValue_Clear(result);
    *result = RValue_Real(found ? 1 : 0);
}

}  // namespace

const BuiltinRegistration kVariableFunctions[] = {
    {"variable_global_exists", F_Exists<true>, 1, 1},
    {"variable_global_get", F_Get<true, 0>, 1, 1},
    {"variable_global_array_get", F_Get<true, 1>, 2, 1},
    {"variable_global_array2_get", F_Get<true, 2>, 3, 1},
    {"variable_global_set", F_Set<true, 0>, 2, 1},
    {"variable_global_array_set", F_Set<true, 1>, 3, 1},
    {"variable_global_array2_set", F_Set<true, 2>, 4, 1},
    {"variable_local_exists", F_Exists<false>, 1, 1},
    {"variable_local_get", F_Get<false, 0>, 1, 1},
    {"variable_local_array_get", F_Get<false, 1>, 2, 1},
    {"variable_local_array2_get", F_Get<false, 2>, 3, 1},
    {"variable_local_set", F_Set<false, 0>, 2, 1},
    {"variable_local_array_set", F_Set<false, 1>, 3, 1},
    {"variable_local_array2_set", F_Set<false, 2>, 4, 1},
};

void VariableName_RegisterFunctions() { Function_AddTable(kVariableFunctions); }
