// UTF-16 copies of UTF-8 texts that String objects index and search.
#include "js/js_utf16.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/memory_manager.h"
#include "core/utf8.h"

namespace {

// Visits the code points of a terminated UTF-8 text of `bytes` bytes; a NUL
// byte inside is the code point 0. The decoder stops a cut sequence at the
// next byte that cannot continue it (a NUL or the terminator: U+FFFD).
template <typename F>
void VisitCodePoints(const char* text, size_t bytes, F&& visit)
{
    const char* end = text + bytes;
    for (const char* p = text; p < end;) {
        auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            visit(c);  // the common case, without the decoder's call
            ++p;
        } else {
            visit(UTF8_DecodeFull(&p));
        }
    }
}

// A high surrogate at i directly followed, inside the count, by a low one.
bool PairAt(const char16_t* units, size_t i, size_t count)
{
    return units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
}

char16_t HighSurrogate(uint32_t c) { return static_cast<char16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF)); }
char16_t LowSurrogate(uint32_t c) { return static_cast<char16_t>(0xDC00 | (c & 0x3FF)); }

}  // namespace

C_UTF16String::C_UTF16String(const char* text) : C_UTF16String(text, text != nullptr ? std::strlen(text) : 0) {}

size_t C_UTF16String::CountUnits(const char* text, size_t bytes)
{
    size_t units = 0;
    if (text != nullptr)
        VisitCodePoints(text, bytes, [&](uint32_t c) { units += c > 0xFFFF ? 2 : 1; });
    return units;
}

C_UTF16String::C_UTF16String(const char* text, size_t bytes)
{
    size_t units = CountUnits(text, bytes);
    if (units == 0)
        return;
    // Texts of engine strings reach 2^31 bytes; their copy may not fit one
    // memory-manager block, and then comes from the system (freed alike).
    size_t size = units * sizeof(char16_t);
    m_data = static_cast<char16_t*>(size < static_cast<size_t>(INT32_MAX)
                                        ? MemoryManager_Alloc(static_cast<int32_t>(size), __FILE__, __LINE__, false)
                                        : std::malloc(size));
    if (m_data == nullptr)
        return;
    m_length = units;
    char16_t* out = m_data;
    VisitCodePoints(text, bytes, [&](uint32_t c) {
        if (c > 0xFFFF) {
            *out++ = HighSurrogate(c);
            *out++ = LowSurrogate(c);
        } else {
            *out++ = static_cast<char16_t>(c);
        }
    });
}

C_UTF16String::~C_UTF16String() { MemoryManager_Free(m_data); }

int64_t C_UTF16String::IndexOf(const C_UTF16String& needle, size_t start) const
{
    size_t m = needle.m_length;
    if (m == 0)
        return static_cast<int64_t>(start < m_length ? start : m_length);
    if (start >= m_length || m > m_length)
        return -1;
    // Candidates by the low byte of the needle's first unit (memchr scans
    // many bytes at a time); a hit at an odd offset is some unit's high byte.
    // Units are stored little-endian.
    static_assert(std::endian::native == std::endian::little);
    const char16_t* units = needle.m_data;
    const auto* base = reinterpret_cast<const unsigned char*>(m_data);
    const unsigned char low = static_cast<unsigned char>(units[0] & 0xFF);
    const unsigned char* p = base + 2 * start;
    const unsigned char* end = base + 2 * (m_length - m + 1);
    while (p < end) {
        const auto* hit = static_cast<const unsigned char*>(std::memchr(p, low, static_cast<size_t>(end - p)));
        if (hit == nullptr)
            return -1;
        size_t offset = static_cast<size_t>(hit - base);
        p = hit + 1;
        if ((offset & 1) != 0)
            continue;
        size_t a = offset / 2, k = 0;
        while (k < m && m_data[a + k] == units[k])
            ++k;
        if (k == m)
            return static_cast<int64_t>(a);
    }
    return -1;
}

int64_t C_UTF16String::LastIndexOf(const C_UTF16String& needle, int64_t start) const
{
    size_t m = needle.m_length;
    if (m > m_length)
        return -1;
    int64_t k = start < static_cast<int64_t>(m_length - m) ? start : static_cast<int64_t>(m_length - m);
    for (; k >= 0; --k)
        if (m == 0 || std::memcmp(m_data + k, needle.m_data, m * sizeof(char16_t)) == 0)
            return k;
    return -1;
}

void C_UTF16String::ToUTF8(RValue* out, size_t start, size_t count) const
{
    if (start > m_length)
        start = m_length;
    if (count > m_length - start)
        count = m_length - start;
    JS_UnitsToValue(out, m_data + start, count);
}

size_t JS_EncodeCodePoint(uint32_t c, char* out)
{
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

size_t JS_UnitsToUTF8(const char16_t* units, size_t count, char* out)
{
    char* p = out;
    for (size_t i = 0; i < count; ++i) {
        uint32_t u = units[i];
        if (PairAt(units, i, count))
            u = 0x10000 + ((u - 0xD800) << 10) + (units[++i] - 0xDC00u);
        p += JS_EncodeCodePoint(u, p);
    }
    return static_cast<size_t>(p - out);
}

size_t JS_UnitsUTF8Length(const char16_t* units, size_t count)
{
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        char16_t u = units[i];
        if (PairAt(units, i, count)) {
            bytes += 4;
            ++i;
        } else {
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        }
    }
    return bytes;
}

void JS_UnitsToValue(RValue* out, const char16_t* units, size_t count)
{
    // Each unit takes at most three bytes (a pair takes four for two).
    char small[256];
    std::unique_ptr<char[]> large;
    char* buffer = small;
    if (count > sizeof small / 3) {
        large.reset(new char[count * 3]);
        buffer = large.get();
    }
    size_t n = JS_UnitsToUTF8(units, count, buffer);
    out->v64 = 0;
    out->pRefString = RefString_Concat(buffer, static_cast<int32_t>(n), nullptr, 0);
    out->flags = 0;
    out->kind = VALUE_STRING;
}

namespace {

// The unit of a three-byte surrogate form (ED A0-BF xx) whose second byte
// has the given high nibble (0xA0 high halves, 0xB0 low halves); 0 otherwise.
uint32_t SurrogateAt(const char* p, unsigned char nibble)
{
    auto b = [p](int i) { return static_cast<unsigned char>(p[i]); };
    if (b(0) != 0xED || (b(1) & 0xF0) != nibble || (b(2) & 0xC0) != 0x80)
        return 0;
    return 0xD000u | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
}

}  // namespace

bool JS_SurrogateSeam(const char* left, size_t leftLength, const char* right, size_t rightLength, char pair[4])
{
    if (leftLength < 3 || rightLength < 3)
        return false;
    uint32_t high = SurrogateAt(left + leftLength - 3, 0xA0), low = SurrogateAt(right, 0xB0);
    if (high == 0 || low == 0)
        return false;
    JS_EncodeCodePoint(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00), pair);
    return true;
}

RefString* JS_ConcatTexts(const char* a, int32_t lengthA, const char* b, int32_t lengthB)
{
    char pair[4];
    if (!JS_SurrogateSeam(a, static_cast<size_t>(lengthA), b, static_cast<size_t>(lengthB), pair))
        return RefString_Concat(a, lengthA, b, lengthB);
    // One block of the final size: left, then right without its first two
    // bytes; the pair's four bytes take the places of the high half and of
    // the last byte of the low one.
    RefString* joined = RefString_Concat(a, lengthA, b + 2, lengthB - 2);
    if (joined != nullptr)
        std::memcpy(joined->text + lengthA - 3, pair, 4);
    return joined;
}

bool JS_CodeUnitAt(const char* text, size_t bytes, size_t index, char16_t* unit)
{
    size_t at = 0;
    const char* end = text != nullptr ? text + bytes : nullptr;
    for (const char* p = text; p < end;) {
        uint32_t c = UTF8_DecodeFull(&p);
        size_t width = c > 0xFFFF ? 2 : 1;
        if (index < at + width) {
            *unit = c <= 0xFFFF ? static_cast<char16_t>(c) : index == at ? HighSurrogate(c) : LowSurrogate(c);
            return true;
        }
        at += width;
    }
    return false;
}
