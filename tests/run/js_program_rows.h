// JavaScript-mode programs written once for both sides: each expression is
// its JavaScript text and the assembler lines that leave its value on the
// stack, each function its JavaScript declaration and its code block. A
// program prints one line per row, String(value) or the name of what it
// threw, so node --jitless runs the same text as the oracle.
#pragma once

#include <string>
#include <vector>

#include "js_program_util.h"

namespace jsrows {

struct Expr {
    std::string js;
    std::string code;
};

inline Expr Num(const std::string& n) { return {"(" + n + ")", "    num " + n + "\n"}; }
inline Expr Text(const std::string& t) { return {"\"" + t + "\"", "    str \"" + t + "\"\n"}; }
inline Expr Var(const std::string& name) { return {name, "    push.v global." + name + "\n"}; }
inline const Expr kUndefined{"undefined", "    push.v builtin.undefined\n"};
inline const Expr kNull{"null", "    push.v builtin.null\n"};
/// The global object (a sloppy function's this when called plainly).
inline const Expr kGlobal{"(function () { return this; })()", "    glob\n"};

inline Expr Member(const Expr& o, const std::string& name) { return {o.js + "." + name, o.code + "    push.v member." + name + "\n"}; }
inline Expr At(const Expr& o, const Expr& key) { return {o.js + "[" + key.js + "]", key.code + o.code + "    push.v -10.#100000\n"}; }
inline Expr Binary(const Expr& a, const char* js, const char* op, const Expr& b)
{
    return {"(" + a.js + " " + js + " " + b.js + ")", a.code + b.code + "    " + op + "\n"};
}
inline Expr Plus(const Expr& a, const Expr& b) { return Binary(a, "+", "add.v.v js", b); }
inline Expr Same(const Expr& a, const Expr& b) { return Binary(a, "===", "set.v.v js_seq\n    conv.b.v", b); }
inline Expr In(const Expr& key, const Expr& o) { return Binary(key, "in", "set.v.v js_in\n    conv.b.v", o); }
inline Expr Typeof(const Expr& a) { return {"typeof " + a.js, a.code + "    js @@typeof@@ 1\n"}; }
inline Expr InstanceOf(const Expr& a, const Expr& f) { return Binary(a, "instanceof", "js @@instanceof@@ 2", f); }

inline std::string ArgsJs(const std::vector<Expr>& args)
{
    std::string list;
    for (size_t i = 0; i < args.size(); ++i)
        list += (i > 0 ? ", " : "") + args[i].js;
    return list;
}
// The arguments are pushed last first.
inline std::string ArgsCode(const std::vector<Expr>& args)
{
    std::string code;
    for (size_t i = args.size(); i-- > 0;)
        code += args[i].code;
    return code;
}

/// o.name(args): o is evaluated twice (the receiver and the callee's
/// object), so it must be an expression without effects.
inline Expr Method(const Expr& o, const std::string& name, const std::vector<Expr>& args)
{
    return {o.js + "." + name + "(" + ArgsJs(args) + ")",
            ArgsCode(args) + o.code + o.code + "    push.v member." + name + "\n    call.v " + std::to_string(args.size()) + "\n"};
}
/// f(args), this undefined.
inline Expr Call(const Expr& f, const std::vector<Expr>& args)
{
    return {f.js + "(" + ArgsJs(args) + ")",
            ArgsCode(args) + "    push.v builtin.undefined\n" + f.code + "    call.v " + std::to_string(args.size()) + "\n"};
}
inline Expr ArrayOf(const std::vector<Expr>& items)
{
    return {"[" + ArgsJs(items) + "]", ArgsCode(items) + "    js @@NewArray@@ " + std::to_string(items.size()) + "\n"};
}
inline Expr ObjectOf(const std::vector<std::pair<std::string, Expr>>& members)
{
    Expr e{"({", ""};
    for (size_t i = 0; i < members.size(); ++i)
        e.js += (i > 0 ? ", " : "") + members[i].first + ": " + members[i].second.js;
    e.js += "})";
    for (size_t i = members.size(); i-- > 0;)
        e.code += members[i].second.code + "    str \"" + members[i].first + "\"\n";
    e.code += "    js @@NewObject@@ " + std::to_string(2 * members.size()) + "\n";
    return e;
}
/// Array.prototype.name
inline Expr ArrayMethod(const std::string& name) { return Member(Member(Var("Array"), "prototype"), name); }

/// A function: its JavaScript declaration and its code block's lines
/// (after the entry's exit.i), with the number of parameters and of local
/// slots (the Arguments object's slot 0 and its variables; 0: the
/// package's count).
struct Function {
    std::string name;
    int args;
    std::string js;
    std::string code;
    int locals = 0;
};

class Program {
public:
    explicit Program(std::vector<Function> functions) : functions_(std::move(functions))
    {
        for (const Function& f : functions_)
            js_ += f.js + "\n";
    }
    /// The function value of the named function.
    Expr Fn(const std::string& name) const
    {
        for (size_t i = 0; i < functions_.size(); ++i)
            if (functions_[i].name == name)
                return {name, "    fn " + std::to_string(i) + "\n"};
        ADD_FAILURE() << "no function " << name;
        return {name, ""};
    }
    /// name = value;
    void Let(const std::string& name, const Expr& value)
    {
        js_ += "var " + name + " = " + value.js + ";\n";
        code_ += value.code + "    pop.v.v global." + name + "\n";
    }
    /// A statement as JavaScript text and as assembler lines.
    void Statement(const std::string& js, const std::string& code)
    {
        js_ += js + "\n";
        code_ += code;
    }
    /// value; (its result dropped)
    void Do(const Expr& value)
    {
        js_ += value.js + ";\n";
        code_ += value.code + "    popz.v\n";
    }
    /// Prints String(value), or the name of what evaluating it threw (the
    /// thrown value itself when it has no name).
    void Print(const Expr& value)
    {
        js_ += "try { console.log(String(" + value.js + ")); } catch (e) { console.log(e.name || e); }\n";
        PrintOwn(value);
    }
    /// The same for the game alone: a row where the runtime's rule is not
    /// the language's (after every row node runs too).
    void PrintOwn(const Expr& value)
    {
        std::string tag = std::to_string(rows_++);
        code_ += "    try c" + tag + " -1\n" + value.code + "    text\n    show\n    endtry\n    b a" + tag + "\nc" + tag +
                 ":\n    catch\n    pop.v.v global.caught\n    push.v global.caught\n    push.v member.name\n"
                 "    js @@typeof@@ 1\n    str undefined\n    set.v.v js_seq\n    bf n" + tag +
                 "\n    push.v global.caught\n    b s" + tag + "\nn" + tag + ":\n    push.v global.caught\n    push.v member.name\ns" +
                 tag + ":\n    text\n    show\na" + tag + ":\n";
    }
    const std::string& Js() const { return js_; }
    jsprog::Run Run(const std::string& project) const
    {
        std::string source = "header project=" + project + " version=15 major=1 order=rm js=1\n";
        for (const Function& f : functions_)
            source += "script " + f.name + " fn_" + f.name + "\n";
        // "prototype" is the first member name, as the compiler numbers it:
        // member slot 0, where functions keep their prototype
        source += "code RoomCode\n    push.v global.Array\n    push.v member.prototype\n    popz.v\n" + code_ +
                  "    exit.i\nend\n";
        for (const Function& f : functions_)
            source += "code fn_" + f.name + (f.locals > 0 ? " locals=" + std::to_string(f.locals) : "") +
                      " args=" + std::to_string(f.args) + " entry=4\n    exit.i\n" + f.code + "end\n";
        return jsprog::BuildAndRun(source + "room rm code=RoomCode\n");
    }

private:
    std::vector<Function> functions_;
    std::string js_;
    std::string code_;
    int rows_ = 0;
};

}  // namespace jsrows
