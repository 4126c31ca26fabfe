// Byte form of values through a buffer: layout, round trips, corrupt input.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/value_bytes.h"
#include "net/ibuffer.h"

namespace {

/// A minimal little-endian buffer with alignment 1 that grows on write.
class TestBuffer : public IBuffer {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;

    int32_t Write(int32_t type, RValue* value) override
    {
        if (type == eBuffer_S32) {
            int32_t n = RValue_ToInt32(value);
            Append(&n, 4);
        } else if (type == eBuffer_F64) {
            double d = RValue_ToReal(value);
            Append(&d, 8);
        } else {
            return -1;
        }
        return 0;
    }
    int32_t Read(int32_t type, RValue* value) override
    {
        size_t size = type == eBuffer_S32 ? 4 : 8;
        if (position + size > bytes.size()) {
            *value = RValue_Real(-3);
            return -1;
        }
        if (type == eBuffer_S32) {
            int32_t n;
            std::memcpy(&n, &bytes[position], 4);
            *value = RValue_Real(n);
        } else {
            double d;
            std::memcpy(&d, &bytes[position], 8);
            *value = RValue_Real(d);
        }
        position += size;
        return 0;
    }
    void WriteString(const char* text) override
    {
        const char* t = text != nullptr ? text : "\x04";
        Append(t, std::strlen(t) + 1);
    }
    char* ReadString() override
    {
        const void* end = position < bytes.size() ? std::memchr(&bytes[position], 0, bytes.size() - position) : nullptr;
        if (end == nullptr)
            return nullptr;
        size_t length = static_cast<const uint8_t*>(end) - &bytes[position];
        char* copy = static_cast<char*>(MemoryManager_Alloc(static_cast<int32_t>(length + 1), __FILE__, __LINE__, false));
        std::memcpy(copy, &bytes[position], length + 1);
        position += length + 1;
        return copy;
    }

private:
    void Append(const void* p, size_t n)
    {
        auto* b = static_cast<const uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
};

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
    marked.kind |= KIND_MARK_DS_MAP;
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
        TestBuffer buffer;
        RValue_Serialise(&c.value, &buffer);
        EXPECT_EQ(buffer.bytes, c.bytes);
    }
}

TEST(ValueBytes, NestedArrayRoundTrip)
{
    RValue inner = RValue_Undefined();
    Put(&inner, 1, RValue_Real(-8));
    RValue a = RValue_Undefined();
    RValue text = RValue_String("hi");
    Put(&a, 0, text);
    Put(&a, 2, inner);
    Put(&a, 32000 * 2, RValue_Int32(5));
    RValue_Clear(&text);
    RValue_Clear(&inner);

    TestBuffer buffer;
    RValue_Serialise(&a, &buffer);
    RValue back = RValue_String("replaced");
    ASSERT_TRUE(RValue_Deserialise(&back, &buffer));
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    ASSERT_EQ(back.kind, VALUE_ARRAY);
    EXPECT_EQ(back.pRefArray->owner, &back);
    ASSERT_EQ(back.pRefArray->rowCount, 3);
    EXPECT_EQ(back.pRefArray->rows[0].length, 3);
    EXPECT_EQ(back.pRefArray->rows[1].length, 0);
    EXPECT_STREQ(RValue_GetString(&back.pRefArray->rows[0].values[0]), "hi");
    EXPECT_EQ(back.pRefArray->rows[0].values[1].kind, VALUE_REAL);
    const RValue& nested = back.pRefArray->rows[0].values[2];
    ASSERT_EQ(nested.kind, VALUE_ARRAY);
    EXPECT_EQ(nested.pRefArray->rows[0].values[1].val, -8.0);
    // An int32 comes back as its kind only.
    EXPECT_EQ(back.pRefArray->rows[2].values[0].kind, VALUE_INT32);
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
        TestBuffer buffer;
        buffer.bytes = c.bytes;
        RValue v = RValue_String("old");
        EXPECT_FALSE(RValue_Deserialise(&v, &buffer));
        RValue_Clear(&v);  // whatever was read must release cleanly
    }
}

TEST(ValueBytes, DeeplyNestedInputIsRefused)
{
    TestBuffer buffer;
    for (int i = 0; i < 5000; i++) {
        const uint8_t level[] = {2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        buffer.bytes.insert(buffer.bytes.end(), level, level + sizeof level);
    }
    RValue v = RValue_Undefined();
    EXPECT_FALSE(RValue_Deserialise(&v, &buffer));
    RValue_Clear(&v);
}
