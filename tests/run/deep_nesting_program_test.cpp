// Games that nest arrays and maps hundreds of thousands deep: turning them
// into text, freeing them (during the game and at its end) and destroying
// maps never exhaust the native stack; writes whose readers would refuse
// such depth, and copies past a stated depth, are refused with an error
// report instead.
#include <gtest/gtest.h>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// global.i from 0 while below `depth`, running `body` each time.
std::string Repeat(int depth, const std::string& label, const std::string& body)
{
    return "    push.i 0\n    conv.i.v\n    pop.v.v global.i\n" + label + ":\n" + body +
           "    push.v global.i\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.i\n"
           "    push.v global.i\n    push.i " + std::to_string(depth) + "\n    conv.i.v\n    set.v.v lt\n    bt " + label +
           "\n";
}

// global.a := 0, then `depth` times: global.b := 0, global.b[0] := global.a,
// global.a := global.b.
std::string NestArrays(int depth)
{
    return "    push.i 0\n    conv.i.v\n    pop.v.v global.a\n" +
           Repeat(depth, "nest", "    push.i 0\n    conv.i.v\n    pop.v.v global.b\n"
                                 "    push.v global.a\n    push.i 0\n    pop.v.v global.b[]\n"
                                 "    push.v global.b\n    pop.v.v global.a\n");
}

// global.m := a new map, then `depth` times a new map holding the last one
// under "k" as a nested map.
std::string NestMaps(int depth)
{
    return "    call.i ds_map_create 0\n    pop.v.v global.m\n" +
           Repeat(depth, "nest",
                  "    call.i ds_map_create 0\n    pop.v.v global.n\n"
                  "    push.v global.m\n    push.s \"k\"\n    conv.s.v\n    push.v global.n\n"
                  "    call.i ds_map_add_map 3\n    popz.v\n"
                  "    push.v global.n\n    pop.v.v global.m\n");
}

struct DeepCase {
    const char* name;
    std::string body;
    const char* out;          // what the game shows, without its error reports
    const char* report;       // text its error report holds, or nullptr
};

void PrintTo(const DeepCase& c, std::ostream* os) { *os << c.name; }

class DeepNesting : public ProgramTest, public ::testing::WithParamInterface<DeepCase> {};

TEST_P(DeepNesting, TheGameGoesOnAndEndsNormally)
{
    WriteGame(RoomCodeGame("Deep", GetParam().body + ShowCall("string_length", {"\"ends\""})));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt").substr(0, 2000);
    EXPECT_EQ(WithoutErrorReports(out), std::string(GetParam().out) + "4\n") << out.substr(0, 2000);
    if (GetParam().report != nullptr) {
        EXPECT_NE(out.find(GetParam().report), std::string::npos) << out.substr(0, 2000);
    }
}

const int kArrayDepth = 200000;
const int kMapDepth = 100000;

INSTANTIATE_TEST_SUITE_P(
    Table, DeepNesting,
    ::testing::Values(
        // each level writes "{ { " and " },  }" around the level inside it
        DeepCase{"array_text", NestArrays(kArrayDepth) + "    push.v global.a\n    call.i string 1\n    call.i string_length 1\n" + Show(),
                 "2000001\n", nullptr},
        DeepCase{"array_freed", NestArrays(kArrayDepth) + "    push.i 0\n    conv.i.v\n    pop.v.v global.a\n" +
                                    ShowCall("string_length", {"\"freed\""}),
                 "5\n", nullptr},
        DeepCase{"array_left_at_the_end", NestArrays(kArrayDepth), "", nullptr},
        DeepCase{"array_saved", NestArrays(kArrayDepth) + ShowCall("game_save", {"\"deep.sav\""}), "0\n",
                 "arrays nested deeper than 1000 levels cannot be saved"},
        DeepCase{"array_in_list_written",
                 NestArrays(kArrayDepth) + "    call.i ds_list_create 0\n    pop.v.v global.l\n"
                                           "    push.v global.a\n    push.v global.l\n    call.i ds_list_add 2\n    popz.v\n"
                                           "    push.v global.l\n    call.i ds_list_write 1\n    call.i string_length 1\n" +
                     Show(),
                 "0\n", "Arrays nested deeper than 64 levels cannot be written"},
        DeepCase{"maps_destroyed", NestMaps(kMapDepth) + "    push.v global.m\n    call.i ds_map_destroy 1\n    popz.v\n" +
                                       "    push.v global.m\n    push.i 1\n    conv.i.v\n    call.i ds_exists 2\n" + Show(),
                 "0\n", nullptr},
        DeepCase{"maps_left_at_the_end", NestMaps(kMapDepth), "", nullptr},
        DeepCase{"maps_json_encoded",
                 NestMaps(kMapDepth) + "    push.v global.m\n    call.i json_encode 1\n    call.i string_length 1\n" + Show() +
                     Do("ds_map_secure_save", {"global.m", "\"deep.dat\""}) +
                     ShowCall("file_exists", {"\"deep.dat\""}),
                 "0\n0\n", "Containers nested deeper than 10000 levels cannot be written as JSON"},
        // the copy stops at a stated depth: the deepest copied map holds the
        // source's next map by plain id
        DeepCase{"maps_copied",
                 NestMaps(kMapDepth) + "    call.i ds_map_create 0\n    pop.v.v global.c\n"
                                       "    push.v global.m\n    push.v global.c\n    call.i ds_map_copy 2\n    popz.v\n" +
                     ShowCall("string_length", {"\"copied\""}),
                 "6\n", "Containers nested deeper than 1000 levels are not copied"}),
    [](const ::testing::TestParamInfo<DeepCase>& info) { return std::string(info.param.name); });

}  // namespace
