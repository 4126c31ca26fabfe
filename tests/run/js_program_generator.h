// A generator of small valid JavaScript-mode programs over objects,
// prototypes, accessors, defineProperty, delete, arrays, arguments,
// exceptions, strings and numbers. Each program is written once for both
// sides (js_program_rows.h): node --jitless runs its text as the oracle and
// the kinet program runs its package; every row prints String(value) or the
// name of what it threw.
//
// The programs stay inside what the runtime keeps on purpose as its own
// design: no holes in arrays (dense arrays), no freezing of arrays, no
// enumeration order (keys are sorted before they are shown), no function
// texts, no error messages (only names), no writes to parameters read back
// through arguments, no substr, no JSON (one level deep, as the runtime
// keeps it).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "js_program_rows.h"

namespace jsgen {

using jsrows::Expr;

/// The functions every generated program may call, under their own names
/// and through the globals F_name that hold them (one function object each,
/// as in the JavaScript text).
inline std::vector<jsrows::Function> Library()
{
    return {
        {"getSeen", 0, "function getSeen() { return this.seen; }", "    this\n    push.v member.seen\n    ret.v\n"},
        {"setSeen", 1, "function setSeen(v) { this.seen = v + 1; }",
         "    push.v builtin.argument0\n    num 1\n    add.v.v js\n    this\n    pop.v.v member.seen\n"
         "    push.v builtin.undefined\n    ret.v\n"},
        {"Pt", 1, "function Pt(x) { this.x = x; }",
         "    push.v builtin.argument0\n    this\n    pop.v.v member.x\n    push.v builtin.undefined\n    ret.v\n"},
        {"count", 0, "function count() { return arguments.length; }",
         "    push.v local.#100000\n    push.v member.length\n    ret.v\n"},
        {"second", 0, "function second() { return arguments[1]; }",
         "    num 1\n    push.v local.#100000\n    push.v -10.#100000\n    ret.v\n"},
        {"sum", 2, "function sum(a, b) { return a + b; }",
         "    push.v builtin.argument0\n    push.v builtin.argument1\n    add.v.v js\n    ret.v\n"},
        {"fail", 1, "function fail(m) { throw m; }", "    push.v builtin.argument0\n    js @@throw@@ 1\n    popz.v\n    exit.i\n"},
        {"twice", 1, "function twice(x) { return x + x; }",
         "    push.v builtin.argument0\n    push.v builtin.argument0\n    add.v.v js\n    ret.v\n"},
        {"stop", 0, "function stop() { throw \"stop\"; }", "    str stop\n    js @@throw@@ 1\n    popz.v\n    exit.i\n"},
        // the names a for-in loop yields, sorted (the order is the runtime's own)
        {"keysIn", 1, "function keysIn(o) { var s = []; for (var k in o) s.push(k); return s.sort().join(); }",
         "    js @@NewArray@@ 0\n    pop.v.v global.fk_s\n    push.v builtin.argument0\n    js @@ForInIterator@@ 1\n"
         "    pop.v.v global.fk_it\nfk_next:\n    push.v global.fk_it\n    js @@ForInIteratorGetNext@@ 1\n    pop.v.v global.fk_k\n"
         "    push.v global.fk_k\n    js @@typeof@@ 1\n    str undefined\n    set.v.v js_eq\n    bt fk_done\n    push.v global.fk_k\n"
         "    method global.fk_s push 1\n    popz.v\n    b fk_next\nfk_done:\n    push.v global.fk_it\n    js @@ForInIteratorDelete@@ 1\n"
         "    popz.v\n    method global.fk_s sort 0\n    pop.v.v global.fk_t\n    method global.fk_t join 0\n    ret.v\n"},
        {"big", 1, "function big(x) { return x > 1; }", "    push.v builtin.argument0\n    num 1\n    set.v.v js_gt\n    conv.b.v\n    ret.v\n"},
    };
}

class Generator {
public:
    explicit Generator(uint32_t seed) : m_rng(seed) {}

    /// One program of `rows` printed rows, with statements between them.
    jsrows::Program Make(int rows)
    {
        jsrows::Program p(Library());
        for (const char* f : {"getSeen", "setSeen", "Pt", "count", "second", "sum", "fail", "twice", "stop", "keysIn", "big"})
            p.Let(std::string("F_") + f, p.Fn(f));
        p.Let("o0", jsrows::ObjectOf({{"x", Number()}, {"y", String()}}));
        p.Let("o1", Method(V("Object"), "create", {V("o0")}));
        p.Let("o2", New({Number()}));
        p.Let("a0", jsrows::ArrayOf({Number(), String(), Number()}));
        p.Let("a1", jsrows::ArrayOf({String(), String()}));
        for (int i = 0; i < rows; ++i) {
            if (R(3) == 0)
                Mutate(p);
            p.Print(Row());
        }
        return p;
    }

private:
    int R(int n) { return static_cast<int>(m_rng() % static_cast<uint32_t>(n)); }
    template <typename T>
    const T& Pick(const std::vector<T>& items) { return items[static_cast<size_t>(R(static_cast<int>(items.size())))]; }
    static Expr V(const std::string& name) { return jsrows::Var(name); }
    static Expr Method(const Expr& o, const std::string& name, const std::vector<Expr>& args) { return jsrows::Method(o, name, args); }
    static Expr New(const std::vector<Expr>& args)
    {
        return {"new F_Pt(" + jsrows::ArgsJs(args) + ")", jsrows::ArgsCode(args) + "    push.v global.F_Pt\n    js @@new@@ " +
                                                             std::to_string(args.size() + 1) + "\n"};
    }
    static Expr Op(const Expr& a, const char* js, const char* op, const Expr& b) { return jsrows::Binary(a, js, op, b); }

    Expr Object() { return V(Pick<std::string>({"o0", "o1", "o2"})); }
    Expr Array() { return V(Pick<std::string>({"a0", "a1"})); }
    std::string Name() { return Pick<std::string>({"x", "y", "z", "w"}); }
    /// A property name to read: one of the above or the accessors' store.
    std::string ReadName() { return R(5) == 0 ? "seen" : Name(); }
    Expr Number()
    {
        return jsrows::Num(Pick<std::string>({"0", "1", "2", "3", "-1", "2.5", "-0.5", "0.1", "10", "255", "1e21", "1e-7", "123.456",
                                              "4294967296", "-7", "0.3"}));
    }
    Expr String()
    {
        return jsrows::Text(Pick<std::string>({"", "a", "abc", "b a", "10", "2.5", "x", "ABC", "-3", "cab", " 0x1F ", "12px", "1e3",
                                               "Infinity", "-0", ".5", "5.", " ", "0x", "+7"}));
    }
    Expr Bool() { return Op(Number(), "<", "set.v.v js_lt\n    conv.b.v", Number()); }
    Expr Primitive()
    {
        switch (R(6)) {
        case 0: return String();
        case 1: return Bool();
        case 2: return R(2) == 0 ? jsrows::kUndefined : jsrows::kNull;
        default: return Number();
        }
    }
    /// Something worth storing: a primitive, or now and then an object or a
    /// String, Number or Boolean object.
    Expr Value()
    {
        switch (R(12)) {
        case 0: case 1: return Object();
        case 2: {
            const std::string kind = Pick<std::string>({"String", "Number", "Boolean"});
            const Expr v = kind == "String" ? String() : Number();
            return {"new " + kind + "(" + v.js + ")", v.code + "    push.v global." + kind + "\n    js @@new@@ 2\n"};
        }
        default: return Primitive();
        }
    }

    Expr Numeric(int depth)
    {
        if (depth <= 0)
            return R(4) == 0 ? jsrows::Member(Object(), Name()) : Number();
        switch (R(10)) {
        case 0: return Op(Numeric(depth - 1), "+", "add.v.v js", Numeric(depth - 1));
        case 1: return Op(Numeric(depth - 1), "-", "sub.v.v js", Numeric(depth - 1));
        case 2: return Op(Numeric(depth - 1), "*", "mul.v.v js", Numeric(depth - 1));
        case 3: return Op(Numeric(depth - 1), "/", "div.v.v js", Numeric(depth - 1));
        case 4: return Op(Numeric(depth - 1), "%", "mod.v.v js", Numeric(depth - 1));
        case 5: return Method(V("Math"), Pick<std::string>({"floor", "ceil", "round", "abs", "sqrt"}), {Numeric(depth - 1)});
        case 6: return jsrows::Call(V(Pick<std::string>({"parseInt", "parseFloat", "Number"})), {Textual(depth - 1)});
        case 7: return jsrows::Member(Textual(depth - 1), "length");
        case 8: return Method(Textual(0), "indexOf", {String()});
        default: return Number();
        }
    }
    Expr Textual(int depth)
    {
        if (depth <= 0)
            return String();
        const Expr s = R(2) == 0 ? String() : Textual(depth - 1);
        switch (R(13)) {
        case 9: return Method(s, Pick<std::string>({"lastIndexOf", "indexOf"}), {String(), Number()});
        case 10: return Method(Method(s, "split", {String()}), "join", {jsrows::Text("|")});
        case 11: return Method(s, "replace", {String(), String()});
        case 12: return Method(jsrows::Num(Pick<std::string>({"123.456", "0.000001234", "1e21", "-0.5", "1"})),
                               Pick<std::string>({"toPrecision", "toExponential"}), {jsrows::Num(Pick<std::string>({"1", "3", "6"}))});
        case 0: return Op(Textual(depth - 1), "+", "add.v.v js", Primitive());
        case 1: return Method(s, "charAt", {Number()});
        case 2: return Method(s, "slice", {Number(), Number()});
        case 3: return Method(s, "substring", {Number(), Number()});
        case 4: return Method(s, Pick<std::string>({"toUpperCase", "toLowerCase"}), {});
        case 5: return Method(jsrows::Num(Pick<std::string>({"255", "0.5", "-10", "3"})), "toString", {jsrows::Num(Pick<std::string>({"2", "10", "16", "36"}))});
        case 6: return Method(jsrows::Num(Pick<std::string>({"1.005", "2.5", "-1.45", "1e21", "0"})), "toFixed", {jsrows::Num(Pick<std::string>({"0", "1", "2"}))});
        case 7: return Method(Array(), "join", {String()});
        default: return Op(jsrows::Text(""), "+", "add.v.v js", Numeric(depth - 1));
        }
    }

    /// The value of a row: any of the families.
    Expr Row()
    {
        switch (R(26)) {
        case 25: return jsrows::Call(V("F_keysIn"), {R(4) == 0 ? Array() : Object()});
        case 24: {
            // a number of up to 17 digits anywhere in the double range, shown
            // and combined: the shortest text that reads back, both ways
            std::string digits = std::to_string(1 + R(9));
            for (int i = R(17); i > 0; --i)
                digits += static_cast<char>('0' + R(10));
            const Expr x = jsrows::Num(digits + "e" + std::to_string(R(620) - 320));
            switch (R(4)) {
            case 0: return x;
            case 1: return Op(x, "*", "mul.v.v js", jsrows::Num(std::to_string(R(9) + 2)));
            case 2: return Op(x, "/", "div.v.v js", jsrows::Num(std::to_string(R(9) + 2)));
            default: return jsrows::Call(V("parseFloat"), {Op(jsrows::Text(""), "+", "add.v.v js", x)});
            }
        }
        case 23: {
            // a callback of the array methods; stop throws out of the method
            const Expr a = Array();
            const std::string f = Pick<std::string>({"F_twice", "F_big", "F_stop", "F_sum", "F_count"});
            const std::string m = Pick<std::string>({"map", "filter", "every", "some", "forEach", "reduce", "reduceRight"});
            return Method(a, m, {V(f)});
        }
        case 16: return Compare();
        case 17: {
            const Expr a = Array();
            switch (R(5)) {
            case 0: return Method(Method(a, "concat", {Array(), Value()}), "join", {String()});
            case 1: return Method(Method(a, "slice", {}), Pick<std::string>({"reverse", "sort"}), {});
            case 2: return Method(a, "lastIndexOf", {Primitive().js == "undefined" ? String() : Primitive()});
            case 3: return Method(V("Array"), "isArray", {R(2) == 0 ? a : Object()});
            default: return Method(a, Pick<std::string>({"shift", "unshift"}), {Value()});
            }
        }
        case 18: return Method(Object(), "propertyIsEnumerable", {jsrows::Text(Name())});
        case 19: return Method(Method(Method(V("Object"), "getOwnPropertyNames", {Object()}), "sort", {}), "join", {});
        case 20: return Method(V("Object"), Pick<std::string>({"isFrozen", "isSealed", "isExtensible"}), {Object()});
        case 21: return Method(V("F_getSeen"), "call", {Object()});
        case 22: return Method(V("F_count"), "apply", {Object(), Array()});
        case 0: return Numeric(2);
        case 1: return Textual(2);
        case 2: return jsrows::Member(Object(), ReadName());
        case 3: return jsrows::At(Object(), R(2) == 0 ? jsrows::Text(Name()) : Textual(0));
        case 4: return jsrows::In(jsrows::Text(Name()), Object());
        case 5: return Method(Object(), "hasOwnProperty", {jsrows::Text(Name())});
        case 6: return Method(Method(Method(V("Object"), "keys", {Object()}), "sort", {}), "join", {});
        case 7: return Delete(Object(), Name());
        case 8: return jsrows::Typeof(R(2) == 0 ? jsrows::Member(Object(), Name()) : Value());
        case 9: {
            const Expr a = Array();
            switch (R(6)) {
            case 0: return Method(a, "push", {Value()});
            case 1: return Method(a, "pop", {});
            case 2: return Method(a, "slice", {Number()});
            case 3: return Method(a, "indexOf", {Primitive().js == "undefined" ? String() : Primitive()});
            case 4: return jsrows::At(a, jsrows::Num(Pick<std::string>({"0", "1", "2", "5"})));
            default: return jsrows::Member(a, "length");
            }
        }
        case 10: {
            std::vector<Expr> args;
            for (int i = R(4); i > 0; --i)
                args.push_back(Primitive());
            return jsrows::Call(V(Pick<std::string>({"F_count", "F_second", "F_sum"})), args);
        }
        case 11:
            switch (R(4)) {
            case 0: return jsrows::Call(V("F_fail"), {R(2) == 0 ? String() : Number()});
            case 1: return Method(Object(), "nothing", {});
            case 2: return jsrows::Member(jsrows::Member(Object(), "z"), "x");
            default: return jsrows::Member(jsrows::kNull, "x");
            }
        case 12: return jsrows::Same(Method(V("Object"), "getPrototypeOf", {Object()}), Object());
        case 13: return jsrows::InstanceOf(Object(), V("F_Pt"));
        case 14: return Method(V("Object"), "defineProperty", {Object(), jsrows::Text(Name()), Descriptor()});
        default: {
            const Expr o = Object();
            return Method(Method(V("Object"), "getOwnPropertyDescriptor", {o, jsrows::Text(Name())}) , "hasOwnProperty", {jsrows::Text(Pick<std::string>({"get", "value", "writable"}))});
        }
        }
    }

    /// a OP b over mixed kinds: equality, order and arithmetic conversions.
    Expr Compare()
    {
        struct Kind {
            const char* js;
            const char* op;
        };
        static const std::vector<Kind> kinds = {{"==", "set.v.v js_eq\n    conv.b.v"},  {"!=", "set.v.v js_ne\n    conv.b.v"},
                                                {"===", "set.v.v js_seq\n    conv.b.v"}, {"!==", "set.v.v js_sne\n    conv.b.v"},
                                                {"<", "set.v.v js_lt\n    conv.b.v"},   {">=", "set.v.v js_ge\n    conv.b.v"},
                                                {"-", "sub.v.v js"},                     {"+", "add.v.v js"}};
        const Kind& k = Pick(kinds);
        return Op(Value(), k.js, k.op, Value());
    }

    static Expr Delete(const Expr& o, const std::string& name)
    {
        return {"delete " + o.js + "." + name, o.code + "    pop.v.v member." + name + " t2=8\n"};
    }

    /// {value: v, writable: b, ...} or {get: F_getSeen, set: F_setSeen, ...}
    /// (now and then a getter that throws)
    /// (the accessors keep their value in "seen", which stays a data
    /// property, so that no accessor runs itself)
    Expr Descriptor()
    {
        std::vector<std::pair<std::string, Expr>> members;
        if (R(2) == 0) {
            if (R(4) != 0)
                members.push_back({"value", Value()});
            if (R(2) == 0)
                members.push_back({"writable", Bool()});
        } else {
            if (R(3) != 0)
                members.push_back({"get", V(R(5) == 0 ? "F_stop" : "F_getSeen")});
            if (R(3) != 0)
                members.push_back({"set", V("F_setSeen")});
        }
        if (R(2) == 0)
            members.push_back({"enumerable", Bool()});
        if (R(2) == 0)
            members.push_back({"configurable", Bool()});
        return jsrows::ObjectOf(members);
    }

    /// A statement that cannot throw: a store into an object (a setter may
    /// run), into an array's first element or onto a prototype, or an
    /// object frozen, sealed or closed to new properties.
    void Mutate(jsrows::Program& p)
    {
        const Expr v = Value();
        // now and then an object is locked: most stores find it open
        const int k = R(12);
        switch (k < 11 ? k % 4 : 4) {
        case 4: {
            const Expr o = Object();
            const std::string how = R(3) == 0 ? "freeze" : R(2) == 0 ? "seal" : "preventExtensions";
            p.Do(Method(V("Object"), how, {o}));
            break;
        }
        case 0: {
            const Expr o = Object();
            const std::string n = Name();
            p.Statement(o.js + "." + n + " = " + v.js + ";", v.code + o.code + "    pop.v.v member." + n + "\n");
            break;
        }
        case 1: {
            const Expr o = Object();
            const Expr key = R(2) == 0 ? jsrows::Text(Name()) : String();
            p.Statement(o.js + "[" + key.js + "] = " + v.js + ";", v.code + key.code + o.code + "    pop.v.v -10.#100000\n");
            break;
        }
        case 2: {
            const Expr a = Array();
            p.Statement(a.js + "[0] = " + v.js + ";", v.code + "    num 0\n" + a.code + "    pop.v.v -10.#100000\n");
            break;
        }
        default: {
            const Expr proto = jsrows::Member(V("F_Pt"), "prototype");
            const std::string n = Name();
            p.Statement(proto.js + "." + n + " = " + v.js + ";", v.code + proto.code + "    pop.v.v member." + n + "\n");
            break;
        }
        }
    }

    std::mt19937 m_rng;
};

}  // namespace jsgen
