// The kind of error a catch block sees in a JavaScript-mode game, tested the
// way scripts test it (e instanceof TypeError, e instanceof ReferenceError),
// with the game's own message: calls of values that are not functions, and
// member reads, named and computed, of undefined, null and names never
// declared. node --jitless runs the same text for the kinds (its messages
// are its own).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "js_expression_util.h"

namespace {

using namespace jsexpr;

struct ErrorRow {
    Value expression;
    std::string kinds;    // "TypeError,ReferenceError" as instanceof answers them, or "none"
    std::string message;  // the game's e.message (none for "none")
};

// Each row evaluates its expression in a try block; the catch prints
// "N|<instanceof TypeError>,<instanceof ReferenceError>|<message>" (node
// prints the line without the message), a row that throws nothing "N|none".
void ExpectErrorKinds(const std::string& project, const std::vector<ErrorRow>& rows)
{
    const Value e = Global("e");
    std::string code, js, expected, node;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string n = std::to_string(i);
        const Value kinds = Plus(Plus(Plus(Text(n + "|"), InstanceOf(e, Global("TypeError"))), Text(",")),
                                 InstanceOf(e, Global("ReferenceError")));
        const Value shown = Plus(Plus(kinds, Text("|")), Member(e, "message"));
        code += "    try c" + n + " -1\n" + rows[i].expression.code + "    popz.v\n    endtry\n    print \"" + n +
                "|none\"\n    b d" + n + "\nc" + n + ":\n    catch\n    pop.v.v global.e\n" + shown.code +
                "    show\nd" + n + ":\n";
        js += "try { " + rows[i].expression.js + "; console.log(\"" + n + "|none\"); } catch (e) { console.log(" +
              kinds.js + "); }\n";
        expected += n + "|" + rows[i].kinds + (rows[i].message.empty() ? "" : "|" + rows[i].message) + "\n";
        node += n + "|" + rows[i].kinds + "\n";
    }
    jsprog::Run r = jsprog::BuildAndRun("header project=" + project + " version=15 major=1 order=rm js=1\ncode RoomCode\n" +
                                        code + "    exit.i\nend\nroom rm code=RoomCode\n");
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, expected) << r.all;
    if (CommandOutput("command -v node").find("node") == std::string::npos)
        return;
    std::string path = TestScratchPath(project + ".js");
    std::ofstream(path) << js;
    EXPECT_EQ(CommandOutput("node --jitless '" + path + "'"), node) << js;
    std::remove(path.c_str());
}

const char* const kType = "true,false";
const char* const kReference = "false,true";

// A callee that is not a function is a TypeError; one never declared (an
// unset value) a ReferenceError.
TEST(JsErrorKindProgram, CallingWhatIsNotAFunctionThrowsTypeErrorAndAnUndeclaredNameReferenceError)
{
    ExpectErrorKinds("JsCallKinds", {
        {Call(Num("5"), {}), kType, "Invalid callv target #2"},
        {Call(kUndefined, {}), kType, "Invalid callv target #2"},
        {Call(kNull, {}), kType, "Invalid callv target #2"},
        {Call(Text("f"), {}), kType, "Invalid callv target #2"},
        {Method(ObjectOf({}), "nope", {}), kType, "Invalid callv target #2"},
        {Call(Global("nowhere"), {Num("1")}), kReference, "Invalid callv target"},
        // a function value is still called
        {Call(Member(Global("Math"), "floor"), {Num("1.5")}), "none", ""},
    });
}

// A member read of undefined throws the "cannot be resolved." text as a
// TypeError, of a name never declared as a ReferenceError; null fails the
// conversion to an object (TypeError), computed reads alike. Primitives are
// read through their wrapper objects.
TEST(JsErrorKindProgram, MemberReadsOfUndefinedAndNullThrowTypeErrorAndOfAnUndeclaredNameReferenceError)
{
    ExpectErrorKinds("JsMemberKinds", {
        {Member(kUndefined, "x"), kType, "Variable <unknown_object>.x(100000, -2147483648) cannot be resolved."},
        {Member(kNull, "x"), kType, "unable to convert to object"},
        {Member(Global("nowhere"), "x"), kReference, "Variable <unknown_object>.x(100000, -2147483648) cannot be resolved."},
        {At(kNull, Text("z")), kType, "unable to convert to object"},
        {At(kUndefined, Text("z")), kType,
         "Variable <unknown_object>.<unknown variable>(100000, -2147483648) cannot be resolved."},
        {At(Global("nowhere"), Text("z")), kReference,
         "Variable <unknown_object>.<unknown variable>(100000, -2147483648) cannot be resolved."},
        {Member(Member(ObjectOf({}), "nope"), "x"), kType,
         "Variable <unknown_object>.x(100000, -2147483648) cannot be resolved."},
        {Member(Num("5"), "x"), "none", ""},
        {At(Text("ab"), Num("1")), "none", ""},
    });
}

}  // namespace
