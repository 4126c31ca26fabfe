// Packages of every header format version load and run: each version places
// the room order at its own offset (at 36 below version 8, over the fields
// that later versions keep there), and a one-room order is as valid as any.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::ShowCall;
using script_lines::ShowVar;

class HeaderVersions : public ProgramTest {};

TEST_F(HeaderVersions, EveryVersionRunsItsFirstRoom)
{
    // The second room of the order runs first; its instance shows it was made.
    for (int v = 1; v <= 15; ++v) {
        for (const char* order : {"rm_b", "rm_b,rm_a"}) {
            SCOPED_TRACE("version " + std::to_string(v) + ", order " + order);
            WriteGame("header project=Versions version=" + std::to_string(v) + " order=" + order +
                      "\ncode C\n" + ShowVar("builtin.room") + "    exit.i\nend\ncode R\n" +
                      ShowCall("instance_number", {"0"}) + "    exit.i\nend\nobject obj\nevent obj create 0 C\n"
                      "room rm_a\nroom rm_b code=R\ninstance rm_b obj 0 0\n");
            ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
            EXPECT_EQ(out, "1\n1\n");
        }
    }
}

}  // namespace
