// String built-ins: lengths, positions, characters and bytes, copying,
// deleting, inserting, replacing, repeating, case mapping and filters.
// Positions and counts are 1-based characters unless the name says byte.
#include <cstring>
#include <string>

#include <utf8proc.h>

#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/utf8.h"
#include "script/builtin_args.h"
#include "script/builtins/math_functions.h"
#include "script/builtins/string_text.h"
#include "script/error_report.h"

// Script strings are treated as zero-terminated UTF-8, and each editing call builds a new string
// instead of changing its argument. Character positions are turned into byte pointers by decoding
// forward from the start; the calls then cut and join the byte ranges between those pointers. A
// walk stops at the terminating zero, so a position past the end settles there and stands for an
// empty rest. OrEmpty turns null arguments into empty text before such a walk, and every string
// result leaves through Text_SetResult, which checks its size.
const char* Text_SkipChars(const char* text, int64_t count)
{
    const char* p = text;
    while (count > 0 && *p != '\0') {
        UTF8_Decode(&p);
        --count;
    }
    return p;
}

// Counts the characters that start before `end`, so one that `end` cuts through is counted. The
// terminating zero stops the count even if `end` lies further on.
int64_t Text_CountChars(const char* text, const char* end)
{
    int64_t n = 0;
    for (const char* p = text; p < end && *p != '\0'; ++n)
        UTF8_Decode(&p);
    return n;
}

// Gives 0 at the terminating zero, so a caller taking the character there gets an empty string and
// never the zero itself.
size_t Text_CharBytes(const char* p)
{
    if (*p == '\0')
        return 0;
    const char* next = p;
    UTF8_Decode(&next);
    return static_cast<size_t>(next - p);
}

void Text_SetResult(RValue* result, const std::string& text)
{
    // The text and its terminating zero together must stay within INT32_MAX bytes, hence the + 1
    // in the size passed on.
    if (text.size() >= static_cast<size_t>(INT32_MAX))
        MemoryManager_OutOfMemory(static_cast<long long>(text.size()) + 1);
    RValue_SetString(result, text.c_str());
}

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// 1-based character position of `pattern` in `text`; 0 when absent or when
// either is empty.
int64_t CharPos(const char* pattern, const char* text)
{
    if (pattern[0] == '\0' || text[0] == '\0')
        return 0;
    const char* found = UTF8_Find(text, pattern);
    // The match is a byte pointer and has to be counted back into characters: in "äb" the "b" is
    // at byte offset 2, one character precedes it, and the result is 2.
    return found != nullptr ? Text_CountChars(text, found) + 1 : 0;
}

// Start of the character an index names: 1 or less is the first.
const char* CharAtIndex(const char* text, int32_t index)
{
    // Index 3 skips two characters. An index past the end gives the terminating zero, which
    // callers must expect.
    return Text_SkipChars(text, index <= 1 ? 0 : static_cast<int64_t>(index) - 1);
}

// Scans from left to right and copies the text between matches. `rest` moves past each match in
// the source, so inserted text is not searched again and replacing "a" with "aa" comes to an end.
// Replacing all "an" in "banana" with "x" gives "bxxa".
void Replace(RValue* result, int argc, RValue* args, bool all)
{
    BuiltinReader<3> a(argc, args);
    const char* text = a.S(0);
    const char* pattern = OrEmpty(a.S(1));
    const char* replacement = OrEmpty(a.S(2));
    std::string out;
    const char* rest = OrEmpty(text);
    int patternChars = UTF8_Length(pattern);
    // An empty pattern skips the loop and returns the text unchanged; inside it, a pattern of zero
    // characters would never move `rest` forward.
    while (pattern[0] != '\0') {
        const char* found = UTF8_Find(rest, pattern);
        if (found == nullptr)
            break;
        out.append(rest, found);
        out.append(replacement);
        // The match may span other bytes than the pattern when it is not
        // well-formed, so step over it by characters.
        rest = Text_SkipChars(found, patternChars);
        if (!all)
            break;
    }
    out.append(rest);
    Text_SetResult(result, out);
}

// Rebuilds the text through a code-point mapping, one character at a time;
// a character whose mapping lies above U+FFFF stays as it was.
void MapCase(RValue* result, int argc, RValue* args, utf8proc_int32_t (*map)(utf8proc_int32_t))
{
    BuiltinReader<1> a(argc, args);
    const char* p = OrEmpty(a.S(0));
    std::string out;
    // Only an estimate, since a mapped character may differ in length: the dotless i takes two
    // bytes, its upper case "I" one.
    out.reserve(std::strlen(p));
    // Large enough because a 16-bit code point needs at most three bytes in UTF-8.
    char buffer[4];
    while (*p != '\0') {
        uint16_t cp = UTF8_Decode(&p);
        utf8proc_int32_t mapped = map(cp);
        if (mapped < 0 || mapped > 0xFFFF)
            mapped = cp;
        char* w = buffer;
        UTF8_Encode(&w, static_cast<uint16_t>(mapped));
        out.append(buffer, w);
    }
    Text_SetResult(result, out);
}

// Upper case one character at a time: U+00DF (sharp s) has no one-character
// upper case and stays as it is.
utf8proc_int32_t UpperOne(utf8proc_int32_t c) { return c == 0xDF ? c : utf8proc_toupper(c); }

void Filter(RValue* result, int argc, RValue* args, bool letters, bool digits)
{
    BuiltinReader<1> a(argc, args);
    std::string out;
    // Going byte by byte is enough, as the bytes of a multi-byte character lie outside the ASCII
    // ranges tested below. Accented letters are therefore dropped whole: keeping letters in "é1a"
    // gives "a".
    for (const char* p = OrEmpty(a.S(0)); *p != '\0'; ++p) {
        char c = *p;
        bool isLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool isDigit = c >= '0' && c <= '9';
        if ((letters && isLetter) || (digits && isDigit))
            out.push_back(c);
    }
    Text_SetResult(result, out);
}

}  // namespace

BUILTIN(F_StringLength)
{
    BuiltinReader<1> a(argc, args);
    result->val = UTF8_Length(a.S(0));
}

BUILTIN(F_StringByteLength)
{
    BuiltinReader<1> a(argc, args);
    result->val = static_cast<double>(std::strlen(OrEmpty(a.S(0))));
}

BUILTIN(F_StringPos)
{
    BuiltinReader<2> a(argc, args);
    const char* pattern = OrEmpty(a.S(0));
    const char* text = OrEmpty(a.S(1));
    result->val = static_cast<double>(CharPos(pattern, text));
}

BUILTIN(F_StringCount)
{
    BuiltinReader<2> a(argc, args);
    const char* pattern = OrEmpty(a.S(0));
    const char* text = OrEmpty(a.S(1));
    // An empty pattern yields the byte length. It must not reach the loop, where strstr would
    // match at every position and p + 1 would run past the end.
    if (pattern[0] == '\0') {
        result->val = static_cast<double>(std::strlen(text));
        return;
    }
    // Overlapping matches count: the search resumes one byte after each start.
    int64_t count = 0;
    // "aa" is found three times in "aaaa", while F_StringReplaceAll replaces only two, as it steps
    // over whole matches.
    for (const char* p = std::strstr(text, pattern); p != nullptr; p = std::strstr(p + 1, pattern))
        ++count;
    result->val = static_cast<double>(count);
}

BUILTIN(F_StringCharAt)
{
    BuiltinReader<2> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    const char* p = CharAtIndex(text, a.I(1));
    // Past the end this is an empty string, while an index of 0 or less gives the first character.
    Text_SetResult(result, std::string(p, Text_CharBytes(p)));
}

BUILTIN(F_StringOrdAt)
{
    BuiltinReader<2> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    const char* p = CharAtIndex(text, a.I(1));
    // -1 marks an empty text or an index past the end.
    result->val = *p == '\0' ? -1.0 : UTF8_Decode(&p);
}

BUILTIN(F_StringByteAt)
{
    BuiltinReader<2> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    int32_t index = a.I(1);
    size_t length = std::strlen(text);
    if (length == 0)
        return;  // nothing to read: 0
    size_t at = index <= 1 ? 0 : static_cast<size_t>(index) - 1;
    // An index past the end reads the last byte, unlike F_StringCharAt, which gives an empty
    // string there.
    if (at >= length)
        at = length - 1;
    // The byte is read as signed, so values from 0x80 up come out negative: 0xC3 gives -61.
    result->val = static_cast<int8_t>(text[at]);
}

BUILTIN(F_StringSetByteAt)
{
    BuiltinReader<3> a(argc, args);
    std::string text = OrEmpty(a.S(0));
    int32_t index = a.I(1);
    int32_t byte = a.I(2);
    // Testing for less than 1 first keeps a negative index from becoming a huge size_t. A bad
    // index is reported and the text is returned unchanged.
    if (index < 1 || static_cast<size_t>(index) > text.size()) {
        Error_Report("string_set_byte_at : index beyond end of string", false);
    } else {
        // Only the low eight bits count: 300 stores 44, and 256 stores 0, which cuts the text at
        // this place.
        text[static_cast<size_t>(index) - 1] = static_cast<char>(byte & 0xFF);
        text.resize(std::strlen(text.c_str()));  // a zero byte ends the text
    }
    Text_SetResult(result, text);
}

BUILTIN(F_StringCopy)
{
    BuiltinReader<3> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    int32_t index = a.I(1);
    int32_t count = a.I(2);
    // An index of 0 or less starts at the first character and does not shorten the count: index 0
    // and count 2 on "hello" give "he".
    const char* start = Text_SkipChars(text, index <= 0 ? 0 : static_cast<int64_t>(index) - 1);
    const char* end = Text_SkipChars(start, count < 0 ? 0 : count);
    Text_SetResult(result, std::string(start, end));
}

BUILTIN(F_StringDelete)
{
    BuiltinReader<3> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    // Widened before the subtraction, which would overflow for the smallest int32.
    int64_t first = static_cast<int64_t>(a.I(1)) - 1;
    int32_t count = a.I(2);
    int64_t n = UTF8_Length(text);
    // Unlike F_StringCopy, an index below 1 is not moved to the first character; the text comes
    // back whole.
    if (first < 0 || first >= n || count <= 0) {
        Text_SetResult(result, text);
        return;
    }
    const char* cut = Text_SkipChars(text, first);
    // Deleting 3 characters from index 2 of "hello" cuts before the "e" and resumes at the final
    // "o", giving "ho". A count past the end removes the rest.
    const char* resume = Text_SkipChars(cut, count);
    std::string out(text, cut);
    out.append(resume);
    Text_SetResult(result, out);
}

BUILTIN(F_StringInsert)
{
    BuiltinReader<3> a(argc, args);
    const char* insert = OrEmpty(a.S(0));
    const char* text = OrEmpty(a.S(1));
    // The new text goes before this character; with an index past the end it is appended.
    const char* at = CharAtIndex(text, a.I(2));
    std::string out(text, at);
    out.append(insert);
    out.append(at);
    Text_SetResult(result, out);
}

BUILTIN(F_StringReplace) { Replace(result, argc, args, false); }
BUILTIN(F_StringReplaceAll) { Replace(result, argc, args, true); }

BUILTIN(F_StringRepeat)
{
    BuiltinReader<2> a(argc, args);
    const char* text = OrEmpty(a.S(0));
    int32_t count = a.I(1);
    size_t length = std::strlen(text);
    std::string out;
    if (count > 0 && length > 0) {
        // Multiplied in 64 bits because the product can exceed 32: 100000 bytes repeated 100000
        // times make 10000000000. The size is checked before memory is reserved.
        uint64_t total = static_cast<uint64_t>(length) * static_cast<uint64_t>(count);
        if (total >= static_cast<uint64_t>(INT32_MAX))
            MemoryManager_OutOfMemory(static_cast<long long>(total) + 1);
        out.reserve(static_cast<size_t>(total));
        for (int32_t i = 0; i < count; ++i)
            out.append(text, length);
    }
    Text_SetResult(result, out);
}

BUILTIN(F_StringLower) { MapCase(result, argc, args, utf8proc_tolower); }
BUILTIN(F_StringUpper) { MapCase(result, argc, args, UpperOne); }

BUILTIN(F_StringLetters) { Filter(result, argc, args, true, false); }
BUILTIN(F_StringDigits) { Filter(result, argc, args, false, true); }
BUILTIN(F_StringLettersDigits) { Filter(result, argc, args, true, true); }
