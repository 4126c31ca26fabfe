// Byte form of values through a buffer: layout, round trips, corrupt input.
#include <gtest/gtest.h>

#include <vector>

#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/value_bytes.h"
#include "core/value_test_buffer.h"

namespace {

// Checks the byte form of values in both directions, writing with RValue_Serialise into a
// ByteBuffer and reading with RValue_Deserialise from bytes written earlier or laid out by hand. A
// value begins with a 4-byte kind word, low byte first, and only some kinds add a payload. Input
// that is cut short, has impossible counts or nests too deeply must give false and still leave a
// value that can be cleared. Put stores one array element and leaves the caller's own reference
// for the caller to clear.
void Put(RValue* a, int32_t index, const RValue& v) { RValue_Set(a, &v, index); }

}  // namespace

TEST(ValueBytes, LayoutByKind)
{
    struct Case {
        const char* name;
        RValue value;
        std::vector<uint8_t> bytes;
    };
    // Expected bytes: struct.pack("<i", kind) + struct.pack("<d", 1.5) etc.
    RValue marked = RValue_Real(2);
    // The mark shares the word with the kind. Real is 0, so the word becomes 0x80000000, written
    // as 0, 0, 0, 0x80, and no double follows it.
    marked.kind |= KIND_MARK_DS_MAP;
    // Missing records still give a readable payload: the string writes the byte 4 and a
    // terminator, and the array writes a row count of 0.
    const Case cases[] = {
        {"real 1.5", RValue_Real(1.5), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"int32 stores only its kind", RValue_Int32(99), {7, 0, 0, 0}},
        {"undefined", RValue_Undefined(), {5, 0, 0, 0}},
        {"marked real stores only its kind word", marked, {0, 0, 0, 0x80}},
        {"string without record", [] { RValue v = RValue_Undefined(); v.kind = VALUE_STRING; return v; }(),
         {1, 0, 0, 0, 4, 0}},
        {"array without record", [] { RValue v = RValue_Undefined(); v.kind = VALUE_ARRAY; return v; }(),
         {2, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer buffer;
        RValue_Serialise(&c.value, &buffer);
        EXPECT_EQ(buffer.bytes, c.bytes);
    }
}

TEST(ValueBytes, NestedArrayRoundTrip)
{
    RValue inner = RValue_Undefined();
    // Only column 1 is written, so the inner row reads 0, -8.
    Put(&inner, 1, RValue_Real(-8));
    RValue a = RValue_Undefined();
    RValue text = RValue_String("hi");
    Put(&a, 0, text);
    Put(&a, 2, inner);
    // This is row 2, column 0. Row 1 therefore exists with length 0, which checks that empty rows
    // survive the trip.
    Put(&a, 32000 * 2, RValue_Int32(5));
    // The array holds its own references to the text and the inner array, so both locals can go
    // before serialising.
    RValue_Clear(&text);
    RValue_Clear(&inner);

    ByteBuffer buffer;
    RValue_Serialise(&a, &buffer);
    RValue back = RValue_String("replaced");
    ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
    // The reader must consume exactly what the writer produced, or a value stored behind this one
    // would be read from the wrong place.
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.pRefArray->owner, &back);
    ASSERT_EQ(back.pRefArray->rowCount, 3);
    EXPECT_EQ(back.pRefArray->rows[0].length, 3);
    EXPECT_EQ(back.pRefArray->rows[1].length, 0);
    EXPECT_STREQ(RValue_GetString(&back.pRefArray->rows[0].values[0]), "hi");
    // Element 1 was never written, so the filler real 0 travels like any other element.
    EXPECT_EQ(back.pRefArray->rows[0].values[1].kind, VALUE_REAL);
    const RValue& nested = back.pRefArray->rows[0].values[2];
    ASSERT_EQ(nested.kind, VALUE_ARRAY);
    EXPECT_EQ(nested.pRefArray->rows[0].values[1].val, -8.0);
    // An int32 comes back as its kind only.
    EXPECT_EQ(back.pRefArray->rows[2].values[0].kind, VALUE_INT32);
    // The 5 is lost because only the kind was stored; the payload reads as 0.
    EXPECT_EQ(back.pRefArray->rows[2].values[0].v32, 0);
    RValue_Clear(&a);
    RValue_Clear(&back);
}

TEST(ValueBytes, CorruptInputFailsCleanly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The counts are checked against hostile sizes as well as short data: the huge length is
    // 0x7FFFFFFF, and the row with missing elements promises 3 but ends after the first kind word.
    const Case cases[] = {
        {"empty", {}},
        {"truncated real", {0, 0, 0, 0, 1, 2}},
        {"negative row count", {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"huge row length", {2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}},
        {"row missing its elements", {2, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"unterminated string", {1, 0, 0, 0, 'a', 'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteBuffer buffer;
        buffer.bytes = c.bytes;
        RValue v = RValue_String("old");
        EXPECT_FALSE(RValue_Deserialise(&v, &buffer));
        RValue_Clear(&v);  // whatever was read must release cleanly
    }
}

// Kinds whose payload would be a reference come back as undefined, never as
// a null reference; kinds without a payload keep their kind.
TEST(ValueBytes, ReferenceKindsReadFromBytesBecomeUndefined)
{
    const struct {
        uint32_t kind;
        uint32_t expected;
    } cases[] = {{VALUE_OBJECT, VALUE_UNDEFINED}, {VALUE_ACCESSOR, VALUE_UNDEFINED}, {VALUE_ITERATOR, VALUE_UNDEFINED},
                 {VALUE_VEC3, VALUE_UNDEFINED}, {KIND_MARK_DS_MAP | VALUE_REAL, VALUE_UNDEFINED},
                 {VALUE_INT32, VALUE_INT32}, {VALUE_BOOL, VALUE_BOOL}, {VALUE_UNDEFINED, VALUE_UNDEFINED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ByteBuffer buffer;
        // Only the kind word is supplied, so a successful read also shows that these kinds ask for
        // no payload.
        for (int i = 0; i < 4; ++i)
            buffer.bytes.push_back(static_cast<uint8_t>(c.kind >> (8 * i)));
        RValue v = RValue_Real(1);
        EXPECT_TRUE(RValue_Deserialise(&v, &buffer));
        EXPECT_EQ(v.kind, c.expected);
        RValue_Clear(&v);
    }
}

TEST(ValueBytes, DeeplyNestedInputIsRefused)
{
    ByteBuffer buffer;
    // Each 12-byte level is an array with one row of length 1, whose single element is the next
    // level. Reading would descend 5000 arrays if depth were not limited.
    for (int i = 0; i < 5000; i++) {
        const uint8_t level[] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        buffer.bytes.insert(buffer.bytes.end(), level, level + sizeof level);
    }
    RValue v = RValue_Undefined();
    EXPECT_FALSE(RValue_Deserialise(&v, &buffer));
    RValue_Clear(&v);
}
