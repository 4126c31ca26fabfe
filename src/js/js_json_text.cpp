// The rewrite of JSON texts before json-c reads them.
#include "js/js_json_text.h"

#include <algorithm>
#include <cstdint>

#include "core/memory_stream.h"
#include "js/js_utf16.h"

namespace {

// The unit of a \uXXXX escape at `at`, or -1.
int32_t EscapedUnit(const std::string& json, size_t at)
{
    if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u')
        return -1;
    int32_t unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        int digit = Hex_DigitValue(json[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The three-byte form of a surrogate (ED A0-BF xx) at `at`.
bool SurrogateBytesAt(const std::string& json, size_t at)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(json[at + k]); };
    return at + 3 <= json.size() && b(0) == 0xED && (b(1) & 0xE0) == 0xA0 && (b(2) & 0xC0) == 0x80;
}

// A byte of a string that ends a run copied as it is.
bool Special(char c, char quote)
{
    auto b = static_cast<unsigned char>(c);
    return c == quote || c == '\\' || c == '\0' || b == 0xC0 || b == 0xED;
}

}  // namespace

JsonTokenerText::JsonTokenerText(const std::string& json)
{
    m_text.reserve(json.size());
    // Writes `count` bytes for the `taken` bytes at i, a low surrogate
    // joined to a high one before it (JS_SurrogateSeam) whether either came
    // as an escape or as its bytes.
    size_t i = 0;
    auto put = [&](const char* bytes, size_t count, size_t taken) {
        const size_t before = m_text.size();
        char pair[4];
        if (JS_SurrogateSeam(m_text.data(), m_text.size(), bytes, count, pair)) {
            m_text.resize(m_text.size() - 3);
            m_text.append(pair, 4);
            bytes += 3;
            count -= 3;
        }
        m_text.append(bytes, count);
        i += taken;
        if (m_text.size() - before != taken)
            m_moves.emplace_back(m_text.size(), i);
    };
    char quote = 0;  // the quote of the string being read
    while (i < json.size()) {
        const char c = json[i];
        if (quote == 0) {
            // comments, which json-c skips, may hold quotes
            size_t end = i;
            if (c == '/' && i + 1 < json.size() && json[i + 1] == '*') {
                size_t close = json.find("*/", i + 2);
                end = close == std::string::npos ? json.size() : close + 2;
            } else if (c == '/' && i + 1 < json.size() && json[i + 1] == '/') {
                end = std::min(json.size(), json.find('\n', i + 2));
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else {
                end = std::min(json.size(), json.find_first_of("\"'/", i + 1));
            }
            end = std::max(end, i + 1);
            put(json.data() + i, end - i, end - i);
            continue;
        }
        const int32_t unit = EscapedUnit(json, i);
        char bytes[4];
        if (c == quote) {
            quote = 0;
            put(&c, 1, 1);
        } else if (c == '\0' || unit == 0) {
            put("\xC0\x80", 2, c == '\0' ? 1 : 6);
        } else if (static_cast<unsigned char>(c) == 0xC0) {
            put("\xC0\xC0", 2, 1);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            put(bytes, JS_EncodeCodePoint(static_cast<uint32_t>(unit), bytes), 6);
        } else if (SurrogateBytesAt(json, i)) {
            put(json.data() + i, 3, 3);
        } else if (c == '\\') {
            // any other escape goes to json-c whole (an escaped quote or
            // backslash does not end the string)
            size_t n = i + 1 < json.size() ? 2 : 1;
            put(json.data() + i, n, n);
        } else {
            // the run of bytes up to the next that may need a rewrite
            size_t end = i + 1;
            while (end < json.size() && !Special(json[end], quote))
                ++end;
            put(json.data() + i, end - i, end - i);
        }
    }
}

size_t JsonTokenerText::GivenOffset(size_t offset) const
{
    auto after = std::upper_bound(m_moves.begin(), m_moves.end(), std::make_pair(offset, SIZE_MAX));
    if (after == m_moves.begin())
        return offset;
    --after;
    return after->second + (offset - after->first);
}
