// The window's caption is the package's display name; a package without
// one has an empty caption (its project name is not shown).
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::ShowCall;

class WindowCaption : public ProgramTest {};

TEST_F(WindowCaption, IsTheDisplayNameOrEmpty)
{
    const std::string code = "code R\n" + ShowCall("window_get_caption") + Do("game_end") + "    exit.i\nend\nroom rm_a code=R\n";
    struct Case {
        const char* header;
        const char* caption;
    } cases[] = {{"header project=Proj display=Shown version=15 major=2", "Shown\n"},
                 {"header project=Proj version=15 major=2", "\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        WriteGame(std::string(c.header) + "\n" + code);
        ASSERT_EQ(RunWindowed(), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.caption);
    }
}

}  // namespace
