// json_encode and json_decode over the shared JSON conversions.
#include <cstdio>

#include "core/json/json_convert.h"
#include "script/builtin_args.h"
#include "script/builtins/file_builtins.h"

BUILTIN(F_JsonEncode)
{
    BuiltinReader<1> a(argc, args);
    FileFn_SetString(result, DsMap_ToJsonText(a.I(0)));
}

BUILTIN(F_JsonDecode)
{
    BuiltinReader<1> a(argc, args);
    const RValue* arg = a.Value(0);
    const char* text = RValue_Kind(*arg) == VALUE_STRING ? RValue_GetString(arg) : nullptr;
    if (text != nullptr) {
        result->val = Json_DecodeText(text);
        return;
    }
    // A number becomes the string member "default" with two decimals.
    char formatted[400];
    std::snprintf(formatted, sizeof formatted, "{ \"default\" : \"%.2f\" }", a.R(0));
    result->val = Json_DecodeText(formatted);
}
