// Variables by name in whole games: the name built-ins reach built-in
// variables through their accessors, and names made at run time keep their
// own values beside the package's variables, in the slot layout (version
// 15) and in the older layout with one name list (version 14).
#include <gtest/gtest.h>

#include "program_test_util.h"
#include "script_lines.h"

namespace {

using script_lines::Do;
using script_lines::Show;
using script_lines::ShowCall;
using script_lines::ShowVar;

class VariableNamesProgram : public ProgramTest {
protected:
    // A game whose one instance (at 10, 20) runs `create`; the room's code
    // then ends the headless run.
    int Run(int version, const std::string& create, const std::string& locals = "")
    {
        WriteGame("header project=VarNames version=" + std::to_string(version) + " major=2 order=rm_a\n"
                  "code Create" + locals + "\n" + create + "    exit.i\nend\n"
                  "code RoomCode\n    exit.i\nend\n"
                  "object obj_a\nevent obj_a create 0 Create\n"
                  "room rm_a code=RoomCode\ninstance rm_a obj_a 10 20\n");
        return RunHeadless();
    }
};

TEST_F(VariableNamesProgram, NameBuiltinsReachBuiltinVariables)
{
    // score = 7 in code, then read by name; set by name, then read in code;
    // the same for the instance's x and hspeed through the local forms. In
    // the global forms an instance variable has no instance: it reads as
    // undefined, does not exist, and a store leaves the instance alone.
    const std::string create = "    push.d 7\n    pop.v.d builtin.score\n" +
                               ShowCall("variable_global_get", {"\"score\""}) +
                               ShowCall("variable_global_exists", {"\"score\""}) +
                               Do("variable_global_set", {"\"score\"", "9"}) + ShowVar("builtin.score") +
                               Do("variable_global_array_set", {"\"lives\"", "0", "4"}) + ShowVar("builtin.lives") +
                               ShowCall("variable_global_array_get", {"\"lives\"", "0"}) +
                               ShowCall("variable_local_get", {"\"x\""}) +
                               ShowCall("variable_local_exists", {"\"hspeed\""}) +
                               Do("variable_local_set", {"\"hspeed\"", "3"}) + ShowVar("builtin.hspeed") +
                               "    push.d 15\n    pop.v.d builtin.x\n" +
                               ShowCall("variable_local_get", {"\"x\""}) +
                               Do("variable_local_array_set", {"\"y\"", "0", "25"}) + ShowVar("builtin.y") +
                               ShowCall("variable_global_get", {"\"x\""}) +
                               ShowCall("variable_global_exists", {"\"x\""}) +
                               Do("variable_global_set", {"\"x\"", "50"}) + ShowVar("builtin.x") +
                               ShowCall("variable_global_get", {"\"x\""});
    for (int version : {15, 14}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Run(version, create), 0) << out;
        EXPECT_EQ(out, "7\n1\n9\n4\n4\n"
                       "10\n1\n3\n15\n25\n"
                       "undefined\n0\n15\nundefined\n");
    }
}

// local.i < n, to `done` when not.
std::string While(const std::string& n, const std::string& done)
{
    return "    push.v local.i\n    push.d " + n + "\n    set.d.v lt\n    bf " + done + "\n";
}

// local.i += 1, then back to `top`.
std::string Next(const std::string& top)
{
    return "    push.v local.i\n    push.d 1\n    add.d.v\n    pop.v.v local.i\n    b " + top + "\n";
}

// PREFIX + string(local.i), left on the stack.
std::string NameOfI(const std::string& prefix)
{
    return "    push.s \"" + prefix + "\"\n    conv.s.v\n    push.v local.i\n    call.i string 1\n    add.v.v\n";
}

TEST_F(VariableNamesProgram, ManyNamesMadeAtRunTimeKeepTheirOwnVariables)
{
    // 3,000 globals v0.. (value i) and instance variables v0.. (value 3i)
    // made by name; the package's own code names global.v7, self.v9,
    // global.a and self.b, which the names must find rather than make anew.
    const std::string create =
        "    push.d 1\n    pop.v.d global.a\n    push.d 2\n    pop.v.d self.b\n"
        "    push.d 0\n    pop.v.d local.i\nmake:\n" + While("3000", "made") +
        "    push.v local.i\n" + NameOfI("v") + "    call.i variable_global_set 2\n    popz.v\n"
        "    push.v local.i\n    push.d 3\n    mul.d.v\n" + NameOfI("v") +
        "    call.i variable_local_set 2\n    popz.v\n" + Next("make") +
        "made:\n    push.d 0\n    pop.v.d local.i\n    push.d 0\n    pop.v.d local.g\n    push.d 0\n    pop.v.d local.s\n"
        "sum:\n" + While("3000", "summed") +
        "    push.v local.g\n" + NameOfI("v") + "    call.i variable_global_get 1\n    add.v.v\n    pop.v.v local.g\n"
        "    push.v local.s\n" + NameOfI("v") + "    call.i variable_local_get 1\n    add.v.v\n    pop.v.v local.s\n" +
        Next("sum") + "summed:\n" + ShowVar("local.g") + ShowVar("local.s") + ShowVar("global.v7") +
        ShowVar("self.v9") + ShowCall("variable_global_get", {"\"v2999\""}) +
        ShowCall("variable_local_get", {"\"v1500\""}) + ShowCall("variable_global_exists", {"\"v2999\""}) +
        ShowCall("variable_global_exists", {"\"v3000\""}) + ShowCall("variable_local_exists", {"\"v0\""}) +
        ShowCall("variable_local_exists", {"\"w0\""}) + ShowCall("variable_global_get", {"\"a\""}) +
        ShowCall("variable_local_get", {"\"b\""}) + Do("variable_global_set", {"\"a\"", "5"}) +
        Do("variable_local_set", {"\"b\"", "6"}) + ShowVar("global.a") + ShowVar("self.b");
    for (int version : {15, 14}) {
        SCOPED_TRACE(version);
        EXPECT_EQ(Run(version, create, " locals=3"), 0) << out;
        EXPECT_EQ(out, "4498500\n13495500\n7\n27\n2999\n4500\n1\n0\n1\n0\n1\n2\n5\n6\n");
    }
}

}  // namespace
