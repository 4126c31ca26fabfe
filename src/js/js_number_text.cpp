// Digits come from std::to_chars (shortest round trip, or a fixed count of
// significant digits, both correctly rounded); the layout follows the
// language's rule: plain digits for 1e-6 <= |x| < 1e21, exponent form
// otherwise.
#include "js/js_number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Splits to_chars' scientific text "d.ddde±x" into bare digits and the
// decimal point position. Trailing zeros of a fixed-precision form go.
int SplitScientific(const char* text, const char* end, char* digits, int* count)
{
    int k = 0;
    const char* p = text;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits[k++] = *p;
    int exponent = 0;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    while (k > 1 && digits[k - 1] == '0')
        --k;
    *count = k;
    return exponent + 1;
}

bool Put(char** out, char* limit, char c)
{
    if (*out >= limit)
        return false;
    *(*out)++ = c;
    return true;
}

}  // namespace

char* NumberText_Format(char* buffer, const char* digits, const char* digitsEnd, int point, bool negative,
                        size_t size)
{
    size_t k = static_cast<size_t>(digitsEnd - digits);
    if (buffer == nullptr || size < k + 6)
        return nullptr;
    char* out = buffer;
    char* limit = buffer + size - 1;  // room for the terminator
    if (negative)
        *out++ = '-';
    if (point > 21 || point <= -6) {
        *out++ = digits[0];
        if (k > 1) {
            *out++ = '.';
            std::memcpy(out, digits + 1, k - 1);
            out += k - 1;
        }
        *out++ = 'e';
        int e = point - 1;
        *out++ = e >= 0 ? '+' : '-';
        char number[16];
        auto r = std::to_chars(number, number + sizeof number, e >= 0 ? e : -e);
        for (const char* c = number; c < r.ptr; ++c)
            if (!Put(&out, limit, *c))
                return nullptr;
    } else if (point <= 0) {
        if (!Put(&out, limit, '0') || !Put(&out, limit, '.'))
            return nullptr;
        for (int i = 0; i < -point; ++i)
            if (!Put(&out, limit, '0'))
                return nullptr;
        for (size_t i = 0; i < k; ++i)
            if (!Put(&out, limit, digits[i]))
                return nullptr;
    } else {
        size_t whole = static_cast<size_t>(point);
        for (size_t i = 0; i < k; ++i) {
            if (i == whole && !Put(&out, limit, '.'))
                return nullptr;
            if (!Put(&out, limit, digits[i]))
                return nullptr;
        }
        for (size_t i = k; i < whole; ++i)
            if (!Put(&out, limit, '0'))
                return nullptr;
    }
    *out = '\0';
    return out;
}

char* JS_NumberToText(char* buffer, double x, int n, size_t size)
{
    if (n < 0)
        n = 0;
    if (buffer == nullptr || size < static_cast<size_t>(n) + 10)
        return nullptr;
    if (std::isnan(x) || std::isinf(x)) {
        if (size <= 9)
            return nullptr;
        const char* text = std::isnan(x) ? "NaN" : (x < 0 ? "-Infinity" : "Infinity");
        size_t length = std::strlen(text);
        std::memcpy(buffer, text, length + 1);
        return buffer + length;
    }
    if (x == 0) {
        const char* text = std::signbit(x) ? "-0" : "0";
        size_t length = std::strlen(text);
        std::memcpy(buffer, text, length + 1);
        return buffer + length;
    }
    // 17 significant digits at most for the shortest form; the fixed form may
    // ask for more (exact expansion).
    char scientific[1200];
    std::to_chars_result r = n == 0
        ? std::to_chars(scientific, scientific + sizeof scientific, std::fabs(x), std::chars_format::scientific)
        : std::to_chars(scientific, scientific + sizeof scientific, std::fabs(x), std::chars_format::scientific,
                        n > 1000 ? 1000 : n - 1);
    if (r.ec != std::errc())
        return nullptr;
    char digits[1200];
    int k = 0;
    int point = SplitScientific(scientific, r.ptr, digits, &k);
    return NumberText_Format(buffer, digits, digits + k, point, x < 0, size);
}
