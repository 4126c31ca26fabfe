// Text form of containers: exact bytes checked by an independent Python
// decoder, round trips of every kind, older forms, and bad text that must be
// refused without changing the container.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ds/ds_grid.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_priority.h"
#include "core/ds/ds_stack_queue.h"
#include "core/memory_stream.h"
#include "ds_test_support.h"

namespace {

// Writes containers to hex text and reads them back. The text holds an id, the counts or sizes,
// and then records made of a kind and its payload, with integers in little-endian order. Good text
// goes from WriteToString to PyDecode for an independent look, then through ReadFromString into a
// fresh container that must write the same text again. Bad text is fed to containers that already
// hold something, to show that a refusal leaves them alone; a map is the exception, since it is
// emptied first.
class DsText : public DsTest {};

// Copies the text that WriteToString allocated and frees the original with VM_Free, so callers
// need not track it. A null result becomes an empty string.
std::string Take(char* text)
{
    std::string s = text != nullptr ? text : "";
    VM_Free(text);
    return s;
}

// Decodes a container text with Python's struct module: the id, then records
// printed as kind:payload, arrays as [[...],[...]].
const char* kPythonDecoder = R"PY(
import struct, sys
def i32():
    global p; v = struct.unpack_from("<i", b, p)[0]; p += 4; return v
def rec():
    global p
    k = i32()
    if k in (0, 13):
        v = struct.unpack_from("<d", b, p)[0]; p += 8; return "%d:%r" % (k, v)
    if k == 1:
        n = i32(); s = b[p:p+n].decode(); p += n; return "1:" + s
    if k == 2:
        rows = []
        for r in range(i32()):
            rows.append("[" + ",".join(rec() for e in range(i32())) + "]")
        return "2:[" + ",".join(rows) + "]"
    if k in (3, 10):
        v = struct.unpack_from("<q", b, p)[0]; p += 8; return "%d:%d" % (k, v)
    if k == 7:
        return "7:%d" % i32()
    return "%d" % k
def container():
  sid = i32()
  out = [str(sid)]
  if sid in (102, 302):
    out += [rec() for i in range(i32())]
  elif sid == 202:
    t, h, c = i32(), i32(), i32(); out += [str(t), str(h), str(c)] + [rec() for i in range(c)]
  elif sid == 402:
    out += [rec() + "=" + rec() for i in range(i32())]
  elif sid == 502:
    n = i32(); out += [rec() for i in range(2 * n)]
  elif sid == 602:
    w, h = i32(), i32(); out += [str(w), str(h)] + [rec() for i in range(w * h)]
  print("|".join(out) + ("" if p == len(b) else "|trailing"))
for a in sys.argv[1:]:
  b = bytes.fromhex(a); p = 0
  container()
)PY";

// One Python run for all texts (starting Python is the slow part).
std::vector<std::string> PyDecode(const std::vector<std::string>& hexes)
{
    std::string args;
    // Hex text has only letters and digits, so the arguments can be joined with spaces and need no
    // quoting.
    for (const std::string& h : hexes)
        args += h + " ";
    std::string out = RunPythonOracle(kPythonDecoder, args);
    std::vector<std::string> lines;
    size_t start = 0;
    // Python ends each printed container with a line break, so the lines come back in the order of
    // hexes; anything after the last break would be dropped.
    for (size_t nl; (nl = out.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(out.substr(start, nl - start));
    return lines;
}

TEST_F(DsText, EmptyListIsItsIdAndACountOfZero)
{
    CDS_List l;
    // The bytes 2E 01 00 00 are 302 in little-endian order, the id of a list, and the four zero
    // bytes are the count.
    EXPECT_EQ(Take(l.WriteToString()), "2E01000000000000");
}

// Builds one container of every kind, checks its bytes with the Python
// decoder, then reads each text back and writes it again unchanged.
TEST_F(DsText, EveryKindDecodesWithPythonStructAndRoundTrips)
{
    CDS_List l;
    RValue arr = RValue_Undefined();
    RValue one = RValue_Real(1), a = RValue_String("a"), two = RValue_Real(2);
    RValue_Set(&arr, &one, 0);
    RValue_Set(&arr, &a, 1);
    // An index counts rows in units of ARRAY_INDEX_STRIDE, so this value opens a second row and
    // the array reads [[1, "a"], [2]].
    RValue_Set(&arr, &two, ARRAY_INDEX_STRIDE);
    RValue values[] = {RValue_Real(1.5), RValue_String("h\xC3\xA9"), RValue_Int32(-7), RValue_Int64(1LL << 40),
                       RValue_Undefined(), RValue_Bool(true), arr};
    for (RValue& v : values)
        l.Add(&v);

    RValue s = RValue_String("s"), r = RValue_Real(3), k = RValue_String("key");
    CDS_Stack st;
    st.Push(&r);
    st.Push(&s);
    CDS_Priority pq;
    pq.Add(&s, &r);
    CDS_Map m;
    m.Add(&k, &s);
    CDS_Grid g(2, 3);
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 3; ++y) {
            RValue v = RValue_Real(x * 10 + y);
            g.SetCell(x, y, &v);
        }
    CDS_Queue q;
    for (const char* t : {"a", "b", "c"}) {
        RValue v = RValue_String(t);
        q.Enqueue(&v);
        RValue_Clear(&v);
    }
    // Moves the head off slot 0, so the text must carry the head position as well as the values.
    q.Dequeue();

    std::vector<std::string> hex = {Take(l.WriteToString()),  Take(st.WriteToString()), Take(pq.WriteToString()),
                                    Take(m.WriteToString()),  Take(g.WriteToString()),  Take(q.WriteToString())};
    std::vector<std::string> decoded = PyDecode(hex);
    // The checks below index decoded directly, so a failed Python run has to stop the test here.
    ASSERT_EQ(decoded.size(), hex.size());
    // Undefined is a bare kind 5 without payload, and a bool is kind 13 with its value stored as a
    // double.
    EXPECT_EQ(decoded[0], "302|0:1.5|1:h\xC3\xA9|7:-7|10:1099511627776|5|13:1.0|2:[[0:1.0,1:a],[0:2.0]]");
    EXPECT_EQ(decoded[1], "102|0:3.0|1:s");
    // The priority is written ahead of its value, the reverse of the argument order of Add.
    EXPECT_EQ(decoded[2], "502|0:3.0|1:s");
    EXPECT_EQ(decoded[3], "402|1:key=1:s");
    // cells column by column: (0,0), (0,1), (0,2), (1,0), ...
    EXPECT_EQ(decoded[4], "602|2|3|0:0.0|0:1.0|0:2.0|0:10.0|0:11.0|0:12.0");
    // the queue writes tail 3, head 1 and all 16 slots, "a" still before the head
    EXPECT_EQ(decoded[5].substr(0, 32), "202|3|1|16|1:a|1:b|1:c|0:0.0|0:0");

    CDS_List l2;
    CDS_Stack st2;
    CDS_Priority pq2;
    CDS_Map m2;
    CDS_Grid g2(0, 0);
    CDS_Queue q2;
    ASSERT_TRUE(l2.ReadFromString(hex[0].c_str(), false));
    ASSERT_TRUE(st2.ReadFromString(hex[1].c_str(), false));
    ASSERT_TRUE(pq2.ReadFromString(hex[2].c_str(), false));
    ASSERT_TRUE(m2.ReadFromString(hex[3].c_str()));
    ASSERT_TRUE(g2.ReadFromString(hex[4].c_str(), false));
    ASSERT_TRUE(q2.ReadFromString(hex[5].c_str(), false));
    EXPECT_EQ(Take(l2.WriteToString()), hex[0]);
    EXPECT_EQ(Take(st2.WriteToString()), hex[1]);
    EXPECT_EQ(Take(pq2.WriteToString()), hex[2]);
    EXPECT_EQ(Take(m2.WriteToString()), hex[3]);
    EXPECT_EQ(Take(g2.WriteToString()), hex[4]);
    EXPECT_EQ(Take(q2.WriteToString()), hex[5]);
    // The payload of a bool is a double, so only the kind keeps it from coming back as a real.
    EXPECT_EQ(l2.GetItem(5)->kind, VALUE_BOOL);
    EXPECT_EQ(q2.HeadIndex(), 1);
    EXPECT_STREQ(RValue_GetString(q2.Head()), "b");

    for (RValue& v : values)
        RValue_Clear(&v);
    RValue_Clear(&a);
    RValue_Clear(&s);
    RValue_Clear(&k);
}

TEST_F(DsText, MarkedValueWritesItsKindOnlyAndReadsBackUndefined)
{
    CDS_Map m;
    RValue k = RValue_String("n"), v = RValue_Real(4);
    v.kind |= KIND_MARK_DS_LIST;
    m.Add(&k, &v);
    std::string hex = Take(m.WriteToString());
    ASSERT_EQ(Lines().size(), 1u);
    // A real has kind 0, so the number printed is the mark bit alone, 2 to the 30th.
    EXPECT_EQ(Lines()[0], "debug: Attempting to WriteValue for unsupported type 1073741824\n");
    CDS_Map back;
    ASSERT_TRUE(back.ReadFromString(hex.c_str()));
    // With no payload written, the reader takes the record as undefined and the nested id is lost.
    EXPECT_EQ(back.Find(&k)->value.kind, VALUE_UNDEFINED);
    RValue_Clear(&k);
}

TEST_F(DsText, PointerKeepsItsAddressAndLosesOwnership)
{
    int target = 0;
    CDS_List l;
    RValue p = RValue_Ptr(&target);
    l.Add(&p);
    CDS_List back;
    // The temporary string from Take lives until the end of the whole expression, so the pointer
    // stays valid during the read.
    ASSERT_TRUE(back.ReadFromString(Take(l.WriteToString()).c_str(), false));
    EXPECT_EQ(back.GetItem(0)->ptr, &target);
    EXPECT_EQ(back.GetItem(0)->flags, 0);
}

TEST_F(DsText, LegacyAndVersionOneRecords)
{
    // legacy records: kind, real, text; version 1 (301): reals and strings only
    CStream s;
    s.WriteInteger(302);
    s.WriteInteger(2);
    // A legacy record carries both a real and a text whatever its kind, so the reader must step
    // over the unused one to reach the next record.
    s.WriteInteger(0), s.WriteReal(2.5), s.WriteString("ignored");
    s.WriteInteger(1), s.WriteReal(0), s.WriteString("text");
    char* hex = nullptr;
    s.ToHex(&hex);
    CDS_List legacy;
    ASSERT_TRUE(legacy.ReadFromString(hex, true));
    EXPECT_EQ(legacy.GetItem(0)->val, 2.5);
    EXPECT_STREQ(RValue_GetString(legacy.GetItem(1)), "text");
    // The same pointer receives the second text below, so the first has to be freed before that.
    VM_Free(hex);

    CStream v1;
    v1.WriteInteger(301);
    v1.WriteInteger(3);
    v1.WriteInteger(0), v1.WriteReal(4);
    v1.WriteInteger(1), v1.WriteString("x");
    // This record is a kind with no payload, and the text ends right after it.
    v1.WriteInteger(static_cast<int32_t>(VALUE_REAL | KIND_MARK_DS_MAP));
    v1.ToHex(&hex);
    CDS_List old;
    ASSERT_TRUE(old.ReadFromString(hex, false));
    EXPECT_EQ(old.GetItem(0)->val, 4);
    EXPECT_STREQ(RValue_GetString(old.GetItem(1)), "x");
    EXPECT_EQ(old.GetItem(2)->kind, VALUE_REAL);  // a read value never claims a nested container
    VM_Free(hex);
}

TEST_F(DsText, LegacyMapText)
{
    CDS_Map m;
    // The leading 3 marks a string key and value, and 0 marks two reals. Reals are the hex digits
    // of the double from the top down with trailing zeros left off: 3FF0 stands for
    // 3FF0000000000000, which is 1, and 4000 is 2.
    ASSERT_TRUE(m.ReadFromString("3:6B6579:76,0:3FF0:4000"));
    RValue key = RValue_String("key"), one = RValue_Real(1);
    EXPECT_STREQ(RValue_GetString(&m.Find(&key)->value), "v");
    EXPECT_EQ(m.Find(&one)->value.val, 2);
    EXPECT_FALSE(m.ReadFromString("0:3FF000000000000000:00"));  // more than 16 digits
    // Z is not a hex digit.
    EXPECT_FALSE(m.ReadFromString("3:6B6Z:76"));
    RValue_Clear(&key);
}

TEST_F(DsText, WrongKindIsRefused)
{
    CDS_Stack st;
    std::string stackHex = Take(st.WriteToString());
    CDS_Queue q;
    RValue v = RValue_Real(1);
    q.Enqueue(&v);
    // The id of a stack is not that of a queue, so the read is refused and the one queued value
    // stays.
    EXPECT_FALSE(q.ReadFromString(stackHex.c_str(), false));
    EXPECT_EQ(q.Size(), 1);
    CDS_Map m;
    m.Add(&v, &v);
    EXPECT_FALSE(m.ReadFromString(stackHex.c_str()));
    EXPECT_EQ(m.Count(), 0);  // a map is emptied first, whatever the text
}

struct BadText {
    const char* name;
    const char* hex;
};

class DsTextBad : public DsText, public testing::WithParamInterface<BadText> {};

TEST_P(DsTextBad, ListRefusesAndStaysAsItWas)
{
    CDS_List l;
    RValue keep = RValue_String("keep");
    l.Add(&keep);
    RValue_Clear(&keep);
    EXPECT_FALSE(l.ReadFromString(GetParam().hex, false));
    ASSERT_EQ(l.Count(), 1);
    EXPECT_STREQ(RValue_GetString(l.GetItem(0)), "keep");
}

// The counts are little-endian: FFFFFF7F is 2147483647 with only four bytes after it, and F0FFFFFF
// is a length of -16. The truncated real has three of its eight bytes, and the last array declares
// one row of 16 values and then stops. Sizes therefore have to be checked against the bytes that
// remain before they are used.
INSTANTIATE_TEST_SUITE_P(
    Texts, DsTextBad,
    testing::Values(BadText{"empty", ""}, BadText{"id_only_half", "2E01"},
                    BadText{"count_without_records", "2E01000005000000"},
                    BadText{"negative_count", "2E010000FFFFFFFF"},
                    BadText{"huge_count", "2E010000FFFFFF7F00000000"},
                    BadText{"truncated_real", "2E01000001000000000000000000F0"},
                    BadText{"string_longer_than_text", "2E0100000100000001000000FFFFFF7F41"},
                    BadText{"negative_string_length", "2E0100000100000001000000F0FFFFFF"},
                    BadText{"array_rows_past_end", "2E0100000100000002000000FFFFFF0F"},
                    BadText{"array_row_length_past_end", "2E01000001000000020000000100000010000000"},
                    BadText{"grid_id", "5A02000000000000"}),
    [](const testing::TestParamInfo<BadText>& i) { return std::string(i.param.name); });

TEST_F(DsText, DeeplyNestedArraysAreRefused)
{
    // 200 arrays each holding one array: refused long before the stack is at risk
    std::string hex = "2E01000001000000";
    // Each round adds an array of one row with one element, and that element is the array of the
    // next round.
    for (int i = 0; i < 200; ++i)
        hex += "020000000100000001000000";
    // The innermost value is a complete undefined record, so the refusal does not come from text
    // that ends too soon.
    hex += "0500000000";
    CDS_List l;
    EXPECT_FALSE(l.ReadFromString(hex.c_str(), false));
}

TEST_F(DsText, BadGridAndQueueShapesAreRefused)
{
    CDS_Grid g(1, 1);
    EXPECT_FALSE(g.ReadFromString("5A020000FFFFFFFF01000000", false));  // negative width
    // The product of 65535 and 65535 is 4294836225, which does not fit a signed 32-bit integer, so
    // a check on the cell count must not work with a wrapped product.
    EXPECT_FALSE(g.ReadFromString("5A020000FFFF0000FFFF0000", false));  // more cells than text
    EXPECT_EQ(g.Width(), 1);
    CDS_Queue q;
    // The fields are tail, head and capacity: here tail 1 and head 2, and in the next text tail 5
    // with only 2 slots.
    EXPECT_FALSE(q.ReadFromString("CA000000010000000200000002000000", false));  // head past tail
    EXPECT_FALSE(q.ReadFromString("CA000000050000000000000002000000", false));  // tail past capacity
}

}  // namespace
