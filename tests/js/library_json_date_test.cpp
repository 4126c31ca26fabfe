/*
 * Evaluates JSON and Date expressions as script text and compares the shown result with a known
 * answer. Where the runtime agrees with the language, node supplies the answer; where it departs,
 * fixed rows hold the expected text, with an exception shown as "throw:", its type and its
 * message. Stringified text is also handed to Python to check that it is real JSON, and the year
 * calculation is called directly from C++ with extreme times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "command_output.h"
#include "js/js_date.h"
#include "js_eval_util.h"

namespace {

using JsonDate = jseval::Library;

TEST_F(JsonDate, ParseBuildsPlainObjectsWithTheRuntimeRules)
{
    ExpectRows({
        {"JSON.parse('{\"a\":1,\"b\":\"x\"}').b", "\"x\""},
        {"JSON.parse('{\"a\":1,\"b\":\"x\"}').a", "1"},
        {"JSON.parse('{\"a\":null,\"b\":2}')", "{b:2}"},              // null members are dropped
        {"JSON.parse('{\"a\":[1,2],\"t\":true}').a", "0"},
        {"JSON.parse('{\"t\":true}')", "{t:1}"},
        {"JSON.parse('{\"f\":false}')", "{f:0}"},
        {"JSON.parse('{\"o\":{\"p\":2}}')", "{o:{p:2}}"},
        {"JSON.parse('{\"a\":1}  \\n')", "{a:1}"},                     // trailing white space
        {"JSON.parse('{\"[[Class]]\":1,\"k\":2}')", "{k:2}"},          // no internal entries from texts
        {"JSON.parse('{\"a\":1}x')", "throw:SyntaxError:JSON.parse - unexpected non-whitespace character at pos 7 of input"},
        {"JSON.parse('{\"a\" 1}')", "throw:SyntaxError:JSON.parse - unexpected non-whitespace character at pos 5 of input"},
        {"JSON.parse('')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse('{\"a\":')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse('[1,2]')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse('12')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse('\"s\"')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse('null')", "throw:SyntaxError:JSON.parse - error parsing input data"},
        {"JSON.parse()", "throw:SyntaxError:JSON.parse - unexpected non-whitespace character at pos 0 of input"},
        // stop offsets count the text as given, whatever it holds before them
        {"JSON.parse('{\"a\\\\u0000\":1 x}')", "throw:SyntaxError:JSON.parse - unexpected non-whitespace character at pos 13 of input"},
        {"JSON.parse('{\"\\\\ud83d\\\\ude00\\\\ud83d\":1 x}')",
         "throw:SyntaxError:JSON.parse - unexpected non-whitespace character at pos 24 of input"},
        {"JSON.stringify({})", "\"{ }\""},
        {"JSON.stringify({a:1})", "\"{ \\\"a\\\": 1.000000 }\""},
        {"JSON.stringify({b:'x'})", "\"{ \\\"b\\\": \\\"x\\\" }\""},
        {"JSON.stringify({c:true})", "\"{ \\\"c\\\": null }\""},
        {"JSON.stringify({d:{}})", "\"{ \\\"d\\\": null }\""},
        {"JSON.stringify({s:'a\\nb/'})", "\"{ \\\"s\\\": \\\"a\\\\nb\\\\/\\\" }\""},
        {"JSON.stringify(5)", "undefined"},
        {"JSON.stringify('x')", "undefined"},
        {"JSON.stringify()", "undefined"},
    });
}

// json-c's nesting limit gives the plain parse error, not a stop offset.
TEST_F(JsonDate, NestingPastTheTokenersLimitIsAParseError)
{
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "{\"a\":";
    // The braces balance, so the text is well-formed JSON and its depth is the one thing left to
    // refuse.
    deep += "1" + std::string(200, '}');
    EXPECT_EQ(Eval("JSON.parse('" + deep + "')"), "throw:SyntaxError:JSON.parse - error parsing input data");
}

// Stringify texts are JSON that Python reads back, members in the
// runtime's enumeration order.
TEST_F(JsonDate, StringifyTextsParseBackInPython)
{
    // The string member mixes a quote, a backslash, a slash, a tab, a control character and a
    // non-ASCII letter, so each kind of escaping has to survive the round trip.
    const char* kObject = "{z:1.5,a:'q\"\\\\/\\t\\u0001é',m:-2.25,k:undefined,n:{p:1},o:true}";
    std::string keys = Eval(std::string("Object.keys(") + kObject + ")");
    std::string shown = Eval(std::string("JSON.stringify(") + kObject + ")");
    // The shown form is a JSON string of the text: Python decodes it twice.
    std::string path = TestScratchPath("js_stringify.json");
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // Python opens it.
    std::ofstream(path) << shown;
    // Python dictionaries keep insertion order, so the printed keys show the order of members in
    // the text. Spaces are stripped because json.dumps puts one after each comma, while the
    // Object.keys result is shown without them.
    std::string output = CommandOutput("python3 -c \"import json,sys; d=json.loads(json.load(open(sys.argv[1]))); "
                                       "print(json.dumps(list(d.keys())).replace(' ', '')); "
                                       "print(repr(d['z']), repr(d['a']), repr(d['m']), d['k'], d['n'], d['o'])\" " + path);
    std::remove(path.c_str());
    // The member k, undefined in the script, reads back as an empty object, while the nested
    // object and the boolean were written as null and read back as None.
    EXPECT_EQ(output, keys + "\n1.5 'q\"\\\\/\\t\\x01é' -2.25 {} None None\n");
}

TEST_F(JsonDate, DatesMatchNode)
{
    // Months outside 0 to 11 carry into the year: month 13 of 2020 is February 2021, and month -1
    // is December 2019. Years 0 to 99 mean 1900 to 1999. 1600 is a leap year and 2100 is not, so
    // February 29 of 2100 becomes March 1.
    ExpectNode({
        "new Date(0).toISOString()", "new Date(31622400000).toISOString()", "new Date(-1).toISOString()",
        "new Date(2000,2,1).toISOString()", "new Date(99,10,30).toISOString()", "new Date(2012,1,29,12,30,15,250).toISOString()",
        "new Date(1900,0,1).toISOString()", "new Date(2020,13,1).toISOString()", "new Date(2020,-1,31).toISOString()",
        "new Date(0,0,1).toISOString()", "new Date(2100,1,29).toISOString()", "new Date(1600,1,29).toISOString()",
        "new Date(-62167219200000).toISOString()", "new Date(253402300799999).toISOString()",
        "new Date('2000-01-01T00:00:00.500+01:00').toISOString()", "new Date('1999-12-31T23:59:59.999Z').toISOString()",
        "Date.UTC(2012,1,29,12)", "Date.parse('2012-02-29T12:00:00')", "Date.UTC(99,0)",
        "Date.UTC(2000,0,1,0,0,0,0.9)", "Date.UTC(1e6,0)", "Date.UTC(2e6,0)", "Date.UTC(1970,0,1,NaN)",
        "Date.parse('2000-01-01T00:00:00.500+01:00')", "Date.parse('2012-02-29T12:00:00.000-05:30')",
        "Date.parse('2012-02-29T12:00:00-05:30')", "Date.parse('2012-02-29T12:00+01:00')",
        "Date.parse('1970-01-01T00:00:00Z')", "Date.parse('2024-07-04T10:20:30.456Z')",
        "Date.parse('hello')", "Date.parse()", "Date.parse(undefined)", "Date.parse(null)",
    });
}

// The Part's own answers where they differ from the language.
TEST_F(JsonDate, DateDeviationsFromTheLanguage)
{
    // Flooring shows only below zero: -0.5 milliseconds becomes -1 and the time ends in 799999,
    // where the language truncates to 0. The toISOString limits are the first milliseconds outside
    // years 0 to 9999; the last ones inside are checked against node in DatesMatchNode.
    ExpectRows({
        {"Date.parse('2001-13-01')", "1009843200000"},                // month 13 rolls into 2002
        {"Date.parse('2012-02-29')", "1330473600000"},
        {"Date.parse('2012')", "1325376000000"},
        {"new Date(5).getTime()", "throw:ReferenceError:unimplemented function"},
        {"Date()", "throw:ReferenceError:unimplemented function"},
        {"new RegExp('a')", "throw:ReferenceError:unimplemented function"},
        {"RegExp('a')", "throw:ReferenceError:unimplemented function"},
        {"new Date(NaN).toISOString()", "throw:RangeError:NoMessage"},
        {"new Date(-62167219200001).toISOString()", "throw:RangeError:NoMessage"},  // year -1
        {"new Date(253402300800000).toISOString()", "throw:RangeError:NoMessage"},  // year 10000
        {"new Date(1e300).toISOString()", "throw:RangeError:NoMessage"},             // kept unclipped
        {"Date.prototype.toISOString()", "throw:RangeError:NoMessage"},
        {"Date.UTC(2000,0,1,0,0,0,-0.5)", "946684799999"},              // fields are floored
    });
}

TEST_F(JsonDate, YearFromTimeAnswersAtOnceForAnyTime)
{
    // These reach the largest finite double, where stepping year by year from 1970 would not
    // finish in any useful time.
    for (double t : {1e300, -1e300, 8.64e15, -8.64e15, 1.7976931348623157e308, 0.0, -1.0})
        EXPECT_TRUE(std::isfinite(JS_YearFromTime(t))) << t;
    EXPECT_EQ(JS_YearFromTime(0), 1970);
    EXPECT_EQ(JS_YearFromTime(-1), 1969);
    // 8.64e15 milliseconds is the last time a Date can hold in the language.
    EXPECT_EQ(JS_YearFromTime(8.64e15), 275760);
    EXPECT_TRUE(std::isnan(JS_YearFromTime(NAN)));
    // The clock is read in whole seconds, so the milliseconds are a multiple of 1000.
    EXPECT_EQ(std::fmod(std::strtod(Eval("Date.now()").c_str(), nullptr), 1000), 0);
}

}  // namespace
