// A generated table of the JavaScript library against node --jitless: every
// method the library registers with each argument position given each value
// of an odd-argument list, then the groups of js_library_table_rows.h (call
// and apply receivers of every type, callbacks, constructors, getters and
// setters, surrogate halves, names holding the unit 0, descriptors), in one
// package run by the kinet program and one node program. Each row prints
// its result's type, own enumerable names, text length and text (or what it
// threw); rows are compared one by one with node's, except the rows that
// name the runtime's own design that keeps their answer different.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_output.h"
#include "js_library_table_rows.h"
#include "js_program_util.h"
#include "test_dirs.h"

namespace {

using jsexpr::ArrayOf;
using jsexpr::Global;
using jsexpr::kNull;
using jsexpr::kTrue;
using jsexpr::kUndefined;
using jsexpr::Num;
using jsexpr::ObjectOf;
using jsexpr::Text;
using jstable::OddValues;
using jstable::TableRow;
using jstable::Value;

Value MemberOf(const Value& o, const std::string& name) { return jsexpr::Member(o, name); }

// Selects the expression MakeRow builds from an entry: receiver.name(args), receiver(args) or new
// receiver(args).
enum class Form { Method, Call, New };

// A method (or a function, or a constructor) with the ordinary arguments
// its positions start from; the receiver is made anew for every row.
struct Entry {
    Value receiver;  // for Call and New: the function itself
    // Empty for Call and New, where the receiver alone names what is called.
    std::string name;
    Form form;
    // The length sets how many argument positions Rows varies. A value is passed only while a
    // later position is being varied, so the last one is never passed by Rows and merely holds its
    // place. An empty list gives the single row without arguments.
    std::vector<Value> base;
};

std::vector<Entry> Entries()
{
    std::vector<Entry> t;
    auto methods = [&](const Value& receiver, const std::vector<std::pair<std::string, std::vector<Value>>>& list) {
        for (const auto& [name, base] : list)
            t.push_back({receiver, name, Form::Method, base});
    };
    // The function itself is stored as the receiver with an empty name. With alsoNew the same base
    // serves a second entry, so the plain call and the constructor get the same argument shapes.
    auto callAndNew = [&](const std::string& name, const std::vector<Value>& base, bool alsoNew) {
        t.push_back({Global(name), "", Form::Call, base});
        if (alsoNew)
            t.push_back({Global(name), "", Form::New, base});
    };
    const Value x = Text("x");
    // The text holds x at index 1 and index 5, so indexOf and lastIndexOf have different answers
    // for it: 1 and 5. The é puts a character outside ASCII before the second x, so an index
    // counted in UTF-8 bytes would show as a difference.
    methods(Text("ax3é,x"), {{"toString", {}}, {"valueOf", {}}, {"charAt", {Num("1")}}, {"charCodeAt", {Num("1")}},
                             {"concat", {x, Num("3")}}, {"indexOf", {x, Num("1")}}, {"lastIndexOf", {x, Num("4")}},
                             {"localeCompare", {x}}, {"match", {x}}, {"replace", {x, Text("$&!")}}, {"search", {x}},
                             {"slice", {Num("1"), Num("-1")}}, {"split", {Text(","), Num("2")}},
                             {"substring", {Num("1"), Num("3")}}, {"toLowerCase", {}}, {"toLocaleLowerCase", {}},
                             {"toUpperCase", {}}, {"toLocaleUpperCase", {}}, {"trim", {}}});
    methods(Global("String"), {{"fromCharCode", {Num("65"), Num("66")}}});
    methods(Num("12.5"), {{"toString", {Num("16")}}, {"toLocaleString", {}}, {"valueOf", {}}, {"toFixed", {Num("2")}},
                          {"toExponential", {Num("2")}}, {"toPrecision", {Num("3")}}});
    methods(kTrue, {{"toString", {}}, {"valueOf", {}}});
    // Holds both the number 3 and the text "3". Searching for "3" must skip the number at index 3,
    // because indexOf compares without conversion, and find index 4.
    const Value array = ArrayOf({Num("1.5"), x, Num("-1"), Num("3"), Text("3")});
    const Value numbers = ArrayOf({Num("3"), Num("1"), Num("2")});
    methods(array, {{"toString", {}}, {"toLocaleString", {}}, {"join", {Text("-")}}, {"push", {Num("1")}}, {"pop", {}},
                    {"shift", {}}, {"reverse", {}}, {"slice", {Num("1"), Num("-1")}},
                    {"splice", {Num("1"), Num("1"), x}}, {"concat", {ArrayOf({Num("9")})}}, {"unshift", {Num("0")}},
                    {"indexOf", {Text("3"), Num("1")}}, {"lastIndexOf", {Text("3"), Num("3")}}});
    // Library functions serve as the callbacks, so these rows need no script of their own. They
    // receive the extra callback arguments too: reduce hands Math.max the index and the array as
    // well, and the array [3,1,2] converts to NaN, which makes the result NaN.
    methods(numbers, {{"sort", {kUndefined}}, {"every", {Global("Boolean"), kNull}}, {"some", {Global("isNaN"), kNull}},
                      {"forEach", {Global("Boolean"), kNull}}, {"map", {Global("String"), kNull}},
                      {"filter", {Global("Boolean"), kNull}}, {"reduce", {MemberOf(Global("Math"), "max"), Num("0")}},
                      {"reduceRight", {MemberOf(Global("Math"), "max"), Num("0")}}});
    methods(Global("Array"), {{"isArray", {array}}});
    const Value object = ObjectOf({{"a", Num("1")}});
    // Several of these calls change their argument, for example freeze and defineProperty. That
    // does not leak into later rows, because the object is an expression that is evaluated again
    // in each row.
    methods(Global("Object"), {{"getPrototypeOf", {object}}, {"getOwnPropertyDescriptor", {object, Text("a")}},
                               {"getOwnPropertyNames", {object}}, {"create", {object, ObjectOf({{"b", ObjectOf({{"value", Num("2")}})}})}},
                               {"defineProperty", {object, Text("b"), ObjectOf({{"value", Num("2")}})}},
                               {"defineProperties", {object, ObjectOf({{"b", ObjectOf({{"value", Num("2")}})}})}},
                               {"seal", {object}}, {"freeze", {object}}, {"preventExtensions", {object}},
                               {"isSealed", {object}}, {"isFrozen", {object}}, {"isExtensible", {object}},
                               {"keys", {object}}});
    methods(object, {{"toString", {}}, {"toLocaleString", {}}, {"valueOf", {}}, {"hasOwnProperty", {Text("a")}},
                     {"isPrototypeOf", {object}}, {"propertyIsEnumerable", {Text("a")}}});
    methods(MemberOf(Global("Math"), "max"), {{"toString", {}}, {"apply", {kNull, ArrayOf({Num("1"), Num("2")})}},
                                              {"call", {kNull, Num("1")}}, {"bind", {kNull}}});
    std::vector<std::pair<std::string, std::vector<Value>>> math;
    for (const char* f : {"abs", "acos", "asin", "atan", "ceil", "cos", "exp", "floor", "log", "round", "sin", "sqrt", "tan"})
        math.push_back({f, {Num("0.5")}});
    for (const char* f : {"atan2", "pow", "max", "min"})
        math.push_back({f, {Num("2"), Num("3")}});
    // With no base arguments this gives one row, whose answer is exempt through the "Math.random("
    // prefix.
    math.push_back({"random", {}});
    methods(Global("Math"), math);
    // Each error kind is tried as a plain call and as a constructor, and toString is then called
    // on a constructed instance.
    for (const char* kind : {"Error", "EvalError", "RangeError", "ReferenceError", "SyntaxError", "TypeError", "URIError"}) {
        callAndNew(kind, {Text("m")}, true);
        methods(jsexpr::New(Global(kind), {Text("m")}), {{"toString", {}}});
    }
    methods(Global("JSON"), {{"parse", {Text("{}")}}, {"stringify", {object}}});
    methods(Global("Date"), {{"parse", {Text("2000-01-02T03:04:05.006Z")}}});
    for (const char* f : {"String", "Number", "Boolean", "Object", "Array"})
        callAndNew(f, {Num("1")}, true);
    callAndNew("isNaN", {Num("1")}, false);
    callAndNew("isFinite", {Num("1")}, false);
    callAndNew("parseInt", {Text("12"), Num("10")}, false);
    callAndNew("parseFloat", {Text("1.5")}, false);
    for (const char* f : {"decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent"})
        callAndNew(f, {x}, false);
    return t;
}

// Rows whose differing answer is the runtime's own design, by the start of
// their name, with the design that keeps them.
const std::vector<std::pair<std::string, std::string>> kKeptDesigns = {
    {"\"ax3é,x\".match(", "unimplemented function (ReferenceError)"},
    {"\"ax3é,x\".search(", "unimplemented function (ReferenceError)"},
    {"\"ax3é,x\".toLocaleLowerCase(", "unimplemented function (ReferenceError)"},
    {"\"ax3é,x\".toLocaleUpperCase(", "unimplemented function (ReferenceError)"},
    {"Math.max.bind(", "unimplemented function (ReferenceError)"},
    {"decodeURI(", "unimplemented function (ReferenceError)"},
    {"decodeURIComponent(", "unimplemented function (ReferenceError)"},
    {"encodeURI(", "unimplemented function (ReferenceError)"},
    {"encodeURIComponent(", "unimplemented function (ReferenceError)"},
    {"\"ax3é,x\".localeCompare(", "localeCompare compares bytes"},
    {"JSON.parse(", "JSON's one-level conversion: parse takes an object text only"},
    {"JSON.stringify(", "JSON's one-level conversion and text format"},
    {"Math.random(", "a random value"},
    {"(12.5).toString(\"3\")", "a fraction's digits in another radix: ES5.1 leaves them to the implementation"},
    {"Math.max.toString(", "the text of a function is the implementation's (ES5.1 15.3.4.2)"},
    {"Math.log(\"3\")", "the C library's last digit (ES5.1 leaves the approximation to the implementation)"},
    {"Math.pow((2), (1.5))", "the C library's last digit (ES5.1 leaves the approximation to the implementation)"},
    {"Date.parse(", "a text outside the ISO form: ES5.1 leaves Date.parse to the implementation"},
};

// The statics whose rows KeptDesign exempts by the start of their argument. create, defineProperty
// and defineProperties are not listed, so a differing answer from them still fails the test.
const char* const kObjectStatics[] = {"getPrototypeOf", "getOwnPropertyDescriptor", "getOwnPropertyNames", "seal",
                                      "freeze", "preventExtensions", "isSealed", "isFrozen", "isExtensible", "keys"};

// Returns the reason a row may differ from node, or an empty string when it must agree. The
// decision rests on the row's JavaScript text alone, and the first matching rule wins: Object
// statics, then splice, then the prefix table.
std::string KeptDesign(const std::string& name)
{
    // the Object statics refuse a primitive with TypeError, as ES5.1 does
    // (node follows ES2015's ToObject)
    for (const char* f : kObjectStatics) {
        std::string call = "Object." + std::string(f) + "(";
        // The first comparison must come first: once it succeeds the name is at least as long as
        // call, so the later offsets are in range. An argument text starting with "({" or "[" is
        // an object or array literal and stays compared with node, while "Object.keys((1.5))" is
        // kept.
        if (name.compare(0, call.size(), call) == 0 && name.compare(call.size(), 2, "({") != 0 && name.compare(call.size(), 1, "[") != 0)
            return "ES5 TypeErrors of the Object statics on primitives";
    }
    // ES5.1: splice(start) deletes nothing (its deleteCount is ToInteger of
    // undefined); node deletes to the end as ES2015 does
    std::string splice = "].splice(";
    size_t at = name.find(splice);
    // The size check needs at least one character between the parentheses, so "].splice()" with no
    // argument is not taken for a call with a start only.
    if (at != std::string::npos && name.size() > at + splice.size() + 1) {
        int depth = 0, commas = 0;
        // Counts the commas that separate arguments, and stops before the call's closing
        // parenthesis. Brackets raise the depth, so commas inside an array or object argument do
        // not count: "].splice([1, 2])" gives 0 and is kept, while "].splice((1), (2))" gives 1
        // and is compared.
        for (size_t i = at + splice.size(); i + 1 < name.size(); ++i) {
            depth += name[i] == '(' || name[i] == '[' || name[i] == '{' ? 1 : name[i] == ')' || name[i] == ']' || name[i] == '}' ? -1 : 0;
            commas += depth == 0 && name[i] == ',';
        }
        if (commas == 0)
            return "ES5.1 splice with a start only";
    }
    // A prefix ending in "(" covers the function with whatever arguments follow. One that spells
    // out its arguments and the closing parenthesis, such as "Math.log(\"3\")", exempts just that
    // call.
    for (const auto& [prefix, design] : kKeptDesigns)
        if (name.compare(0, prefix.size(), prefix) == 0)
            return design;
    // An empty reason makes the test demand node's answer.
    return std::string();
}

Value MakeRow(const Entry& e, const std::vector<Value>& args)
{
    switch (e.form) {
    case Form::Method:
        return jsexpr::Method(e.receiver, e.name, args);
    case Form::Call:
        return jsexpr::Call(e.receiver, args);
    case Form::New:
        // New leaves the switch for the return below it, so the function ends in a return whatever
        // the form.
        break;
    }
    return jsexpr::New(e.receiver, args);
}

// Each entry with no argument, then with each position missing and given
// each odd value, the positions before it holding their ordinary
// arguments.
std::vector<TableRow> Rows(const std::vector<Entry>& entries)
{
    std::vector<TableRow> rows;
    // Keyed by the JavaScript text, so a call that several shapes produce becomes one row.
    // Position 0 missing, for instance, is the same call as the one with no arguments.
    std::set<std::string> seen;
    auto add = [&](const Value& v) {
        if (seen.insert(v.js).second)
            rows.push_back({v, KeptDesign(v.js)});
    };
    const std::vector<Value> odd = OddValues();
    for (const Entry& e : entries) {
        // Needed for entries with an empty base, since the loop over positions adds nothing for
        // them.
        add(MakeRow(e, {}));
        for (size_t position = 0; position < e.base.size(); ++position) {
            // Copies only the ordinary arguments before this position. For a base of two and N odd
            // values the entry yields at most 2N + 2 distinct rows: no argument, N for the first
            // position, the first argument alone, and N for the second.
            std::vector<Value> args(e.base.begin(), e.base.begin() + static_cast<std::ptrdiff_t>(position));
            add(MakeRow(e, args));  // this position missing
            for (const Value& v : odd) {
                args.push_back(v);
                add(MakeRow(e, args));
                // Removes the odd value again, so the next one takes the same position instead of
                // following it.
                args.pop_back();
            }
        }
    }
    return rows;
}

// The package and the node program of the rows: each prints "index|" and
// line(result), or "throws " and caught(exception).
void Program(const std::vector<TableRow>& rows, std::string* source, std::string* js)
{
    const std::vector<jstable::Script>& scripts = jstable::TableScripts();
    std::ostringstream code, text, functions;
    text << "var o, r, q, d, e, v, F, log, ex, seen;\n";
    // Defines the helper functions on both sides. The number given to fn is the script's place in
    // this list, so the script declarations must be written in the same order as the code that
    // stores them in globals.
    for (size_t i = 0; i < scripts.size(); ++i) {
        text << scripts[i].js << "\n";
        functions << "script " << scripts[i].name << " cvl_" << scripts[i].name << "\ncode cvl_" << scripts[i].name
                  << " args=" << scripts[i].args << " entry=4\n    exit.i\n" << scripts[i].code << "end\n";
        code << "    fn " << i << "\n    pop.v.v global." << scripts[i].name << "\n";
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        // The row's index is its key in both outputs and also makes its labels unique, as in c12
        // and d12.
        std::string n = std::to_string(i);
        // a hundred rows a function: node compiles one huge script slowly
        if (i % 100 == 0)
            text << (i > 0 ? "})();\n" : "") << "(function () {\n";
        // line(r) is called inside the try, as it is in the package code below, so an exception
        // thrown while describing a result is reported as "throws" on both sides.
        text << "try { r = " << rows[i].value.js << "; console.log(\"" << n << "|\" + line(r)); } catch (e) { console.log(\"" << n
             << "|throws \" + caught(e)); }\n";
        // The label c is the handler, and the branch to d skips it after a normal result. The
        // helpers are plain functions, so glob is pushed where a method call would have its
        // receiver. The index text is pushed first and stays under the call's result until add.v.v
        // joins them.
        code << "    try c" << n << " -1\n"
             << rows[i].value.code << "    pop.v.v global.r\n"
             << "    str \"" << n << "|\"\n    push.v global.r\n    glob\n    push.v global.line\n    call.v 1\n    add.v.v js\n"
             << "    show\n    endtry\n    b d" << n << "\nc" << n << ":\n    catch\n    pop.v.v global.e\n"
             << "    str \"" << n << "|throws \"\n    push.v global.e\n    glob\n    push.v global.caught\n    call.v 1\n"
             << "    add.v.v js\n    show\nd" << n << ":\n";
    }
    // Closes the function that the last group of rows opened.
    text << "})();\n";
    // "prototype" is named first, as the compiler does: member slot 0
    *source = "header project=JsLibraryTable version=15 major=1 order=rm js=1\ncode PrototypeFirst\n"
              "    push.v global.String\n    push.v member.prototype\n    popz.v\n    exit.i\nend\n" + functions.str() +
              "code RoomCode\n" + code.str() + "    exit.i\nend\nroom rm code=RoomCode\n";
    *js = text.str();
}

// Maps each row's index to the text after the first bar, so "12|a|b" gives "a|b" under 12. Lines
// without a purely numeric start are dropped, which covers stray messages and the later lines of a
// result that contains a line break.
std::map<int, std::string> ByIndex(const std::string& output)
{
    std::map<int, std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        size_t bar = line.find('|');
        if (bar != std::string::npos && bar > 0 && line.find_first_not_of("0123456789") == bar)
            lines[std::stoi(line.substr(0, bar))] = line.substr(bar + 1);
    }
    return lines;
}

TEST(JsLibraryTableProgram, EveryMethodAndArgumentShapeAnswersAsNode)
{
    // The expected answers come from node at run time, so without it there is nothing to compare
    // with.
    if (CommandOutput("command -v node").find("node") == std::string::npos)
        GTEST_SKIP() << "node is not installed";
    std::vector<TableRow> rows = Rows(Entries());
    for (auto group : {jstable::ReceiverRows, jstable::CallbackRows, jstable::ConstructorRows, jstable::HalfTextRows,
                       jstable::NameRows, jstable::ObjectShapeRows}) {
        std::vector<TableRow> more = group();
        // These rows bring their own kept reason and do not pass through KeptDesign or the
        // duplicate check in Rows.
        rows.insert(rows.end(), more.begin(), more.end());
    }
    std::string source, js;
    // From here on a row is known by its index in both outputs, so rows must not be reordered or
    // extended afterwards.
    Program(rows, &source, &js);
    std::string path = TestScratchPath("js_library_table.js");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before node reads it.
    std::ofstream(path) << js;
    std::map<int, std::string> node = ByIndex(CommandOutput("node --jitless '" + path + "'"));
    std::remove(path.c_str());
    // Stops before the package is built, since a syntax error in one row's text keeps node from
    // running the script at all and would make every comparison meaningless.
    ASSERT_EQ(node.size(), rows.size()) << "node did not answer every row";
    jsprog::Run r = jsprog::BuildAndRun(source);
    // Not fatal, so the rows answered before a failure are still compared. The message shows only
    // the last 3000 characters of the output.
    EXPECT_EQ(r.status, 0) << r.all.substr(r.all.size() > 3000 ? r.all.size() - 3000 : 0);
    std::map<int, std::string> ours = ByIndex(r.output);
    for (size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        // A row the program never printed gets a text of its own, so it is reported as a
        // difference.
        std::string mine = ours.count(index) != 0 ? ours[index] : "<no answer>";
        // A kept row is not compared at all. ADD_FAILURE lets the loop go on, so one run lists all
        // the differing rows.
        if (mine != node[index] && rows[i].kept.empty())
            ADD_FAILURE() << rows[i].value.js << "\n  kinet: " << mine << "\n  node:  " << node[index];
    }
}

}  // namespace
