// Expressions for JavaScript-mode game tests: each value is its
// JavaScript text and the lines that push it (the shorthand of
// js_program_util.h), built together so that the two cannot drift apart.
// Rows of them run in one package and in node --jitless; each prints
// "typeof:text", or "throws NAME" for an exception anywhere in the row.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "command_output.h"
#include "js_program_util.h"
#include "test_dirs.h"

namespace jsexpr {

// An expression as JavaScript text and as the lines that push its value.
struct Value {
    std::string js;
    std::string code;
};

inline Value Num(const std::string& n) { return {"(" + n + ")", "    num " + n + "\n"}; }
inline Value Text(const std::string& t) { return {"\"" + t + "\"", "    str \"" + t + "\"\n"}; }
inline Value Global(const std::string& name) { return {name, "    push.v global." + name + "\n"}; }
inline const Value kUndefined{"undefined", "    push.v builtin.undefined\n"};
inline const Value kNull{"null", "    push.v builtin.null\n"};
inline const Value kGlobalObject{"global", "    glob\n"};
inline const Value kTrue{"true", "    num 1\n    num 1\n    set.v.v js_seq\n    conv.b.v\n"};
// A function expression: the script's text and its index in the package.
inline Value Function(const std::string& text, int script) { return {"(" + text + ")", "    fn " + std::to_string(script) + "\n"}; }
inline Value Member(const Value& o, const std::string& name) { return {o.js + "." + name, o.code + "    push.v member." + name + "\n"}; }

inline std::string List(const std::vector<Value>& values, std::string* code)
{
    std::string js;
    for (size_t i = 0; i < values.size(); ++i)
        js += (i > 0 ? ", " : "") + values[i].js;
    for (size_t i = values.size(); i-- > 0;)
        *code += values[i].code;  // pushed last first
    return js;
}

// receiver.name(args): the receiver is computed once and is the call's this.
inline Value Method(const Value& receiver, const std::string& name, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = receiver.js + "." + name + "(" + list + ")";
    v.code += receiver.code + "    dup.v 0\n    push.v member." + name + "\n    call.v " + std::to_string(args.size()) + "\n";
    return v;
}

// f.call(thisArg, args) and f.apply(thisArg, [args])
inline Value CallOn(const Value& f, const Value& thisArg, std::vector<Value> args)
{
    args.insert(args.begin(), thisArg);
    return Method(f, "call", args);
}

inline Value ArrayOf(const std::vector<Value>& items)
{
    Value v;
    v.js = "[" + List(items, &v.code) + "]";
    v.code += "    js @@NewArray@@ " + std::to_string(items.size()) + "\n";
    return v;
}

inline Value ApplyOn(const Value& f, const Value& thisArg, const std::vector<Value>& args)
{
    return Method(f, "apply", {thisArg, ArrayOf(args)});
}

// {name: value, ...}
inline Value ObjectOf(const std::vector<std::pair<std::string, Value>>& members)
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

inline Value New(const Value& constructor, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = "new (" + constructor.js + ")(" + list + ")";
    v.code += constructor.code + "    js @@new@@ " + std::to_string(args.size() + 1) + "\n";
    return v;
}

// A plain call, this being the global scope as compiled code has it.
inline Value Call(const Value& f, const std::vector<Value>& args)
{
    Value v;
    std::string list = List(args, &v.code);
    v.js = f.js + "(" + list + ")";
    v.code += "    glob\n" + f.code + "    call.v " + std::to_string(args.size()) + "\n";
    return v;
}


// (a OP b): the JavaScript operator and the line that applies it
inline Value Binary(const Value& a, const std::string& js, const std::string& op, const Value& b)
{
    return {"(" + a.js + " " + js + " " + b.js + ")", a.code + b.code + "    " + op + "\n"};
}

inline Value Plus(const Value& a, const Value& b) { return Binary(a, "+", "add.v.v js", b); }

inline Value StrictEquals(const Value& a, const Value& b) { return Binary(a, "===", "set.v.v js_seq\n    conv.b.v", b); }

inline Value TypeOf(const Value& a) { return {"(typeof " + a.js + ")", a.code + "    js @@typeof@@ 1\n"}; }

inline Value InstanceOf(const Value& a, const Value& f)
{
    return {"(" + a.js + " instanceof " + f.js + ")", a.code + f.code + "    js @@instanceof@@ 2\n"};
}

// The values joined by commas: "a + "," + b + ...", each shown as its text.
inline Value Joined(const std::vector<Value>& parts)
{
    Value v = Plus(Text(""), parts[0]);
    for (size_t i = 1; i < parts.size(); ++i)
        v = Plus(Plus(v, Text(",")), parts[i]);
    return v;
}

// name = value;
inline Value Assign(const std::string& name, const Value& value) { return {name + " = " + value.js, value.code + "    pop.v.v global." + name + "\n"}; }

// A statement that drops the value of its expression.
inline Value Do(const Value& value) { return {value.js, value.code + "    popz.v\n"}; }

// o[key]
inline Value At(const Value& o, const Value& key) { return {o.js + "[" + key.js + "]", key.code + o.code + "    push.v -10.#100000\n"}; }

// delete o.name and delete o[key]: the store form that deletes
inline Value Delete(const Value& o, const std::string& name)
{
    return {"(delete " + o.js + "." + name + ")", o.code + "    pop.v.v member." + name + " t2=8\n"};
}
inline Value DeleteAt(const Value& o, const Value& key)
{
    return {"(delete " + o.js + "[" + key.js + "])", key.code + o.code + "    pop.v.v -10.#100000 t2=8\n"};
}

// o[key] = value; (a statement)
inline Value Store(const Value& o, const Value& key, const Value& value)
{
    return {o.js + "[" + key.js + "] = " + value.js, value.code + key.code + o.code + "    pop.v.v -10.#100000\n"};
}

// (step, step, ..., last): the statements run in order, then last is the
// value
inline Value Sequence(const std::vector<Value>& steps, const Value& last)
{
    Value v{"(", ""};
    for (const Value& step : steps) {
        v.js += step.js + ", ";
        v.code += step.code;
    }
    v.js += last.js + ")";
    v.code += last.code;
    return v;
}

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
inline Program Build(const std::string& name, const std::string& scripts, const std::vector<Row>& rows)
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
inline void ExpectRows(const std::string& name, const std::string& scripts, const std::vector<Row>& rows)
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

}  // namespace jsexpr
