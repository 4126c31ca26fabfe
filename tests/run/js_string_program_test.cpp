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
    // Expression text that the builders splice into larger expressions as it stands, so most of
    // them add their own parentheses. Assign and Store put a whole statement here instead, ending
    // in a semicolon and a newline.
    std::string js;
    // Lines in the shorthand that jsprog::Expand understands, each ending in a newline so that
    // pieces can simply be joined. An expression leaves one value on top of the stack; the
    // statements of Assign and Store pop what they pushed.
    std::string code;
};

// The text goes into both forms unescaped, so it must hold no quote or backslash; Ascii takes
// those. The quotes in the str line keep a text with spaces one word, as Expand expands str only
// when it has exactly two words.
Value Text(const std::string& text) { return {"\"" + text + "\"", "    str \"" + text + "\"\n"}; }
// The parentheses matter once a method is called on the number: 100.toExponential() does not
// parse, and -2.5.toExponential(0) would negate the method's result instead of calling it on -2.5.
Value Number(const std::string& n) { return {"(" + n + ")", "    num " + n + "\n"}; }
Value Quotient(const std::string& a, const std::string& b)
{
    // The division happens at run time on both sides, which is how the rows get values that have
    // no number literal: 1 / 0 and -1 / 0 give the infinities and 0 / 0 gives NaN.
    return {"(" + a + " / " + b + ")", "    num " + a + "\n    num " + b + "\n    div.v.v js\n"};
}
// a < b or a > b as the compiler emits them
Value Compare(const Value& a, const char* op, const Value& b)
{
    // An operator other than "<" is emitted as js_gt. The outer parentheses are needed because
    // rows are printed as "" + row: without them "" + a < b would compare the joined text "" + a
    // with b. The conv.b.v turns the comparison's result into a value that text can add to.
    return {"(" + a.js + " " + op + " " + b.js + ")",
            a.code + b.code + "    set.v.v " + (std::string(op) == "<" ? "js_lt" : "js_gt") + "\n    conv.b.v\n"};
}
const Value kUndefined{"undefined", "    push.v builtin.undefined\n"};
// Comparing 1 with itself yields a real boolean, which prints as "true"; pushing the number 1
// would print as "1" and would call Number's methods instead of Boolean's.
const Value kTrue{"true", "    num 1\n    num 1\n    set.v.v js_seq\n    conv.b.v\n"};
const Value kStringConstructor{"String", "    push.v global.String\n"};

// receiver.name(args): the arguments are pushed last first, then the
// receiver as this and again for the member read.
Value Call(const Value& receiver, const std::string& name, const std::vector<Value>& args)
{
    // The receiver's text gets no parentheses here, so it must already bind tighter than the dot:
    // a name, a quoted text, a call or something in parentheses.
    Value v{receiver.js + "." + name + "(", ""};
    for (size_t i = 0; i < args.size(); ++i)
        v.js += (i > 0 ? ", " : "") + args[i].js;
    v.js += ")";
    // The index is unsigned, so the test comes before the decrement: two arguments are visited as
    // 1 and then 0, and an empty list never enters the loop.
    for (size_t i = args.size(); i-- > 0;)
        v.code += args[i].code;
    // The receiver's lines appear twice, so the game evaluates it twice while node evaluates it
    // once; receivers must therefore have no side effects that count. Nested calls double at each
    // level: in a.f().g() the lines of a run four times. The number after call.v counts the
    // arguments alone, without this.
    v.code += receiver.code + receiver.code + "    push.v member." + name + "\n    call.v " + std::to_string(args.size()) + "\n";
    return v;
}

Value Member(const Value& object, const std::string& name)
{
    // The object is pushed once, since a plain read needs no this, unlike Call. The parentheses
    // let any expression stand before the dot.
    return {"(" + object.js + ")." + name, object.code + "    push.v member." + name + "\n"};
}

// The JavaScript side is the bare name, so a name that node does not define itself must be
// declared by an earlier statement, usually one from Assign.
Value Global(const std::string& name) { return {name, "    push.v global." + name + "\n"}; }
// The left operand is pushed first, which matters because joining texts is not symmetric. The
// parentheses keep the grouping: Add(Add(a, b), c) becomes ((a + b) + c), so a and b meet before c
// is added.
Value Add(const Value& a, const Value& b) { return {"(" + a.js + " + " + b.js + ")", a.code + b.code + "    add.v.v js\n"}; }
// a op b for the compiler's comparison forms ("===", "==", "<")
Value Relation(const Value& a, const std::string& op, const Value& b)
{
    // The last branch takes ">" and also any operator not listed, so a new operator needs its own
    // branch here or it will silently compare as greater than.
    const char* form = op == "===" ? "js_seq" : op == "==" ? "js_eq" : op == "<" ? "js_lt" : "js_gt";
    // As in Compare, the parentheses keep "" + a === b from being read as ("" + a) === b when the
    // row is printed.
    return {"(" + a.js + " " + op + " " + b.js + ")", a.code + b.code + "    set.v.v " + form + "\n    conv.b.v\n"};
}
Value Element(const Value& o, const Value& key)
{
    // The key lies below the object on the stack, the same order Store uses for writing. The
    // object's text is not put in parentheses, so it should be a name, a call or another element.
    return {o.js + "[" + key.js + "]", key.code + o.code + "    push.v -10.#100000\n"};
}
// String.fromCharCode of the codes
Value Codes(const std::vector<int>& codes)
{
    std::vector<Value> args;
    for (int c : codes)
        args.push_back(Number(std::to_string(c)));
    // Each number is one UTF-16 unit, so this can build texts that Text cannot express, such as
    // one holding the unit 0 or a lone half like 0xD83D.
    return Call(kStringConstructor, "fromCharCode", args);
}
// An ASCII text holding quotes and backslashes (a JSON text): a quoted
// literal for node, its codes for the game.
Value Ascii(const std::string& text)
{
    // Each char becomes one code, which is right for ASCII alone: a character beyond it would be
    // split into its UTF-8 bytes, and those may even be negative where char is signed.
    Value v = Codes(std::vector<int>(text.begin(), text.end()));
    // The fromCharCode text that Codes made for node is thrown away and replaced by a literal; the
    // game's lines from Codes stay.
    v.js = "\"";
    for (char c : text)
        v.js += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    v.js += "\"";
    return v;
}
// name = value;
Value Assign(const std::string& name, const Value& value)
{
    // The pop takes the value off again, so a statement leaves the stack as it found it and can
    // stand before any row.
    return {"var " + name + " = " + value.js + ";\n", value.code + "    pop.v.v global." + name + "\n"};
}
// o[key] = value;
Value Store(const Value& o, const Value& key, const Value& value)
{
    // Pushed from the bottom up: the value, the key, the object. The pop consumes all three, so
    // nothing is left for the next statement.
    return {o.js + "[" + key.js + "] = " + value.js + ";\n", value.code + key.code + o.code + "    pop.v.v -10.#100000\n"};
}
// In JavaScript the braces mean an object only where an expression is expected, as after the = of
// Assign; at the start of a statement they would be an empty block.
const Value kObject{"{}", "    js @@NewObject@@ 0\n"};
const Value kJson = Global("JSON");

// "prototype" is named first, as the compiler does: member slot 0. The
// scripts (their directives and code) come before the room's code.
std::string Program(const std::string& project, const std::string& code, const std::string& scripts = std::string())
{
    // The scripts' text comes first and the order of its script lines gives the N of fn N, so in
    // the replace tests fn 0 is the first script listed there. The code must end in a newline,
    // because the closing exit.i is appended directly to it.
    return "header project=" + project + " version=15 major=1 order=rm js=1\n" + scripts + "code RoomCode\n"
           "    push.v global.String\n    push.v member.prototype\n    popz.v\n" + code +
           "    exit.i\nend\nroom rm code=RoomCode\n";
}

// The statements, then each row printed on a line of its own (a row that
// throws prints "caught" and the error's name).
jsprog::Run RunRows(const std::string& project, const std::vector<Value>& statements, const std::vector<Value>& rows,
                    std::string* js, const std::string& scripts = std::string(), const std::string& functions = std::string())
{
    // Statements run outside any try, so they must not throw; only the rows are guarded. The text
    // in *js is overwritten, not appended to, and starts with the functions that match the
    // scripts.
    std::string code;
    *js = functions;
    for (const Value& s : statements) {
        *js += s.js;
        code += s.code;
    }
    int index = 0;
    for (const Value& row : rows) {
        // Label names must be unique within the one code block all rows share. The two declarators
        // are evaluated in order, so both use the same number before it is raised: c0 with d0,
        // then c1 with d1.
        std::string caught = "c" + std::to_string(index), done = "d" + std::to_string(index++);
        *js += "try { console.log(\"\" + " + row.js + "); } catch (e) { console.log(\"caught \" + e.name); }\n";
        // A row that succeeds prints, pops its try record and branches over the handler to its
        // done label. A throw lands on the caught label, where the catch shorthand pops the record
        // and leaves the exception on the stack. The conversion to text is inside the try too, so
        // a throw from it is reported the same way as on node's side.
        code += "    try " + caught + " -1\n" + row.code + "    text\n    show\n    endtry\n    b " + done + "\n" + caught +
                ":\n    catch\n    pop.v.v global.e\n    str \"caught \"\n    push.v global.e\n    push.v member.name\n"
                "    add.v.v js\n    show\n" + done + ":\n";
    }
    // The game has finished when this returns; the matching JavaScript is in *js, for the caller
    // to pass to ExpectNode together with the result.
    return jsprog::BuildAndRun(Program(project, code, scripts));
}

// One method of a primitive receiver held in the global s, called three
// times inside a try block; then s and the three results are printed on one
// line (a throw prints "caught" and the error first).
struct MethodCase {
    // Its text may be an open expression such as "Ab, " + "cd ", because AddMethodCase assigns it
    // to s before any method is called on it.
    Value receiver;
    // The pointer is kept, not the characters, so the name must outlive the case; string literals
    // do.
    const char* name;
    std::vector<Value> args;
};

// Appends one case to both programs, so that line n of node's output and line n of the game's come
// from the same case. The index must differ for each case of a program, as it names the labels.
void AddMethodCase(const MethodCase& c, int index, std::string* js, std::string* code)
{
    // The calls go through the global and not through the receiver's own lines, since those would
    // build a fresh text at every push and hide damage done to the stored one.
    const Value s{"s", "    push.v global.s\n"};
    const Value call = Call(s, c.name, c.args);
    std::string caught = "c" + std::to_string(index), done = "d" + std::to_string(index);
    *js += "s = " + c.receiver.js + "; r1 = r2 = r3 = undefined;\ntry {\n";
    *code += c.receiver.code + "    pop.v.v global.s\n";
    // The globals outlive a case, so they are cleared first. If the first call throws, the line
    // then shows undefined three times and not the results of the case before.
    for (const char* r : {"r1", "r2", "r3"})
        *code += kUndefined.code + "    pop.v.v global." + r + "\n";
    *code += "    try " + caught + " -1\n";
    // Three calls in a row give a wrongly released receiver or result the chance to show: what the
    // first call spoils, the second and third read again, and r1 and r2 must still be whole when
    // the line is printed.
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
    // The order here is the order of the expected lines, fifteen for each receiver. For "Ab, cd ",
    // replace with $&$& doubles the match and gives "Abb, cd ", slice(1, -1) drops the first and
    // last character and gives "b, cd", and substring(3, 1) swaps its bounds and gives "b,".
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
    // 12.5 is exact in binary, so no digit depends on rounding: base 16 gives c.8 and toFixed(2)
    // gives 12.50.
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
    // Each is called with one argument on the concatenated text. If one of these methods gets
    // implemented, its name moves to kStringMethods and the count in the ownRule loop goes down
    // with it.
    for (const char* name : {"match", "search", "toLocaleLowerCase", "toLocaleUpperCase"})
        unimplemented.push_back({made, name, {Text("b")}});

    std::string js = "var s, r1, r2, r3, junk;\n", code, ignoredJs;
    // The index runs on through both loops because all cases share one code block: the forty cases
    // compared with node use c0 to c39 and the four others c40 to c43.
    int index = 0;
    for (const MethodCase& c : cases)
        AddMethodCase(c, index++, &js, &code);
    // These lines go to the game alone; their JavaScript is collected in a string that is never
    // run. They come last so that the game's output is node's output followed by ownRule.
    for (const MethodCase& c : unimplemented)
        AddMethodCase(c, index++, &ignoredJs, &code);
    jsprog::Run r = jsprog::BuildAndRun(Program("JsPrimitiveReceivers", code));
    // Two lines for each of the four names: the caught error, then s unchanged beside three
    // results still undefined, because the first call threw before r1 was assigned.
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
    // This text and the next agree up to and including the unit 0 and differ only after it, so a
    // comparison that stops at the zero would call them equal.
    const Value abNulB = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("98")});
    const Value abNulC = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("99")});
    // One row gives one expected line, in this order. Some worked values: 9.99 with one digit
    // rounds up and carries into the exponent, giving 1.0e+1; 100 with precision 1 turns to 1e+2
    // because its exponent 2 is not below the precision; 0.125 is an exact tie and goes up to
    // 0.13; a split with no separator leaves the whole text as one piece, so its length is 1.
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
    // The rows have no try block here, so none may throw: an exception would end node's script and
    // lose every line after it.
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
    // The constructor is pushed last, on top of its argument, and the 2 counts both.
    auto construct = [](const std::string& kind, const Value& arg) {
        return Value{"new " + kind + "(" + arg.js + ")", arg.code + "    push.v global." + kind + "\n    js @@new@@ 2\n"};
    };
    // The function is pushed twice, first to fill the place of this and then as the function to
    // call; call.v 1 counts only the argument.
    auto call = [](const std::string& kind, const Value& arg) {
        return Value{kind + "(" + arg.js + ")", arg.code + "    push.v global." + kind + "\n    push.v global." + kind + "\n    call.v 1\n"};
    };
    auto typeOf = [](const Value& v) { return Value{"typeof " + v.js, v.code + "    js @@typeof@@ 1\n"}; };
    const Value kNull{"null", "    push.v builtin.null\n"};
    const Value object{"{}", "    js @@NewObject@@ 0\n"};
    const Value array{"[]", "    js @@NewArray@@ 0\n"};
    const Value nulText = Call(kStringConstructor, "fromCharCode", {Number("97"), Number("0"), Number("98")});
    const Value k{"k", "    push.v global.k\n"}, o{"o", "    push.v global.o\n"};
    const Value escapedZero = Codes({92, 117, 48, 48, 48, 48});
    // The globals k and o are set up by the statements below. The halves of a pair count as units:
    // "😀😀" cut at its low half 56832 leaves two high halves and an empty end, so 3 pieces. The
    // object has three names of 3, 1 and 2 units, and joined with two bars they make 8.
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
        Call(Element(Call(Text("a😀b"), "split", {Text("")}), Number("1")), "charCodeAt", {Number("0")}),
        Call(Element(Call(Text("a😀b"), "split", {Text("")}), Number("2")), "charCodeAt", {Number("0")}),
        Member(Call(Text("😀😀"), "split", {Call(kStringConstructor, "fromCharCode", {Number("56832")})}), "length"),
        Call(Text("aébé"), "split", {Text("é"), Number("5")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("b"), kUndefined}),
        Call(Text("abcabc"), "lastIndexOf", {Text("b"), Text("x")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("a"), Number("-1")}),
        Call(Text("abcabc"), "lastIndexOf", {Text("c"), Number("1e9")}),
        Element(o, k),
        Element(o, Text("a")),
        Member(Call(Value{"Object", "    push.v global.Object\n"}, "keys", {o}), "length"),
        Member(Call(Call(Value{"Object", "    push.v global.Object\n"}, "keys", {o}), "join", {Text("|")}), "length"),
        Value{"(k in o)", k.code + o.code + "    set.v.v js_in\n    conv.b.v\n"},
        Member(Member(Call(kJson, "parse", {Call(kJson, "stringify", {o})}), "k2"), "length"),
        Value{"(" + Call(Call(kJson, "stringify", {o}), "indexOf", {escapedZero}).js + " > 0)",
              Call(Call(kJson, "stringify", {o}), "indexOf", {escapedZero}).code + Number("0").code +
                  "    set.v.v js_gt\n    conv.b.v\n"},
        Member(Member(Call(kJson, "parse", {Codes({123, 34, 107, 34, 58, 34, 97, 92, 117, 48, 48, 48, 48, 98, 34, 125})}),
                      "k"),
               "length"),
        call("Number", Call(kStringConstructor, "fromCharCode", {Number("0")})),
        call("Number", k),
    };
    // o[k] = 1; o["a"] = 2; o.k2 = k
    std::string js = "var k = String.fromCharCode(97, 0, 98), o = {};\no[k] = 1;\no[\"a\"] = 2;\no.k2 = k;\n";
    // These lines and the JavaScript text above are written separately and must be changed
    // together. Each store pushes the value, then the key, then the object; k has to be set before
    // it serves as a key and as the value of k2.
    std::string code = nulText.code + "    pop.v.v global.k\n" + object.code + "    pop.v.v global.o\n" +
                       "    num 1\n" + k.code + o.code + "    pop.v.v -10.#100000\n" + "    num 2\n    str a\n" + o.code +
                       "    pop.v.v -10.#100000\n" + k.code + o.code + "    pop.v.v member.k2\n";
    // Only node's side has a try here. The game's lines have none, so a row added to this table
    // must not throw.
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

// replace's callbacks: shown(m, i, s) gives "<" + m + i + s.length + ">",
// high() gives the global h, global() whether this is the global object.
const char kReplaceScripts[] = R"(script Shown cvl_Shown
script High cvl_High
script Global cvl_Global
code cvl_Shown args=3 entry=4
    exit.i
    str <
    push.v builtin.argument0
    add.v.v js
    push.v builtin.argument1
    add.v.v js
    push.v builtin.argument2
    push.v member.length
    add.v.v js
    str >
    add.v.v js
    ret.v
end
code cvl_High entry=4
    exit.i
    push.v global.h
    ret.v
end
code cvl_Global entry=4
    exit.i
    this
    glob
    set.v.v js_seq
    conv.b.v
    ret.v
end
)";
// The counterparts of the scripts above, which have to compute the same results. They must not be
// made strict: in strict mode a plain call has this undefined, and isGlobal would no longer give
// true.
const char kReplaceFunctions[] = "function shown(m, i, s) { return \"<\" + m + i + s.length + \">\"; }\n"
                                 "function high() { return h; }\n"
                                 "function isGlobal() { return this === global; }\n";
// The numbers of this and the next two follow the order of the script lines in kReplaceScripts, so
// a script inserted before them shifts all that come after.
const Value kShown{"shown", "    fn 0\n"};
const Value kHigh{"high", "    fn 1\n"};
const Value kIsGlobal{"isGlobal", "    fn 2\n"};

// A surrogate pair's halves put next to each other by any operation are
// the pair: the same bytes as the character itself, so comparisons,
// searches, property names and JSON find it. Lone halves stay halves.
TEST(JsStringProgram, SurrogateHalvesThatMeetAreTheirPair)
{
    const Value h = Global("h"), l = Global("l"), e = Global("e"), o = Global("o");
    // The two halves are joined anew wherever this is used, so each row tests a concatenation at
    // run time and not a stored text.
    const Value pair = Add(h, l);
    const Value empty = Text("");
    // The member's value is pushed first and its name on top; the 2 counts the name and the value,
    // not the members.
    auto jsonText = [](const Value& member) {
        return Call(kJson, "stringify", {Value{"{k: " + member.js + "}", member.code + "    str k\n    js @@NewObject@@ 2\n"}});
    };
    auto parsedK = [](const std::string& json) { return Member(Call(kJson, "parse", {Ascii(json)}), "k"); };
    const Value xey = Add(Add(Text("x"), e), Text("y"));
    // Splitting at the empty text cuts "x😀y" into four units, so the halves lie in separate array
    // elements until join brings them together again.
    const Value rebuilt = Call(Call(xey, "split", {empty}), "join", {empty});
    // Array elements are pushed last first, hence l before h for [h, l]. In the row replacing "-"
    // by "$'", the text after the match is l, so h-l becomes h, l, l, which is the character
    // followed by a spare low half. In the last two rows the halves stand in the wrong order and
    // must stay two units.
    const Value kRows[] = {
        Relation(pair, "===", Codes({0xD83D, 0xDE00})),
        Relation(pair, "===", e),
        Member(pair, "length"),
        Relation(rebuilt, "===", Text("x😀y")),
        rebuilt,
        Relation(Call(Value{"[h, l]", l.code + h.code + "    js @@NewArray@@ 2\n"}, "join", {empty}), "===", e),
        Relation(Call(Value{"[h, \"\"]", empty.code + h.code + "    js @@NewArray@@ 2\n"}, "join", {l}), "===", e),
        Relation(Call(h, "concat", {l}), "===", e),
        Relation(Call(Add(Add(h, Text("-")), l), "replace", {Text("-"), empty}), "===", e),
        Relation(Call(Add(Text("-"), l), "replace", {Text("-"), h}), "===", e),
        Relation(Call(Add(Text("-"), l), "replace", {Text("-"), kHigh}), "===", e),
        Relation(Call(Add(Add(h, Text("-")), l), "replace", {Text("-"), Text("$'")}), "===", Add(e, l)),
        Relation(Add(Call(e, "slice", {Number("0"), Number("1")}), Call(e, "slice", {Number("1")})), "===", e),
        Relation(Add(Call(e, "substring", {Number("0"), Number("1")}), Call(e, "charAt", {Number("1")})), "===", e),
        Element(o, e),
        Relation(Element(Call(Global("Object"), "keys", {o}), Number("0")), "===", e),
        Relation(pair, "==", e),
        Relation(pair, "<", Add(e, Text("x"))),
        Relation(pair, "<", e),
        Call(Add(Add(Text("ab"), pair), Text("cd")), "indexOf", {e}),
        Call(Add(Add(Text("ab"), pair), Text("cd")), "lastIndexOf", {e}),
        Call(Add(Add(Text("ab"), pair), Text("cd")), "indexOf", {Text("cd")}),
        Call(Add(Text("ab"), pair), "replace", {e, Text("!")}),
        Relation(jsonText(pair), "===", jsonText(e)),
        Relation(Add(parsedK("{\"k\":\"\\ud83d\"}"), parsedK("{\"k\":\"\\ude00\"}")), "===", e),
        Call(parsedK("{\"k\":\"\\ud83d\"}"), "charCodeAt", {Number("0")}),
        Relation(Member(Call(kJson, "parse", {Add(Add(Ascii("{\"k\":\""), h), Ascii("\\ude00\"}"))}), "k"), "===", e),
        Relation(Member(Call(kJson, "parse", {Add(Add(Ascii("{\"k\":\"\\ud83d"), l), Ascii("\"}"))}), "k"), "===", e),
        Call(Add(Text("x"), h), "charCodeAt", {Number("1")}),
        Member(Add(Add(l, h), Text("x")), "length"),
        Relation(Add(l, h), "===", e),
    };
    // The order matters: the key of the last statement is h + l, so both halves and the object o
    // must be assigned before it.
    const std::vector<Value> statements = {Assign("h", Codes({0xD83D})), Assign("l", Codes({0xDE00})), Assign("e", Text("😀")),
                                           Assign("o", kObject), Store(o, pair, Number("1"))};
    std::string js;
    jsprog::Run r = RunRows("JsSurrogateJoins", statements, std::vector<Value>(std::begin(kRows), std::end(kRows)), &js,
                            kReplaceScripts, kReplaceFunctions);
    jsprog::ExpectNode(r, js,
                       "true\ntrue\n2\ntrue\nx😀y\n"
                       "true\ntrue\ntrue\ntrue\ntrue\ntrue\ntrue\ntrue\ntrue\n"
                       "1\ntrue\ntrue\ntrue\nfalse\n"
                       "2\n2\n4\nab!\ntrue\ntrue\n55357\ntrue\ntrue\n55357\n3\nfalse\n");
}

// A callback of replace gets the match's offset in UTF-16 units, and the
// search itself counts units: a half of a pair is found inside it. The
// callback's this is the global object, as for any call without one (it
// used to be the text's String object).
TEST(JsStringProgram, ReplaceReportsAndSearchesUnits)
{
    const Value l = Global("l");
    // Worked through for "😀😀" searched for the low half: the units are h l h l, the match is at 1
    // and the length is 4, so the callback returns "<", l, "14>". The result has 1 + 5 + 2 = 8
    // units, unit 2 is l, and from unit 3 on it reads "14>😀". An empty search text matches at 0,
    // which gives <02>ab.
    const Value kRows[] = {
        Call(Text("éX"), "replace", {Text("X"), kShown}),
        Call(Text("€€X"), "replace", {Text("X"), kShown}),
        Call(Text("😀X"), "replace", {Text("X"), kShown}),
        Call(Text("a😀bé😀X"), "replace", {Text("😀"), kShown}),
        Call(Text("é-ü"), "replace", {Text("-"), Text("[$`|$&|$']")}),
        Member(Call(Text("😀"), "replace", {l, Text("z")}), "length"),
        Call(Call(Text("😀"), "replace", {l, Text("z")}), "charCodeAt", {Number("0")}),
        Call(Call(Text("😀"), "replace", {l, Text("z")}), "charCodeAt", {Number("1")}),
        Member(Call(Text("😀😀"), "replace", {l, kShown}), "length"),
        Call(Call(Text("😀😀"), "replace", {l, kShown}), "charCodeAt", {Number("2")}),
        Call(Call(Text("😀😀"), "replace", {l, kShown}), "slice", {Number("3")}),
        Call(Text("ab"), "replace", {Text(""), kShown}),
        Call(Text("aXb"), "replace", {Text("X"), kIsGlobal}),
        Call(Value{"new String(\"aXb\")", "    str aXb\n    push.v global.String\n    js @@new@@ 2\n"}, "replace", {Text("X"), kIsGlobal}),
    };
    std::string js;
    jsprog::Run r = RunRows("JsReplaceUnits", {Assign("h", Codes({0xD83D})), Assign("l", Codes({0xDE00}))},
                            std::vector<Value>(std::begin(kRows), std::end(kRows)), &js, kReplaceScripts, kReplaceFunctions);
    jsprog::ExpectNode(r, js,
                       "é<X12>\n€€<X23>\n😀<X23>\na<😀18>bé😀X\né[é|-|ü]ü\n"
                       "2\n55357\n122\n8\n56832\n14>😀\n<02>ab\natrueb\natrueb\n");
}

// Property names holding the unit 0 or U+00C0 are written by
// JSON.stringify as the texts they are (the unit 0 escaped), and JSON.parse
// reads such names, and lone surrogate escapes, back as the same texts.
TEST(JsStringProgram, JsonWritesAndReadsNamesAsTheirTexts)
{
    const Value k = Global("k"), a = Global("a"), one = Global("one"), two = Global("two");
    // This is the escape as six written characters, not the unit 0 itself, so searching for it
    // shows how JSON.stringify spelled the name.
    const Value escapedZero = Ascii("\\u0000");
    auto parsed = [](const std::string& json) { return Call(kJson, "parse", {Ascii(json)}); };
    auto keys = [](const Value& o) { return Call(Global("Object"), "keys", {o}); };
    const Value kRows[] = {
        Member(Call(Call(kJson, "stringify", {one}), "split", {escapedZero}), "length"),
        Relation(Call(Call(kJson, "stringify", {one}), "indexOf", {Ascii("a\\u0000b")}), ">", Number("0")),
        Call(Call(kJson, "stringify", {one}), "indexOf", {k}),
        Relation(Call(Call(kJson, "stringify", {two}), "indexOf", {Ascii("\"")}), "<",
                 Call(Call(kJson, "stringify", {two}), "indexOf", {a})),
        Relation(Element(keys(Call(kJson, "parse", {Call(kJson, "stringify", {one})})), Number("0")), "===", k),
        Relation(Element(keys(Call(kJson, "parse", {Call(kJson, "stringify", {two})})), Number("0")), "===", a),
        Member(keys(parsed("{\"a\\u0000b\": 1, \"a\": 2}")), "length"),
        Element(parsed("{\"a\\u0000b\": 1, \"a\": 2}"), k),
        Element(parsed("{\"a\\u0000b\": 1, \"a\": 2}"), Text("a")),
        Relation(Element(keys(parsed("{\"a\\u0000b\": 1}")), Number("0")), "===", k),
        Element(parsed("{\"\\u00c0\": 3}"), a),
        Element(parsed("{\"\\ud83d\": 4}"), Codes({0xD83D})),
        Element(parsed("{\"\\ud83d\\ude00\": 5}"), Text("😀")),
        Relation(Member(parsed("{\"v\": \"a\\u0000b\"}"), "v"), "===", k),
        Member(parsed("{\"v\": \"\\\\u0000\"}"), "v"),
        parsed("{\"a\\u0000\": 1 x}"),
    };
    // The keys are assigned before the objects are filled, since Store reads them from the
    // globals. Each object gets a single name, so element 0 of its keys is that name.
    const std::vector<Value> statements = {Assign("k", Codes({97, 0, 98})), Assign("a", Codes({0xC0})), Assign("one", kObject),
                                           Assign("two", kObject), Store(one, k, Number("1")), Store(two, a, Number("2"))};
    std::string js;
    jsprog::Run r = RunRows("JsJsonNames", statements, std::vector<Value>(std::begin(kRows), std::end(kRows)), &js);
    jsprog::ExpectNode(r, js,
                       "2\ntrue\n-1\ntrue\ntrue\ntrue\n"
                       "2\n1\n2\ntrue\n3\n4\n5\ntrue\n\\u0000\ncaught SyntaxError\n");
}

}  // namespace
