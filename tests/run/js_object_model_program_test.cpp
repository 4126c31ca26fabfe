// Receivers, constructors, descriptors and the standard prototypes as a
// JavaScript-mode game sees them, row by row beside node --jitless on the
// same text: library methods called through call and apply on undefined,
// null and primitives, constructors whose code returns an object or a
// primitive, accessor properties read back as descriptors, Error's generic
// toString, and prototypes that are objects of their own class. Each row is
// built as its JavaScript text and the lines that compute it, so the two
// cannot drift apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "js_program_util.h"
#include "test_dirs.h"

namespace {

// An expression as JavaScript text and as the lines that push its value.
struct Value {
    std::string js;
    std::string code;
};

Value Num(const std::string& n) { return {"(" + n + ")", "    num " + n + "\n"}; }
Value Text(const std::string& t) { return {"\"" + t + "\"", "    str \"" + t + "\"\n"}; }
Value Global(const std::string& name) { return {name, "    push.v global." + name + "\n"}; }
const Value kUndefined{"undefined", "    push.v builtin.undefined\n"};
const Value kNull{"null", "    push.v builtin.null\n"};
const Value kGlobalObject{"global", "    glob\n"};
const Value kTrue{"true", "    num 1\n    num 1\n    set.v.v js_seq\n    conv.b.v\n"};
// A function expression: the script's text and its index in the package.
Value Function(const std::string& text, int script) { return {"(" + text + ")", "    fn " + std::to_string(script) + "\n"}; }
Value Member(const Value& o, const std::string& name) { return {o.js + "." + name, o.code + "    push.v member." + name + "\n"}; }

std::string List(const std::vector<Value>& values, std::string* code)
{
    std::string js;
    for (size_t i = 0; i < values.size(); ++i)
        js += (i > 0 ? ", " : "") + values[i].js;
    for (size_t i = values.size(); i-- > 0;)
        *code += values[i].code;  // pushed last first
    return js;
}

// receiver.name(args): the receiver is computed once and is the call's this.
Value Method(const Value& receiver, const std::string& name, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = receiver.js + "." + name + "(" + list + ")";
    v.code += receiver.code + "    dup.v 0\n    push.v member." + name + "\n    call.v " + std::to_string(args.size()) + "\n";
    return v;
}

// f.call(thisArg, args) and f.apply(thisArg, [args])
Value CallOn(const Value& f, const Value& thisArg, std::vector<Value> args)
{
    args.insert(args.begin(), thisArg);
    return Method(f, "call", args);
}

Value ArrayOf(const std::vector<Value>& items)
{
    Value v;
    v.js = "[" + List(items, &v.code) + "]";
    v.code += "    js @@NewArray@@ " + std::to_string(items.size()) + "\n";
    return v;
}

Value ApplyOn(const Value& f, const Value& thisArg, const std::vector<Value>& args)
{
    return Method(f, "apply", {thisArg, ArrayOf(args)});
}

// {name: value, ...}
Value ObjectOf(const std::vector<std::pair<std::string, Value>>& members)
{
    Value v{"({", ""};
    for (size_t i = 0; i < members.size(); ++i)
        v.js += (i > 0 ? ", " : "") + members[i].first + ": " + members[i].second.js;
    v.js += "})";
    for (size_t i = members.size(); i-- > 0;)
        v.code += members[i].second.code + "    str " + members[i].first + "\n";
    v.code += "    js @@NewObject@@ " + std::to_string(2 * members.size()) + "\n";
    return v;
}

Value New(const Value& constructor, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = "new (" + constructor.js + ")(" + list + ")";
    v.code += constructor.code + "    js @@new@@ " + std::to_string(args.size() + 1) + "\n";
    return v;
}

// A plain call, this being the global scope as compiled code has it.
Value Call(const Value& f, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = f.js + "(" + list + ")";
    v.code += "    glob\n" + f.code + "    call.v " + std::to_string(args.size()) + "\n";
    return v;
}

Value StrictEquals(const Value& a, const Value& b)
{
    return {"(" + a.js + " === " + b.js + ")", a.code + b.code + "    set.v.v js_seq\n    conv.b.v\n"};
}

Value Plus(const Value& a, const Value& b) { return {"(" + a.js + " + " + b.js + ")", a.code + b.code + "    add.v.v js\n"}; }

Value TypeOf(const Value& a) { return {"(typeof " + a.js + ")", a.code + "    js @@typeof@@ 1\n"}; }

Value InstanceOf(const Value& a, const Value& f)
{
    return {"(" + a.js + " instanceof " + f.js + ")", a.code + f.code + "    js @@instanceof@@ 2\n"};
}

// The values joined by commas: "a + "," + b + ...", each shown as its text.
Value Joined(const std::vector<Value>& parts)
{
    Value v = Plus(Text(""), parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
        v = Plus(Plus(v, Text(",")), parts[i]);
    return v;
}

// name = value;
Value Assign(const std::string& name, const Value& value) { return {name + " = " + value.js, value.code + "    pop.v.v global." + name + "\n"}; }

// A statement that drops the value of its expression.
Value Do(const Value& value) { return {value.js, value.code + "    popz.v\n"}; }

// Statements run first, then the value printed as "typeof:text" (or
// "throws NAME" for an exception anywhere in the row).
struct Row {
    std::vector<Value> steps;
    Value result;
    std::string expected;
    std::string nodeSays = std::string();  // node's line where it follows a later edition
};

struct Program {
    std::string source;
    std::string js;
    std::string expected;
    std::string node;
};

// `scripts` declares the package's scripts and their code blocks (script i
// is the one `fn i` pushes).
Program Build(const std::string& name, const std::string& scripts, const std::vector<Row>& rows)
{
    std::ostringstream code, js, expected, node;
    js << "var r;\n";
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        js << "try { ";
        for (const Value& step : rows[i].steps)
            js << step.js << "; ";
        js << "r = " << rows[i].result.js << "; console.log(\"" << n << "|\" + typeof r + \":\" + r); } catch (e) { console.log(\"" << n
           << "|throws \" + e.name); }\n";
        expected << n << "|" << rows[i].expected << "\n";
        node << n << "|" << (rows[i].nodeSays.empty() ? rows[i].expected : rows[i].nodeSays) << "\n";
        code << "    try c" << n << " -1\n";
        for (const Value& step : rows[i].steps)
            code << step.code;
        code << rows[i].result.code << "    pop.v.v global.r\n"
             << "    str \"" << n << "|\"\n    push.v global.r\n    js @@typeof@@ 1\n    add.v.v js\n    str :\n    add.v.v js\n"
             << "    push.v global.r\n    add.v.v js\n    show\n    endtry\n    b d" << n << "\n"
             << "c" << n << ":\n    catch\n    pop.v.v global.e\n"
             << "    str \"" << n << "|throws \"\n    push.v global.e\n    push.v member.name\n    add.v.v js\n    show\n"
             << "d" << n << ":\n";
    }
    // "prototype" is named before any other member, as the compiler does:
    // member slot 0
    Program p;
    p.source = "header project=" + name + " version=15 major=1 order=rm js=1\n" +
               "code PrototypeFirst\n    push.v global.String\n    push.v member.prototype\n    popz.v\n    exit.i\nend\n" +
               scripts + "code RoomCode\n" + code.str() + "    exit.i\nend\nroom rm code=RoomCode\n";
    p.js = js.str();
    p.expected = expected.str();
    p.node = node.str();
    return p;
}

// The game prints each row's expected line; node --jitless prints the same
// for the JavaScript text (checked where node is installed).
void ExpectRows(const std::string& name, const std::string& scripts, const std::vector<Row>& rows)
{
    Program p = Build(name, scripts, rows);
    jsprog::Run r = jsprog::BuildAndRun(p.source);
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, p.expected) << r.all;
    if (CommandOutput("command -v node").find("node") == std::string::npos)
        return;
    std::string path = TestScratchPath(name + ".js");
    std::ofstream(path) << p.js;
    std::string node = CommandOutput("node --jitless '" + path + "'");
    std::remove(path.c_str());
    EXPECT_EQ(node, p.node) << "node disagrees with the expected lines\n" << p.js;
}

const Value kObject = Global("Object");
const Value kObjectPrototype = Member(kObject, "prototype");

TEST(JsObjectModelProgram, ObjectPrototypeMethodsRefuseUndefinedAndNullReceivers)
{
    const Value toString = Member(kObjectPrototype, "toString");
    const Value hasOwn = Member(kObjectPrototype, "hasOwnProperty");
    const Value isPrototypeOf = Member(kObjectPrototype, "isPrototypeOf");
    const Value enumerable = Member(kObjectPrototype, "propertyIsEnumerable");
    const Value valueOf = Member(kObjectPrototype, "valueOf");
    const Value toLocale = Member(kObjectPrototype, "toLocaleString");
    std::vector<Row> rows;
    for (const Value& receiver : {kUndefined, kNull}) {
        const std::string shown = receiver.js == "null" ? "Null" : "Undefined";
        rows.push_back({{}, CallOn(toString, receiver, {}), "string:[object " + shown + "]"});
        rows.push_back({{}, ApplyOn(toString, receiver, {}), "string:[object " + shown + "]"});
        rows.push_back({{}, CallOn(hasOwn, receiver, {Text("x")}), "throws TypeError"});
        rows.push_back({{}, ApplyOn(hasOwn, receiver, {Text("undefined")}), "throws TypeError"});
        rows.push_back({{}, CallOn(enumerable, receiver, {Text("x")}), "throws TypeError"});
        rows.push_back({{}, CallOn(valueOf, receiver, {}), "throws TypeError"});
        rows.push_back({{}, CallOn(toLocale, receiver, {}), "throws TypeError"});
        rows.push_back({{}, CallOn(isPrototypeOf, receiver, {ObjectOf({})}), "throws TypeError"});
        // a value that is not an object answers false (the real 0 here)
        // before this is looked at
        rows.push_back({{}, CallOn(isPrototypeOf, receiver, {Num("5")}), "number:0", "boolean:false"});
        // nothing was written into the global object
        rows.push_back({{}, CallOn(hasOwn, kGlobalObject, {Text("x")}), "boolean:false"});
    }
    // primitives are converted to objects, as before
    rows.push_back({{}, CallOn(toString, Num("5"), {}), "string:[object Number]"});
    rows.push_back({{}, CallOn(toString, Text("s"), {}), "string:[object String]"});
    rows.push_back({{}, CallOn(toString, kTrue, {}), "string:[object Boolean]"});
    rows.push_back({{}, CallOn(hasOwn, Text("ab"), {Text("1")}), "boolean:true"});
    rows.push_back({{}, TypeOf(CallOn(valueOf, Num("5"), {})), "string:object"});
    // a script function called on undefined still runs on the global object
    rows.push_back({{}, StrictEquals(CallOn(Function("function () { return this; }", 0), kUndefined, {}), kGlobalObject),
                    "boolean:true"});
    ExpectRows("JsReceivers", "script This cvl_This\ncode cvl_This entry=4\n    exit.i\n    this\n    ret.v\nend\n", rows);
}

// Constructors whose code returns a value: an object (a plain one, an array,
// a function, the argument) is the result of new; a primitive is ignored and
// the new object is the result.
TEST(JsObjectModelProgram, ConstructorsReturningAnObjectGiveThatObject)
{
    const char* const kScripts = R"(script RetObject cvl_RetObject
script RetArray cvl_RetArray
script RetNumber cvl_RetNumber
script RetNull cvl_RetNull
script RetText cvl_RetText
script RetThis cvl_RetThis
script RetNothing cvl_RetNothing
script RetString cvl_RetString
script RetArgument cvl_RetArgument
code cvl_RetObject entry=4
    exit.i
    num 1
    this
    pop.v.v member.k
    num 4
    str k
    js @@NewObject@@ 2
    ret.v
end
code cvl_RetArray entry=4
    exit.i
    num 7
    js @@NewArray@@ 1
    ret.v
end
code cvl_RetNumber entry=4
    exit.i
    num 1
    this
    pop.v.v member.k
    num 5
    ret.v
end
code cvl_RetNull entry=4
    exit.i
    num 1
    this
    pop.v.v member.k
    push.v builtin.null
    ret.v
end
code cvl_RetText entry=4
    exit.i
    num 1
    this
    pop.v.v member.k
    str s
    ret.v
end
code cvl_RetThis entry=4
    exit.i
    num 2
    this
    pop.v.v member.k
    this
    ret.v
end
code cvl_RetNothing entry=4
    exit.i
    num 3
    this
    pop.v.v member.k
    exit.i
end
code cvl_RetString entry=4
    exit.i
    push.v global.String
    ret.v
end
code cvl_RetArgument args=1 entry=4
    exit.i
    push.v builtin.argument0
    ret.v
end
)";
    const Value retObject = Function("function () { this.k = 1; return {k: 4}; }", 0);
    const Value retArray = Function("function () { return [7]; }", 1);
    const Value retNumber = Function("function () { this.k = 1; return 5; }", 2);
    const Value retNull = Function("function () { this.k = 1; return null; }", 3);
    const Value retText = Function("function () { this.k = 1; return \"s\"; }", 4);
    const Value retThis = Function("function () { this.k = 2; return this; }", 5);
    const Value retNothing = Function("function () { this.k = 3; }", 6);
    const Value retString = Function("function () { return String; }", 7);
    const Value retArgument = Function("function (o) { return o; }", 8);
    const Value toString = Member(kObjectPrototype, "toString");
    const Value f = Global("F"), x = Global("x");
    const std::vector<Row> rows = {
        {{}, Member(New(retObject, {}), "k"), "number:4"},
        {{Assign("F", retObject)}, InstanceOf(New(f, {}), f), "boolean:false"},
        {{}, CallOn(toString, New(retArray, {}), {}), "string:[object Array]"},
        {{}, Member(New(retArray, {}), "length"), "number:1"},
        {{}, StrictEquals(New(retString, {}), Global("String")), "boolean:true"},
        {{Assign("x", ObjectOf({{"v", Num("8")}}))}, StrictEquals(New(retArgument, {x}), x), "boolean:true"},
        {{}, Member(New(retThis, {}), "k"), "number:2"},
        {{}, Member(New(retNumber, {}), "k"), "number:1"},
        {{}, Member(New(retNull, {}), "k"), "number:1"},
        {{}, Member(New(retText, {}), "k"), "number:1"},
        {{}, Member(New(retNothing, {}), "k"), "number:3"},
        {{}, CallOn(toString, New(retArgument, {Num("5")}), {}), "string:[object Object]"},
        {{Assign("F", retNumber)}, InstanceOf(New(f, {}), f), "boolean:true"},
    };
    ExpectRows("JsConstructorResults", kScripts, rows);
}

// Accessor properties read back as {get, set, enumerable, configurable}
// without running either function, and the descriptor defines them again.
TEST(JsObjectModelProgram, AccessorDescriptorsRoundTripWithoutCallingTheirFunctions)
{
    const char* const kScripts = R"(script Getter cvl_Getter
script Setter cvl_Setter
code cvl_Getter entry=4
    exit.i
    push.v global.calls
    num 1
    add.v.v js
    pop.v.v global.calls
    str got
    ret.v
end
code cvl_Setter args=1 entry=4
    exit.i
    push.v builtin.argument0
    this
    pop.v.v member.seen
    exit.i
end
)";
    const Value g = Global("G"), s = Global("S"), o = Global("o"), d = Global("d"), q = Global("q"), m = Global("m");
    auto descriptor = [](const Value& object, const std::string& name) {
        return Method(kObject, "getOwnPropertyDescriptor", {object, Text(name)});
    };
    auto define = [](const Value& object, const std::string& name, const Value& desc) {
        return Do(Method(kObject, "defineProperty", {object, Text(name), desc}));
    };
    auto has = [](const Value& object, const std::string& name) { return Method(object, "hasOwnProperty", {Text(name)}); };
    const std::vector<Row> rows = {
        {{Assign("calls", Num("0")), Assign("G", Function("function () { calls = calls + 1; return \"got\"; }", 0)),
          Assign("S", Function("function (v) { this.seen = v; }", 1)), Assign("o", ObjectOf({})),
          define(o, "x", ObjectOf({{"get", g}, {"set", s}, {"enumerable", kTrue}, {"configurable", kTrue}})),
          define(o, "y", ObjectOf({{"set", s}})), Assign("d", descriptor(o, "x"))},
         Joined({TypeOf(Member(d, "get")), TypeOf(Member(d, "set")), Member(d, "enumerable"), Member(d, "configurable"),
                 Global("calls")}),
         "string:function,function,true,true,0"},
        {{}, Joined({StrictEquals(Member(d, "get"), g), StrictEquals(Member(d, "set"), s), has(d, "value"), has(d, "writable")}),
         "string:true,true,false,false"},
        {{Assign("d", descriptor(o, "y"))},
         Joined({TypeOf(Member(d, "get")), StrictEquals(Member(d, "set"), s), Member(d, "enumerable"), Member(d, "configurable"),
                 Global("calls")}),
         "string:undefined,true,false,false,0"},
        {{}, Joined({Member(o, "x"), Member(o, "y"), Method(kObject, "keys", {o}), Global("calls")}), "string:got,undefined,x,1"},
        {{}, TypeOf(descriptor(Method(kObject, "create", {o}), "x")), "string:undefined"},
        {{Assign("p", ObjectOf({})), define(Global("p"), "x", descriptor(o, "x")), Assign("calls", Num("0"))},
         Joined({StrictEquals(Member(descriptor(Global("p"), "x"), "get"), g), Member(Global("p"), "x"), Global("calls")}),
         "string:true,got,1"},
        {{Assign("q", ObjectOf({})),
          Do(Method(kObject, "defineProperties",
                    {q, ObjectOf({{"a", ObjectOf({{"get", g}, {"enumerable", kTrue}})}, {"b", ObjectOf({{"set", s}})}})}))},
         Joined({Member(q, "a"), Method(kObject, "keys", {q}), TypeOf(Member(descriptor(q, "b"), "set")), Member(q, "b")}),
         "string:got,a,function,undefined"},
        {{Assign("c", Method(kObject, "create", {ObjectOf({}), ObjectOf({{"x", ObjectOf({{"get", g}})}})}))},
         Joined({Member(Global("c"), "x"), Member(Method(kObject, "keys", {Global("c")}), "length"),
                 Member(descriptor(Global("c"), "x"), "enumerable")}),
         "string:got,0,false"},
        // a second definition keeps the function the first gave
        {{Assign("m", ObjectOf({})), define(m, "z", ObjectOf({{"get", g}, {"configurable", kTrue}})),
          define(m, "z", ObjectOf({{"set", s}})), Assign("d", descriptor(m, "z"))},
         Joined({StrictEquals(Member(d, "get"), g), StrictEquals(Member(d, "set"), s), Member(d, "configurable")}),
         "string:true,true,true"},
        // an accessor made data again keeps its configurable and enumerable
        {{define(m, "z", ObjectOf({{"value", Num("1")}})), Assign("d", descriptor(m, "z"))},
         Joined({Member(d, "value"), Member(d, "writable"), Member(d, "configurable"), Member(d, "enumerable"), TypeOf(Member(d, "get"))}),
         "string:1,false,true,false,undefined"},
        {{Assign("a", ArrayOf({})), define(Global("a"), "n", ObjectOf({{"get", g}, {"enumerable", kTrue}}))},
         Joined({StrictEquals(Member(descriptor(Global("a"), "n"), "get"), g), Member(Global("a"), "n")}), "string:true,got"},
        {{}, Joined({Member(descriptor(ObjectOf({{"a", Num("1")}}), "a"), "value"), Member(descriptor(ObjectOf({{"a", Num("1")}}), "a"), "writable")}),
         "string:1,true"},
        // asking about an accessor runs neither function
        {{Assign("calls", Num("0"))},
         Joined({has(o, "x"), has(o, "y"), TypeOf(Method(o, "propertyIsEnumerable", {Text("x")})), Global("calls")}),
         "string:true,true,number,0", "string:true,true,boolean,0"},
        // freezing keeps accessors as they are
        {{Assign("f", ObjectOf({})), define(Global("f"), "x", ObjectOf({{"get", g}, {"configurable", kTrue}})),
          Do(Method(kObject, "freeze", {Global("f")})), Assign("d", descriptor(Global("f"), "x"))},
         Joined({StrictEquals(Member(d, "get"), g), Member(d, "configurable"), Method(kObject, "isFrozen", {Global("f")}),
                 Member(Global("f"), "x"), Global("calls")}),
         "string:true,false,true,got,1"},
        // attributes a descriptor does not name keep what the property has
        {{Assign("e", ObjectOf({{"a", Num("1")}})), define(Global("e"), "a", ObjectOf({{"value", Num("5")}})),
          Assign("d", descriptor(Global("e"), "a"))},
         Joined({Member(d, "value"), Member(d, "writable"), Member(d, "enumerable"), Member(d, "configurable")}),
         "string:5,true,true,true"},
        {{Assign("e", ObjectOf({})), define(Global("e"), "b", ObjectOf({{"value", Num("1")}, {"enumerable", kTrue}}))},
         Method(kObject, "defineProperty", {Global("e"), Text("b"), ObjectOf({{"enumerable", kUndefined}})}),
         "throws TypeError"},
    };
    ExpectRows("JsAccessorDescriptors", kScripts, rows);
}

// Error.prototype.toString reads "name" and "message" of any object:
// undefined stands for "Error" and the empty text.
TEST(JsObjectModelProgram, ErrorToStringIsGeneric)
{
    const Value toString = Member(Member(Global("Error"), "prototype"), "toString");
    struct Case {
        std::vector<std::pair<std::string, Value>> members;
        std::string text;
    };
    const std::vector<Case> cases = {
        {{{"name", Text("N")}, {"message", Text("M")}}, "N: M"},
        {{}, "Error"},
        {{{"message", Text("M")}}, "Error: M"},
        {{{"name", Text("N")}}, "N"},
        {{{"name", Text("")}, {"message", Text("M")}}, "M"},
        {{{"name", Text("N")}, {"message", Text("")}}, "N"},
        {{{"name", Text("")}, {"message", Text("")}}, ""},
        {{{"name", Num("5")}, {"message", kTrue}}, "5: true"},
        {{{"name", kUndefined}, {"message", kUndefined}}, "Error"},
        {{{"name", kNull}, {"message", Num("0")}}, "null: 0"},
    };
    std::vector<Row> rows;
    for (const Case& c : cases)
        rows.push_back({{}, CallOn(toString, ObjectOf(c.members), {}), "string:" + c.text});
    rows.push_back({{}, ApplyOn(Member(Member(Global("TypeError"), "prototype"), "toString"), ObjectOf({{"message", Text("x")}}), {}),
                    "string:Error: x"});
    rows.push_back({{}, CallOn(toString, Method(kObject, "create", {Member(Global("RangeError"), "prototype")}), {}),
                    "string:RangeError"});
    rows.push_back({{Assign("o", ObjectOf({{"name", Text("N")}, {"message", Text("M")}, {"toString", toString}}))},
                    Plus(Text(""), Global("o")), "string:N: M"});
    rows.push_back({{}, Method(New(Global("TypeError"), {Text("m")}), "toString", {}), "string:TypeError: m"});
    for (const Value& primitive : {kUndefined, kNull, Num("5"), Text("s"), kTrue})
        rows.push_back({{}, CallOn(toString, primitive, {}), "throws TypeError"});
    ExpectRows("JsErrorToString", "", rows);
}

// The prototypes of String, Array, Function, Number and Boolean are objects
// of their own class: the empty text, the empty array, a function that
// returns undefined, 0 and false.
TEST(JsObjectModelProgram, StandardPrototypesAreObjectsOfTheirClass)
{
    const Value toString = Member(kObjectPrototype, "toString");
    auto prototypeOf = [](const std::string& name) { return Member(Global(name), "prototype"); };
    const Value stringPrototype = prototypeOf("String"), arrayPrototype = prototypeOf("Array");
    const Value functionPrototype = prototypeOf("Function");
    const std::vector<Row> rows = {
        {{}, CallOn(toString, stringPrototype, {}), "string:[object String]"},
        {{}, CallOn(toString, arrayPrototype, {}), "string:[object Array]"},
        {{}, CallOn(toString, functionPrototype, {}), "string:[object Function]"},
        {{}, CallOn(toString, prototypeOf("Number"), {}), "string:[object Number]"},
        {{}, CallOn(toString, prototypeOf("Boolean"), {}), "string:[object Boolean]"},
        // the Error and Date prototypes are of their class too (node makes
        // them plain objects, as a later edition does)
        {{}, CallOn(toString, prototypeOf("Error"), {}), "string:[object Error]", "string:[object Object]"},
        {{}, CallOn(toString, prototypeOf("Date"), {}), "string:[object Date]", "string:[object Object]"},
        {{}, Method(stringPrototype, "toString", {}), "string:"},
        {{}, Method(stringPrototype, "valueOf", {}), "string:"},
        {{}, Plus(stringPrototype, Text("x")), "string:x"},
        {{}, Joined({Member(stringPrototype, "length"), Method(stringPrototype, "charAt", {Num("0")}),
                     Method(stringPrototype, "indexOf", {Text("")})}),
         "string:0,,0"},
        {{}, Method(Global("Array"), "isArray", {arrayPrototype}), "boolean:true"},
        {{}, Joined({Member(arrayPrototype, "length"), Method(arrayPrototype, "join", {}), Plus(arrayPrototype, Text("x"))}),
         "string:0,,x"},
        {{}, StrictEquals(Method(kObject, "getPrototypeOf", {arrayPrototype}), kObjectPrototype), "boolean:true"},
        {{}, Joined({InstanceOf(arrayPrototype, Global("Array")), InstanceOf(ArrayOf({}), Global("Array")),
                     InstanceOf(stringPrototype, Global("String"))}),
         "string:false,true,false"},
        {{}, Call(functionPrototype, {}), "undefined:undefined"},
        {{}, Joined({TypeOf(functionPrototype), Member(functionPrototype, "length"),
                     TypeOf(CallOn(functionPrototype, Num("5"), {Num("1")}))}),
         "string:function,0,undefined"},
        // the text of a function is the runtime's own
        {{}, Method(functionPrototype, "toString", {}), "string:function () {}", "string:function () { [native code] }"},
        {{}, Method(prototypeOf("Number"), "valueOf", {}), "number:0"},
        {{}, Joined({Plus(prototypeOf("Number"), Num("1")), Method(prototypeOf("Number"), "toFixed", {Num("1")})}),
         "string:1,0.0"},
        {{}, Method(prototypeOf("Boolean"), "valueOf", {}), "boolean:false"},
        {{}, Method(prototypeOf("Boolean"), "toString", {}), "string:false"},
    };
    ExpectRows("JsPrototypeClasses", "", rows);
}

}  // namespace
