// Rows of the generated library table beyond each method's own arguments:
// receivers of every type through call and apply, callbacks, constructors,
// texts with surrogate halves and the object model's shapes.
#include "js_library_table_rows.h"

#include <string>
#include <utility>
#include <vector>

namespace jstable {

namespace {

using namespace jsexpr;

// A number literal cannot spell NaN or the infinities, so the rows get them by division: "0" over
// "0" is NaN, "1" over "0" is Infinity and "-1" over "0" is -Infinity.
Value Quotient(const std::string& a, const std::string& b) { return Binary(Num(a), "/", "div.v.v js", Num(b)); }
// The operator's assembler text holds two instructions: the comparison and a conversion of its
// boolean. Without the second, what is left would not be of the same kind as the other operands
// that rows build on. Less and In follow the same pattern.
Value LooseEquals(const Value& a, const Value& b) { return Binary(a, "==", "set.v.v js_eq\n    conv.b.v", b); }
Value Less(const Value& a, const Value& b) { return Binary(a, "<", "set.v.v js_lt\n    conv.b.v", b); }
// The key is the left operand, as in the language, so the argument order here is the reverse of At
// and Member, which take the object first.
Value In(const Value& key, const Value& o) { return Binary(key, "in", "set.v.v js_in\n    conv.b.v", o); }

// String.fromCharCode(units...)
Value Units(const std::vector<std::string>& units)
{
    // Each unit is a decimal string, so {"97", "0"} gives the letter a followed by the unit 0.
    // Building the text at run time lets a row hold a lone surrogate half, which valid UTF-8 in a
    // source literal cannot carry.
    std::vector<Value> args;
    for (const std::string& u : units)
        args.push_back(Num(u));
    return Method(Global("String"), "fromCharCode", args);
}

// A text whose JavaScript literal and assembler literal are the same
// (backslash escapes only: \\ and \")
Value RawText(const std::string& body) { return {"\"" + body + "\"", "    push.s \"" + body + "\"\n    conv.s.v\n"}; }

// U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D, which is
// 55357; its lower ten bits, 0x200, added to 0xDC00 give 0xDE00, which is 56832.
const Value kHigh = Units({"55357"});  // the first half of U+1F600
const Value kLow = Units({"56832"});   // its second half
// Written as a literal, unlike the halves above, so that comparing the two tests a text joined at
// run time against one that was whole from the start.
const Value kPair = Text("😀");

// Object.keys(o).sort(): the order of the names is the implementation's
Value Keys(const Value& o) { return Method(Method(Global("Object"), "keys", {o}), "sort", {}); }

// Gives the method itself, detached from any object, so that a row can pass it an arbitrary
// receiver through call or apply.
Value Proto(const std::string& constructor, const std::string& name)
{
    return Member(Member(Global(constructor), "prototype"), name);
}

// The position found here is what the assembler side uses to name a script, so it must come from
// the same table, in the same order, as the scripts' JavaScript text.
int ScriptIndex(const std::string& name)
{
    const std::vector<Script>& scripts = TableScripts();
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i].name == name)
            return static_cast<int>(i);
    // ADD_FAILURE marks the test as failed but does not stop it, so a value still has to be
    // returned. Callers index the table with the result, and 0 keeps them in range as long as the
    // table has an entry.
    ADD_FAILURE() << "no script " << name;
    return 0;
}

// A new function object of one of the table's scripts.
Value Fresh(const std::string& name)
{
    // The JavaScript text and the index are taken from the same entry, which keeps the two sides
    // of the row on the same function.
    int i = ScriptIndex(name);
    return Function(TableScripts()[static_cast<size_t>(i)].js, i);
}

// An object literal whose first member is an accessor of the table's
// scripts (getter or setter null for none), then the members:
// ({get NAME() {...}, set NAME(x) {...}, members})
Value AccessorOf(const std::string& name, const char* getter, const char* setter,
                 const std::vector<std::pair<std::string, Value>>& members)
{
    // The two texts grow in different orders: the JavaScript reads accessor first and then the
    // members, while the assembler pushes the members first and the accessor last.
    Value v{"({", ""};
    // Members are pushed from last to first, value before name, so that the first member's name
    // ends up nearest the top of the stack. The loop tests i before decrementing it, which makes
    // an empty list safe with an unsigned index.
    for (size_t i = members.size(); i-- > 0;)
        v.code += members[i].second.code + "    str " + members[i].first + "\n";
    // The getter is handled before the setter. Which one is in hand is told further down by
    // comparing pointers, not contents, so the two arguments must not be the same pointer unless
    // both are null.
    for (const char* part : {getter, setter}) {
        // A missing function still takes a place on the stack as undefined, because the call that
        // builds the property is always given two arguments. The JavaScript side simply leaves the
        // accessor out.
        if (part == nullptr) {
            v.code += "    push.v builtin.undefined\n";
            continue;
        }
        // The script's own name is dropped and the property's name put in its place: a declaration
        // of the form function getter() {...} becomes get a() {...} for the property a.
        const Script& script = TableScripts()[static_cast<size_t>(ScriptIndex(part))];
        v.code += "    fn " + std::to_string(ScriptIndex(part)) + "\n";
        // the declaration's text from its parameter list on
        v.js += std::string(part == getter ? "get " : "set ") + name + script.js.substr(script.js.find('(')) + ", ";
    }
    // The object call counts names and values alike, two for each member and two for the accessor.
    // With the single member b the count is 4: the accessor's name, its property, "b" and 1.
    v.code += "    js @@NewProperty@@ 2\n    str " + name + "\n    js @@NewObject@@ " + std::to_string(2 * members.size() + 2) + "\n";
    // Each accessor already ended in a comma, so commas are needed only between members. With no
    // members the literal ends in a trailing comma, which the language allows. Names go in
    // unquoted, so they must be identifiers or numbers such as 0.
    for (size_t i = 0; i < members.size(); ++i)
        v.js += (i > 0 ? ", " : "") + members[i].first + ": " + members[i].second.js;
    v.js += "})";
    return v;
}

// {get a() {...}, set a(x) {...}, b: 1}: the accessors of the getter and
// setter scripts, either left out
Value AccessorObject(bool get, bool set)
{
    // At least one flag must be true. With both false the JavaScript would have no member a at
    // all, while the assembler would still define one from two undefined functions.
    return AccessorOf("a", get ? "getter" : nullptr, set ? "setter" : nullptr, {{"b", Num("1")}});
}

// A Value holds source text, not a live object, so every row that uses this constant evaluates the
// literal again and gets an object of its own. A mutation in one row cannot reach another through
// it.
const Value kObject = ObjectOf({{"a", Num("1")}});
// Has a length and numbered members without being an array, which is what the generic Array
// methods need from a receiver: join on it gives "a,b".
const Value kLengthObject = ObjectOf({{"length", Num("2")}, {"0", Text("a")}, {"1", Text("b")}});

// The flags don't change how a row is built. ReceiverKept reads them to decide which known
// difference applies, so a new receiver with a wrong flag would be excused, or held to account,
// for the wrong reason.
struct Receiver {
    Value value;
    bool number = false;    // a number or a Number object
    bool text = false;      // a string or a String object
    bool function = false;  // a function
};

// Gives 26 receivers. The list is built anew for each caller and its order fixes the order of the
// rows.
std::vector<Receiver> Receivers()
{
    std::vector<Receiver> list;
    for (const Value& v : {kUndefined, kNull, kTrue})
        list.push_back({v});
    // Negative zero, NaN, Infinity and a fraction: the numbers whose conversion to text or to an
    // index is least plain.
    for (const Value& v : {Num("-0"), Quotient("0", "0"), Quotient("1", "0"), Num("2.5")})
        list.push_back({v, true});
    // The texts differ in how units, characters and bytes relate: "é" is one unit but two bytes in
    // UTF-8, "a😀b" is four units but three characters, and the last is half a character. "3" also
    // converts to a number while "x" gives NaN.
    for (const Value& v : {Text("3"), Text("x"), Text("é"), Text("a😀b"), kHigh})
        list.push_back({v, false, true});
    // None of these carries a flag, so ReceiverKept has no excuse for them on grounds of text,
    // number or function. The frozen object makes mutators meet members they may not change, and
    // the one with a getter for "0" has a length of 2 but no member "1", so it also tests a hole.
    for (const Value& v : {kObject, kLengthObject, ArrayOf({Num("1"), Num("2")}), Call(Global("args"), {Text("a"), Text("b")}),
                           AccessorObject(true, false), AccessorObject(false, true), ObjectOf({{"a", kUndefined}}),
                           // elements and lengths read through getters
                           AccessorOf("0", "getter", nullptr, {{"b", Num("1")}, {"length", Num("2")}}),
                           AccessorOf("length", "two", nullptr, {{"0", Text("a")}, {"1", Text("b")}}),
                           Method(Global("Object"), "freeze", {kLengthObject})})
        list.push_back({v});
    list.push_back({Fresh("first"), false, false, true});
    // Wrapper objects get the same flags as their primitives, because ReceiverKept's reasons cover
    // both forms.
    list.push_back({New(Global("String"), {Text("ab")}), false, true});
    list.push_back({New(Global("Number"), {Num("5")}), true});
    // Boolean of undefined wraps false, yet the wrapper is an object and so counts as true in a
    // condition.
    list.push_back({New(Global("Boolean"), {kUndefined})});
    return list;
}

// A method may be listed more than once with different arguments. The mutator flag does two
// things: it adds the rows that look at the receiver after the call, and it allows the difference
// named by kMutatorsOnText.
struct LibraryMethod {
    std::string constructor;
    std::string name;
    std::vector<Value> args;
    bool mutator = false;
};

// Holds 62 entries, 7 of them mutators. Library functions such as isNaN, String and Boolean serve
// as callbacks because they use just their first argument, so the index and the array that the
// Array methods also pass do not affect the answer.
std::vector<LibraryMethod> LibraryMethods()
{
    const Value add = Global("add");
    std::vector<LibraryMethod> list = {
        {"String", "toString", {}}, {"String", "valueOf", {}}, {"String", "charAt", {Num("1")}},
        {"String", "charCodeAt", {Num("1")}}, {"String", "concat", {Text("x"), Num("3")}},
        {"String", "indexOf", {Text("b")}}, {"String", "lastIndexOf", {Text("a"), Num("5")}},
        {"String", "localeCompare", {Text("b")}}, {"String", "match", {Text("a")}},
        {"String", "replace", {Text("a"), Text("$&!")}}, {"String", "search", {Text("a")}},
        {"String", "slice", {Num("1"), Num("-1")}}, {"String", "split", {Text(","), Num("3")}},
        {"String", "substring", {Num("1"), Num("3")}}, {"String", "toLowerCase", {}}, {"String", "toUpperCase", {}},
        {"String", "toLocaleLowerCase", {}}, {"String", "toLocaleUpperCase", {}}, {"String", "trim", {}},
        {"Array", "toString", {}}, {"Array", "toLocaleString", {}}, {"Array", "join", {Text("-")}},
        {"Array", "push", {Text("p")}, true}, {"Array", "pop", {}, true}, {"Array", "shift", {}, true},
        {"Array", "reverse", {}, true}, {"Array", "slice", {Num("1")}}, {"Array", "splice", {Num("0"), Num("1"), Text("s")}, true},
        {"Array", "concat", {ArrayOf({Num("9")})}}, {"Array", "unshift", {Text("u")}, true}, {"Array", "indexOf", {Text("b")}},
        {"Array", "lastIndexOf", {Text("a")}}, {"Array", "sort", {}, true}, {"Array", "every", {Global("isNaN")}},
        {"Array", "some", {Global("isNaN")}}, {"Array", "forEach", {Global("String")}}, {"Array", "map", {Global("String")}},
        {"Array", "filter", {Global("Boolean")}}, {"Array", "reduce", {add}}, {"Array", "reduceRight", {add, Text("<")}},
        {"Object", "toString", {}}, {"Object", "toLocaleString", {}}, {"Object", "valueOf", {}},
        {"Object", "hasOwnProperty", {Text("a")}}, {"Object", "hasOwnProperty", {Text("length")}},
        {"Object", "isPrototypeOf", {ObjectOf({})}}, {"Object", "propertyIsEnumerable", {Text("a")}},
        {"Object", "propertyIsEnumerable", {Text("0")}},
        {"Number", "toString", {}}, {"Number", "toString", {Num("16")}}, {"Number", "toLocaleString", {}},
        {"Number", "valueOf", {}}, {"Number", "toFixed", {Num("1")}}, {"Number", "toExponential", {Num("1")}},
        {"Number", "toPrecision", {Num("2")}},
        {"Boolean", "toString", {}}, {"Boolean", "valueOf", {}},
        {"Error", "toString", {}},
        {"Function", "call", {Num("7")}}, {"Function", "apply", {Num("7"), ArrayOf({Num("8")})}}, {"Function", "toString", {}},
        {"Function", "bind", {kNull}},
    };
    return list;
}

// The designs that let a row answer otherwise than node.
const char kUnimplemented[] = "unimplemented function (ReferenceError)";
// These constants are shared by several row builders, so that the same difference carries the same
// wording wherever it occurs.
const char kFunctionText[] = "the text of a function is the implementation's (ES5.1 15.3.4.2)";
const char kFunctionName[] = "ES5.1 functions have no name property (node follows ES2015)";
const char kMutatorsOnText[] = "the mutators succeed on a String object or a function";
const char kJson[] = "JSON's one-level conversion and text format";

// Gives the reason why this method on this receiver may answer differently, or an empty string
// when no difference is allowed. The tests run from the broadest reason to the narrowest and the
// first match wins, so their order decides which reason a row carries.
std::string ReceiverKept(const LibraryMethod& m, const Receiver& r)
{
    // Looked up by name alone and before everything else: a method that does not exist fails for
    // every receiver, so a reason that depends on the receiver would be misleading.
    for (const char* missing : {"match", "search", "toLocaleLowerCase", "toLocaleUpperCase", "bind"})
        if (m.name == missing)
            return kUnimplemented;
    if (m.name == "localeCompare")
        return "localeCompare compares bytes";
    if (m.constructor == "Function" && m.name == "toString")
        return kFunctionText;
    // Must come before the general Number test below, which would otherwise claim toLocaleString
    // for receivers that are not numbers and leave it without a reason for those that are.
    if (m.constructor == "Number" && m.name == "toLocaleString")
        return "the form of toLocaleString is the host's (ES5.1 15.7.4.3)";
    // In the language these methods throw a TypeError for a receiver that is neither a number nor
    // a Number object, so toFixed on the text "3" throws there and does not convert.
    if (m.constructor == "Number" && !r.number)
        return "the Number methods convert a receiver that is not a number";
    // Covers string primitives as well as String objects, since both carry the text flag.
    if (m.mutator && (r.text || r.function))
        return kMutatorsOnText;
    // Error's toString reads the receiver's name member, which is where a function differs. The
    // other methods on a function are handled next, where its text is what shows.
    if (r.function && m.constructor == "Error")
        return kFunctionName;
    // the receiver's text is the function's
    if (r.function && (m.constructor == "String" || m.name == "concat" || m.name == "join" || m.name == "toLocaleString" ||
                       (m.constructor == "Array" && m.name == "toString") || (m.constructor == "Object" && m.name == "valueOf")))
        return kFunctionText;
    // Empty means that the row has no permitted difference.
    return std::string();
}

// The length of what a mutator left, and its elements
Value AfterMutation(const Value& o)
{
    // Join is borrowed from Array.prototype because many receivers have none of their own. The
    // length follows after a "#", so that [1, 2] after push("p") gives "1;2;p#3"; a wrong length
    // shows even where the elements look right. On null or undefined the join throws, as the
    // mutator did before it.
    return Plus(Plus(Method(Proto("Array", "join"), "call", {o, Text(";")}), Text("#")), Member(o, "length"));
}

}  // namespace

// Fifteen values used in turn as callback answers, this arguments, initial values, comparators and
// constructor arguments. Among them are both true and false values in a condition, numbers that
// are no array index, and 4294967296, which is 2 to the 32nd and wraps to 0 when converted to 32
// bits.
std::vector<Value> OddValues()
{
    return {kUndefined, kNull, kTrue, Num("-0"), Quotient("0", "0"), Quotient("1", "0"), Quotient("-1", "0"), Num("-1"),
            Num("1.5"), Num("4294967296"), Text("3"), Text("x"), Text("é"), kObject, ArrayOf({Num("1"), Num("2")})};
}

// Crosses every method with every receiver: 62 methods by 26 receivers by two ways of calling is
// 3224 rows, and the 7 mutators add two more for each receiver, 364, which makes 3588. One more
// receiver therefore costs 138 rows.
std::vector<TableRow> ReceiverRows()
{
    std::vector<TableRow> rows;
    const Value o = Global("o");
    for (const LibraryMethod& m : LibraryMethods()) {
        const Value f = Proto(m.constructor, m.name);
        for (const Receiver& r : Receivers()) {
            // The reason depends on the method and the receiver, not on how the call is made, so
            // the rows for call and apply share it.
            const std::string kept = ReceiverKept(m, r);
            for (const Value& call : {CallOn(f, r.value, m.args), ApplyOn(f, r.value, m.args)})
                rows.push_back({call, kept});
            // The rows above show just what a mutator returns. Here the receiver is first stored
            // in the global o, because a literal written twice would be two objects and the change
            // could not be seen afterwards.
            if (m.mutator) {
                rows.push_back({Sequence({Assign("o", r.value), Do(CallOn(f, o, m.args))}, AfterMutation(o)), kept});
                rows.push_back({Sequence({Assign("o", r.value), Do(ApplyOn(f, o, m.args))}, AfterMutation(o)), kept});
            }
        }
    }
    return rows;
}

std::vector<TableRow> CallbackRows()
{
    std::vector<TableRow> rows;
    const Value log = Global("log"), spy = Global("spy"), q = Global("q");
    // A text and a number, so that the type of an element has to survive the passage through the
    // callback.
    const Value elements = ArrayOf({Text("b"), Num("2")});
    // (log = "", v = V, q = CALL, [q, log]): the answer and what the
    // callback saw
    auto watched = [&](const Value& answer, const Value& call) {
        // The order matters: log is emptied because globals outlive a row, and v is set before the
        // call so that it is in place when the callback runs. The result is read after the call,
        // together with the log it left.
        return Sequence({Assign("log", Text("")), Assign("v", answer), Assign("q", call)}, ArrayOf({q, log}));
    };
    for (const char* m : {"forEach", "map", "filter", "every", "some"}) {
        // What the callback answers decides how far some methods go: with a false value such as
        // -0, every stops after the first element, and with a true one some does. The log tells
        // such an early end from a full pass.
        for (const Value& answer : OddValues())
            rows.push_back({watched(answer, Method(elements, m, {spy}))});
        // The answer is held at true while the this argument varies, so a difference between these
        // rows can come from this alone.
        for (const Value& thisArg : OddValues())
            rows.push_back({watched(kTrue, Method(elements, m, {spy, thisArg}))});
        for (const Receiver& r : Receivers())
            rows.push_back({watched(kTrue, Method(elements, m, {spy, r.value})), r.function ? kFunctionText : ""});
    }
    for (const char* m : {"reduce", "reduceRight"}) {
        // Without an initial value the first element, or for reduceRight the last, is the starting
        // value, so the callback runs once for these two elements.
        for (const Value& answer : OddValues())
            rows.push_back({watched(answer, Method(elements, m, {spy}))});
        // With an initial value the callback runs for both elements. Undefined is among the
        // values, and passing it explicitly is not the same as leaving the argument out.
        for (const Value& initial : OddValues())
            rows.push_back({watched(Text("r"), Method(elements, m, {spy, initial}))});
        // An empty array with no initial value is a TypeError in the language.
        rows.push_back({watched(Text("r"), Method(ArrayOf({}), m, {spy}))});
        // A single element with no initial value is returned as it is, and the callback is not
        // called, so the log must stay empty.
        rows.push_back({watched(Text("r"), Method(ArrayOf({Text("one")}), m, {spy}))});
    }
    // replace's function: this, the match, its offset in units and the text
    for (const Value& answer : OddValues())
        rows.push_back({watched(answer, Method(Text("axbx"), "replace", {Text("x"), spy}))});
    // The offset must count units, not bytes or characters. The x stands at 1 in "éx", at 2 in
    // "€€x" although six bytes precede it, at 3 in "a😀x", at 1 after a lone half and at 2 after
    // two halves joined.
    for (const Value& text : {Text("éx"), Text("€€x"), Text("a😀x"), Plus(kHigh, Text("x")), Plus(Plus(kHigh, kLow), Text("x"))})
        rows.push_back({watched(Text("-"), Method(text, "replace", {Text("x"), spy}))});
    // Nothing matches, so the text comes back unchanged and the log stays empty.
    rows.push_back({watched(Text("-"), Method(Text("axb"), "replace", {Text("y"), spy}))});
    // sort's comparators: this, and answers of odd types carrying the sign
    const Value mixed = ArrayOf({Num("3"), Text("01"), Num("2"), Num("1"), Text("2.0"), kUndefined});
    rows.push_back({Sequence({Assign("seen", Text("")), Assign("q", Method(mixed, "sort", {Global("cmpThis")}))},
                             ArrayOf({q, Global("seen")}))});
    // The undefined element of the mixed array is placed last without being passed to a
    // comparator, so these functions do not have to deal with it.
    for (const char* comparator : {"cmpText", "cmpArray", "cmpBoxed"})
        rows.push_back({Method(mixed, "sort", {Global(comparator)})});
    for (const Value& answer : OddValues())
        rows.push_back({Sequence({Assign("v", answer)}, Method(mixed, "sort", {Global("cmpBy")}))});
    // The comparator itself is the odd value here. Undefined selects the default order by text,
    // and any other value that cannot be called is a TypeError. Two elements are enough to make a
    // comparison necessary.
    for (const Value& comparator : OddValues())
        rows.push_back({Method(ArrayOf({Num("2"), Num("1")}), "sort", {comparator})});
    for (const Receiver& r : Receivers())
        rows.push_back({Method(Proto("Array", "sort"), "call", {r.value, Global("cmpText")}),
                        r.text || r.function ? kMutatorsOnText : ""});
    // callbacks that throw: the method ends at the first throw
    const std::vector<std::pair<std::string, Value>> calls = {
        {"forEach", Method(elements, "forEach", {Global("thrower")})},
        {"map", Method(elements, "map", {Global("thrower")})},
        {"filter", Method(elements, "filter", {Global("thrower")})},
        {"every", Method(elements, "every", {Global("thrower")})},
        {"some", Method(elements, "some", {Global("thrower")})},
        {"reduce", Method(elements, "reduce", {Global("thrower")})},
        {"reduceRight", Method(elements, "reduceRight", {Global("thrower"), Num("0")})},
        {"sort", Method(ArrayOf({Num("2"), Num("1"), Num("3")}), "sort", {Global("thrower")})},
        {"replace", Method(Text("axbx"), "replace", {Text("x"), Global("thrower")})},
    };
    // Undefined and null are thrown too, because an implementation that marks a pending exception
    // by its value could take them for no exception at all.
    const std::vector<Value> thrown = {Text("s"), Num("5"), New(Global("RangeError"), {Text("m")}), kObject, kUndefined, kNull};
    for (const auto& [name, call] : calls) {
        for (const Value& ex : thrown) {
            // The log is cleared and the value to throw is stored before the call. The throw ends
            // the row, so what was logged cannot be part of this row's own answer.
            rows.push_back({Sequence({Assign("log", Text("")), Assign("ex", ex)}, call)});
            // Reads a global that the row just before it left behind, so the two rows must stay
            // adjacent, in this order and in the same environment.
            rows.push_back({log});  // the calls made before the throw
        }
    }
    return rows;
}

std::vector<TableRow> ConstructorRows()
{
    std::vector<TableRow> rows;
    const Value q = Global("q"), f = Global("F");
    // q = new F(args): the result, whether it is an instance of F, and k
    auto made = [&](const std::string& script, const std::vector<Value>& args, bool functionText = false) {
        // The first row shows the result alone. Its reason applies when the result prints as a
        // function's text; the second row needs none, because it shows just an instance test, k
        // and a type.
        rows.push_back({New(Fresh(script), args), functionText ? kFunctionText : ""});
        // The constructor is kept in F because each evaluation of Fresh makes a different function
        // with a prototype of its own, and instanceof against a second copy would be false.
        rows.push_back({Sequence({Assign("F", Fresh(script)), Assign("q", New(f, args))},
                                 ArrayOf({InstanceOf(q, f), Member(q, "k"), TypeOf(q)}))});
    };
    // The comparison goes through std::string so that the characters are compared; two char
    // pointers would be compared by address.
    for (const char* script : {"retObject", "retArray", "retFunction", "retThis", "retNothing"})
        made(script, {}, script == std::string("retFunction"));
    // In the language new gives back an object that the constructor returns and ignores a
    // primitive one, so the arguments include both kinds.
    for (const Value& v : OddValues())
        made("retArgument", {v});
    for (const Receiver& r : Receivers())
        made("retArgument", {r.value}, r.function);
    // called without new: this is the global object
    rows.push_back({StrictEquals(Call(Fresh("self"), {}), kGlobalObject)});
    // An undefined this is replaced by the global object in a function that is not strict, so the
    // answer is the same as for the plain call.
    rows.push_back({StrictEquals(Method(Fresh("self"), "call", {kUndefined}), kGlobalObject)});
    // instanceof
    const std::vector<std::string> constructors = {"Object", "Array", "Function", "String", "Number", "Boolean", "Error"};
    // The 15 odd values, the 26 receivers and the two objects added below make 43 values, and with
    // 7 constructors each that is 301 rows.
    std::vector<Value> values = OddValues();
    for (const Receiver& r : Receivers())
        values.push_back(r.value);
    // An error of a derived kind must count as an instance of Error and of Object through its
    // prototype chain.
    values.push_back(New(Global("RangeError"), {}));
    values.push_back(New(Fresh("retThis"), {}));
    for (const Value& v : values)
        for (const std::string& c : constructors)
            rows.push_back({InstanceOf(v, Global(c))});
    // A right side that cannot be called is a TypeError, not false, whether it is an object or a
    // primitive.
    for (const Value& notCallable : {ObjectOf({}), Num("5"), kUndefined, Text("x")})
        rows.push_back({InstanceOf(kObject, notCallable)});
    rows.push_back({InstanceOf(kObject, Global("first"))});
    // library functions that are no constructors, and values that are no
    // functions
    for (const Value& notConstructor : {Member(Global("Math"), "max"), Proto("String", "charAt"), Proto("Function", "call"),
                                        Global("isNaN"), Num("5"), kUndefined, kObject})
        rows.push_back({New(notConstructor, {})});
    // the standard constructors called and new'ed with odd arguments
    for (const Value& v : OddValues()) {
        rows.push_back({Method(New(Global("Date"), {v}), "getTime", {}), kUnimplemented});
        // Date called as a function ignores its arguments and gives the current time as text,
        // which changes from run to run, so the row asks just for its type.
        rows.push_back({TypeOf(Call(Global("Date"), {v})), kUnimplemented});
        // Two arguments are passed on purpose: Array then makes a list of two elements, where a
        // single number would be taken as a length. The other constructors take their value or
        // message from the first argument.
        for (const char* c : {"Object", "Array", "String", "Number", "Boolean", "Error", "TypeError"}) {
            rows.push_back({Call(Global(c), {v, v})});
            rows.push_back({New(Global(c), {v, v})});
        }
    }
    return rows;
}

std::vector<TableRow> HalfTextRows()
{
    std::vector<TableRow> rows;
    const Value x = Text("x"), y = Text("y");
    // Splitting by the empty text cuts between units, so this is an array of the two halves, the
    // high one first. It is an expression, evaluated again in each row that uses it, so reversing
    // it in one row leaves the others alone.
    const Value pairHalves = Method(kPair, "split", {Text("")});
    // halves put next to each other by any operation are the pair
    const std::vector<Value> meeting = {
        Plus(kHigh, kLow),
        Method(ArrayOf({kHigh, kLow}), "join", {Text("")}),
        Method(kHigh, "concat", {kLow}),
        Method(Text(""), "concat", {kHigh, kLow}),
        Method(Plus(kHigh, x), "replace", {x, kLow}),
        Method(Plus(x, kLow), "replace", {x, kHigh}),
        Units({"55357", "56832"}),
        Plus(Method(kPair, "slice", {Num("0"), Num("1")}), Method(kPair, "slice", {Num("1")})),
        Plus(Method(kPair, "charAt", {Num("0")}), Method(kPair, "charAt", {Num("1")})),
        Plus(Method(kPair, "substring", {Num("0"), Num("1")}), Method(kPair, "substring", {Num("1"), Num("2")})),
        Plus(At(pairHalves, Num("0")), At(pairHalves, Num("1"))),
        Method(pairHalves, "join", {Text("")}),
        Method(Method(pairHalves, "reverse", {}), "join", {Text("")}),
        Method(Method(ArrayOf({kLow, kHigh}), "reverse", {}), "join", {Text("")}),
        Method(Method(ArrayOf({kHigh}), "concat", {ArrayOf({kLow})}), "join", {Text("")}),
        Method(Proto("Array", "join"), "call", {ObjectOf({{"length", Num("2")}, {"0", kHigh}, {"1", kLow}}), Text("")}),
        Method(Method(Plus(Plus(kHigh, Text(",")), kLow), "split", {Text(",")}), "join", {Text("")}),
        Method(Method(ArrayOf({kHigh, Text("-"), kLow}), "join", {Text("")}), "replace", {Text("-"), Text("")}),
        Method(Plus(Plus(kHigh, Text("-")), kLow), "replace", {Text("-"), Text("")}),
        Method(Global("String"), "apply", {kNull, ArrayOf({Plus(kHigh, kLow)})}),
        Member(Method(Global("JSON"), "parse", {RawText("{\\\"a\\\": \\\"\\\\ud83d\\\\ude00\\\"}")}), "a"),
    };
    // The first row shows the text and the second compares it with the literal pair. The row that
    // reverses the split halves puts the low one first, which is not a pair, so its comparison is
    // false; the other entries give true.
    for (const Value& m : meeting) {
        rows.push_back({m});
        rows.push_back({StrictEquals(m, kPair)});
    }
    // The halves meet in the middle of a longer text, each already attached to a neighbour, so a
    // join that looked just at whole operands would miss them.
    rows.push_back({StrictEquals(Plus(Plus(x, kHigh), Plus(kLow, y)), Text("x😀y"))});
    rows.push_back({LooseEquals(Plus(kHigh, kLow), kPair)});
    // The member is stored under a name joined from halves and read under the literal one, and
    // Keys must list a single name.
    rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(Global("o"), Plus(kHigh, kLow), Num("1"))},
                             ArrayOf({At(Global("o"), kPair), In(kPair, Global("o")), Keys(Global("o"))}))});
    // texts with pairs and lone halves through every String method
    const std::vector<Value> texts = {Text("a😀b"), kHigh, kLow, Plus(Plus(Text("a"), kHigh), Text("b")), Plus(kLow, kHigh),
                                      Plus(Plus(kHigh, kLow), kHigh), Plus(kHigh, kHigh), Text("😀😀")};
    // Each call is applied to every text above. Searching for a lone half must find it inside a
    // pair, since the language compares units: "a😀b" has kHigh at 1 and kLow at 2.
    std::vector<std::pair<std::string, std::vector<Value>>> calls = {
        {"toString", {}}, {"valueOf", {}}, {"indexOf", {kHigh}}, {"indexOf", {kLow}}, {"indexOf", {kPair}},
        {"indexOf", {kLow, Num("2")}}, {"lastIndexOf", {kHigh}}, {"lastIndexOf", {kLow}}, {"lastIndexOf", {kPair}},
        {"split", {Text("")}}, {"split", {kHigh}}, {"split", {kLow}}, {"split", {kPair}}, {"split", {Text(""), Num("2")}},
        {"replace", {kHigh, Text("-")}}, {"replace", {kLow, Text("-")}}, {"replace", {kPair, kHigh}},
        {"replace", {Text("b"), kLow}}, {"replace", {kHigh, Text("$&$&")}}, {"replace", {Text(""), kLow}},
        {"slice", {Num("1")}}, {"slice", {Num("0"), Num("2")}}, {"slice", {Num("-1")}}, {"slice", {Num("2"), Num("3")}},
        {"substring", {Num("1"), Num("2")}}, {"substring", {Num("2")}}, {"concat", {kLow}}, {"concat", {kHigh, kLow}},
        {"toUpperCase", {}}, {"toLowerCase", {}}, {"trim", {}}, {"localeCompare", {kHigh}},
    };
    // Index 3 lies inside just the two texts of four units. For shorter ones charAt gives the
    // empty text and charCodeAt gives NaN.
    for (const char* i : {"0", "1", "2", "3"}) {
        calls.push_back({"charAt", {Num(i)}});
        calls.push_back({"charCodeAt", {Num(i)}});
    }
    for (const Value& t : texts) {
        for (const auto& [name, args] : calls)
            rows.push_back({Method(t, name, args), name == "localeCompare" ? "localeCompare compares bytes" : ""});
        // The length counts units, so "a😀b" has length 4.
        rows.push_back({Member(t, "length")});
        // This and the next row add a half at either end. A text ending in kHigh gains a pair
        // here, and one starting with kLow gains a pair from the half put before it.
        rows.push_back({Plus(t, kLow)});
        rows.push_back({Plus(kHigh, t)});
        rows.push_back({LooseEquals(t, kPair)});
        rows.push_back({Method(Global("JSON"), "stringify", {t}), kJson});
        rows.push_back({Method(Global("JSON"), "stringify", {ObjectOf({{"a", t}})}), kJson});
        // The JSON text itself may differ, which is why the two rows above carry a reason. This
        // one has none: whatever the format, the value must survive the way out and back.
        rows.push_back({Member(Method(Global("JSON"), "parse", {Method(Global("JSON"), "stringify", {ObjectOf({{"a", t}})})}), "a")});
        rows.push_back({Method(Method(t, "split", {Text("")}), "join", {Text("")})});
        // For a text of one unit the second charCodeAt is NaN, which fromCharCode turns into the
        // unit 0, so the result still has two units.
        rows.push_back({Method(Global("String"), "fromCharCode", {Method(t, "charCodeAt", {Num("0")}), Method(t, "charCodeAt", {Num("1")})})});
        // Array methods see a string as a list of units, so a pair must come out as two elements.
        rows.push_back({Method(Proto("Array", "map"), "call", {t, Global("String")})});
        rows.push_back({Method(Method(Proto("Array", "slice"), "call", {t}), "join", {Text("")})});
    }
    // comparisons: < goes by code unit in the language
    const Value ffff = Units({"65535"});
    // By unit the pair comes before U+FFFF, because it starts with 0xD83D; by code point 0x1F600
    // comes after it, so the answer flips. The last two texts share their first half and differ by
    // one in the second, so both orders agree on them.
    for (const auto& [a, b] : std::vector<std::pair<Value, Value>>{{kHigh, kLow}, {kLow, kHigh}, {kPair, ffff}, {ffff, kPair},
                                                                   {kLow, kPair}, {Plus(kHigh, kLow), kPair}, {kPair, Text("😁")}})
        rows.push_back({Less(a, b), "< compares by code point"});
    // white space is the language's set: lone halves, format, control and
    // private-use characters are none
    for (const char* unit : {"9", "11", "12", "160", "65279", "5760", "8192", "8202", "8232", "8233", "8239", "8287", "12288",
                             "8203", "173", "133", "6158", "55357", "56832", "57344", "769", "2307"}) {
        const Value w = Units({unit});
        // The answer is 1 if the unit counts as white space and NaN if it does not.
        rows.push_back({Call(Global("Number"), {Plus(Plus(w, Text("1")), w)})});
        // A text of nothing but white space converts to 0, so a unit that is not white space shows
        // as NaN.
        rows.push_back({Call(Global("Number"), {w})});
        // The length is 1 if trim removed both units and 3 if it kept them, which shows characters
        // that would be invisible in the text itself.
        rows.push_back({Member(Method(Plus(Plus(w, Text("7")), w), "trim", {}), "length")});
        // parseInt and parseFloat skip leading white space by the same set, so a unit outside it
        // makes them give NaN.
        rows.push_back({Call(Global("parseInt"), {Plus(w, Text("7"))})});
        rows.push_back({Call(Global("parseFloat"), {Plus(w, Text("1.5"))})});
    }
    // names holding halves
    rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(Global("o"), kHigh, Num("1")), Store(Global("o"), kLow, Num("2"))},
                             ArrayOf({At(Global("o"), kHigh), At(Global("o"), kLow), Keys(Global("o"))}))});
    return rows;
}

std::vector<TableRow> NameRows()
{
    std::vector<TableRow> rows;
    const Value o = Global("o"), object = Global("Object");
    // names holding the unit 0, U+00C0 (the escape of the unit 0 must not
    // collide with it) and the halves, next to the names they extend
    const std::vector<Value> names = {Units({"0"}),        Units({"97", "0"}),       Units({"0", "97"}),
                                      Units({"97", "0", "98"}), Units({"0", "0"}),     Units({"192"}),
                                      Units({"192", "128"}), Units({"0", "192"}),      Units({"192", "0"}),
                                      Units({"48", "0"}),    Units({"49", "0"}),       Units({"55357", "0"}),
                                      Units({"0", "56832"})};
    // "À" is the unit 192, the same text as one of the names. For that pair the second store
    // overwrites the first, so both reads give 2 and there is one key; the other pairs make two
    // members.
    const std::vector<Value> others = {Text(""), Text("a"), Text("0"), Text("À"), Text("b")};
    // Every name goes through eleven rows here, five of them from the inner loop.
    for (const Value& n : names) {
        // stored, read, found and listed as the same text
        rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(o, n, Num("1"))},
                                 ArrayOf({At(o, n), In(n, o), Method(o, "hasOwnProperty", {n}), Keys(o),
                                          StrictEquals(At(Method(object, "keys", {o}), Num("0")), n),
                                          StrictEquals(At(Method(object, "getOwnPropertyNames", {o}), Num("0")), n)}))});
        // next to the names it extends or escapes to, each its own member
        for (const Value& other : others)
            rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(o, n, Num("1")), Store(o, other, Num("2"))},
                                     ArrayOf({At(o, n), At(o, other), Member(Method(object, "keys", {o}), "length"), Keys(o)}))});
        // defined and described
        rows.push_back({Sequence({Assign("o", ObjectOf({})),
                                  Do(Method(object, "defineProperty", {o, n, ObjectOf({{"value", Num("3")}, {"enumerable", kTrue}})}))},
                                 ArrayOf({Member(Method(object, "getOwnPropertyDescriptor", {o, n}), "value"), Keys(o),
                                          Method(o, "hasOwnProperty", {Method(n, "slice", {Num("0"), Num("1")})})}))});
        // inherited by an object made from it
        rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(o, n, Num("1")), Assign("q", Method(object, "create", {o}))},
                                 ArrayOf({Method(Global("q"), "hasOwnProperty", {n}), In(n, Global("q")), At(Global("q"), n)}))});
        // an array and a String object take such a name as a member, not an
        // element
        rows.push_back({Sequence({Assign("o", ArrayOf({Text("x")})), Store(o, n, Num("5"))},
                                 ArrayOf({Member(o, "length"), At(o, n), Keys(o), At(o, Num("0"))}))});
        // Nothing is stored, so the name must be absent from the object. The names made of a digit
        // and the unit 0 matter most: 48 and 0 is not the text "0", and a lookup that stopped at
        // the unit 0 would find the first character.
        rows.push_back({Sequence({Assign("o", New(Global("String"), {Text("ab")}))}, ArrayOf({At(o, n), In(n, o), Keys(o)}))});
        // the text itself as a value
        rows.push_back({ArrayOf({Member(n, "length"), Method(n, "charCodeAt", {Num("0")}), Method(n, "charCodeAt", {Num("1")}),
                                 Method(Plus(n, n), "indexOf", {n, Num("1")}), Method(n, "split", {Units({"0"})}),
                                 Method(Plus(Text("x"), n), "replace", {Units({"0"}), Text("-")}), Less(n, Text("a")),
                                 StrictEquals(Method(ArrayOf({n, n}), "join", {Text("")}), Plus(n, n)),
                                 StrictEquals(Member(Method(Global("JSON"), "parse", {Method(Global("JSON"), "stringify", {ObjectOf({{"a", n}})})}), "a"),
                                              n)})});
    }
    // JSON: names with the unit 0 go out escaped and come back as the same
    // text
    for (const Value& n : names) {
        // The name is read back with the original value of n, so an escape that was written but
        // not undone would give undefined here.
        rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(o, n, Num("1")),
                                  Assign("q", Method(Global("JSON"), "parse", {Method(Global("JSON"), "stringify", {o})}))},
                                 ArrayOf({At(Global("q"), n), Keys(Global("q"))}))});
        // The position found is compared with -1 so that the row answers a boolean. The position
        // itself would depend on the layout of the JSON text.
        rows.push_back({Sequence({Assign("o", ObjectOf({})), Store(o, n, Num("1"))},
                                 Less(Num("-1"), Method(Method(Global("JSON"), "stringify", {o}), "indexOf", {Text("\\\\u0000")})))});
    }
    return rows;
}

namespace {

// (d = Object.getOwnPropertyDescriptor(target, name), [its fields])
Value Descriptor(const Value& target, const std::string& name)
{
    // The descriptor is kept in a global because its fields are read several times. Each use
    // overwrites d, so a row that needs two descriptors must finish with the first before it asks
    // for the second.
    const Value d = Global("d");
    // The functions are shown by type, since their text is not fixed. The in tests tell a field
    // that is missing from one that is present and undefined. If the target has no such own
    // member, d is undefined and the first field read throws.
    return Sequence({Assign("d", Method(Global("Object"), "getOwnPropertyDescriptor", {target, Text(name)}))},
                    ArrayOf({TypeOf(Member(d, "get")), TypeOf(Member(d, "set")), Member(d, "value"), Member(d, "writable"),
                             Member(d, "enumerable"), Member(d, "configurable"), In(Text("value"), d), In(Text("get"), d), Keys(d)}));
}

}  // namespace

std::vector<TableRow> ObjectShapeRows()
{
    std::vector<TableRow> rows;
    const Value object = Global("Object"), o = Global("o");
    // Error.prototype.toString on objects whose name and message are
    // missing, empty, undefined, null, a number or true
    std::vector<std::pair<std::string, Value>> parts = {{"", Value{}}, {"e", Text("")}, {"u", kUndefined}, {"n", kNull},
                                                        {"5", Num("5")}, {"t", kTrue}, {"N", Text("N")}};
    const Value toString = Proto("Error", "toString");
    // An empty tag means that the member is left out, which is different from being present and
    // undefined; the value beside it is not used. Seven choices for each member give 49 objects
    // and, with call and apply, 98 rows.
    for (const auto& [nameTag, name] : parts) {
        for (const auto& [messageTag, message] : parts) {
            std::vector<std::pair<std::string, Value>> members;
            if (!nameTag.empty())
                members.push_back({"name", name});
            if (!messageTag.empty())
                members.push_back({"message", message});
            rows.push_back({CallOn(toString, ObjectOf(members), {})});
            rows.push_back({ApplyOn(toString, ObjectOf(members), {})});
        }
    }
    // The object was not made by a constructor and has no members of its own, so its name and
    // message must both come from the prototype chain.
    const Value rangeLike = Method(object, "create", {Member(Global("RangeError"), "prototype")});
    rows.push_back({CallOn(toString, rangeLike, {})});
    rows.push_back({Method(rangeLike, "toString", {})});
    rows.push_back({Sequence({Assign("o", rangeLike), Store(o, Text("message"), Text("m"))}, Method(o, "toString", {}))});
    rows.push_back({InstanceOf(rangeLike, Global("Error"))});
    // the names and messages of errors and their prototypes are writable
    const Value q = Global("q");
    // Keys shows the difference between the two stores: message is already the error's own member
    // and keeps its attributes, while name is inherited until the store makes a new, enumerable
    // member.
    rows.push_back({Sequence({Assign("q", New(Global("TypeError"), {Text("a")})), Store(q, Text("message"), Text("b")),
                              Store(q, Text("name"), Text("N"))},
                             ArrayOf({Method(q, "toString", {}), Keys(q)}))});
    // Here neither member is the object's own before the stores, so both are created by assignment
    // and both are listed.
    rows.push_back({Sequence({Assign("q", Method(object, "create", {Member(Global("Error"), "prototype")})),
                              Store(q, Text("name"), Text("MyError")), Store(q, Text("message"), Text("m"))},
                             ArrayOf({Method(q, "toString", {}), InstanceOf(q, Global("Error")), Keys(q)}))});
    for (const char* kind : {"Error", "RangeError"}) {
        const Value prototype = Member(Global(kind), "prototype");
        for (const char* name : {"name", "message"})
            rows.push_back({Descriptor(prototype, name)});
        // RangeError.prototype has no toString of its own, so asking for that descriptor would
        // give undefined and reading its fields would throw. The test below keeps that one
        // combination to the hasOwnProperty row.
        for (const char* name : {"toString", "constructor"}) {
            rows.push_back({Method(prototype, "hasOwnProperty", {Text(name)})});
            // the kinds inherit Error.prototype's toString
            if (kind == std::string("Error") || name == std::string("constructor"))
                rows.push_back({Sequence({Assign("d", Method(object, "getOwnPropertyDescriptor", {prototype, Text(name)}))},
                                         ArrayOf({Member(Global("d"), "writable"), Member(Global("d"), "enumerable"),
                                                  Member(Global("d"), "configurable")}))});
        }
    }
    // The message is the error's own, but the name is inherited, so the second row ends in the
    // TypeError of reading a field of undefined.
    for (const char* name : {"name", "message"})
        rows.push_back({Descriptor(New(Global("RangeError"), {Text("m")}), name)});
    rows.push_back({Method(New(Global("Error"), {}), "hasOwnProperty", {Text("message")}), "new Error() has an own empty message"});
    // descriptors of accessors: neither function runs
    for (bool get : {true, false})
        for (bool set : {true, false})
            if (get || set)
                rows.push_back({Sequence({Assign("o", AccessorObject(get, set))}, ArrayOf({Descriptor(o, "a"), Member(o, "seen")}))});
    // The value is undefined although the member exists, so the in test for value must be true and
    // the one for get false.
    rows.push_back({Descriptor(ObjectOf({{"a", kUndefined}}), "a")});
    // defineProperty, defineProperties and create with accessor descriptors,
    // and partial redefinitions
    const Value getter = Global("getter"), setter = Global("setter");
    // Works on whatever the global o holds at that point of the sequence, so o must be assigned
    // before the first definition.
    auto define = [&](const std::vector<std::pair<std::string, Value>>& desc) {
        return Do(Method(object, "defineProperty", {o, Text("a"), ObjectOf(desc)}));
    };
    // These descriptors also cover the rejected forms: a getter or setter that is neither a
    // function nor undefined, and an accessor field mixed with value or writable. Fields left out
    // of a first definition default to false or undefined, while in a redefinition they leave the
    // member as it is.
    const std::vector<std::vector<std::pair<std::string, Value>>> descriptors = {
        {{"get", getter}},
        {{"set", setter}},
        {{"get", getter}, {"set", setter}, {"enumerable", kTrue}},
        {{"get", getter}, {"configurable", kTrue}},
        {{"value", Num("1")}},
        {{"value", Num("1")}, {"writable", kTrue}, {"configurable", kTrue}},
        {{"enumerable", kTrue}},
        {{"configurable", kTrue}},
        {{"get", kUndefined}},
        {{"get", Num("5")}},
        {{"set", kObject}},
        {{"get", getter}, {"value", Num("1")}},
        {{"set", setter}, {"writable", kTrue}},
        {},
    };
    // The 14 descriptors give 14 rows alone and 196 in ordered pairs, 210 in all.
    for (const auto& first : descriptors) {
        rows.push_back({Sequence({Assign("o", ObjectOf({{"b", Num("2")}})), define(first)},
                                 ArrayOf({Descriptor(o, "a"), Member(o, "a"), Keys(o)}))});
        // The order of the two counts, and each descriptor also meets itself. A first definition
        // without configurable allows just a second one that changes nothing, while {"get",
        // "configurable"} may still be turned into a plain value.
        for (const auto& second : descriptors)
            rows.push_back({Sequence({Assign("o", ObjectOf({{"b", Num("2")}})), define(first), define(second)},
                                     ArrayOf({Descriptor(o, "a"), Member(o, "a")}))});
    }
    // redefining what an object literal made, and writing through a setter
    rows.push_back({Sequence({Assign("o", AccessorObject(true, true)), define({{"get", kUndefined}})}, Descriptor(o, "a"))});
    // The store runs the setter and creates no value, so reading a, which has no getter, gives
    // undefined.
    rows.push_back({Sequence({Assign("o", AccessorObject(false, true)), Store(o, Text("a"), Num("4"))},
                             ArrayOf({Member(o, "seen"), Member(o, "a"), Keys(o)}))});
    // With no setter the store has no effect in code that is not strict, and the read still goes
    // through the getter.
    rows.push_back({Sequence({Assign("o", AccessorObject(true, false)), Store(o, Text("a"), Num("4"))},
                             ArrayOf({Member(o, "a"), Keys(o)}))});
    // Only a is marked enumerable, so Keys must list a and leave out b and c although all three
    // exist.
    rows.push_back({Sequence({Assign("o", ObjectOf({})),
                              Do(Method(object, "defineProperties",
                                        {o, ObjectOf({{"a", ObjectOf({{"get", getter}, {"enumerable", kTrue}})},
                                                      {"b", ObjectOf({{"set", setter}})}, {"c", ObjectOf({{"value", Num("3")}})}})}))},
                             ArrayOf({Descriptor(o, "a"), Descriptor(o, "b"), Member(o, "a"), Keys(o)}))});
    // Keys must be empty: a was defined without enumerable, and b belongs to the prototype.
    rows.push_back({Sequence({Assign("o", Method(object, "create",
                                                 {ObjectOf({{"b", Num("9")}}),
                                                  ObjectOf({{"a", ObjectOf({{"get", getter}, {"set", setter}, {"configurable", kTrue}})}})}))},
                             ArrayOf({Descriptor(o, "a"), Member(o, "a"), Keys(o)}))});
    // The null prototype is allowed; it is the getter, a number, that makes this a TypeError.
    rows.push_back({Method(object, "create", {kNull, ObjectOf({{"a", ObjectOf({{"get", Num("1")}})}})})});
    // the prototypes are objects of their class
    for (const char* c : {"Object", "String", "Array", "Function", "Number", "Boolean", "Error", "Date", "RegExp", "RangeError"})
        rows.push_back({CallOn(Proto("Object", "toString"), Member(Global(c), "prototype"), {}),
                        c == std::string("Error") || c == std::string("Date") || c == std::string("RegExp") || c == std::string("RangeError")
                            ? "ES5.1 15.11.4, 15.9.5, 15.10.6: the prototype is an object of its class"
                            : ""});
    const Value stringPrototype = Member(Global("String"), "prototype");
    const Value arrayPrototype = Member(Global("Array"), "prototype");
    const Value numberPrototype = Member(Global("Number"), "prototype");
    const Value booleanPrototype = Member(Global("Boolean"), "prototype");
    const Value functionPrototype = Member(Global("Function"), "prototype");
    // In ES5.1 these prototypes hold values of their own kind: the empty text with length 0, an
    // empty array, a function that returns undefined, 0 and false. So toFixed(1) on the Number
    // prototype gives "0.0".
    for (const Value& v : std::vector<Value>{
             Method(stringPrototype, "toString", {}), Method(stringPrototype, "valueOf", {}), Member(stringPrototype, "length"),
             Method(stringPrototype, "charAt", {Num("0")}), Method(stringPrototype, "concat", {Text("s")}),
             Method(Global("Array"), "isArray", {arrayPrototype}), Member(arrayPrototype, "length"), Method(arrayPrototype, "join", {}),
             Call(functionPrototype, {}), Method(functionPrototype, "call", {Num("5")}), TypeOf(functionPrototype),
             Method(numberPrototype, "valueOf", {}), Method(numberPrototype, "toFixed", {Num("1")}),
             Method(booleanPrototype, "valueOf", {}), Method(booleanPrototype, "toString", {}),
             Method(Proto("Error", "toString"), "call", {Member(Global("Error"), "prototype")}),
             Method(Proto("Error", "toString"), "call", {Member(Global("TypeError"), "prototype")})})
        rows.push_back({v});
    return rows;
}

}  // namespace jstable
