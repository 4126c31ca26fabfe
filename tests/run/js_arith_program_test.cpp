// Arithmetic on two double items in JavaScript-mode games: the JavaScript
// forms leave one value in place of their operands, whatever the
// interpreter's fast forms do for the plain ones, and what lay beneath the
// operands stays where it was.
#include <gtest/gtest.h>

#include <string>

#include "js_program_util.h"

namespace {

TEST(JsArithProgram, JavaScriptFormsOnTwoDoublesPushOneValue)
{
    struct Case {
        const char* operation;
        const char* result;   // lines the game shows: the result, then "kept"
    };
    // 7.5 op 2; `sub` with mode 2 is the typed form, which leaves a double
    // (converted to a value before it is shown).
    const Case cases[] = {
        {"add.d.d js", "9.50"}, {"add.d.d js2", "9.50"}, {"sub.d.d js", "5.50"},
        {"mul.d.d js", "15"},   {"div.d.d js", "3.75"},  {"mod.d.d js", "1.50"},
        {"sub.d.d js2\n    conv.d.v", "5.50"},
    };
    std::string code;
    for (const Case& c : cases)
        code += std::string("    str kept\n    push.d 7.5\n    push.d 2\n    ") + c.operation + "\n    show\n    show\n";
    jsprog::Run r = jsprog::BuildAndRun("header project=JsDoubles version=15 major=1 order=rm js=1\n"
                                        "code RoomCode\n" + code + "    exit.i\nend\nroom rm code=RoomCode\n");
    std::string want;
    for (const Case& c : cases)
        want += std::string(c.result) + "\nkept\n";
    EXPECT_EQ(r.status, 0) << r.all;
    EXPECT_EQ(r.output, want) << r.all;
}

}  // namespace
