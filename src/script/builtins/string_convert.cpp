// Conversions between values, numbers and text: real, string, int64, ptr,
// fixed-width number formatting, characters from codes and codes from text.
#include <cstdio>
#include <string>

#include "core/rvalue.h"
#include "core/utf8.h"
#include "core/value_text.h"
#include "script/builtin_args.h"
#include "script/error_report.h"
#include "script/builtins/math_functions.h"
#include "script/builtins/string_text.h"

namespace {
// Largest field width and number of decimals string_format accepts.
constexpr int kStringFormatLimit = 1000;
}  // namespace

BUILTIN(F_Real)
{
    BuiltinReader<1> a(argc, args);
    result->val = RValue_ToReal(a.V(0));
}

BUILTIN(F_String)
{
    BuiltinReader<1> a(argc, args);
    char* text = RValue_TextForm(a.V(0));
    RValue_SetString(result, text != nullptr ? text : "");
    VM_Free(text);
}

BUILTIN(F_Int64)
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Int64(RValue_ToInt64(a.V(0)));
}

BUILTIN(F_Ptr)
{
    BuiltinReader<1> a(argc, args);
    *result = RValue_Ptr(reinterpret_cast<void*>(static_cast<intptr_t>(RValue_ToPtr(a.V(0)))));
}

BUILTIN(F_StringFormat)
{
    BuiltinReader<3> a(argc, args);
    if (a.Kind(0) == VALUE_STRING) {
        RValue_Clear(result);
        RValue_Copy(result, a.V(0));
        return;
    }
    double x = a.R(0);
    int64_t total = a.I(1);
    int64_t decimals = a.I(2);
    // Field width total + decimals, precision decimals; a negative precision
    // would not be a valid conversion, so it counts as none.
    int64_t width = total + decimals;
    if (decimals < 0)
        decimals = 0;
    // Wider fields or more decimals than any real needs would only build
    // huge texts: they are reported and give an empty text.
    if (width > kStringFormatLimit || width < -kStringFormatLimit || decimals > kStringFormatLimit) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "string_format : width %lld and decimals %lld must each lie within -%d to %d",
                      static_cast<long long>(width), static_cast<long long>(decimals), kStringFormatLimit,
                      kStringFormatLimit);
        Error_Report(message, false);
        Text_SetResult(result, std::string());
        return;
    }
    std::string format = "%";
    format += std::to_string(width);
    format += '.';
    format += std::to_string(decimals);
    format += 'f';
    int n = std::snprintf(nullptr, 0, format.c_str(), x);
    std::string text;
    if (n > 0) {
        text.resize(static_cast<size_t>(n));
        std::snprintf(text.data(), text.size() + 1, format.c_str(), x);
    }
    Text_SetResult(result, text);
}

BUILTIN(F_Chr)
{
    BuiltinReader<1> a(argc, args);
    int32_t code = a.I(0);
    char buffer[4] = {};
    char* w = buffer;
    if (code < 128) {
        *w++ = static_cast<char>(code & 0x7F);  // negative codes included
    } else if (code < 2048) {
        UTF8_Encode(&w, static_cast<uint16_t>(code));
    } else {
        // Always three bytes of the low 16 bits.
        uint32_t c = static_cast<uint32_t>(code) & 0xFFFF;
        *w++ = static_cast<char>(0xE0 | (c >> 12));
        *w++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *w++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    // A zero byte ends the text, so chr(0) is the empty string.
    RValue_SetString(result, buffer);
}

BUILTIN(F_AnsiChar)
{
    BuiltinReader<1> a(argc, args);
    char buffer[2] = {static_cast<char>(a.I(0) & 0xFF), '\0'};
    RValue_SetString(result, buffer);
}

BUILTIN(F_Ord)
{
    BuiltinReader<1> a(argc, args);
    const char* text = a.S(0);
    if (text == nullptr || text[0] == '\0')
        return;
    result->val = UTF8_Decode(&text);
}
