// Typed writes, reads, peeks, pokes, fills and copies on every buffer kind and
// data type, checked against an independent Python model (struct): each case
// is saved to a file that the model must reproduce byte for byte, and the
// values read back must match the model's reads.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cinttypes>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/ibuffer.h"
#include "file_test_support.h"

namespace {

// Runs a table of buffer operations in C++ and has a Python script repeat them from a manifest, so
// two separate implementations must agree. BuildCases lays out the table from ValuesOf; the test
// applies each case's operations, saves the buffer, rewinds, then reads and peeks. The results
// become one text line per case through Form, and the script's output is compared with these lines
// in the same order. The JSON written beside each call must describe exactly that call, or the two
// sides test different things.
struct Value {
    bool text = false;
    double number = 0;
    std::string str;
};
Value Num(double d) { return Value{false, d, ""}; }
Value Str(const char* s) { return Value{true, 0, s}; }

// Values per data type, chosen to cross truncation, sign and range edges.
std::vector<Value> ValuesOf(int32_t type)
{
    // BuildCases indexes these lists modulo their size, so each type from eBuffer_U8 to
    // eBuffer_Text needs at least one value here; an empty list would divide by zero.
    switch (type) {
    case eBuffer_U8: return {Num(1), Num(255), Num(300), Num(-1), Num(7.9)};
    case eBuffer_S8: return {Num(-128), Num(127), Num(-1), Num(5)};
    case eBuffer_U16: return {Num(65535), Num(70000), Num(1)};
    case eBuffer_S16: return {Num(-32768), Num(32767), Num(-2)};
    // 3000000000 lies above the signed 32-bit limit of 2147483647, so a conversion that passes
    // through int32_t shows up.
    case eBuffer_U32: return {Num(4294967295.0), Num(3000000000.0), Num(7)};
    case eBuffer_S32: return {Num(-2147483648.0), Num(2147483647.0), Num(-5.5)};
    case eBuffer_F16: return {Num(1.5), Num(2)};
    case eBuffer_F32: return {Num(0.1), Num(-2.5), Num(1e30)};
    case eBuffer_F64: return {Num(0.1), Num(-1e300), Num(3.25)};
    case eBuffer_Bool: return {Num(0.7), Num(0.3), Num(2), Num(0.5)};
    case eBuffer_String: return {Str("hi"), Str(""), Str("h\xc3\xa9llo")};
    // 1099511627779 is 2^40 + 3: it needs more than 32 bits but is still exact as a double.
    case eBuffer_U64: return {Num(1099511627779.0), Num(-1), Num(5)};
    case eBuffer_Text: return {Str("ab"), Str("cde")};
    default: return {};
    }
}

std::string Json(const Value& v)
{
    if (!v.text) {
        char out[64];
        // Seventeen significant digits are enough to bring a double back bit for bit, so Python
        // starts from the same number.
        std::snprintf(out, sizeof out, "%.17g", v.number);
        return out;
    }
    // The text goes in unescaped, so the strings in ValuesOf must hold no quotes, backslashes or
    // control characters.
    return "\"" + v.str + "\"";
}

std::string Hex(const uint8_t* p, size_t n)
{
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", p[i]);
        out += two;
    }
    return out;
}

// The model's text form of a value read.
std::string Form(int32_t result, const RValue& v)
{
    // A failed read is reported as F whatever the value holds, so both sides need to agree on the
    // failure but not on a leftover value.
    if (result < 0)
        return "F";
    if (RValue_Kind(v) == VALUE_STRING) {
        const char* s = RValue_GetString(&v);
        return "s" + Hex(reinterpret_cast<const uint8_t*>(s), std::strlen(s));
    }
    // Printed as a decimal integer because a double cannot hold each 64-bit value exactly.
    if (RValue_Kind(v) == VALUE_INT64)
        return "i" + std::to_string(v.v64);
    double d = v.val;
    // Comparing the eight raw bytes leaves no room for rounding: 1.0 becomes d000000000000f03f on
    // a little-endian machine.
    return "d" + Hex(reinterpret_cast<const uint8_t*>(&d), 8);
}

// One step of a case; the code decides which fields count. A write uses type and value, a poke
// adds offset, a fill adds size as well, and a copy uses offset, size, destOffset and sourceKind
// but ignores type and value.
struct Op {
    char code;  // w write, p poke, f fill, c copy in
    int32_t type = 0;
    Value value;
    int32_t offset = 0, size = 0, destOffset = 0;
    uint32_t sourceKind = eBuffer_Fixed;
};

// The order is fixed: the ops run first, then the reads from position 0, then the peeks at
// (offset, type). The label only names the case in failure messages.
struct Case {
    uint32_t kind;
    int32_t size;
    int32_t alignment;
    std::vector<Op> ops;
    std::vector<int32_t> reads;
    std::vector<std::pair<int32_t, int32_t>> peeks;
    std::string label;
};

const uint32_t kKinds[] = {eBuffer_Fixed, eBuffer_Grow, eBuffer_Wrap, eBuffer_Fast};
const int32_t kCopySourceSize = 16;

std::unique_ptr<IBuffer> Make(uint32_t kind, int32_t size, int32_t alignment)
{
    // Buffer_Fast is a class of its own and takes no kind; the other kinds share Buffer_Standard.
    if (kind == eBuffer_Fast)
        return std::make_unique<Buffer_Fast>(size, alignment);
    return std::make_unique<Buffer_Standard>(size, kind, alignment);
}

// The source of copy cases: 16 bytes 1, 8, 15, ...
std::unique_ptr<IBuffer> CopySource(uint32_t kind)
{
    auto source = Make(kind, kCopySourceSize, 1);
    for (int32_t i = 0; i < kCopySourceSize; ++i) {
        // The largest value is 15 * 7 + 1 = 106, so no byte is cut, and the values are distinct,
        // which makes a copy from a wrong offset visible.
        RValue v = RValue_Real(i * 7 + 1);
        source->Poke(i, eBuffer_U8, &v);
    }
    return source;
}

std::vector<Case> BuildCases()
{
    std::vector<Case> cases;
    for (uint32_t kind : kKinds) {
        int32_t alignment = kind == eBuffer_Fast ? 1 : 4;
        // Six bytes are too few for even one F64, so the grow kind has to grow. Eighteen is no
        // multiple of the alignment 4, so the wrap kind shifts its alignment by two bytes on each
        // lap.
        int32_t size = kind == eBuffer_Grow ? 6 : 18;
        for (int32_t type = eBuffer_U8; type <= eBuffer_Text; ++type) {
            std::vector<Value> values = ValuesOf(type);
            std::string name = "k" + std::to_string(kind) + "t" + std::to_string(type);
            // Two rounds of writes: the fixed kind runs out of room, the
            // grow kind grows and the wrap kind goes round.
            Case w{kind, size, alignment, {}, {}, {}, name + "_write"};
            for (int round = 0; round < 2; ++round)
                for (const Value& v : values)
                    w.ops.push_back(Op{'w', type, v});
            // One read more than there were writes, so the reads also go on after the last value
            // written.
            w.reads.assign(2 * values.size() + 1, type);
            // With size 18 these are 0, 1, 4, 16, 17, -1 and 21: a wide type at 16 or 17 straddles
            // the end, and the last two lie outside the buffer.
            for (int32_t at : {0, 1, 4, size - 2, size - 1, -1, size + 3})
                w.peeks.emplace_back(at, type);
            cases.push_back(w);

            Case p{kind, size, alignment, {}, {}, {}, name + "_poke"};
            int32_t offsets[] = {0, 3, size - 2, size - 1, size, -1, size + 5};
            size_t i = 0;
            for (int32_t at : offsets) {
                // The values are reused in turn: with three values the seven pokes take 0, 1, 2,
                // 0, 1, 2, 0.
                Op op{'p', type, values[i++ % values.size()]};
                op.offset = at;
                p.ops.push_back(op);
                // Peeks run after the whole list of pokes, so a poke that overlaps an earlier one
                // is seen in its final state.
                p.peeks.emplace_back(at, type);
            }
            p.reads.assign(3, type);
            cases.push_back(p);

            // Besides the size of -1, these try a length of 7 that wide types do not divide, a
            // range running past the end and a negative start.
            const int32_t fills[][2] = {{0, -1}, {3, 7}, {size - 2, 10}, {-1, 4}};
            for (const auto& f : fills) {
                Case c{kind, size, alignment, {}, {}, {}, name + "_fill" + std::to_string(f[0])};
                // Takes the second value, such as 255 for U8; the modulo falls back to the first
                // if a list has just one.
                Op op{'f', type, values[1 % values.size()]};
                op.offset = f[0];
                op.size = f[1];
                c.ops.push_back(op);
                c.reads.assign(2, type);
                cases.push_back(c);
            }
        }
        // Copies from a fixed and a wrapping source: whole, inner ranges,
        // wrapping source ranges, growth, negative and outside offsets.
        const int32_t copies[][3] = {{0, -1, 0}, {5, 10, 3}, {12, 10, 0}, {0, 40, 10}, {-3, 5, -2}, {3, 5, 20}, {0, 5, 14}};
        // Against a 16-byte source, {12, 10, 0} asks for bytes up to 22 and {0, 40, 10} for more
        // than the source holds. Against an 18-byte destination, {0, 5, 14} ends one byte too far
        // and {3, 5, 20} starts outside.
        for (uint32_t sourceKind : {eBuffer_Fixed, eBuffer_Wrap})
            for (const auto& c : copies) {
                Case k{kind, 18, 1, {}, {}, {}, "copy" + std::to_string(kind) + "_" + std::to_string(sourceKind)};
                Op op{'c', 0, Value{}};
                op.offset = c[0];
                op.size = c[1];
                op.destOffset = c[2];
                op.sourceKind = sourceKind;
                k.ops.push_back(op);
                k.reads.assign(2, eBuffer_U8);
                cases.push_back(k);
            }
    }
    return cases;
}

// Overwrites out without releasing it, so out must not own a string yet; the test calls
// RValue_Clear once the operation is done.
void SetValue(RValue* out, const Value& v)
{
    *out = v.text ? RValue_String(v.str.c_str()) : RValue_Real(v.number);
}

class BufferOracleTest : public FileTree {};

TEST_F(BufferOracleTest, EveryKindAndTypeMatchesThePythonModel)
{
    std::vector<Case> cases = BuildCases();
    std::ostringstream manifest;
    std::vector<std::string> mine;
    int index = 0;
    for (const Case& c : cases) {
        std::unique_ptr<IBuffer> buffer = Make(c.kind, c.size, c.alignment);
        std::string ops;
        for (const Op& op : c.ops) {
            RValue v;
            SetValue(&v, op.value);
            if (!ops.empty())
                ops += ",";
            if (op.code == 'w') {
                buffer->Write(op.type, &v);
                ops += "[\"w\"," + std::to_string(op.type) + "," + Json(op.value) + "]";
            } else if (op.code == 'p') {
                buffer->Poke(op.offset, op.type, &v);
                ops += "[\"p\"," + std::to_string(op.offset) + "," + std::to_string(op.type) + "," + Json(op.value) + "]";
            } else if (op.code == 'f') {
                buffer->Fill(op.offset, op.size, op.type, &v);
                ops += "[\"f\"," + std::to_string(op.offset) + "," + std::to_string(op.size) + "," +
                       std::to_string(op.type) + "," + Json(op.value) + "]";
            } else {
                // A fresh source for each copy keeps one operation from affecting the next. Its
                // bytes go into the manifest, so the model need not know how they were made.
                std::unique_ptr<IBuffer> source = CopySource(op.sourceKind);
                source->Copy(op.offset, op.size, buffer.get(), op.destOffset);
                std::string bytes;
                for (int32_t i = 0; i < kCopySourceSize; ++i)
                    bytes += (i ? "," : "") + std::to_string(source->GetData()[i]);
                ops += "[\"c\",[" + bytes + "]," + std::to_string(op.offset) + "," + std::to_string(op.size) + "," +
                       std::to_string(op.destOffset) + "," + (op.sourceKind == eBuffer_Wrap ? "true" : "false") + "]";
            }
            RValue_Clear(&v);
        }
        std::string file = "case" + std::to_string(index++) + ".bin";
        // Saved before the reads, so the file shows the effect of the operations alone. The bare
        // name lands in the save folder, which is why the manifest puts that folder in front for
        // Python.
        ASSERT_TRUE(buffer->Save(file.c_str(), 0, -1)) << c.label;
        // The writes left the position behind their last value; the reads have to start at the
        // beginning.
        buffer->Seek(eBufferSeek_Start, 0);
        std::string reads, peeks, readTypes, peekList;
        for (int32_t type : c.reads) {
            RValue v = RValue_Real(0);
            int32_t result = buffer->Read(type, &v);
            reads += (reads.empty() ? "" : ",") + Form(result, v);
            readTypes += (readTypes.empty() ? "" : ",") + std::to_string(type);
            RValue_Clear(&v);
        }
        for (auto [at, type] : c.peeks) {
            RValue v = RValue_Real(0);
            buffer->Peek(at, type, &v);
            // The result of Peek is not used, so Form gets 0. If a peek stores nothing, the zero
            // set above stays and gives d followed by sixteen zeros.
            peeks += (peeks.empty() ? "" : ",") + Form(0, v);
            peekList += std::string(peekList.empty() ? "" : ",") + "[" + std::to_string(at) + "," + std::to_string(type) + "]";
            RValue_Clear(&v);
        }
        manifest << "{\"kind\":" << c.kind << ",\"size\":" << c.size << ",\"align\":" << c.alignment << ",\"ops\":[" << ops
                 << "],\"file\":\"" << save << file << "\",\"reads\":[" << readTypes << "],\"peeks\":[" << peekList
                 << "]}\n";
        // Must match the line layout the script prints: ok, the reads and the peeks, separated by
        // bars.
        mine.push_back("ok|" + reads + "|" + peeks);
    }
    std::string manifestPath = root + "/manifest.jsonl";
    Write(manifestPath, manifest.str());
    // The script runs as __main__ with sys.argv replaced, as if it had been started from a shell
    // with the manifest path.
    std::string out = Python("import runpy, sys\nsys.argv = ['oracle', '" + manifestPath + "']\nrunpy.run_path('" +
                             TestSourceDir() + "/tests/core/buffer_oracle.py', run_name='__main__')\n");
    std::istringstream lines(out);
    std::string line;
    size_t i = 0;
    for (; std::getline(lines, line) && i < cases.size(); ++i)
        EXPECT_EQ(line, mine[i]) << cases[i].label;
    // Catches a script that stopped early: the loop above ends at the shorter side and would
    // otherwise pass with the remaining cases unchecked.
    EXPECT_EQ(i, cases.size()) << "the model answered fewer cases: " << out;
}

}  // namespace
