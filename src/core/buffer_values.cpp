// Value conversions of the typed buffer operations. Numbers convert as the
// typed argument getters of built-ins do: reals truncated toward zero with
// NaN and infinity as 0, integers keeping their low bits.
#include "core/buffer_values.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/ibuffer.h"

namespace {

double ToReal(const RValue* v)
{
    // NaN and infinity become 0 here, so the range tests of the integer conversions see only
    // finite numbers.
    double d = RValue_ToReal(v);
    return std::isfinite(d) ? d : 0.0;
}

int64_t ToInt64(const RValue* v)
{
    uint32_t kind = RValue_Kind(*v);
    if (kind == VALUE_INT32)
        return v->v32;
    if (kind == VALUE_INT64 || kind == VALUE_PTR)
        return v->v64;
    double d = ToReal(v);
    // Converting a double outside the target range is undefined in C++, so such values are given
    // INT64_MIN instead.
    if (d <= -9223372036854775808.0 || d >= 9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}

int32_t ToInt32(const RValue* v)
{
    uint32_t kind = RValue_Kind(*v);
    // Integers keep their low 32 bits, so 4294967301 becomes 5, whereas a real of that size
    // becomes INT32_MIN below.
    if (kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_PTR)
        return static_cast<int32_t>(static_cast<uint32_t>(v->v64));
    double d = ToReal(v);
    // The lower bound is one below INT32_MIN because the cast truncates toward zero: -2147483648.5
    // is still valid and gives -2147483648.
    if (d <= -2147483649.0 || d >= 2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Integers are true above 0 and reals above 0.5, so negative numbers and exactly 0.5 are false.
bool ToBool(const RValue* v)
{
    uint32_t kind = RValue_Kind(*v);
    if (kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_PTR)
        return ToInt64(v) > 0;
    return ToReal(v) > 0.5;
}

template <typename T>
void Store(BufferValueBytes* out, T value)
{
    std::memcpy(out->number, &value, sizeof value);
    out->length = sizeof value;
}

// Copying the bytes allows values at unaligned addresses, which a pointer cast would not.
template <typename T>
T Load(const uint8_t* bytes)
{
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace

BufferValueHooks g_BufferValueHooks;

void BufferValue_TakeAny(int32_t, const RValue*, int32_t) {}

bool BufferValue_Encode(int32_t type, const RValue* value, BufferValueBytes* out)
{
    // The hook runs for every type, even one refused below, and is called without a null test, so
    // it must be set before the first encode.
    g_BufferValueHooks.check(type, value, BufferValueArgument::Current());
    switch (type) {
    case eBuffer_U8:
    case eBuffer_S8:
        // Signed and unsigned types of one width share their bits: -1 is stored as 255 and decodes
        // as -1 for eBuffer_S8.
        Store(out, static_cast<uint8_t>(ToInt32(value)));
        return true;
    case eBuffer_U16:
    case eBuffer_S16:
        Store(out, static_cast<uint16_t>(ToInt32(value)));
        return true;
    case eBuffer_U32:
        // Goes through 64 bits because a real such as 3000000000 fits this type but would become
        // INT32_MIN in ToInt32.
        Store(out, static_cast<uint32_t>(ToInt64(value)));
        return true;
    case eBuffer_S32:
        Store(out, ToInt32(value));
        return true;
    case eBuffer_F32:
        Store(out, static_cast<float>(ToReal(value)));
        return true;
    case eBuffer_F64:
        Store(out, ToReal(value));
        return true;
    case eBuffer_Bool:
        Store(out, static_cast<uint8_t>(ToBool(value) ? 1 : 0));
        return true;
    case eBuffer_U64:
        Store(out, ToInt64(value));
        return true;
    case eBuffer_String:
    case eBuffer_Text: {
        const char* text = RValue_Kind(*value) == VALUE_STRING ? RValue_GetString(value) : nullptr;
        if (text == nullptr)
            return false;
        // Only the pointer is kept, so the string must stay alive until the bytes have been used.
        out->text = reinterpret_cast<const uint8_t*>(text);
        // eBuffer_String counts the terminator and eBuffer_Text does not: "abc" gives 4 and 3.
        out->length = static_cast<int32_t>(std::strlen(text)) + (type == eBuffer_String ? 1 : 0);
        return true;
    }
    default:
        return false;
    }
}

// Overwrites the value without clearing it, so a caller holding an old string must clear it first.
// The bytes must cover the full width of the type.
void BufferValue_Decode(int32_t type, const uint8_t* bytes, RValue* value)
{
    switch (type) {
    case eBuffer_U8:
    case eBuffer_Bool:
        *value = RValue_Real(bytes[0]);
        break;
    case eBuffer_S8:
        *value = RValue_Real(static_cast<int8_t>(bytes[0]));
        break;
    case eBuffer_U16:
        *value = RValue_Real(Load<uint16_t>(bytes));
        break;
    case eBuffer_S16:
        *value = RValue_Real(Load<int16_t>(bytes));
        break;
    case eBuffer_U32:
        *value = RValue_Real(Load<uint32_t>(bytes));
        break;
    case eBuffer_S32:
        *value = RValue_Real(Load<int32_t>(bytes));
        break;
    case eBuffer_F32:
        *value = RValue_Real(Load<float>(bytes));
        break;
    case eBuffer_F64:
        *value = RValue_Real(Load<double>(bytes));
        break;
    // Kept as a 64-bit integer, since a real is exact only up to 2^53; stored values from 2^63 on
    // appear negative.
    case eBuffer_U64:
        *value = RValue_Int64(Load<int64_t>(bytes));
        break;
    // Text types end here too and give 0; strings are set through BufferValue_SetText.
    default:
        *value = RValue_Real(0.0);
        break;
    }
}

void BufferValue_SetText(RValue* value, const char* bytes, int32_t length)
{
    // The copy supplies the terminator the source bytes may lack. Text after an embedded zero byte
    // is lost, as c_str passes no length.
    std::string text(bytes, static_cast<size_t>(length));
    RValue_InitString(value, text.c_str());
}
