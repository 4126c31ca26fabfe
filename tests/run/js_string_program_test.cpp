// Methods of String, Number and Boolean values in a JavaScript-mode game
// run by the kinet program, with node as the oracle: each case is written
// once as JavaScript text and as the assembler lines it compiles to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_node_oracle.h"

namespace {

// A value as JavaScript text and as the lines that push it.
struct Value {
    std::string js;
    std::string code;
};

Value Text(const std::string& text) { return {"\"" + text + "\"", "    str \"" + text + "\"\n"}; }
Value Number(const std::string& n) { return {"(" + n + ")", "    num " + n + "\n"}; }
Value Quotient(const std::string& a, const std::string& b)
{
    return {"(" + a + " / " + b + ")", "    num " + a + "\n    num " + b + "\n    div.v.v js\n"};
}
// a < b or a > b as the compiler emits them
Value Compare(const Value& a, const char* op, const Value& b)
{
    return {"(" + a.js + " " + op + " " + b.js + ")",
            a.code + b.code + "    set.v.v " + (std::string(op) == "<" ? "js_lt" : "js_gt") + "\n    conv.b.v\n"};
}
const Value kUndefined{"undefined", "    push.v builtin.undefined\n"};
const Value kTrue{"true", "    num 1\n    num 1\n    set.v.v js_seq\n    conv.b.v\n"};
const Value kStringConstructor{"String", "    push.v global.String\n"};

// receiver.name(args): the arguments are pushed last first, then the
// receiver as this and again for the member read.
Value Call(const Value& receiver, const std::string& name, const std::vector<Value>& args)
{
    Value v{receiver.js + "." + name + "(", ""};
    for (size_t i = 0; i < args.size(); ++i)
        v.js += (i > 0 ? ", " : "") + args[i].js;
    v.js += ")";
    for (size_t i = args.size(); i-- > 0;)
        v.code += args[i].code;
    v.code += receiver.code + receiver.code + "    push.v member." + name + "\n    call.v " + std::to_string(args.size()) + "\n";
    return v;
}

Value Member(const Value& object, const std::string& name)
{
    return {"(" + object.js + ")." + name, object.code + "    push.v member." + name + "\n"};
}

// "prototype" is named first, as the compiler does: member slot 0.
std::string Program(const std::string& project, const std::string& code)
{
    return "header project=" + project + " version=15 major=1 order=rm js=1\ncode RoomCode\n"
           "    push.v global.String\n    push.v member.prototype\n    popz.v\n" + code +
           "    exit.i\nend\nroom rm code=RoomCode\n";
}

// One method of a primitive receiver held in the global s, called three
// times inside a try block; then s and the three results are printed on one
// line (a throw prints "caught" and the error first).
struct MethodCase {
    Value receiver;
    const char* name;
    std::vector<Value> args;
};

void AddMethodCase(const MethodCase& c, int index, std::string* js, std::string* code)
{
    const Value s{"s", "    push.v global.s\n"};
    const Value call = Call(s, c.name, c.args);
    std::string caught = "c" + std::to_string(index), done = "d" + std::to_string(index);
    *js += "s = " + c.receiver.js + "; r1 = r2 = r3 = undefined;\ntry {\n";
    *code += c.receiver.code + "    pop.v.v global.s\n";
    for (const char* r : {"r1", "r2", "r3"})
        *code += kUndefined.code + "    pop.v.v global." + r + "\n";
    *code += "    try " + caught + " -1\n";
    for (const char* r : {"r1", "r2", "r3"}) {
        *js += std::string("    ") + r + " = " + call.js + ";\n";
        *code += call.code + "    pop.v.v global." + r + "\n";
    }
    *js += "} catch (e) { console.log(\"caught \" + e); }\n";
    *code += "    endtry\n    b " + done + "\n" + caught + ":\n    catch\n    pop.v.v global.e\n    str \"caught \"\n"
             "    push.v global.e\n    add.v.v js\n    show\n" + done + ":\n";
    // new texts that would take over a freed record
    *js += "junk = \"zz\" + \"yy\";\n";
    *code += "    str zz\n    str yy\n    add.v.v js\n    pop.v.v global.junk\n";
    *js += "console.log(\"\" + s + \"|\" + r1 + \"|\" + r2 + \"|\" + r3);\n";
    *code += "    push.v global.s\n    text\n";
    for (const char* r : {"r1", "r2", "r3"})
        *code += std::string("    str \"|\"\n    add.v.v js\n    push.v global.") + r + "\n    add.v.v js\n";
    *code += "    show\n";
}

// Every method of String.prototype, Number.prototype and Boolean.prototype
// on a primitive receiver leaves the receiver and its results intact: a text
// made by concatenation (a record of its own) and a text of the package.
TEST(JsStringProgram, MethodsOfPrimitiveReceiversKeepTheReceiver)
{
    const Value made{"\"Ab, \" + \"cd \"", "    str \"Ab, \"\n    str \"cd \"\n    add.v.v js\n"};
    const Value literal = Text("abcabc");
    const std::vector<std::pair<const char*, std::vector<Value>>> kStringMethods = {
        {"toString", {}}, {"valueOf", {}}, {"charAt", {Number("1")}}, {"charCodeAt", {Number("1")}},
        {"concat", {Text("x"), Number("1")}}, {"indexOf", {Text("c")}}, {"lastIndexOf", {Text("c")}},
        {"localeCompare", {Text("Ab")}}, {"replace", {Text("b"), Text("$&$&")}}, {"slice", {Number("1"), Number("-1")}},
        {"split", {Text(",")}}, {"substring", {Number("3"), Number("1")}}, {"toLowerCase", {}}, {"toUpperCase", {}},
        {"trim", {}},
    };
    std::vector<MethodCase> cases;
    for (const Value& receiver : {made, literal})
        for (const auto& [name, args] : kStringMethods)
            cases.push_back({receiver, name, args});
    const Value number = Number("12.5");
    for (const auto& [name, args] : std::vector<std::pair<const char*, std::vector<Value>>>{
             {"toString", {}}, {"toString", {Number("16")}}, {"toLocaleString", {}}, {"valueOf", {}},
             {"toFixed", {Number("2")}}, {"toExponential", {}}, {"toExponential", {Number("3")}},
             {"toPrecision", {Number("3")}}})
        cases.push_back({number, name, args});
    cases.push_back({kTrue, "toString", {}});
    cases.push_back({kTrue, "valueOf", {}});
    // The methods this program leaves out throw ReferenceError: not node's answer.
    std::vector<MethodCase> unimplemented;
    for (const char* name : {"match", "search", "toLocaleLowerCase", "toLocaleUpperCase"})
        unimplemented.push_back({made, name, {Text("b")}});

    std::string js = "var s, r1, r2, r3, junk;\n", code, ignoredJs;
    int index = 0;
    for (const MethodCase& c : cases)
        AddMethodCase(c, index++, &js, &code);
    for (const MethodCase& c : unimplemented)
        AddMethodCase(c, index++, &ignoredJs, &code);
    jsprog::Run r = jsprog::BuildAndRun(Program("JsPrimitiveReceivers", code));
    std::string ownRule;
    for (int i = 0; i < 4; ++i)
        ownRule += "caught ReferenceError: unimplemented function\nAb, cd |undefined|undefined|undefined\n";
    jsprog::ExpectNode(r, js,
                       "Ab, cd |Ab, cd |Ab, cd |Ab, cd \n"
                       "Ab, cd |Ab, cd |Ab, cd |Ab, cd \n"
                       "Ab, cd |b|b|b\n"
                       "Ab, cd |98|98|98\n"
                       "Ab, cd |Ab, cd x1|Ab, cd x1|Ab, cd x1\n"
                       "Ab, cd |4|4|4\n"
                       "Ab, cd |4|4|4\n"
                       "Ab, cd |1|1|1\n"
                       "Ab, cd |Abb, cd |Abb, cd |Abb, cd \n"
                       "Ab, cd |b, cd|b, cd|b, cd\n"
                       "Ab, cd |Ab, cd |Ab, cd |Ab, cd \n"
                       "Ab, cd |b,|b,|b,\n"
                       "Ab, cd |ab, cd |ab, cd |ab, cd \n"
                       "Ab, cd |AB, CD |AB, CD |AB, CD \n"
                       "Ab, cd |Ab, cd|Ab, cd|Ab, cd\n"
                       "abcabc|abcabc|abcabc|abcabc\n"
                       "abcabc|abcabc|abcabc|abcabc\n"
                       "abcabc|b|b|b\n"
                       "abcabc|98|98|98\n"
                       "abcabc|abcabcx1|abcabcx1|abcabcx1\n"
                       "abcabc|2|2|2\n"
                       "abcabc|5|5|5\n"
                       "abcabc|1|1|1\n"
                       "abcabc|abbcabc|abbcabc|abbcabc\n"
                       "abcabc|bcab|bcab|bcab\n"
                       "abcabc|abcabc|abcabc|abcabc\n"
                       "abcabc|bc|bc|bc\n"
                       "abcabc|abcabc|abcabc|abcabc\n"
                       "abcabc|ABCABC|ABCABC|ABCABC\n"
                       "abcabc|abcabc|abcabc|abcabc\n"
                       "12.5|12.5|12.5|12.5\n"
                       "12.5|c.8|c.8|c.8\n"
                       "12.5|12.5|12.5|12.5\n"
                       "12.5|12.5|12.5|12.5\n"
                       "12.5|12.50|12.50|12.50\n"
                       "12.5|1.25e+1|1.25e+1|1.25e+1\n"
                       "12.5|1.250e+1|1.250e+1|1.250e+1\n"
                       "12.5|12.5|12.5|12.5\n"
                       "true|true|true|true\n"
                       "true|true|true|true\n",
                       ownRule);
}

// Results the language gives where the methods once answered otherwise:
// charCodeAt outside the text, an undefined split limit, a text holding the
// unit 0, toExponential's shortest digits and unpadded exponent, the
// infinities' names from the number formatting methods, toFixed and
// toPrecision rounding the exact value with a tie going up, NaN and the
// infinities named before the digit count is checked, and texts holding
// the unit 0 ordered over their whole length.
TEST(JsStringProgram, MethodResultsFollowTheLanguage)
{
    const Value withNul = Call(kStringConstructor, "fromCharCode", {Number("104"), Number("0"), Number("105")});
    const Value abNulB = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("98")});
    const Value abNulC = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("99")});
    const Value kRows[] = {
        Call(Text("ab"), "charCodeAt", {Number("5")}),
        Call(Text("ab"), "charCodeAt", {Number("-1")}),
        Member(Call(Text("ab"), "charAt", {Number("5")}), "length"),
        Call(Text("a,b"), "split", {Text(","), kUndefined}),
        Member(Call(Text("a,b"), "split", {Text(","), kUndefined}), "length"),
        Member(Call(Text("a,b"), "split", {kUndefined}), "length"),
        Member(withNul, "length"),
        Call(withNul, "charCodeAt", {Number("1")}),
        Call(withNul, "charCodeAt", {Number("2")}),
        Call(withNul, "indexOf", {Text("i")}),
        Call(withNul, "slice", {Number("2")}),
        Member(Call(withNul, "concat", {Text("!")}), "length"),
        Call(Number("100"), "toExponential", {}),
        Call(Number("123.456"), "toExponential", {}),
        Call(Number("123.456"), "toExponential", {Number("2")}),
        Call(Number("2.5"), "toExponential", {Number("0")}),
        Call(Number("-2.5"), "toExponential", {Number("0")}),
        Call(Number("0.00015"), "toExponential", {Number("1")}),
        Call(Number("-0"), "toExponential", {}),
        Call(Number("1e21"), "toExponential", {Number("1")}),
        Call(Number("9.99"), "toExponential", {Number("1")}),
        Call(Number("5e-324"), "toExponential", {}),
        Call(Quotient("-1", "0"), "toExponential", {Number("2")}),
        Call(Quotient("-1", "0"), "toFixed", {Number("2")}),
        Call(Quotient("1", "0"), "toPrecision", {Number("2")}),
        Call(Number("0.5"), "toPrecision", {Number("3")}),
        Call(Number("100"), "toPrecision", {Number("1")}),
        Call(Number("-12"), "toPrecision", {Number("4")}),
        Call(Number("0.000001234"), "toPrecision", {Number("2")}),
        Call(Number("2.5"), "toFixed", {Number("0")}),
        Call(Number("-1e21"), "toFixed", {Number("2")}),
        Call(Number("-0"), "toFixed", {Number("2")}),
        Call(Number("0.125"), "toFixed", {Number("2")}),
        Call(Quotient("0", "0"), "toExponential", {Number("25")}),
        Call(Quotient("-1", "0"), "toPrecision", {Number("0")}),
        Compare(abNulB, "<", abNulC),
        Compare(abNulC, ">", abNulB),
        Compare(Text("a"), "<", Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0")})),
        Compare(abNulB, ">", Text("a")),
        Call(Number("1"), "toPrecision", {Number("21")}),
    };
    std::string js, code;
    for (const Value& row : kRows) {
        js += "console.log(\"\" + " + row.js + ");\n";
        code += row.code + "    text\n    show\n";
    }
    jsprog::Run r = jsprog::BuildAndRun(Program("JsMethodResults", code));
    jsprog::ExpectNode(r, js,
                       "NaN\nNaN\n0\na,b\n2\n1\n"
                       "3\n0\n105\n2\ni\n4\n"
                       "1e+2\n1.23456e+2\n1.23e+2\n3e+0\n-3e+0\n1.5e-4\n0e+0\n1.0e+21\n1.0e+1\n5e-324\n"
                       "-Infinity\n-Infinity\nInfinity\n"
                       "0.500\n1e+2\n-12.00\n0.0000012\n3\n-1e+21\n0.00\n0.13\nNaN\n-Infinity\n"
                       "true\ntrue\ntrue\ntrue\n1.00000000000000000000\n");
}

// Error kinds take a message of any kind (its text; undefined gives the
// empty text) even inside try; split cuts at UTF-16 units; a NaN position
// of lastIndexOf searches from the end and a negative one from 0; a text
// holding the unit 0 is a whole property name, a whole JSON string value
// and no number.
TEST(JsStringProgram, ErrorMessagesSplitUnitsAndTextsHoldingTheUnitZero)
{
    auto construct = [](const std::string& kind, const Value& arg) {
        return Value{"new " + kind + "(" + arg.js + ")", arg.code + "    push.v global." + kind + "\n    js @@new@@ 2\n"};
    };
    auto call = [](const std::string& kind, const Value& arg) {
        return Value{kind + "(" + arg.js + ")", arg.code + "    push.v global." + kind + "\n    push.v global." + kind + "\n    call.v 1\n"};
    };
    auto typeOf = [](const Value& v) { return Value{"typeof " + v.js, v.code + "    js @@typeof@@ 1\n"}; };
    auto element = [](const Value& o, const Value& key) {
        return Value{o.js + "[" + key.js + "]", key.code + o.code + "    push.v -10.#100000\n"};
    };
    const Value kNull{"null", "    push.v builtin.null\n"};
    const Value object{"{}", "    js @@NewObject@@ 0\n"};
    const Value array{"[]", "    js @@NewArray@@ 0\n"};
    const Value nulText = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("98")});
    const Value k{"k", "    push.v global.k\n"}, o{"o", "    push.v global.o\n"};
    const Value jsonObject{"JSON", "    push.v global.JSON\n"};
    // String.fromCharCode of the codes (texts with quotes and backslashes)
    auto Codes = [](const std::vector<int>& codes) {
        std::vector<Value> args;
        for (int c : codes)
            args.push_back(Number(std::to_string(c)));
        return Call(kStringConstructor, "fromCharCode", args);
    };
    const Value escapedZero = Codes({92, 117, 48, 48, 48, 48});
    const Value kRows[] = {
        construct("Error", Number("404")),
        Member(call("Error", kUndefined), "message"),
        Member(construct("RangeError", kNull), "message"),
        call("TypeError", Number("1.5")),
        Member(construct("Error", kTrue), "message"),
        construct("SyntaxError", Number("7")),
        call("URIError", kNull),
        construct("EvalError", kUndefined),
        call("ReferenceError", Text("x")),
        typeOf(construct("Error", object)),
        typeOf(call("Error", array)),
        Member(call("Error", object), "message"),
        Value{"(\"[\" + Error([]).message + \"]\")", "    str [\n" + Member(call("Error", array), "message").code +
                                                      "    add.v.v js\n    str ]\n    add.v.v js\n"},
        Member(Call(Text("héllo"), "split", {Text("")}), "length"),
        Call(Call(Text("héllo"), "split", {Text("")}), "join", {Text("|")}),
        Member(Call(Text("a😀b"), "split", {Text("")}), "length"),
        Call(element(Call(Text("a😀b"), "split", {Text("")}), Number("1")), "charCodeAt", {Number("0")}),
        Call(element(Call(Text("a😀b"), "split", {Text("")}), Number("2")), "charCodeAt", {Number("0")}),
        Member(Call(Text("😀😀"), "split", {Call(kStringConstructor, "fromCharCode", {Number("56832")})}), "length"),
        Call(Text("aébé"), "split", {Text("é"), Number("5")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("b"), kUndefined}),
        Call(Text("abcabc"), "lastIndexOf", {Text("b"), Text("x")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("a"), Number("-1")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("c"), Number("1e9")}),
        element(o, k),
        element(o, Text("a")),
        Member(Call(Value{"Object", "    push.v global.Object\n"}, "keys", {o}), "length"),
        Member(Call(Call(Value{"Object", "    push.v global.Object\n"}, "keys", {o}), "join", {Text("|")}), "length"),
        Value{"(k in o)", k.code + o.code + "    set.v.v js_in\n    conv.b.v\n"},
        Member(Member(Call(jsonObject, "parse", {Call(jsonObject, "stringify", {o})}), "k2"), "length"),
        Value{"(" + Call(Call(jsonObject, "stringify", {o}), "indexOf", {escapedZero}).js + " > 0)",
              Call(Call(jsonObject, "stringify", {o}), "indexOf", {escapedZero}).code + Number("0").code +
                  "    set.v.v js_gt\n    conv.b.v\n"},
        Member(Member(Call(jsonObject, "parse", {Codes({123, 34, 107, 34, 58, 34, 97, 92, 117, 48, 48, 48, 48, 98, 34, 125})}),
                      "k"),
               "length"),
        call("Number", Call(kStringConstructor, "fromCharCode", {Number("0")})),
        call("Number", k),
    };
    // o[k] = 1; o["a"] = 2; o.k2 = k
    std::string js = "var k = String.fromCharCode(97, 0, 98), o = {};\no[k] = 1;\no[\"a\"] = 2;\no.k2 = k;\n";
    std::string code = nulText.code + "    pop.v.v global.k\n" + object.code + "    pop.v.v global.o\n" +
                       "    num 1\n" + k.code + o.code + "    pop.v.v -10.#100000\n" + "    num 2\n    str a\n" + o.code +
                       "    pop.v.v -10.#100000\n" + k.code + o.code + "    pop.v.v member.k2\n";
    for (const Value& row : kRows) {
        js += "try { console.log(\"\" + " + row.js + "); } catch (e) { console.log(\"caught \" + e.name); }\n";
        code += row.code + "    text\n    show\n";
    }
    jsprog::Run r = jsprog::BuildAndRun(Program("JsErrorsSplitNul", code));
    jsprog::ExpectNode(r, js,
                       "Error: 404\n\nnull\nTypeError: 1.5\ntrue\nSyntaxError: 7\nURIError: null\nEvalError\n"
                       "ReferenceError: x\nobject\nobject\n[object Object]\n[]\n"
                       "5\nh|é|l|l|o\n4\n55357\n56832\n3\na,b,\n"
                       "4\n4\n0\n5\n"
                       "1\n2\n3\n8\ntrue\n3\ntrue\n3\nNaN\nNaN\n");
}

}  // namespace
