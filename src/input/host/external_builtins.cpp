// The external_define and external_call built-ins over native libraries in the game folder.
#include "input/host/external_builtins.h"

#include <cmath>
#include <vector>

#include "input/host/dll_call.h"
#include "base/game_header.h"
#include "script/builtin_args.h"
#include "script/constants.h"
#include "script/error_report.h"
#include "script/function_registry.h"

namespace {

// Lets scripts define, call and free functions of native libraries by turning script arguments
// into DLL_Define, DLL_Call and DLL_Free calls. A script first defines a function and gets back
// its definition index as a real, then passes that index as the first argument of a call. The
// variadic and the fixed-count built-ins differ in how they read their arguments, and both kinds
// end in the shared Define and Call helpers. Nothing is registered when the game header turns
// external calls off.
void Define(RValue* result, const char* dll, const char* name, int32_t count, const int32_t* kinds, int32_t restype)
{
    int32_t id = DLL_Define(dll, name, 0, count, kinds, restype == 1);
    // The failure is reported, and the script still receives the -1, which gives real 0 when it is
    // called later.
    if (id < 0)
        Error_Report("Error defining an external function.", false);
    *result = RValue_Real(id);
}

// external_define(dll, name, calltype, restype, argnumber, types...)
BUILTIN(F_ExternalDefine)
{
    VariadicReader<5> a(argc, args);
    // Argument 4 is the number of types, so 3 types need exactly 8 arguments. The size test comes
    // first because argument 4 must exist before it is read. Passing both also means the count is
    // not negative.
    if (argc <= 4 || argc != a.I(4) + 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    int32_t count = a.I(4);
    // Must precede the loop below, since kinds has only 16 entries.
    if (count > DLL_MAX_ARGUMENTS) {
        Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    for (int32_t i = 0; i < count; ++i)
        kinds[i] = a.I(5 + i) == 1 ? 1 : 0;
    // This tests the raw type codes and not the flags: a code of 2 passes as real with up to four
    // arguments but is refused with five.
    if (count > 4)
        for (int32_t i = 0; i < count; ++i)
            if (a.I(5 + i) != 0) {
                Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
                return;
            }
    int32_t restype = a.I(3);
    Define(result, a.S(0), a.S(1), count, kinds, restype);
}

// external_defineN(dll, name, N types, restype) for N up to 4;
// external_defineN(dll, name, restype) for 5 to 8 real arguments.
template <int N>
BUILTIN(F_ExternalDefineN)
{
    // With N = 3 the types are arguments 2 to 4 and the result type is 5; with N = 6 it is
    // argument 2.
    constexpr int restypeAt = N <= 4 ? 2 + N : 2;
    BuiltinReader<restypeAt + 1> a(argc, args);
    int32_t kinds[DLL_MAX_ARGUMENTS] = {};
    if (argc <= restypeAt)
        return;
    // Four types are rounded to the nearest whole number, so 0.6 counts as 1, a string. Above four
    // the flags stay 0, all real.
    if constexpr (N <= 4)
        for (int i = 0; i < N; ++i)
            kinds[i] = (N == 4 ? static_cast<int32_t>(std::lround(a.R(2 + i))) : a.I(2 + i)) == 1;
    Define(result, a.S(0), a.S(1), N, kinds, a.I(restypeAt));
}

void Call(RValue* result, int32_t id, int argc, RValue* args)
{
    // The call fills a local that starts as real 0, and the old result is cleared only afterwards.
    RValue value = RValue_Real(0.0);
    DLL_Call(id, argc, args, &value);
    RValue_Clear(result);
    *result = value;
}

// external_call(id, arguments...): the id rounded, at most 16 arguments.
BUILTIN(F_ExternalCall)
{
    VariadicReader<1> a(argc, args);
    if (argc < 1)
        return;
    // With 20 script arguments, 19 follow the id and the last 3 are dropped.
    int32_t count = argc - 1 > DLL_MAX_ARGUMENTS ? DLL_MAX_ARGUMENTS : argc - 1;
    Call(result, static_cast<int32_t>(std::lround(a.R(0))), count, a.Values(1, count));
}

// external_callN(id, N arguments): the id truncated.
template <int N>
BUILTIN(F_ExternalCallN)
{
    BuiltinReader<N + 1> a(argc, args);
    if (argc < N + 1)
        return;
    Call(result, a.I(0), N, a.Values(1, N));
}

BUILTIN(F_ExternalFree)
{
    BuiltinReader<1> a(argc, args);
    if (argc >= 1)
        DLL_Free(a.S(0));
}

// The first number is the argument count, or -1 for the two built-ins that check it themselves:
// external_define2 takes 5, being library, name, two types and result type.
const BuiltinRegistration kExternalFunctions[] = {
    {"external_define", F_ExternalDefine, -1, 1},       {"external_call", F_ExternalCall, -1, 1},
    {"external_free", F_ExternalFree, 1, 1},            {"external_define0", F_ExternalDefineN<0>, 3, 1},
    {"external_call0", F_ExternalCallN<0>, 1, 1},       {"external_define1", F_ExternalDefineN<1>, 4, 1},
    {"external_call1", F_ExternalCallN<1>, 2, 1},       {"external_define2", F_ExternalDefineN<2>, 5, 1},
    {"external_call2", F_ExternalCallN<2>, 3, 1},       {"external_define3", F_ExternalDefineN<3>, 6, 1},
    {"external_call3", F_ExternalCallN<3>, 4, 1},       {"external_define4", F_ExternalDefineN<4>, 7, 1},
    {"external_call4", F_ExternalCallN<4>, 5, 1},       {"external_define5", F_ExternalDefineN<5>, 3, 1},
    {"external_call5", F_ExternalCallN<5>, 6, 1},       {"external_define6", F_ExternalDefineN<6>, 3, 1},
    {"external_call6", F_ExternalCallN<6>, 7, 1},       {"external_define7", F_ExternalDefineN<7>, 3, 1},
    {"external_call7", F_ExternalCallN<7>, 8, 1},       {"external_define8", F_ExternalDefineN<8>, 3, 1},
    {"external_call8", F_ExternalCallN<8>, 9, 1},
};

}  // namespace

bool External_CallsAllowed() { return !Game_Header().externalCallsOff; }

void External_RegisterFunctions()
{
    if (!External_CallsAllowed())
        return;
    Function_AddTable(kExternalFunctions);
    // Values for the calltype argument of external_define, which F_ExternalDefine does not read.
    Constant_AddReal("dll_cdecl", 0);
    Constant_AddReal("dll_stdcall", 1);
}
