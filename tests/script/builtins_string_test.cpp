// String built-ins and conversions: a table of exact cases, then non-ASCII
// text (é, €, CJK, Greek, Cyrillic) and number formatting checked against
// Python's own string operations and % formatting.
#include <cmath>
#include <sstream>
#include <variant>

#include "builtins_test_util.h"

using namespace builtin_test;

namespace {

// Checks the string and conversion built-ins through two routes. Fixed cases and Python-generated
// cases both go through CallDescribe, which builds the argument values, makes the call and turns
// the result into tagged text that can be compared as a string. The remaining tests call the
// built-ins directly to check reports, size limits, result kinds and large inputs. Reports and
// fatal errors collect in shared state that the fixture clears, so a test reads them after the
// calls that cause them.
class StringBuiltins : public BuiltinTest {};

using Arg = std::variant<std::string, double>;

// The value returned for a string must be released by the caller, which CallDescribe does after
// the call. The text passes as a C string, so it ends at the first zero byte.
RValue ToValue(const Arg& a)
{
    if (std::holds_alternative<std::string>(a))
        return RValue_String(std::get<std::string>(a).c_str());
    return RValue_Real(std::get<double>(a));
}

// "S:" and the text, or "N:" and the number, of a result value.
std::string Describe(const RValue& r)
{
    std::ostringstream out;
    if (RValue_Kind(r) == VALUE_STRING) {
        out << "S:" << (RValue_GetString(&r) != nullptr ? RValue_GetString(&r) : "<null>");
    } else if (RValue_Kind(r) == VALUE_REAL) {
        // The stream's default precision keeps six significant digits. N() formats the expected
        // number in the same way, so the two texts agree for equal values.
        out << "N:" << r.val;
    } else {
        // Another kind gives a tag that neither S() nor N() produces, so the comparison fails and
        // shows the kind number.
        out << "K" << RValue_Kind(r);
    }
    return out.str();
}

std::string CallDescribe(const char* name, const std::vector<Arg>& args)
{
    std::vector<RValue> values;
    for (const Arg& a : args)
        values.push_back(ToValue(a));
    RValue r = CallWith(name, values.data(), static_cast<int>(values.size()));
    // The text is copied out before the result and the arguments are released, so nothing returned
    // here refers to them.
    std::string text = Describe(r);
    RValue_Clear(&r);
    for (RValue& v : values)
        RValue_Clear(&v);
    return text;
}

std::string S(const char* text) { return std::string("S:") + text; }
std::string N(double d)
{
    std::ostringstream out;
    out << "N:" << d;
    return out.str();
}

// One call and its expected tagged text. The Python comparison leaves expected empty and takes the
// answers from the script's output instead.
struct Case {
    const char* label;
    const char* name;
    std::vector<Arg> args;
    std::string expected;
};

}  // namespace

TEST_F(StringBuiltins, ExactCases)
{
    using s = std::string;
    const Case cases[] = {
        {"char_at index 0 is first", "string_char_at", {s("hello"), 0.0}, S("h")},
        {"char_at index 1", "string_char_at", {s("hello"), 1.0}, S("h")},
        {"char_at last", "string_char_at", {s("hello"), 5.0}, S("o")},
        {"char_at past end", "string_char_at", {s("hello"), 6.0}, S("")},
        {"char_at two-byte", "string_char_at", {s("h\u00e9llo"), 2.0}, S("\u00e9")},
        {"char_at empty", "string_char_at", {s(""), 1.0}, S("")},
        {"ord_at euro", "string_ord_at", {s("a\u20ac"), 2.0}, N(8364)},
        {"ord_at index 0", "string_ord_at", {s("abc"), 0.0}, N(97)},
        {"ord_at past end", "string_ord_at", {s("abc"), 4.0}, N(-1)},
        {"copy runs to end", "string_copy", {s("abcde"), 4.0, 10.0}, S("de")},
        {"copy index 0 means 1", "string_copy", {s("abcde"), 0.0, 2.0}, S("ab")},
        {"copy negative count", "string_copy", {s("abcde"), 2.0, -1.0}, S("")},
        {"copy past end", "string_copy", {s("abcde"), 9.0, 2.0}, S("")},
        {"pos whole text", "string_pos", {s("abc"), s("abc")}, N(1)},
        {"pos empty substring", "string_pos", {s(""), s("abc")}, N(0)},
        {"pos in empty text", "string_pos", {s("a"), s("")}, N(0)},
        {"pos counts characters", "string_pos", {s("b"), s("\u20ac\u00e9b")}, N(3)},
        {"pos absent", "string_pos", {s("x"), s("abc")}, N(0)},
        {"count overlapping", "string_count", {s("aa"), s("aaaa")}, N(3)},
        {"count empty substring counts bytes", "string_count", {s(""), s("h\u00e9")}, N(3)},
        {"count none", "string_count", {s("z"), s("abc")}, N(0)},
        {"delete middle", "string_delete", {s("abcde"), 2.0, 2.0}, S("ade")},
        {"delete count 0", "string_delete", {s("abcde"), 2.0, 0.0}, S("abcde")},
        {"delete index 0", "string_delete", {s("abcde"), 0.0, 2.0}, S("abcde")},
        {"delete past end", "string_delete", {s("abcde"), 6.0, 1.0}, S("abcde")},
        {"delete to end", "string_delete", {s("abcde"), 2.0, 99.0}, S("a")},
        {"delete characters", "string_delete", {s("\u20acx\u00e9"), 1.0, 1.0}, S("x\u00e9")},
        {"insert beyond end appends", "string_insert", {s("X"), s("abc"), 10.0}, S("abcX")},
        {"insert at 0", "string_insert", {s("X"), s("abc"), 0.0}, S("Xabc")},
        {"insert at 2", "string_insert", {s("X"), s("\u00e9bc"), 2.0}, S("\u00e9Xbc")},
        {"replace first", "string_replace", {s("banana"), s("an"), s("AN")}, S("bANana")},
        {"replace all", "string_replace_all", {s("banana"), s("an"), s("AN")}, S("bANANa")},
        {"replacement not searched again", "string_replace_all", {s("aa"), s("a"), s("aa")}, S("aaaa")},
        {"replace empty substring", "string_replace_all", {s("abc"), s(""), s("x")}, S("abc")},
        {"replace in empty text", "string_replace", {s(""), s("a"), s("x")}, S("")},
        {"replace absent", "string_replace", {s("abc"), s("z"), s("x")}, S("abc")},
        {"repeat", "string_repeat", {s("ab"), 3.0}, S("ababab")},
        {"repeat zero", "string_repeat", {s("ab"), 0.0}, S("")},
        {"repeat negative", "string_repeat", {s("ab"), -2.0}, S("")},
        {"letters", "string_letters", {s("a1B2 c!\u00e9")}, S("aBc")},
        {"digits", "string_digits", {s("a1B2 c!")}, S("12")},
        {"lettersdigits", "string_lettersdigits", {s("a1B2 c!")}, S("a1B2c")},
        {"byte_at two-byte lead is signed", "string_byte_at", {s("\u00e9"), 1.0}, N(-61)},
        {"byte_at index 0", "string_byte_at", {s("abc"), 0.0}, N(97)},
        {"byte_at past end gives last", "string_byte_at", {s("abc"), 10.0}, N(99)},
        {"byte_at empty", "string_byte_at", {s(""), 1.0}, N(0)},
        {"byte_length", "string_byte_length", {s("h\u00e9llo")}, N(6)},
        {"length", "string_length", {s("h\u00e9llo")}, N(5)},
        {"set_byte_at", "string_set_byte_at", {s("abc"), 2.0, 66.0}, S("aBc")},
        {"set_byte_at low 8 bits", "string_set_byte_at", {s("abc"), 2.0, 0x141 * 1.0}, S("aAc")},
        {"set_byte_at zero ends text", "string_set_byte_at", {s("abc"), 2.0, 0.0}, S("a")},
        {"lower", "string_lower", {s("\u00c9LAN \u03a9 ABC")}, S("\u00e9lan \u03c9 abc")},
        {"upper", "string_upper", {s("\u00e9lan \u03c9 abc \u6f22")}, S("\u00c9LAN \u03a9 ABC \u6f22")},
        {"upper keeps sharp s", "string_upper", {s("stra\u00dfe \u1e9e")}, S("STRA\u00dfE \u1e9e")},
        {"lower of capital sharp s", "string_lower", {s("\u1e9e")}, S("\u00df")},
        {"chr euro", "chr", {8364.0}, S("\u20ac")},
        {"chr ascii", "chr", {65.0}, S("A")},
        {"chr zero is empty", "chr", {0.0}, S("")},
        {"chr negative keeps low 7 bits", "chr", {-191.0}, S("A")},
        {"chr two bytes", "chr", {233.0}, S("\u00e9")},
        {"chr keeps low 16 bits in three bytes", "chr", {65536.0 + 0x20ac}, S("\u20ac")},
        {"ansi_char low byte", "ansi_char", {0x141 * 1.0}, S("A")},
        {"ansi_char zero", "ansi_char", {0.0}, S("")},
        {"ord euro", "ord", {s("\u20ac!")}, N(8364)},
        {"ord empty", "ord", {s("")}, N(0)},
        {"format", "string_format", {3.14159, 3.0, 2.0}, S(" 3.14")},
        {"format keeps strings", "string_format", {s("abc"), 9.0, 2.0}, S("abc")},
        {"format negative width pads right", "string_format", {1.5, -6.0, 1.0}, S("1.5  ")},
        {"format negative decimals", "string_format", {2.75, 4.0, -1.0}, S("  3")},
        {"string integral real", "string", {3.0}, S("3")},
        {"string fraction", "string", {2.5}, S("2.50")},
        {"string of text", "string", {s("x\u00e9")}, S("x\u00e9")},
        {"real of text", "real", {s("12.5")}, N(12.5)},
        {"real of non-number", "real", {s("abc")}, N(0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallDescribe(c.name, c.args), c.expected) << c.label;
    // Out-of-range indices, empty substrings and negative counts in the table are ordinary input:
    // they must raise neither a fatal error nor a report.
    EXPECT_TRUE(FatalErrors().empty());
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(StringBuiltins, SetByteOutsideTheTextIsReported)
{
    // For a text of three bytes the valid positions are 1 to 3, so 0 and 4 lie just outside. The
    // text must come back unchanged.
    for (double index : {0.0, 4.0, -1.0}) {
        EXPECT_EQ(CallText("string_set_byte_at", {Str("abc"), Num(index), Num(66)}), "abc") << index;
        // TakeReport also clears the stored report, so each round sees only the one its own call
        // made.
        EXPECT_NE(TakeReport().find("string_set_byte_at : index beyond end of string"), std::string::npos) << index;
    }
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(StringBuiltins, FormatBeyondItsLimitsIsReportedAndGivesAnEmptyText)
{
    struct Bad {
        double total, decimals;
    };
    // 1001 is the first rejected size for either argument, and -1001 shows that the sign does not
    // avoid the limit. The last pair adds up to 4e9, which does not fit in a signed 32-bit
    // integer, and must still be reported.
    for (Bad b : {Bad{1e9, 1e9}, Bad{0, 1001}, Bad{1001, 0}, Bad{-1001, 0}, Bad{2e9, 2e9}}) {
        EXPECT_EQ(CallText("string_format", {Num(1.5), Num(b.total), Num(b.decimals)}), "") << b.total << " " << b.decimals;
        EXPECT_NE(TakeReport().find("string_format : width"), std::string::npos) << b.total << " " << b.decimals;
    }
    // At the limits the text is built in full.
    EXPECT_EQ(CallText("string_format", {Num(1.5), Num(0), Num(1000)}).size(), 1002u);
    EXPECT_EQ(CallText("string_format", {Num(1.5), Num(1000), Num(0)}).size(), 1000u);
    EXPECT_TRUE(TakeReport().empty());
    EXPECT_TRUE(FatalErrors().empty());
}

TEST_F(StringBuiltins, ConversionsToOtherKinds)
{
    // -9000000000 does not fit in 32 bits, so the text has to be parsed as a 64-bit number.
    RValue r = Call("int64", {Str("-9000000000")});
    ASSERT_EQ(RValue_Kind(r), VALUE_INT64);
    EXPECT_EQ(r.v64, -9000000000ll);
    // The text is read as hexadecimal without a prefix: "ff" gives 255.
    r = Call("ptr", {Str("ff")});
    ASSERT_EQ(RValue_Kind(r), VALUE_PTR);
    EXPECT_EQ(reinterpret_cast<intptr_t>(r.ptr), 0xff);
    // The fraction is cut off toward zero; rounding down would give -3.
    r = Call("int64", {Num(-2.9)});
    EXPECT_EQ(r.v64, -2);

    struct TextCase {
        const char* label;
        RValue value;
        const char* expected;
    } texts[] = {
        {"int64", RValue_Int64(-5), "-5"},
        {"bool", RValue_Bool(true), "1"},
        {"undefined", RValue_Undefined(), "undefined"},
        {"int32", RValue_Int32(42), "42"},
    };
    for (TextCase& c : texts) {
        Args args{c.value};
        RValue t = CallWith("string", args.data(), 1);
        EXPECT_STREQ(RValue_GetString(&t), c.expected) << c.label;
        RValue_Clear(&t);
    }

    // A one-row array of 1, 2, 3.
    RValue array = RValue_Real(0);
    // The value starts as the real 0 and turns into an array through RValue_Set, filled from index
    // 0.
    for (int i = 0; i < 3; ++i) {
        RValue element = RValue_Real(i + 1);
        RValue_Set(&array, &element, i);
    }
    // The array is passed in place and not through Args, so the test still owns it and releases it
    // after the result.
    RValue t = CallWith("string", &array, 1);
    // The row has its own braces and is followed by a comma even though it is the last one, which
    // leaves two spaces before the outer brace.
    EXPECT_STREQ(RValue_GetString(&t), "{ { 1,2,3 },  }");
    RValue_Clear(&t);
    RValue_Clear(&array);
}

TEST_F(StringBuiltins, ArgumentTypeErrors)
{
    // The hook set by the fixture records the fatal error and returns, so the test carries on and
    // sees the result of the failed call.
    EXPECT_EQ(CallReal("string_length", {Num(5)}), 0);
    EXPECT_EQ(CallText("string_upper", {}), "");
    // Both messages must be there before they are read by index. The type shown is 0 for the real
    // argument and 5 for the absent one.
    ASSERT_EQ(FatalErrors().size(), 2u);
    EXPECT_EQ(FatalErrors()[0], "string_length argument 1 incorrect type (0) expecting a String (QVGS)");
    EXPECT_EQ(FatalErrors()[1], "string_upper argument 1 incorrect type (5) expecting a String (QVGS)");
}

TEST_F(StringBuiltins, LongInputsAreNeverTruncated)
{
    // One piece is 3 + 2 + 1 = 6 bytes but three characters, so 50000 copies give 300000 bytes and
    // 150000 characters.
    std::string piece = "\u20ac\u00e9a";
    std::string repeated = CallText("string_repeat", {Str(piece.c_str()), Num(50000)});
    EXPECT_EQ(repeated.size(), piece.size() * 50000);
    EXPECT_EQ(CallReal("string_length", {Str(repeated.c_str())}), 150000);
    EXPECT_EQ(CallReal("string_count", {Str("a\u20ac"), Str(repeated.c_str())}), 49999);

    std::string wide = CallText("string_format", {Num(1.25), Num(400), Num(100)});
    EXPECT_EQ(wide.size(), 500u);
    // The width is 400 + 100 = 500, and the number itself fills the last 102 characters: "1." and
    // 100 decimals. Looking there checks that the padding is in front.
    EXPECT_EQ(wide.substr(wide.size() - 102, 6), "1.2500");
    std::string huge = CallText("string_format", {Num(1e300), Num(0), Num(2)});
    // 1e300 has 301 digits before the point; the point and two decimals bring it to 304.
    EXPECT_EQ(huge.size(), 304u);

    std::string replaced = CallText("string_replace_all", {Str(repeated.c_str()), Str("\u00e9"), Str("<\u6f22>")});
    EXPECT_EQ(CallReal("string_length", {Str(replaced.c_str())}), 250000);
}

// Non-ASCII strings and number formatting against Python.
TEST_F(StringBuiltins, MatchesPythonOnUnicodeAndFormatting)
{
    // These texts are pasted between single quotes in the Python source, so they must hold no
    // quote or backslash. Each needs at least seven characters, because the script reads the
    // seventh by index and would stop with an error on a shorter text.
    const char* texts[] = {
        "h\u00e9llo w\u00f6rld", "\u20acuro \u20ac\u20ac sign", "\u6f22\u5b57\u304b\u306a\u4ea4\u3058\u308a\u6587",
        "\u00c0\u00c9\u00ce\u00d5\u00dc \u00e0\u00e9\u00ee\u00f5\u00fc\u00ff", "\u03a9\u03bc\u03ad\u03b3\u03b1 \u041f\u0440\u0438\u0432\u0435\u0442",
        "mixed \u00e9\u20ac\u6f22 abc \u00e9\u20ac",
    };
    const char* subs[] = {"\u00e9", "\u20ac", "\u6f22", "o", "\u00e9\u20ac", "\u0440"};
    std::vector<Case> cases;
    std::ostringstream py;
    // S prints the UTF-8 bytes as hex, so the output does not depend on the encoding of Python's
    // stdout. ocount matches with a lookahead because Python's own count skips overlaps: "aa" in
    // "aaaa" would give 2 and not 3.
    py << "# -*- coding: utf-8 -*-\nimport re\n"
          "def S(s): print('S:' + s.encode('utf-8').hex())\n"
          "def N(n): print('N:' + repr(float(n)))\n"
          "def ocount(sub, s): return len(re.findall('(?=' + re.escape(sub) + ')', s))\n"
          "def clamp1(i): return 0 if i <= 1 else i - 1\n";
    // Adds a call and the Python code for its answer. That code must print exactly one line, since
    // answers are matched to cases by position.
    auto add = [&](const char* name, std::vector<Arg> args, const std::string& expr) {
        cases.push_back({name, name, std::move(args), ""});
        py << expr << "\n";
    };
    for (const char* t : texts) {
        std::string q = std::string("'") + t + "'";
        add("string_length", {std::string(t)}, "N(len(" + q + "))");
        add("string_byte_length", {std::string(t)}, "N(len(" + q + ".encode()))");
        add("string_upper", {std::string(t)}, "S(" + q + ".upper())");
        add("string_lower", {std::string(t)}, "S(" + q + ".lower())");
        add("ord", {std::string(t)}, "N(ord(" + q + "[0]))");
        for (int i : {1, 3, 7}) {
            std::string is = std::to_string(i);
            add("string_char_at", {std::string(t), double(i)}, "S(" + q + "[" + is + "-1:" + is + "])");
            add("string_ord_at", {std::string(t), double(i)}, "N(ord(" + q + "[" + is + "-1]))");
            // Built-in positions start at 1 and Python's at 0. For i = 3, copying four characters
            // is the slice [2:6], and deleting three keeps [:2] and [5:].
            add("string_copy", {std::string(t), double(i), 4.0}, "S(" + q + "[" + is + "-1:" + is + "+3])");
            add("string_delete", {std::string(t), double(i), 3.0}, "S(" + q + "[:" + is + "-1] + " + q + "[" + is + "+2:])");
            add("string_insert", {std::string("\u00df\u20ac"), std::string(t), double(i)},
                "S(" + q + "[:" + is + "-1] + '\u00df\u20ac' + " + q + "[" + is + "-1:])");
        }
        for (const char* sub : subs) {
            std::string qs = std::string("'") + sub + "'";
            // Python's find gives -1 for an absent substring, so adding 1 yields both the 1-based
            // position and the 0 for "not found".
            add("string_pos", {std::string(sub), std::string(t)}, "N(" + q + ".find(" + qs + ") + 1)");
            add("string_count", {std::string(sub), std::string(t)}, "N(ocount(" + qs + ", " + q + "))");
            add("string_replace", {std::string(t), std::string(sub), std::string("[\u00e9]")},
                "S(" + q + ".replace(" + qs + ", '[\u00e9]', 1))");
            add("string_replace_all", {std::string(t), std::string(sub), std::string("\u20ac\u20ac")},
                "S(" + q + ".replace(" + qs + ", '\u20ac\u20ac'))");
        }
        add("string_repeat", {std::string(t), 3.0}, "S(" + q + " * 3)");
    }
    // The codes sit on both sides of the points where UTF-8 grows: 127 and 128 for one to two
    // bytes, 2047 and 2048 for two to three.
    for (int code : {65, 127, 128, 233, 2047, 2048, 8364, 0x6f22, 0xffff})
        add("chr", {double(code)}, "S(chr(" + std::to_string(code) + "))");
    const double numbers[] = {0, 1, -1, 3.14159, -2.71828, 123456.789, 0.005, 1e10, -0.4};
    for (double x : numbers) {
        std::ostringstream lit;
        // 17 significant digits identify a double exactly, so Python formats the same number as
        // the built-in.
        lit.precision(17);
        lit << x;
        for (int total : {0, 3, 8}) {
            for (int decimals : {0, 2, 5}) {
                add("string_format", {x, double(total), double(decimals)},
                    "S('%*.*f' % (" + std::to_string(total + decimals) + ", " + std::to_string(decimals) + ", " +
                        lit.str() + "))");
            }
        }
        // The snippet takes two source lines but prints once, which keeps the pairing of answers
        // and cases.
        add("string", {x}, "x = " + lit.str() + "\nS('%d' % x if x == int(x) else '%.2f' % x)");
    }

    std::vector<std::string> expected = RunPython(py.str());
    // An error in the script ends its output early; stopping here avoids reading answers that do
    // not exist.
    ASSERT_EQ(expected.size(), cases.size()) << "python3 oracle did not run";
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string got = CallDescribe(cases[i].name, cases[i].args);
        std::string want = expected[i];
        if (want.rfind("S:", 0) == 0) {
            std::string text;
            for (size_t k = 2; k + 1 < want.size(); k += 2)
                text.push_back(static_cast<char>(std::stoi(want.substr(k, 2), nullptr, 16)));
            want = "S:" + text;
        } else {
            // Python prints 5 as "5.0", so the number is parsed and written again through N() to
            // match the form Describe uses.
            want = N(std::strtod(want.c_str() + 2, nullptr));
        }
        EXPECT_EQ(got, want) << "case " << i << " " << cases[i].name;
    }
    EXPECT_TRUE(FatalErrors().empty());
}
