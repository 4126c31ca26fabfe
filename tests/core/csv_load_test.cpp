// CSV line splitting, field parsing and loading into a grid, checked against
// files written by Python's csv module.
#include "core/csv.h"

#include "core/ds/ds_grid.h"
#include "core/ds/ds_registry.h"
#include "file_test_support.h"

namespace {

struct LineCase {
    const char* label;
    std::string text;
    int32_t lines;
};

TEST(CsvLines, BreaksAreCrLfOrCrLfPairs)
{
    // A break closes a line instead of opening a new one, so "a,b,c\r\n1,2" counts 2 with or
    // without a break at its end, and empty text counts 0. In "a\n\rb" the two characters are in
    // the wrong order for a pair, so each ends a line: "a", "" and "b".
    const LineCase cases[] = {
        {"crlf ended", "a,b,c\r\n1,2\r\n", 2},
        {"no final break", "a,b,c\r\n1,2", 2},
        {"lf cr is two breaks", "a\n\rb", 3},
        {"bare cr", "a\rb\r", 2},
        {"blank lines count", "\n\n", 2},
        {"empty", "", 0},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Csv_CountLines(c.text), c.lines);
    }
    // The count alone does not tell where the extra line falls; it must be the empty one between
    // the two breaks.
    EXPECT_EQ(Csv_SplitLines("a\n\rb")[1], "");
}

struct FieldCase {
    const char* label;
    const char* line;
    int32_t columns;
    std::vector<std::string> fields;
};

TEST(CsvFields, QuotesAreUndone)
{
    // A quote that opens a field protects commas even when it is never closed, so "\"a,b" stays
    // one field. A quote further in does not: a"b,c"d still splits at the comma, the first field
    // loses its quote and the second keeps its own.
    const FieldCase cases[] = {
        {"plain", "a,b,c", 3, {"a", "b", "c"}},
        {"quoted with comma and doubled quotes", "\"x, \"\"y\"\"\"", 1, {"x, \"y\""}},
        {"empty fields", ",,", 3, {"", "", ""}},
        {"quoted later field", "a,\"b,c\",d", 3, {"a", "b,c", "d"}},
        {"lone quotes carry across fields", "a\"b,c\"d", 2, {"ab", "c\"d"}},
        {"unterminated quote keeps commas", "\"a,b", 1, {"a,b"}},
        {"blanks kept", " a , b ", 2, {" a ", " b "}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Csv_CountColumns(c.line), c.columns);
        // The limit of 100 is far above the widest case, so it cuts nothing here.
        EXPECT_EQ(Csv_ParseLine(c.line, 100), c.fields);
    }
    // At the limit the rest of the line is dropped, not joined to the last field.
    EXPECT_EQ(Csv_ParseLine("a,b,c", 2), (std::vector<std::string>{"a", "b"}));
}

class CsvLoad : public FileTree {
protected:
    void TearDown() override
    {
        // Loaded grids stay in g_DsGrids and the tests do not delete them one by one, so they are
        // destroyed here.
        Ds_DestroyAll();
        FileTree::TearDown();
    }

    // A real is spelled out so that a cell no field was written to, "<real 0.000000>", differs
    // from one holding an empty string.
    static std::string Cell(const CDS_Grid* g, int x, int y)
    {
        const RValue* v = g->CellPtr(x, y);
        if (RValue_Kind(*v) != VALUE_STRING)
            return "<real " + std::to_string(v->val) + ">";
        return RValue_GetString(v);
    }
};

TEST_F(CsvLoad, BuildsAGridOfStrings)
{
    Write(game + "t.csv", "a,b,c\r\n1,2\r\n");
    int32_t id = LoadCsv("t.csv");
    CDS_Grid* g = g_DsGrids.Get(id);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 3);
    EXPECT_EQ(g->Height(), 2);
    EXPECT_EQ(Cell(g, 0, 0), "a");
    EXPECT_EQ(Cell(g, 2, 0), "c");
    EXPECT_EQ(Cell(g, 1, 1), "2");
    EXPECT_EQ(Cell(g, 2, 1), "<real 0.000000>");

    // The first line fixes the width: "x" gives 1, so "z" in the next line has no cell. The blank
    // last line still makes a row, holding an empty string.
    Write(game + "one.csv", "x\ny,z\n\n");
    g = g_DsGrids.Get(LoadCsv("one.csv"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Width(), 1);
    EXPECT_EQ(g->Height(), 3);
    EXPECT_EQ(Cell(g, 0, 1), "y");
    EXPECT_EQ(Cell(g, 0, 2), "");

    // The explicit length keeps the zero byte and what follows it; without it the string would end
    // at "p,q".
    Write(game + "z.csv", std::string("p,q\0r,s", 7));
    g = g_DsGrids.Get(LoadCsv("z.csv"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Height(), 1);
    EXPECT_EQ(Cell(g, 1, 0), "q");

    Write(game + "empty.csv", "");
    EXPECT_EQ(LoadCsv("empty.csv"), -1);
    EXPECT_EQ(LoadCsv("missing.csv"), -1);
}

TEST_F(CsvLoad, SaveCopyFirst)
{
    // The two copies differ in content, so the cell shows which one was read.
    Write(game + "s.csv", "bundle");
    Write(save + "s.csv", "save");
    CDS_Grid* g = g_DsGrids.Get(LoadCsv("s.csv"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(Cell(g, 0, 0), "save");
}

TEST_F(CsvLoad, ReadsWhatPythonsCsvWriterWrites)
{
    // Python writes the fixture and prints each field as hex, one row a line.
    std::string rows = Python(
        "import csv\n"
        "rows = [['name', 'quote', 'note'], ['Ann', 'say \"hi\"', 'a, b'], ['', ' lead', 'x\"\"y'], ['1.5', '-2', '']]\n"
        "with open('" + game + "py.csv', 'w', newline='') as f:\n"
        "    csv.writer(f, quoting=csv.QUOTE_MINIMAL, lineterminator='\\r\\n').writerows(rows)\n"
        "for r in rows:\n"
        "    print(' '.join(c.encode().hex() or '-' for c in r))\n");
    int32_t id = LoadCsv("py.csv");
    CDS_Grid* g = g_DsGrids.Get(id);
    ASSERT_NE(g, nullptr);
    // The grid is written out in the form Python printed, with "-" for an empty field, so quotes,
    // commas and blanks are compared byte by byte.
    std::string seen;
    for (int y = 0; y < g->Height(); ++y) {
        for (int x = 0; x < g->Width(); ++x) {
            std::string hex;
            // As a signed char, a byte above 0x7f would widen to a negative int and print as
            // ffff..., leaving no room for its own digits.
            for (unsigned char ch : Cell(g, x, y)) {
                char b[3];
                std::snprintf(b, sizeof b, "%02x", ch);
                hex += b;
            }
            if (x)
                seen += ' ';
            seen += hex.empty() ? std::string("-") : hex;
        }
        seen += "\n";
    }
    EXPECT_EQ(seen, rows);
}

}  // namespace
