// Script values: copy and release rules, strings, conversions, equality, hashing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_hook.h"
#include "core/hook_table.h"
#include "core/memory_manager.h"
#include "core/rvalue.h"
#include "core/vm_state.h"

namespace {

// Covers single script values: sharing and release of strings, conversion to numbers, equality,
// hashing, objects made through a hook, and appending to a RefString. Most tests walk a table of
// values and compare the results with fixed numbers. Tests that expect conversion errors put an
// ErrorTrap on the stack, which sends reports through CollectError into this list. The list is
// shared by the file and keeps growing until a trap or a test clears it.
std::vector<std::string> s_errors;
// Copies the text at once, so the message pointer only has to stay valid during the call.
void CollectError(const char* message) { s_errors.push_back(message); }

// Works as a scope guard: the destructor also runs when a failing ASSERT leaves the test early, so
// the hook never outlives it. It resets the name to empty and not to its former value, so traps
// should not be nested.
struct ErrorTrap {
    ErrorTrap()
    {
        s_errors.clear();
        Hooks_Set(g_BuiltinErrorHooks, &BuiltinErrorHooks::report, CollectError, "script");
        // The error text starts with this name, as in "real argument incorrect type".
        g_VMState.builtinName = "real";
    }
    ~ErrorTrap()
    {
        Hooks_ResetField(g_BuiltinErrorHooks, &BuiltinErrorHooks::report);
        g_VMState.builtinName = "";
    }
};

// Changes the kind alone and leaves the payload as RValue_Undefined set it, which gives a string
// or array kind that has no record.
RValue Kind(uint32_t kind)
{
    RValue v = RValue_Undefined();
    v.kind = kind;
    return v;
}

}  // namespace

TEST(ValueLifeCycle, StringCopySharesRecordAndReleaseKeepsOtherHolder)
{
    RValue a = RValue_String("hello");
    RValue b;
    RValue_Copy(&b, &a);
    ASSERT_EQ(a.pRefString, b.pRefString);
    EXPECT_EQ(a.pRefString->refCount, 2);
    // Free drops the reference and nulls the pointer but leaves a string kind without a record,
    // while Clear below also turns the value into undefined.
    RValue_Free(&a);
    EXPECT_EQ(a.pRefString, nullptr);
    EXPECT_EQ(a.kind, VALUE_STRING);  // kind and flags are left alone
    EXPECT_STREQ(RValue_GetString(&b), "hello");
    EXPECT_EQ(b.pRefString->refCount, 1);
    EXPECT_EQ(b.pRefString->length, 5);
    RValue_Clear(&b);
    EXPECT_EQ(b.kind, VALUE_UNDEFINED);
}

TEST(ValueLifeCycle, LastStringReleaseFreesTextAndRecord)
{
    // Compared as a difference, because blocks allocated earlier in the process may still be
    // alive.
    MemoryManagerStats before = MemoryManager_GetStats();
    std::string big(300, 'x');  // text beyond the pools, so it is counted
    RValue v = RValue_String(big.c_str());
    // Only the long text adds to the count; the record itself does not show up in it.
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks + 1);
    RValue_Clear(&v);
    EXPECT_EQ(MemoryManager_GetStats().liveBlocks, before.liveBlocks);
    EXPECT_EQ(MemoryManager_GetStats().totalBytes, before.totalBytes);
}

TEST(ValueLifeCycle, OwnedPointerIsDeletedOnRelease)
{
    // Reports its own destruction through a pointer, which must be set before the release. The
    // flag lives outside the object so it can be read after the deletion.
    struct Probe : IValueOwned {
        ~Probe() override { *deleted = true; }
        bool* deleted;
    };
    bool deleted = false;
    auto* p = new Probe;
    p->deleted = &deleted;
    RValue owned = RValue_OwnedPtr(p);
    // Both values point at the same object. The borrowed one has to be released first, while the
    // object still exists, to show that it does not delete it.
    RValue borrowed = RValue_Ptr(p);
    RValue_Free(&borrowed);  // without the owned flag: nothing happens
    EXPECT_FALSE(deleted);
    RValue_Free(&owned);
    EXPECT_TRUE(deleted);
}

TEST(ValueStrings, SetStringReplacesAndHandlesNullAndOwnText)
{
    RValue v = RValue_String("first");
    RValue_SetString(&v, "second");
    EXPECT_STREQ(RValue_GetString(&v), "second");
    // Setting a value to its own text must not read freed memory.
    RValue_SetString(&v, RValue_GetString(&v));
    EXPECT_STREQ(RValue_GetString(&v), "second");
    // Null text still leaves a record, with a null text pointer and length 0, unlike a string kind
    // that has no record at all.
    RValue_SetString(&v, nullptr);
    ASSERT_NE(v.pRefString, nullptr);
    EXPECT_EQ(v.pRefString->text, nullptr);
    EXPECT_EQ(v.pRefString->length, 0);
    EXPECT_EQ(RValue_GetString(&v), nullptr);
    RValue_Clear(&v);

    RValue number = RValue_Real(3);
    // Asking a number for its string gives null; it is not converted to text.
    EXPECT_EQ(RValue_GetString(&number), nullptr);
}

TEST(ValueStrings, SetStringRecordMakesOwnCopy)
{
    RValue source = RValue_String("caption");
    RValue target = RValue_Real(1);
    // Unlike RValue_Copy this duplicates the text, so the source count stays at 1 and the two
    // values can be released in either order.
    RValue_SetStringRecord(&target, source.pRefString);
    EXPECT_NE(target.pRefString, source.pRefString);
    EXPECT_NE(target.pRefString->text, source.pRefString->text);
    EXPECT_STREQ(RValue_GetString(&target), "caption");
    EXPECT_EQ(source.pRefString->refCount, 1);
    RValue_Clear(&source);
    RValue_Clear(&target);
}

TEST(ValueStrings, StrDupAndStrnLen)
{
    EXPECT_EQ(VM_StrDup(nullptr), nullptr);
    char* copy = VM_StrDup("abc");
    EXPECT_STREQ(copy, "abc");
    // The copy comes from the VM's allocator and must go back to it, not to free().
    VM_Free(copy);
    // With no terminator in the first 3 characters the limit itself is returned; the second string
    // stops at its embedded NUL after 2.
    EXPECT_EQ(VM_StrnLen("abcdef", 3), 3u);
    EXPECT_EQ(VM_StrnLen("ab\0cd", 5), 2u);
}

TEST(ValueConversions, ToRealToInt32ToInt64ToPtrToBool)
{
    struct Case {
        const char* name;
        RValue value;
        double real;
        int32_t i32;
        int64_t i64;
        bool boolean;
    };
    // Strings are made inside the loop so each case owns its record.
    const Case cases[] = {
        {"real -2.7", RValue_Real(-2.7), -2.7, -2, -2, false},
        {"real 0.9", RValue_Real(0.9), 0.9, 0, 0, false},
        {"real 1.2", RValue_Real(1.2), 1.2, 1, 1, true},
        {"real -3", RValue_Real(-3), -3, -3, -3, false},
        {"real 3e9 overflows int32", RValue_Real(3e9), 3e9, INT32_MIN, 3000000000LL, false},
        {"int32 -7", RValue_Int32(-7), -7, -7, -7, false},
        {"int64 2^32+5", RValue_Int64(4294967301LL), 4294967301.0, 5, 4294967301LL, true},
        {"bool true", RValue_Bool(true), 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(RValue_ToReal(&c.value), c.real);
        EXPECT_EQ(RValue_ToInt32(&c.value), c.i32);
        EXPECT_EQ(RValue_ToInt64(&c.value), c.i64);
        EXPECT_EQ(RValue_ToBool(&c.value), c.boolean);
    }
    // C++ leaves the cast of NaN to an integer undefined, so the smallest value of each type is
    // pinned here as the expected result.
    RValue nan = RValue_Real(NAN);
    EXPECT_EQ(RValue_ToInt32(&nan), INT32_MIN);
    EXPECT_EQ(RValue_ToInt64(&nan), INT64_MIN);
}

TEST(ValueConversions, StringsParseAsTheCRuntimeDoes)
{
    struct Case {
        const char* text;
        double real;
        int32_t i32;
        int64_t ptr;
        bool boolean;
    };
    // The same text is read in three ways: "12abc" is 12 as a real and as an int32 but hexadecimal
    // 0x12abc as a pointer. "0x1F" gives int32 0, since decimal reading stops at the x. Too large
    // a string clamps to INT32_MAX, whereas an oversized real gives INT32_MIN.
    const Case cases[] = {
        {"12abc", 12, 12, 0x12abc, true},
        {"  -42", -42, -42, -0x42, false},
        {"2", 2, 2, 2, true},
        {"abc", 0, 0, 0xabc, false},
        {"ff", 0, 0, 255, false},
        {"0x1F", 31, 0, 31, false},  // atof reads hexadecimal too
        {"3.75", 3.75, 3, 3, true},
        {"99999999999", 99999999999.0, INT32_MAX, 0x99999999999LL, true},
        {"", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RValue v = RValue_String(c.text);
        EXPECT_DOUBLE_EQ(RValue_ToReal(&v), c.real);
        EXPECT_EQ(RValue_ToInt32(&v), c.i32);
        EXPECT_EQ(RValue_ToPtr(&v), c.ptr);
        EXPECT_EQ(RValue_ToBool(&v), c.boolean);
        RValue_Clear(&v);
    }
    // A string kind without a record must convert to 0 without touching the missing text.
    RValue noRecord = Kind(VALUE_STRING);
    EXPECT_EQ(RValue_ToReal(&noRecord), 0.0);
    EXPECT_EQ(RValue_ToInt32(&noRecord), 0);
}

TEST(ValueConversions, UnsupportedKindsReportWithBuiltinName)
{
    ErrorTrap trap;
    const uint32_t kinds[] = {VALUE_UNDEFINED, VALUE_ARRAY, VALUE_OBJECT, VALUE_VEC3, VALUE_NULL, VALUE_UNSET};
    for (uint32_t kind : kinds) {
        SCOPED_TRACE(kind);
        RValue v = Kind(kind);
        // Cleared for each kind, so the count of 4 below means one report from each of the four
        // conversions.
        s_errors.clear();
        EXPECT_EQ(RValue_ToReal(&v), 0.0);
        EXPECT_EQ(RValue_ToInt32(&v), 0);
        EXPECT_EQ(RValue_ToInt64(&v), 0);
        EXPECT_EQ(RValue_ToPtr(&v), 0);
        ASSERT_EQ(s_errors.size(), 4u);
        EXPECT_EQ(s_errors[0], "real argument incorrect type");
    }
}

TEST(ValueConversions, Int64ToRealReportsLossOfData)
{
    ErrorTrap trap;
    // Up to 2^53 a double holds each integer exactly. The next one, 2^53+1, has no double of its
    // own and rounds back to 2^53.
    RValue exact = RValue_Int64(1LL << 53);
    EXPECT_EQ(RValue_ToReal(&exact), 9007199254740992.0);
    EXPECT_TRUE(s_errors.empty());
    RValue lossy = RValue_Int64((1LL << 53) + 1);
    EXPECT_EQ(RValue_ToReal(&lossy), 9007199254740992.0);
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0], "real conversion results in loss of data");
    // Rounds up to 2^63, one more than an int64 can hold, so the loss must be noticed even though
    // the result does not fit back into the type.
    RValue top = RValue_Int64(INT64_MAX);
    RValue_ToReal(&top);
    // The list was not cleared in between, so this is the earlier report plus one new one.
    EXPECT_EQ(s_errors.size(), 2u);
}

TEST(ValueEquality, ByKindTable)
{
    struct Case {
        const char* name;
        RValue a;
        RValue b;
        bool equal;
    };
    // Kinds must match before values count, but a mark on a real is ignored. Reals 0.000009 apart
    // are equal and reals 0.00002 apart are not. Bool, null, vec3 and unset values differ even
    // from an identical value, while undefined equals undefined.
    const Case cases[] = {
        {"real vs int32 of same number", RValue_Real(1), RValue_Int32(1), false},
        {"reals within epsilon", RValue_Real(1.0), RValue_Real(1.000009), true},
        {"reals beyond epsilon", RValue_Real(1.0), RValue_Real(1.00002), false},
        {"marked real equals plain real", [] { RValue v = RValue_Real(4); v.kind |= KIND_MARK_DS_LIST; return v; }(),
         RValue_Real(4), true},
        {"int32", RValue_Int32(5), RValue_Int32(5), true},
        {"int64 differing high bits", RValue_Int64(1), RValue_Int64(1 + (1LL << 40)), false},
        {"bools", RValue_Bool(true), RValue_Bool(true), false},
        {"nulls", Kind(VALUE_NULL), Kind(VALUE_NULL), false},
        {"vec3", Kind(VALUE_VEC3), Kind(VALUE_VEC3), false},
        {"undefined", RValue_Undefined(), RValue_Undefined(), true},
        {"unset", RValue_Unset(), RValue_Unset(), false},
        {"pointers", RValue_Ptr(reinterpret_cast<void*>(0x1234)), RValue_Ptr(reinterpret_cast<void*>(0x1234)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RValue_Equal(&c.a, &c.b), c.equal);
        // The swapped call checks that the order of the operands does not matter.
        EXPECT_EQ(RValue_Equal(&c.b, &c.a), c.equal);
    }
}

TEST(ValueEquality, StringsAndMissingRecords)
{
    RValue a = RValue_String("same");
    RValue b = RValue_String("same");
    RValue c = RValue_String("other");
    RValue none1 = Kind(VALUE_STRING);
    RValue none2 = Kind(VALUE_STRING);
    EXPECT_TRUE(RValue_Equal(&a, &b));
    EXPECT_FALSE(RValue_Equal(&a, &c));
    // Two missing records are equal to each other, but a missing record never equals real text
    // such as "same".
    EXPECT_TRUE(RValue_Equal(&none1, &none2));
    EXPECT_FALSE(RValue_Equal(&a, &none1));
    // a and b have separate records, so the hash must come from the characters and not from the
    // address.
    EXPECT_EQ(RValue_Hash(&a), RValue_Hash(&b));
    EXPECT_EQ(RValue_Hash(&none1), 0);
    RValue_Clear(&a);
    RValue_Clear(&b);
    RValue_Clear(&c);
}

TEST(ValueHash, ByKindTable)
{
    // CRC32_String without final inversion: zlib.crc32(b"123456789") ^ 0xFFFFFFFF.
    RValue digits = RValue_String("123456789");
    EXPECT_EQ(static_cast<uint32_t>(RValue_Hash(&digits)), 0x340BC6D9u);
    RValue_Clear(&digits);
    struct Case {
        const char* name;
        RValue v;
        int32_t hash;
    };
    // Numbers hash to themselves cut down to an int32: -7.9 truncates toward zero to -7, and
    // 0x1200000034 keeps only its low word 0x34.
    const Case cases[] = {
        {"real truncates", RValue_Real(-7.9), -7},
        {"int32", RValue_Int32(123456), 123456},
        {"int64 low word", RValue_Int64(0x1200000034LL), 0x34},
        {"undefined", RValue_Undefined(), 0},
        {"pointer low word", RValue_Ptr(reinterpret_cast<void*>(0xABCD)), 0xABCD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RValue_Hash(&c.v), c.hash);
    }
}

TEST(ValueObjects, NewObjectUsesInstalledPoolElseNull)
{
    RValue v = RValue_Real(1);
    // With no hook installed the value still becomes an object, only with a null pointer.
    RValue_NewObject(&v);
    EXPECT_EQ(v.kind, VALUE_OBJECT);
    EXPECT_EQ(v.pObj, nullptr);

    // Static, because the hook below is a lambda without captures and could not use an ordinary
    // local.
    static int made = 0;
    Hooks_Set(g_ValueHooks, &ValueHooks::newObject, [](RValue* out) {
        made++;
        out->v64 = 0;
        // The address is a marker that is only stored and compared, so no real object has to stand
        // behind it.
        out->ptr = reinterpret_cast<void*>(0x5000);
        out->flags = 0;
        out->kind = VALUE_OBJECT;
    }, "script", "values: new object");
    RValue_NewObject(&v);
    Hooks_ResetField(g_ValueHooks, &ValueHooks::newObject);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(v.ptr, reinterpret_cast<void*>(0x5000));
    // Objects copy their pointer and are equal by identity.
    RValue copy;
    RValue_Copy(&copy, &v);
    EXPECT_TRUE(RValue_Equal(&copy, &v));
}

TEST(RefStringAppend, ConcatAndAppendKeepTextLengthAndTerminator)
{
    RefString* s = RefString_Concat("ab", 2, "", 0);
    EXPECT_STREQ(s->text, "ab");
    EXPECT_EQ(s->length, 2);
    std::string expect = "ab";
    // Covers an empty part and one longer than all the text so far: 28 characters arrive when the
    // record holds 8, making 36.
    const char* const moves[] = {"c", "", "defgh", "ijklmnopqrstuvwxyz0123456789"};
    for (const char* part : moves) {
        RefString_Append(s, part, static_cast<int32_t>(std::strlen(part)));
        expect += part;
    }
    // Text taken from the record itself, across a growth of its block.
    for (int i = 0; i < 6; ++i) {
        // Copied before the append, which may move or lengthen the text it was read from.
        std::string own(s->text);
        // The source lies inside the block being grown, so its characters must be copied before
        // the old block goes. Six doublings take the text from 36 to 2304 characters.
        RefString_Append(s, s->text, s->length);
        expect += own;
    }
    EXPECT_EQ(std::string(s->text), expect);
    EXPECT_EQ(s->length, static_cast<int32_t>(expect.size()));
    // Strictly greater, since the capacity must also leave room for the terminator.
    EXPECT_GT(s->capacity, s->length);
    RefString_Release(s);
}

TEST(RefStringAppend, OneByteAppendsMoveTheTextALogarithmicNumberOfTimes)
{
    RefString* s = RefString_Create("");
    int moves = 0;
    const char* text = s->text;
    for (int i = 0; i < 100000; ++i) {
        RefString_Append(s, "x", 1);
        // The old pointer is only compared, never read, because its block may be gone after a
        // move.
        if (s->text != text) {
            ++moves;
            text = s->text;
        }
    }
    EXPECT_EQ(s->length, 100000);
    EXPECT_EQ(std::strlen(s->text), 100000u);
    // Doubling from 1 byte to 100000 takes about 17 moves and growth by half about 29, so 40
    // allows either. Growth by a small fixed step would need thousands and fail.
    EXPECT_LE(moves, 40);
    RefString_Release(s);
}
