// The functions of the generated library table, written for both sides.
#include "js_library_table_rows.h"

namespace jstable {

namespace {

// esc(s): s with each unit below 32 and each surrogate half written as
// <hex>, so that a row's line reads the same whatever the printer makes of
// a lone half or a NUL.
const char* const kEscCode = R"(    str ""
    pop.v.v local.o
    push.v builtin.argument0
    glob
    push.v global.Object
    call.v 1
    pop.v.v local.t
    num 0
    pop.v.v local.i
loop:
    push.v local.i
    push.v local.t
    push.v member.length
    set.v.v js_lt
    bf done
    push.v local.i
    push.v local.t
    push.v local.t
    push.v member.charCodeAt
    call.v 1
    pop.v.v local.c
    push.v local.c
    num 32
    set.v.v js_lt
    bt escape
    push.v local.c
    num 55296
    set.v.v js_lt
    bt plain
    push.v local.c
    num 57343
    set.v.v js_gt
    bt plain
escape:
    push.v local.o
    str "<"
    add.v.v js
    num 16
    push.v local.c
    push.v local.c
    push.v member.toString
    call.v 1
    add.v.v js
    str ">"
    add.v.v js
    pop.v.v local.o
    b next
plain:
    push.v local.o
    push.v local.i
    push.v local.t
    push.v local.t
    push.v member.charAt
    call.v 1
    add.v.v js
    pop.v.v local.o
next:
    push.v local.i
    num 1
    add.v.v js
    pop.v.v local.i
    b loop
done:
    push.v local.o
    ret.v
)";

// line(r): typeof r | its own enumerable names, sorted (their order is the
// implementation's) | its text's length | its text
const char* const kLineCode = R"(    push.v builtin.argument0
    js @@typeof@@ 1
    str "|"
    add.v.v js
    push.v builtin.argument0
    glob
    push.v global.Object
    call.v 1
    push.v global.Object
    push.v global.Object
    push.v member.keys
    call.v 1
    dup.v 0
    push.v member.sort
    call.v 0
    add.v.v js
    str "|"
    add.v.v js
    push.v builtin.argument0
    text
    push.v member.length
    add.v.v js
    str "|"
    add.v.v js
    push.v builtin.argument0
    add.v.v js
    glob
    push.v global.esc
    call.v 1
    ret.v
)";

// caught(e): an error's name, else what kind(e) says of what was thrown
const char* const kCaughtCode = R"(    push.v builtin.argument0
    push.v global.Error
    js @@instanceof@@ 2
    conv.v.b
    bf other
    push.v builtin.argument0
    push.v member.name
    b escape
other:
    push.v builtin.argument0
    glob
    push.v global.kind
    call.v 1
escape:
    glob
    push.v global.esc
    call.v 1
    ret.v
)";

// kind(x): "G" for the global object, else typeof x and its text
const char* const kKindCode = R"(    push.v builtin.argument0
    glob
    set.v.v js_seq
    bf other
    str G
    ret.v
other:
    push.v builtin.argument0
    js @@typeof@@ 1
    str " "
    add.v.v js
    push.v builtin.argument0
    add.v.v js
    ret.v
)";

// spy(): logs its this and arguments, answers v
const char* const kSpyCode = R"(    push.v global.log
    str "|"
    add.v.v js
    this
    glob
    push.v global.kind
    call.v 1
    add.v.v js
    str ":"
    add.v.v js
    push.v local.#100000
    push.v member.length
    add.v.v js
    str ":"
    add.v.v js
    str "/"
    push.v local.#100000
    push.v global.Array
    push.v member.prototype
    push.v member.join
    dup.v 0
    push.v member.call
    call.v 2
    add.v.v js
    pop.v.v global.log
    push.v global.v
    ret.v
)";

// thrower(): logs its argument count, throws ex
const char* const kThrowerCode = R"(    push.v global.log
    str "|"
    add.v.v js
    push.v local.#100000
    push.v member.length
    add.v.v js
    pop.v.v global.log
    push.v global.ex
    js @@throw@@ 1
    popz.v
    exit.i
)";

// cmpThis(a, b) records how a sort calls its comparator and still answers a - b, so 2 and 5 give
// -3. seen is overwritten, not added to, so after a sort it holds the last call only: two
// arguments on the global object leave "G:2". For the call of kind the argument (this) is pushed
// first, then the receiver (glob), then the function, and the 1 counts the argument alone.
// local.#100000 plays the part of arguments, so its length is what the caller passed, not the two
// declared parameters.
const char* const kCmpThisCode = R"(    this
    glob
    push.v global.kind
    call.v 1
    str ":"
    add.v.v js
    push.v local.#100000
    push.v member.length
    add.v.v js
    pop.v.v global.seen
    push.v builtin.argument0
    push.v builtin.argument1
    sub.v.v js
    ret.v
)";

// Leaves a - b on the stack and does not return, so each comparator adds its own ending. For 2 and
// 5 the difference is -3: cmpBy with v at -1 turns it into 3, cmpText into the text "-3", cmpArray
// into [-3] and cmpBoxed into a Number object holding -3. cmpText has to push its empty text
// before these lines, because add.v.v takes the left operand from below the right one.
const std::string kDifference = "    push.v builtin.argument0\n    push.v builtin.argument1\n    sub.v.v js\n";

// this.k = K
std::string SetK(const char* k) { return std::string("    num ") + k + "\n    this\n    pop.v.v member.k\n"; }

}  // namespace

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference. The first call must come after this file's namespace-scope objects are constructed,
// since the entries are joined from kDifference, a std::string. A call from the initializer of a
// namespace-scope object in another file could run before that.
const std::vector<Script>& TableScripts()
{
    // Each entry gives name, declared parameter count, JavaScript text and game code, and the two
    // texts must do the same thing or the two sides drift apart. The count is of declared
    // parameters: spy and thrower have 0 although they read arguments. The code finds other
    // entries by global name (line calls esc, caught calls esc and kind, spy and cmpThis call
    // kind), so a rename has to reach those texts too. spy reads the globals log and v, thrower
    // log and ex, cmpBy v, so a row sets these before it calls them.
    static const std::vector<Script> scripts = {
        {"esc", 1,
         "function esc(s) { var o = \"\", t = Object(s), i, c; for (i = 0; i < t.length; i++) { c = t.charCodeAt(i); "
         "o += c < 32 || (c >= 55296 && c <= 57343) ? \"<\" + c.toString(16) + \">\" : t.charAt(i); } return o; }",
         kEscCode},
        {"line", 1,
         "function line(r) { return esc(typeof r + \"|\" + Object.keys(Object(r)).sort() + \"|\" + (\"\" + r).length + \"|\" + r); }",
         kLineCode},
        {"caught", 1,
         "function caught(e) { return esc(e instanceof Error ? e.name : kind(e)); }", kCaughtCode},
        {"kind", 1, "function kind(x) { return x === global ? \"G\" : typeof x + \" \" + x; }", kKindCode},
        {"spy", 0,
         "function spy() { log += \"|\" + kind(this) + \":\" + arguments.length + \":\" + "
         "Array.prototype.join.call(arguments, \"/\"); return v; }",
         kSpyCode},
        {"thrower", 0, "function thrower() { log += \"|\" + arguments.length; throw ex; }", kThrowerCode},
        {"args", 0, "function args() { return arguments; }", "    push.v local.#100000\n    ret.v\n"},
        {"self", 0, "function self() { return this; }", "    this\n    ret.v\n"},
        {"first", 2, "function first(a, b) { return a; }", "    push.v builtin.argument0\n    ret.v\n"},
        {"add", 2, "function add(a, b) { return a + b; }",
         "    push.v builtin.argument0\n    push.v builtin.argument1\n    add.v.v js\n    ret.v\n"},
        // comparators whose answers carry the sign of a - b in odd types
        {"cmpThis", 2, "function cmpThis(a, b) { seen = kind(this) + \":\" + arguments.length; return a - b; }", kCmpThisCode},
        {"cmpBy", 2, "function cmpBy(a, b) { return (a - b) * v; }", kDifference + "    push.v global.v\n    mul.v.v js\n    ret.v\n"},
        {"cmpText", 2, "function cmpText(a, b) { return \"\" + (a - b); }",
         "    str \"\"\n" + kDifference + "    add.v.v js\n    ret.v\n"},
        {"cmpArray", 2, "function cmpArray(a, b) { return [a - b]; }", kDifference + "    js @@NewArray@@ 1\n    ret.v\n"},
        {"cmpBoxed", 2, "function cmpBoxed(a, b) { return new Number(a - b); }",
         kDifference + "    push.v global.Number\n    js @@new@@ 2\n    ret.v\n"},
        // constructors answering each kind of value
        {"retObject", 0, "function retObject() { this.k = 1; return {k: 4}; }",
         SetK("1") + "    num 4\n    str k\n    js @@NewObject@@ 2\n    ret.v\n"},
        {"retArray", 0, "function retArray() { this.k = 1; return [7]; }", SetK("1") + "    num 7\n    js @@NewArray@@ 1\n    ret.v\n"},
        {"retFunction", 0, "function retFunction() { this.k = 1; return String; }", SetK("1") + "    push.v global.String\n    ret.v\n"},
        {"retArgument", 1, "function retArgument(o) { this.k = 1; return o; }", SetK("1") + "    push.v builtin.argument0\n    ret.v\n"},
        {"retThis", 0, "function retThis() { this.k = 2; return this; }", SetK("2") + "    this\n    ret.v\n"},
        {"retNothing", 0, "function retNothing() { this.k = 3; }", SetK("3") + "    exit.i\n"},
        // accessors
        {"getter", 0, "function getter() { return \"got\" + this.b; }",
         "    str got\n    this\n    push.v member.b\n    add.v.v js\n    ret.v\n"},
        {"setter", 1, "function setter(x) { this.seen = x; }", "    push.v builtin.argument0\n    this\n    pop.v.v member.seen\n    exit.i\n"},
        {"two", 0, "function two() { return 2; }", "    num 2\n    ret.v\n"},
    };
    // By now the pieces are joined into whole bodies. retThis, for one, reads num 2, this, pop.v.v
    // member.k, this, ret.v. The ret constructors store k on the new object first, so a row can
    // tell which object new gave: retObject answers k 4 from its own result, while retNothing ends
    // in exit.i without a value and leaves k 3 on the new object.
    return scripts;
}

}  // namespace jstable
