#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js/js_object.h"
#include "js/js_text_buffer.h"

namespace {

// Growth: 3/2 of the capacity (of the request when empty), at least 3/2 of
// request plus used; the text stays terminated through every step.
TEST(TextBuffers, GrowByHalfAndStayTerminated)
{
    TextBuffer b;
    b.Grow(10);
    EXPECT_EQ(b.Capacity(), 15u);
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_STREQ(b.Text(), "");
    b.Append("abcde");
    EXPECT_EQ(b.Capacity(), 15u);
    b.Append(std::string(20, 'x').c_str());
    EXPECT_EQ(b.Capacity(), 39u);
    EXPECT_EQ(b.Length(), 25u);
    EXPECT_EQ(std::string(b.Text()), "abcde" + std::string(20, 'x'));
    b.Append(nullptr);
    b.AppendChar('!');
    b.Append("yz\0ignored", 2);
    EXPECT_EQ(std::string(b.Text()), "abcde" + std::string(20, 'x') + "!yz");
    b.Free();
    EXPECT_EQ(b.Capacity(), 0u);
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_STREQ(b.Text(), "");
    // Small requests on an empty buffer still leave room for the terminator.
    for (size_t n : {0u, 1u, 2u}) {
        TextBuffer small;
        small.Grow(n);
        EXPECT_GE(small.Capacity(), n + 1) << n;
    }
}

// The text moves into the string value with its block; the buffer starts
// over empty and can be used again.
TEST(TextBuffers, MoveHandsTheBlockToTheString)
{
    TextBuffer b;
    std::string big(100000, 'q');
    b.Append(big.c_str());
    const char* block = b.Text();
    RValue v = RValue_Unset();
    b.MoveToValue(&v);
    ASSERT_EQ(RValue_Kind(v), VALUE_STRING);
    EXPECT_EQ(v.pRefString->text, block);
    EXPECT_EQ(v.pRefString->length, 100000);
    EXPECT_EQ(std::string(RValue_GetString(&v)), big);
    EXPECT_EQ(b.Length(), 0u);
    EXPECT_EQ(b.Capacity(), 0u);
    JS_Release(&v);

    RValue empty = RValue_Unset();
    b.MoveToValue(&empty);
    EXPECT_STREQ(RValue_GetString(&empty), "");
    JS_Release(&empty);
    b.Append("again");
    EXPECT_STREQ(b.Text(), "again");
}

// A high surrogate at the end of the buffer and a low one at the start of
// the text appended are written as their pair's four-byte character; lone
// halves and halves in the other order stay as they are.
TEST(TextBuffers, HalvesThatMeetBecomeTheirPair)
{
    const std::string high = "\xED\xA0\xBD", low = "\xED\xB8\x80", pair = "\xF0\x9F\x98\x80";
    const struct {
        std::vector<std::string> pieces;
        std::string text;
    } kCases[] = {
        {{high, low}, pair},
        {{"a" + high, low + "b"}, "a" + pair + "b"},
        {{high, low, high, low}, pair + pair},
        {{low, high}, low + high},
        {{high, "x" + low}, high + "x" + low},
        {{high, "\xED\xB8"}, high + "\xED\xB8"},  // a cut low half is no half
        {{pair, low}, pair + low},
    };
    for (const auto& c : kCases) {
        TextBuffer b;
        for (const std::string& piece : c.pieces)
            b.Append(piece.data(), piece.size());
        EXPECT_EQ(std::string(b.Text(), b.Length()), c.text) << c.text.size();
        EXPECT_EQ(b.Length(), std::char_traits<char>::length(b.Text()));
    }
}

}  // namespace
