// Receivers, constructors, descriptors and the standard prototypes as a
// JavaScript-mode game sees them, row by row beside node --jitless on the
// same text: library methods called through call and apply on undefined,
// null and primitives, constructors whose code returns an object or a
// primitive, accessor properties read back as descriptors, Error's generic
// toString, and prototypes that are objects of their own class.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "js_expression_util.h"

namespace {

using namespace jsexpr;

// A Value is an expression, not a result: it carries JavaScript text, as receiver.js below shows,
// and is evaluated again wherever a row uses it.
const Value kObject = Global("Object");
// Built from kObject, so it has to stay below it: namespace-scope objects of one file are
// constructed in the order they are written.
const Value kObjectPrototype = Member(kObject, "prototype");

// Each receiver goes through call, and for toString and hasOwnProperty through apply as well, so
// both ways of passing this are held to the same answers. Of the methods tried, toString alone
// names undefined and null; the others have to convert the receiver to an object, which throws.
TEST(JsObjectModelProgram, ObjectPrototypeMethodsRefuseUndefinedAndNullReceivers)
{
    // These are taken from Object.prototype itself, so that the receiver comes only from call or
    // apply and not from the object the method was read from.
    const Value toString = Member(kObjectPrototype, "toString");
    const Value hasOwn = Member(kObjectPrototype, "hasOwnProperty");
    const Value isPrototypeOf = Member(kObjectPrototype, "isPrototypeOf");
    const Value enumerable = Member(kObjectPrototype, "propertyIsEnumerable");
    const Value valueOf = Member(kObjectPrototype, "valueOf");
    const Value toLocale = Member(kObjectPrototype, "toLocaleString");
    std::vector<Row> rows;
    // The expected text is the type, a colon and the value's text, or "throws" and the error's
    // name.
    for (const Value& receiver : {kUndefined, kNull}) {
        // The class text has a capital where the literal has none: null is shown as [object Null].
        const std::string shown = receiver.js == "null" ? "Null" : "Undefined";
        rows.push_back({{}, CallOn(toString, receiver, {}), "string:[object " + shown + "]"});
        rows.push_back({{}, ApplyOn(toString, receiver, {}), "string:[object " + shown + "]"});
        rows.push_back({{}, CallOn(hasOwn, receiver, {Text("x")}), "throws TypeError"});
        // The global object has a property named undefined, so a receiver that fell back to the
        // global object would answer true here instead of throwing.
        rows.push_back({{}, ApplyOn(hasOwn, receiver, {Text("undefined")}), "throws TypeError"});
        rows.push_back({{}, CallOn(enumerable, receiver, {Text("x")}), "throws TypeError"});
        rows.push_back({{}, CallOn(valueOf, receiver, {}), "throws TypeError"});
        rows.push_back({{}, CallOn(toLocale, receiver, {}), "throws TypeError"});
        // The argument is an object here, so the method gets as far as converting its receiver and
        // throws; the next row passes 5 and never gets there.
        rows.push_back({{}, CallOn(isPrototypeOf, receiver, {ObjectOf({})}), "throws TypeError"});
        // a value that is not an object answers false before this is
        // looked at
        rows.push_back({{}, CallOn(isPrototypeOf, receiver, {Num("5")}), "boolean:false"});
        // nothing was written into the global object
        rows.push_back({{}, CallOn(hasOwn, kGlobalObject, {Text("x")}), "boolean:false"});
    }
    // primitives are converted to objects, as before
    rows.push_back({{}, CallOn(toString, Num("5"), {}), "string:[object Number]"});
    rows.push_back({{}, CallOn(toString, Text("s"), {}), "string:[object String]"});
    rows.push_back({{}, CallOn(toString, kTrue, {}), "string:[object Boolean]"});
    // A String object owns one property for each index: "ab" has "0" and "1", so "1" is found.
    rows.push_back({{}, CallOn(hasOwn, Text("ab"), {Text("1")}), "boolean:true"});
    // valueOf answers the object made from 5, not the 5, so typeof gives object rather than
    // number.
    rows.push_back({{}, TypeOf(CallOn(valueOf, Num("5"), {})), "string:object"});
    // a script function called on undefined still runs on the global object
    rows.push_back({{}, StrictEquals(CallOn(Function("function () { return this; }", 0), kUndefined, {}), kGlobalObject),
                    "boolean:true"});
    // The 0 given to Function in the last row picks the first script declared in this text, so the
    // two have to stay in step.
    ExpectRows("JsReceivers", "script This cvl_This\ncode cvl_This entry=4\n    exit.i\n    this\n    ret.v\nend\n", rows);
}

// Constructors whose code returns a value: an object (a plain one, an array,
// a function, the argument) is the result of new; a primitive is ignored and
// the new object is the result.
TEST(JsObjectModelProgram, ConstructorsReturningAnObjectGiveThatObject)
{
    // The order of the script lines matters: Function below refers to them by position, from 0 for
    // RetObject to 8 for RetArgument. Most bodies store k on the new object before they return,
    // which lets a row see whether new gave that object or the returned one. RetObject stores 1 on
    // this and returns an object whose k is 4; @@NewObject@@ takes the value first, then the name,
    // and counts both. RetNothing ends in exit.i and returns no value.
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
    // Each Function pairs the text node runs with the position of the game's script, so both sides
    // of a pair must be changed together.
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
    // F and x are globals filled by a row's setup. A function expression makes a new function each
    // time it is evaluated, so New and InstanceOf can only speak of the same constructor through a
    // stored one; x serves the same end for the identity check on RetArgument.
    const Value f = Global("F"), x = Global("x");
    // A row holds its setup statements, the expression and the expected text. With RetObject, k
    // reads 4 and not 1, and instanceof is false because the returned literal never had F's
    // prototype. With RetNumber the 5 is dropped, so k reads 1 and instanceof is true. RetArgument
    // shows both sides: given x it answers x itself, given 5 it answers the new plain object.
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
    // Getter adds 1 to the global calls each time it runs, so a row can show whether a read or a
    // query ran it. Setter leaves a member named seen on its receiver, which would turn up in the
    // keys of o if anything had run it there.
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
    // The rows share these globals: the first row fills calls, G, S and o, and later rows use them
    // without setting them again. Rows therefore cannot be reordered or taken out singly without
    // moving their setup.
    const Value g = Global("G"), s = Global("S"), o = Global("o"), d = Global("d"), q = Global("q"), m = Global("m");
    // Builds the expression only. Each use in a row asks the runtime for the descriptor afresh,
    // which is why rows that look at several members store it in d first.
    auto descriptor = [](const Value& object, const std::string& name) {
        return Method(kObject, "getOwnPropertyDescriptor", {object, Text(name)});
    };
    // Wrapped in Do so that it can stand among a row's setup statements. The last row calls
    // defineProperty directly, because there the throw is the result being checked.
    auto define = [](const Value& object, const std::string& name, const Value& desc) {
        return Do(Method(kObject, "defineProperty", {object, Text(name), desc}));
    };
    // Tells a member that is missing from one that is present and undefined; reading d.value would
    // give undefined in both cases.
    auto has = [](const Value& object, const std::string& name) { return Method(object, "hasOwnProperty", {Text(name)}); };
    // calls is listed last in Joined, after the reads it has to count. It stays 0 while x is
    // defined and described, and becomes 1 when the fourth row reads o.x. Rows that count again
    // set it back to 0 first. That fourth row also shows that a property with only a setter reads
    // as undefined, and that keys lists x but not y, which was defined without enumerable. The
    // object created from o has no x of its own, so its descriptor is undefined.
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
         "string:true,true,boolean,0"},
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
    // The last two rows set two cases apart. On e.a, which a literal made, a descriptor with only
    // a value changes 1 to 5 and leaves the three attributes true. On e.b, new through
    // defineProperty, configurable was left out and so is false; a descriptor that does name
    // enumerable, with undefined, asks for false where the property has true, and that change is
    // refused with a TypeError.
    ExpectRows("JsAccessorDescriptors", kScripts, rows);
}

// Error.prototype.toString reads "name" and "message" of any object:
// undefined stands for "Error" and the empty text.
TEST(JsObjectModelProgram, ErrorToStringIsGeneric)
{
    // The same function is used on every receiver below; the error types inherit it and have none
    // of their own.
    const Value toString = Member(Member(Global("Error"), "prototype"), "toString");
    // The members of a plain receiver and the text expected for it, without the "string:" that the
    // loop below puts in front.
    struct Case {
        std::vector<std::pair<std::string, Value>> members;
        std::string text;
    };
    // The two members are turned into text and joined with a colon and a space, unless one of them
    // is empty: then the other stands alone, and two empty ones give the empty text. Only
    // undefined is replaced, so null stays "null" and the number 0 becomes "0", which is not
    // empty: "null: 0".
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
    // Reached through TypeError, the function still reads the receiver's name. This object has
    // none, so the text starts with Error and not TypeError.
    rows.push_back({{}, ApplyOn(Member(Member(Global("TypeError"), "prototype"), "toString"), ObjectOf({{"message", Text("x")}}), {}),
                    "string:Error: x"});
    // Nothing here is the object's own: the name RangeError and the empty message both come from
    // the prototype, so an inherited member counts as much as an own one.
    rows.push_back({{}, CallOn(toString, Method(kObject, "create", {Member(Global("RangeError"), "prototype")}), {}),
                    "string:RangeError"});
    // Joining with a text converts the object: valueOf gives back the object itself, so the
    // toString stored on it is called, with the object as this.
    rows.push_back({{Assign("o", ObjectOf({{"name", Text("N")}, {"message", Text("M")}, {"toString", toString}}))},
                    Plus(Text(""), Global("o")), "string:N: M"});
    rows.push_back({{}, Method(New(Global("TypeError"), {Text("m")}), "toString", {}), "string:TypeError: m"});
    // Unlike the methods of Object.prototype above, this one does not convert a primitive
    // receiver: 5, "s" and true throw just as undefined and null do.
    for (const Value& primitive : {kUndefined, kNull, Num("5"), Text("s"), kTrue})
        rows.push_back({{}, CallOn(toString, primitive, {}), "throws TypeError"});
    ExpectRows("JsErrorToString", "", rows);
}

// The prototypes of String, Array, Function, Number and Boolean are objects
// of their own class: the empty text, the empty array, a function that
// returns undefined, 0 and false.
TEST(JsObjectModelProgram, StandardPrototypesAreObjectsOfTheirClass)
{
    // Reports the class of the object itself, which neither instanceof nor a constructor property
    // would show.
    const Value toString = Member(kObjectPrototype, "toString");
    auto prototypeOf = [](const std::string& name) { return Member(Global(name), "prototype"); };
    const Value stringPrototype = prototypeOf("String"), arrayPrototype = prototypeOf("Array");
    const Value functionPrototype = prototypeOf("Function");
    // Where a row has a fourth text, that is node's answer and the third is the game's. The class
    // and the prototype chain are separate matters: isArray is true for Array.prototype, yet it is
    // no instanceof Array, since its own prototype is Object.prototype. The empty items in the
    // joined texts are empty strings: "0,,0" is the length, charAt(0) and indexOf of the empty
    // text. Number.prototype holds 0, so adding 1 gives 1 and toFixed(1) gives 0.0.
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

// isFrozen and isSealed look at every own property, the hidden ones and
// those holding undefined too.
TEST(JsObjectModelProgram, FrozenAndSealedAnswersExamineEveryOwnProperty)
{
    const Value o = Global("o");
    // Defines or changes the one property x. On an object that lacks it, attributes left out
    // become false, so x is not enumerable in any of these rows: the hidden property the answers
    // have to take into account.
    auto define = [&](const Value& attributes) { return Do(Method(kObject, "defineProperty", {o, Text("x"), attributes})); };
    // An object that can still take new properties is neither sealed nor frozen. Without this step
    // the second row would answer false for both and say nothing about x.
    const Value stop = Do(Method(kObject, "preventExtensions", {o}));
    // Gives isFrozen first, then isSealed, so "false,true" means sealed but not frozen.
    auto answers = [&] { return Joined({Method(kObject, "isFrozen", {o}), Method(kObject, "isSealed", {o})}); };
    // Sealed needs every property to be not configurable; frozen needs data properties to be not
    // writable as well. A configurable x fails both, a writable x that is not configurable fails
    // only frozen. In the third row seal leaves a writable, so a must count although it holds
    // undefined. In the last, freeze has to reach both a and the hidden x for two true answers.
    // Each row starts from a new o, so none depends on the one before.
    const std::vector<Row> rows = {
        {{Assign("o", ObjectOf({})), define(ObjectOf({{"value", Num("1")}, {"writable", kTrue}, {"configurable", kTrue}})), stop},
         answers(), "string:false,false"},
        {{Assign("o", ObjectOf({})), define(ObjectOf({{"value", Num("1")}, {"writable", kTrue}})), stop},
         answers(), "string:false,true"},
        {{Assign("o", ObjectOf({{"a", kUndefined}})), Do(Method(kObject, "seal", {o}))}, answers(), "string:false,true"},
        {{Assign("o", ObjectOf({{"a", kUndefined}})), define(ObjectOf({{"value", Num("1")}, {"configurable", kTrue}})),
          Do(Method(kObject, "freeze", {o}))},
         answers(), "string:true,true"},
    };
    ExpectRows("JsFrozenAnswers", "", rows);
}

}  // namespace
