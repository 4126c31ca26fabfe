// UTF-8 decoding and encoding of 16-bit code points and the text helpers
// built on them. Malformed input is never reported and never read past its
// terminator.
#include "core/utf8.h"

#include <cstring>

#include "core/memory_manager.h"
#include "core/message_box.h"

// Converts between UTF-8 bytes and code points by moving a cursor the caller owns, and builds
// counting, comparing, searching and cutting on that step. Counting, comparison and search use the
// 16-bit decoder, which trusts the lead byte; UTF8_PrefixOfUnits uses the stricter full decoder.
// Both decoders consume the byte at the cursor even when it is the terminator, so loops must test
// for the end before each call. The remaining helpers work on bytes or units without decoding.
uint16_t UTF8_Decode(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    unsigned lead = *p++;
    unsigned value;
    int more;
    if ((lead & 0x80) == 0) {
        value = lead;
        more = 0;
    } else if ((lead & 0x20) != 0) {
        // Three-byte form: E2 82 AC starts as 2, becomes 0x82 after the second byte and 0x20AC
        // after the third.
        value = lead & 0x0F;
        more = 2;
    } else {
        value = lead & 0x1F;
        more = 1;
    }
    // Continuation bytes are not validated, only the terminator stops them.
    for (; more > 0 && *p != 0; --more)
        value = (value << 6) | (*p++ & 0x3F);
    *cursor = reinterpret_cast<const char*>(p);
    return static_cast<uint16_t>(value);
}

uint16_t UTF8_Decode(char** cursor)
{
    // A char** does not convert to const char**, so a local cursor is decoded and the distance it
    // moved is added to the caller's.
    const char* c = *cursor;
    uint16_t value = UTF8_Decode(&c);
    *cursor += c - *cursor;
    return value;
}

uint32_t UTF8_DecodeFull(const char** cursor)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    unsigned lead = *p++;
    uint32_t value;
    int more;
    if (lead < 0x80) {
        *cursor = reinterpret_cast<const char*>(p);
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // C0 and C1 are left out of this range because they could only spell values below 0x80,
        // which have a one-byte form.
        value = lead & 0x1F;
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        value = lead & 0x0F;
        more = 2;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        value = lead & 0x07;
        more = 3;
    } else {
        *cursor = reinterpret_cast<const char*>(p);
        // One byte has been consumed by now, so a caller's loop advances even over a stray
        // continuation byte.
        return 0xFFFD;
    }
    // A byte that is not a continuation (the terminator among them) ends
    // the sequence early and is left for the next call.
    for (; more > 0; --more) {
        // For E2 82 41 the result is U+FFFD with the cursor on 41, so the letter after the broken
        // sequence is kept.
        if ((*p & 0xC0) != 0x80) {
            *cursor = reinterpret_cast<const char*>(p);
            return 0xFFFD;
        }
        value = (value << 6) | (*p++ & 0x3F);
    }
    *cursor = reinterpret_cast<const char*>(p);
    // F4 passes the lead test but can still run past the limit: F4 90 80 80 gives 0x110000.
    return value <= 0x10FFFF ? value : 0xFFFD;
}

// Writes no terminator; the caller adds it and provides room for up to three bytes. 0x20AC becomes
// E2 82 AC.
void UTF8_Encode(char** cursor, uint16_t codePoint)
{
    unsigned char* p = reinterpret_cast<unsigned char*>(*cursor);
    unsigned cp = codePoint;
    if (cp < 0x80) {
        *p++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    *cursor = reinterpret_cast<char*>(p);
}

// The limits must stay equal to those in UTF8_Encode, or buffers sized by this function would not
// fit what is written.
int UTF8_EncodedLength(uint16_t codePoint)
{
    return codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : 3;
}

int UTF8_Length(const char* text)
{
    if (text == nullptr)
        return 0;
    int count = 0;
    while (*text != 0) {
        UTF8_Decode(&text);
        ++count;
    }
    return count;
}

// The destination must have room for the terminator too, and must not overlap the text.
void UTF8_Copy(char* destination, const char* text)
{
    std::strcpy(destination, text);
}

static int FoldAscii(int c)
{
    return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
}

// Shared walk of the comparisons: at most `limit` characters (-1: no limit).
static int CompareChars(const char* a, const char* b, int limit, bool fold)
{
    for (int i = 0; limit < 0 || i < limit; ++i) {
        bool endA = *a == 0;
        bool endB = *b == 0;
        // An ended text supplies 0 and its cursor stays put. A text that is a prefix of the other
        // thus sorts first: "ab" against "abc" gives 0 - 99 = -99.
        int ca = endA ? 0 : UTF8_Decode(&a);
        int cb = endB ? 0 : UTF8_Decode(&b);
        if (fold) {
            ca = FoldAscii(ca);
            cb = FoldAscii(cb);
        }
        if (ca != cb)
            return ca - cb;
        // Without this stop, two equal texts compared with no limit would go on yielding 0 against
        // 0 forever.
        if (endA || endB)
            return 0;
    }
    return 0;
}

int UTF8_Compare(const char* a, const char* b)
{
    return CompareChars(a, b, -1, false);
}

int UTF8_CompareNoCase(const char* a, const char* b)
{
    return CompareChars(a, b, -1, true);
}

int UTF8_CompareN(const char* a, const char* b, int n)
{
    // A negative n must be caught here, since CompareChars would take it as "no limit".
    return n <= 0 ? 0 : CompareChars(a, b, n, false);
}

const char* UTF8_Find(const char* text, const char* pattern)
{
    if (text == nullptr || pattern == nullptr)
        return nullptr;
    // Limiting the comparison to the pattern's own length turns it into a prefix test. An empty
    // pattern has length 0 and matches at once, unless the text is empty too.
    int length = UTF8_Length(pattern);
    while (*text != 0) {
        if (UTF8_CompareN(text, pattern, length) == 0)
            return text;
        UTF8_Decode(&text);
    }
    return nullptr;
}

size_t UTF8_CharacterStart(std::string_view text, size_t at)
{
    if (at >= text.size())
        return text.size();
    auto continuation = [&text](size_t i) { return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; };
    size_t start = at;
    // A character has at most three continuation bytes, so three steps back are enough. In "a"
    // followed by E2 82 AC, a cut at byte 3 moves to byte 1.
    while (start > 0 && at - start < 3 && continuation(start))
        --start;
    return continuation(start) && start > 0 ? at : start;
}

size_t UTF8_PrefixOfUnits(const std::string& text, size_t units)
{
    const char* start = text.c_str();
    const char* end = start + text.size();
    const char* at = start;
    size_t used = 0;
    while (at < end) {
        const char* next = at;
        // Decoding moves a copy of the cursor, so a character that does not fit stays out
        // entirely. With 2 units, "a" followed by U+1F600 counts 1, then 3, and the result is 1
        // byte.
        used += UTF8_DecodeFull(&next) > 0xFFFF ? 2 : 1;
        if (used > units)
            break;
        at = next;
    }
    return static_cast<size_t>(at - start);
}

uint16_t* String_Widen(const char* text)
{
    size_t length = text != nullptr ? std::strlen(text) : 0;
    auto* out = static_cast<uint16_t*>(MEM_ALLOC(static_cast<int32_t>((length + 1) * sizeof(uint16_t)), true));
    // Going through unsigned char keeps bytes from 0x80 up positive: 0xE9 becomes 0x00E9, not
    // 0xFFE9. A null text leaves the loop unused and yields an empty text.
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
    out[length] = 0;
    return out;
}

char* String_Narrow(const uint16_t* text)
{
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    auto* out = static_cast<char*>(MEM_ALLOC(static_cast<int32_t>(length + 1), true));
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<char>(text[i] & 0xFF);
    out[length] = 0;
    return out;
}

void String_TrimCopy(char** target, const char* text)
{
    // Build the copy before freeing the old text: `text` may point into it.
    char* copy = nullptr;
    if (text != nullptr) {
        const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
        // The unsigned comparison matters: as signed chars, the bytes of multi-byte characters
        // could be negative and would be trimmed as blanks.
        while (*start != 0 && *start <= 32)
            ++start;
        const unsigned char* end = start + std::strlen(reinterpret_cast<const char*>(start));
        // The start bound stops the walk when the text was all blanks; the copy is then an empty
        // string, not null.
        while (end > start && end[-1] <= 32)
            --end;
        size_t length = static_cast<size_t>(end - start);
        copy = static_cast<char*>(MEM_ALLOC(static_cast<int32_t>(length + 1), true));
        std::memcpy(copy, start, length);
        copy[length] = 0;
    }
    MemoryManager_Free(*target);
    *target = copy;
}

int String_Pos(const char* pattern, const char* text)
{
    if (pattern == nullptr || text == nullptr)
        return 0;
    const char* found = std::strstr(text, pattern);
    // Adding 1 keeps 0 free for "absent". Bytes are counted, not characters, so a three-byte
    // character before the match adds 3.
    return found != nullptr ? static_cast<int>(found - text) + 1 : 0;
}

std::string Text_HashToNewline(std::string_view text, char lineBreak)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // An escaped "#" takes two turns: the backslash is dropped on its own turn, then the "#"
        // sees it behind and is copied. So a#b\#c becomes a, break, b#c.
        if (text[i] == '#' && (i == 0 || text[i - 1] != '\\'))
            out += lineBreak;
        else if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '#')
            continue;
        else
            out += text[i];
    }
    return out;
}

int StringToFont()
{
    return ShowMessageBox("StringToFont() not implemented yet");
}

bool VertexBuffer_CopyUnsupported()
{
    return false;
}
