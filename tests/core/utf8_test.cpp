// UTF-8 layer against Python's codecs, and the text helpers' edge cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/memory_manager.h"
#include "core/stream_python_oracle.h"
#include "core/utf8.h"

namespace {

TEST(Utf8, WholePlaneMatchesPythonCodecs)
{
    // Every code point 1..0xFFFF (surrogates passed through as Python allows).
    std::string expected = RunPythonOracle(
        "import sys; sys.stdout.buffer.write(\"\".join(chr(c) for c in range(1, 0x10000))"
        ".encode(\"utf-8\", \"surrogatepass\"))");
    ASSERT_FALSE(expected.empty()) << "python3 oracle did not run";

    std::string encoded(expected.size() + 8, '\0');
    char* w = encoded.data();
    for (unsigned cp = 1; cp < 0x10000; ++cp) {
        char* before = w;
        UTF8_Encode(&w, static_cast<uint16_t>(cp));
        ASSERT_EQ(w - before, UTF8_EncodedLength(static_cast<uint16_t>(cp))) << cp;
    }
    encoded.resize(static_cast<size_t>(w - encoded.data()));
    ASSERT_EQ(encoded, expected);

    const char* r = expected.c_str();
    for (unsigned cp = 1; cp < 0x10000; ++cp)
        ASSERT_EQ(UTF8_Decode(&r), cp);
    EXPECT_EQ(*r, 0);
    EXPECT_EQ(UTF8_Length(expected.c_str()), 0xFFFF);
}

struct DecodeCase {
    const char* name;
    const char* bytes;
    uint16_t value;
    int advance;
};

TEST(Utf8, DecodeByLeadByteOnly)
{
    const DecodeCase cases[] = {
        {"euro", "\xE2\x82\xAC", 0x20AC, 3},
        {"ascii", "A", 'A', 1},
        {"two byte", "\xC3\xA9", 0xE9, 2},
        // A 4-byte lead counts as a 3-byte lead with its low 4 bits.
        {"four byte lead", "\xF0\x9F\x98\x80", 0x07D8, 3},
        // Lone continuation bytes read as leads: 0x80..0x9F two, 0xA0..0xBF three.
        {"lone 0x85", "\x85" "A", (0x05 << 6) | 0x01, 2},
        {"lone 0xA1", "\xA1" "AB", (0x01 << 12) | (0x01 << 6) | 0x02, 3},
        // Cut short by the terminator: stops there, never beyond.
        {"cut three", "\xE2\x82", (0x02 << 6) | 0x02, 2},
        {"cut two", "\xC3", 0x03, 1},
    };
    for (const DecodeCase& c : cases) {
        const char* p = c.bytes;
        EXPECT_EQ(UTF8_Decode(&p), c.value) << c.name;
        EXPECT_EQ(p - c.bytes, c.advance) << c.name;
    }
}

TEST(Utf8, FourByteSequenceLeavesItsLastByteAsALead)
{
    // a, U+1F600, b: the emoji decodes as one 3-byte character, then its
    // last byte (0x80) is a two-byte lead that swallows "b".
    const char* text = "a\xF0\x9F\x98\x80" "b";
    EXPECT_EQ(UTF8_Length(text), 3);
}

TEST(Utf8, LengthCompareAndFind)
{
    EXPECT_EQ(UTF8_Length("a\xC3\xA9"), 2);
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length(nullptr), 0);

    struct CompareCase {
        const char* a;
        const char* b;
        int n;  // -1: UTF8_Compare
        int sign;
    };
    const CompareCase cases[] = {
        {"abcd", "abce", 3, 0},  {"abcd", "abce", 4, -1}, {"abc", "abc", -1, 0},  {"abc", "ab", -1, 1},
        {"ab", "abc", -1, -1},   {"x", "y", 0, 0},        {"ab", "abc", 5, -1},   {"\xE2\x82\xAC", "\xC3\xA9", -1, 1},
    };
    for (const CompareCase& c : cases) {
        int r = c.n < 0 ? UTF8_Compare(c.a, c.b) : UTF8_CompareN(c.a, c.b, c.n);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b << " n=" << c.n;
    }
    // The result is the code point difference.
    EXPECT_EQ(UTF8_Compare("a\xE2\x82\xAC", "a\xC3\xA9"), 0x20AC - 0xE9);
    EXPECT_EQ(UTF8_Compare("ab", "a"), 'b');
    EXPECT_EQ(UTF8_CompareNoCase("HeLLo", "hello"), 0);
    EXPECT_LT(UTF8_CompareNoCase("Apple", "banana"), 0);

    const char* abc = "abc";
    EXPECT_EQ(UTF8_Find(abc, "c"), abc + 2);
    EXPECT_EQ(UTF8_Find(abc, "x"), nullptr);
    EXPECT_EQ(UTF8_Find(abc, ""), abc);
    EXPECT_EQ(UTF8_Find("", ""), nullptr);
    const char* mixed = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(UTF8_Find(mixed, "t\xC3\xA9"), mixed + 2);
}

TEST(Utf8, WidenNarrowAndPos)
{
    uint16_t* wide = String_Widen("A\xC3\xA9");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 'A');
    EXPECT_EQ(wide[1], 0xC3);
    EXPECT_EQ(wide[2], 0xA9);
    EXPECT_EQ(wide[3], 0);
    const uint16_t units[] = {0x141, 'b', 0xFF, 0};
    char* narrow = String_Narrow(units);
    EXPECT_STREQ(narrow, "\x41" "b\xFF");
    MemoryManager_Free(wide);
    MemoryManager_Free(narrow);

    EXPECT_EQ(String_Pos("lo", "hello"), 4);
    EXPECT_EQ(String_Pos("z", "hello"), 0);
    EXPECT_EQ(String_Pos(nullptr, "hello"), 0);
    EXPECT_EQ(String_Pos("a", nullptr), 0);
}

TEST(Utf8, TrimCopy)
{
    struct TrimCase {
        const char* in;
        const char* out;  // null: null result
    };
    const TrimCase cases[] = {
        {"  word\t", "word"}, {"\xC3\xA9t\xC3\xA9 ", "\xC3\xA9t\xC3\xA9"}, {" \t\r\n", ""}, {"", ""}, {nullptr, nullptr},
    };
    for (const TrimCase& c : cases) {
        char* target = static_cast<char*>(MEM_ALLOC(16, true));
        String_TrimCopy(&target, c.in);
        if (c.out == nullptr)
            EXPECT_EQ(target, nullptr);
        else
            EXPECT_STREQ(target, c.out);
        MemoryManager_Free(target);
    }

    // Trimming a text into the pointer that holds it must not read freed memory.
    char* self = static_cast<char*>(MEM_ALLOC(200, true));
    std::strcpy(self, "   keep me   ");
    String_TrimCopy(&self, self);
    EXPECT_STREQ(self, "keep me");
    MemoryManager_Free(self);
}

// The line break is the caller's: a carriage return for drawn text, a line
// feed for dialog prompts.
TEST(Utf8, HashToNewline)
{
    struct HashCase {
        const char* in;
        char lineBreak;
        const char* out;
    };
    const HashCase cases[] = {
        {"a#b", '\r', "a\rb"},
        {"a\\#b", '\r', "a#b"},
        {"#", '\r', "\r"},
        {"\\#", '\r', "#"},
        {"##", '\r', "\r\r"},
        {"\xC3\xA9#\xE2\x82\xAC", '\r', "\xC3\xA9\r\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80#", '\r', "\xF0\x9F\x98\x80\r"},
        {"", '\r', ""},
        {"a#b", '\n', "a\nb"},
        {"a\\#b", '\n', "a#b"},
        {"#", '\n', "\n"},
        {"\\", '\n', "\\"},
        {"\\\\#", '\n', "\\#"},
    };
    for (const HashCase& c : cases)
        EXPECT_EQ(Text_HashToNewline(c.in, c.lineBreak), c.out) << c.in;
}

TEST(Utf8, VertexBufferCopyIsUnsupported)
{
    EXPECT_FALSE(VertexBuffer_CopyUnsupported());
}

}  // namespace

namespace {

struct FullCase {
    const char* name;
    const char* bytes;
    uint32_t value;
    int advance;
};

TEST(Utf8, DecodeFullKeepsSupplementaryPlanes)
{
    const FullCase cases[] = {
        {"ascii", "A", 'A', 1},
        {"two byte", "\xC3\xA9", 0xE9, 2},
        {"three byte", "\xE2\x82\xAC", 0x20AC, 3},
        {"emoji", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"last code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 4},
        {"lone continuation", "\x85" "A", 0xFFFD, 1},
        {"overlong lead", "\xC0\x80", 0xFFFD, 1},
        // A sequence cut short stops before the byte that is not part of it.
        {"cut by terminator", "\xF0\x9F\x98", 0xFFFD, 3},
        {"cut by ascii", "\xE2\x82" "A", 0xFFFD, 2},
    };
    for (const FullCase& c : cases) {
        const char* p = c.bytes;
        EXPECT_EQ(UTF8_DecodeFull(&p), c.value) << c.name;
        EXPECT_EQ(p - c.bytes, c.advance) << c.name;
    }
}

}  // namespace

// A cut moves back to the start of the character it falls in, never more
// than three bytes; past the end it is the text's size.
TEST(Utf8, CharacterStartOfACut)
{
    struct Case {
        std::string text;
        size_t at;
        size_t start;
    } cases[] = {
        {"abc", 1, 1},
        {"abc", 9, 3},
        {"a\xC3\xA9", 2, 1},
        {"a\xE2\x82\xAC", 3, 1},
        {"\xF0\x9F\x98\x80z", 3, 0},
        {"\xF0\x9F\x98\x80z", 4, 4},
        {"\x80\x80", 1, 0},
        {"a\x80\x80\x80\x80", 4, 4},  // no character: the cut stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8_CharacterStart(c.text, c.at), c.start) << c.text << " at " << c.at;
}

// A start of at most so many UTF-16 units keeps whole characters: a
// character past U+FFFF takes two units and is never split.
TEST(Utf8, PrefixOfUnits)
{
    struct Case {
        std::string text;
        size_t units;
        size_t bytes;
    } cases[] = {
        {"abc", 2, 2},
        {"abc", 9, 3},
        {"", 4, 0},
        {"a\xC3\xA9\xE2\x82\xAC", 2, 3},
        {"a\xC3\xA9\xE2\x82\xAC", 3, 6},
        {"a\xF0\x9F\x98\x80z", 2, 1},
        {"a\xF0\x9F\x98\x80z", 3, 5},
        {"\xFF\xFFz", 2, 2},  // a stray byte is one unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(UTF8_PrefixOfUnits(c.text, c.units), c.bytes) << c.text << " in " << c.units;
}
