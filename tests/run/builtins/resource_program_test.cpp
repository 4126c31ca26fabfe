// Resource built-ins in a running game: queries and edits of the package's
// objects, paths, timelines, rooms and scripts, the answers for missing
// resources, the messages of refused requests and asset lookup by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

// One call and the line it must print. Cases in a list share one game run, so an edit made by one
// is seen by the cases after it.
struct Case {
    std::string fn;
    // Written as script source: a string argument carries its own quotes, as in "\"obj_c\"", while
    // a number stands bare.
    std::vector<std::string> args;
    // Compared as text and given without a line break, which RunCases adds, so a number must be
    // spelled the way the game shows it.
    std::string expected;  // the shown result
};

// The package's resources: two paths, a timeline, three objects in a parent
// chain, two rooms, a script returning its argument count, a constant.
const char* kResources =
    "constant MY_CONST 42\n"
    "code ScrCount\n"
    "    push.v builtin.argument_count\n"
    "    ret.v\n"
    "end\n"
    "script scr_count ScrCount\n"
    "path pth_a closed=0 0 0 100 100 0 100 100 50 50\n"
    "path pth_b closed=1 10 10 100 20 20 100\n"
    "timeline tl_a\n"
    "object obj_a depth=5 solid=1\n"
    "object obj_b parent=obj_a\n"
    "object obj_c parent=obj_b visible=0\n"
    "room rm_b caption=\"Second\"\n";

// Builds one game from a list of cases, runs it without a window and compares what it showed.
// Error reports are cut out before comparing, so a case may expect a refused request's answer
// while the test looks for its message through Everything().
class ResourceProgram : public ProgramTest {
protected:
    // Runs every case in order in room rm_a's creation code and compares
    // the shown results line by line.
    void RunCases(const std::vector<Case>& cases, const std::string& before = "")
    {
        std::string body = before;
        std::string expected;
        for (const Case& c : cases) {
            // Body and expected text grow in the same loop, so line n of the output belongs to
            // case n.
            body += ShowCall(c.fn, c.args);
            expected += c.expected + "\n";
        }
        // The resources follow the text from RoomCodeGame, whose room rm_a comes first; that makes
        // rm_b room 1, the index the room cases use.
        WriteGame(RoomCodeGame("Resources", body) + kResources);
        // Refused requests must leave the exit code at 0. A fatal assertion here returns from
        // RunCases only, so the checks a test makes after the call still run.
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        // One comparison covers the whole output, so a line too many or too few fails as well as a
        // wrong value.
        EXPECT_EQ(Results(), expected);
    }
    // The shown results, without the blocks of reported errors (from an
    // "ERROR!!!" line to the closing line of '#' and the blank line after it).
    std::string Results() const { return WithoutErrorReports(out); }
    // Everything the run wrote, for the messages.
    std::string Everything() const
    {
        // Joins the captured output with both files, so a message is found whichever of them it
        // went to.
        return out + ReadWholeFile(dir + "/stdout.txt") + ReadWholeFile(dir + "/stderr.txt");
    }
};

// Indices count from 0 within each kind, in the order kResources declares them: obj_b is object 1
// and pth_b is path 1. The package declares no sprites, backgrounds, fonts or sounds, so even
// index 0 is missing there.
TEST_F(ResourceProgram, NamesAndExistenceForEveryKind)
{
    RunCases({
        {"object_get_name", {"1"}, "obj_b"},
        {"object_name", {"99"}, "<undefined>"},
        {"object_exists", {"2"}, "1"},
        {"object_exists", {"-1"}, "0"},
        {"path_get_name", {"1"}, "pth_b"},
        {"path_exists", {"7"}, "0"},
        {"timeline_name", {"0"}, "tl_a"},
        {"timeline_exists", {"1"}, "0"},
        {"room_get_name", {"1"}, "rm_b"},
        {"room_exists", {"5"}, "0"},
        {"script_get_name", {"0"}, "scr_count"},
        {"script_exists", {"3"}, "0"},
        {"sprite_get_name", {"0"}, "<undefined>"},
        {"sprite_exists", {"0"}, "0"},
        {"background_name", {"0"}, "<undefined>"},
        {"font_get_name", {"-1"}, "<undefined>"},
        {"sound_exists", {"0"}, "0"},
    });
}

// An index is unique only within its kind: tl_a and scr_count both give 0, and the type (8 and 6)
// tells them apart. A constant gives its value, 42, but type -1, the same type as an unknown name.
TEST_F(ResourceProgram, AssetLookupOverEveryKind)
{
    RunCases({
        {"asset_get_index", {"\"obj_c\""}, "2"},
        {"asset_get_type", {"\"obj_c\""}, "0"},
        {"asset_get_index", {"\"pth_b\""}, "1"},
        {"asset_get_type", {"\"pth_b\""}, "5"},
        {"asset_get_index", {"\"tl_a\""}, "0"},
        {"asset_get_type", {"\"tl_a\""}, "8"},
        {"asset_get_index", {"\"scr_count\""}, "0"},
        {"asset_get_type", {"\"scr_count\""}, "6"},
        {"asset_get_index", {"\"rm_b\""}, "1"},
        {"asset_get_type", {"\"rm_b\""}, "3"},
        {"asset_get_index", {"\"MY_CONST\""}, "42"},
        {"asset_get_type", {"\"MY_CONST\""}, "-1"},
        {"asset_get_index", {"\"nothing_here\""}, "-1"},
        {"asset_get_type", {"\"nothing_here\""}, "-1"},
    });
}

// The answer for a missing resource belongs to each function and follows no common rule:
// sprite_delete gives -1 but background_delete 0, room_duplicate -1 but path_duplicate 0. Changing
// one to match its neighbour breaks this table.
TEST_F(ResourceProgram, MissingResourcesAnswerTheirValues)
{
    RunCases({
        {"sprite_get_width", {"3"}, "-1"},
        {"sprite_get_number", {"-1"}, "-1"},
        {"sprite_delete", {"3"}, "-1"},
        {"sprite_duplicate", {"3"}, "-1"},
        {"sprite_replace", {"0", "\"x.png\"", "1", "0", "0", "0", "0", "0"}, "-1"},
        {"sprite_prefetch", {"3"}, "0"},
        {"background_get_width", {"3"}, "-1"},
        {"background_delete", {"3"}, "0"},
        {"background_duplicate", {"3"}, "-1"},
        {"background_prefetch", {"3"}, "0"},
        {"font_get_size", {"3"}, "0"},
        {"font_get_first", {"3"}, "-1"},
        {"font_add_sprite", {"3", "32", "1", "0"}, "-1"},
        {"font_replace_sprite", {"0", "3", "32", "1", "0"}, "0"},
        {"sound_get_kind", {"3"}, "-1"},
        {"sound_get_preload", {"3"}, "0"},
        {"path_get_length", {"9"}, "-1"},
        {"path_get_closed", {"9"}, "0"},
        {"path_duplicate", {"9"}, "0"},
        {"path_delete", {"9"}, "0"},
        {"timeline_size", {"9"}, "-1"},
        {"timeline_max_moment", {"9"}, "-1"},
        {"object_get_solid", {"9"}, "0"},
        {"object_get_depth", {"9"}, "-1"},
        {"object_delete", {"9"}, "0"},
        {"room_duplicate", {"9"}, "-1"},
        {"room_instance_add", {"9", "0", "0", "0"}, "-1"},
        {"sprite_add_sprite", {"0"}, "-1"},
        {"sprite_set_cache_size", {"0", "1"}, "0"},
    });
    std::string all = Everything();
    // Looks for presence only, so neither the order of the reports nor their number matters.
    for (const char* message : {"Trying to delete non-existing background.", "Trying to duplicate non-existing path.",
                                "Trying to create font from non-existing sprite.", "Trying to delete non-existing object.", "Trying to replace font from non-existing sprite.",
                                "Trying to replace non-existing font."})
        EXPECT_NE(all.find(message), std::string::npos) << message;
}

// The order of cases matters, as each edit changes later answers. pth_a runs 100 across and then
// 50 down, so its length is 150, and halfway along, at 75, x is 75. A precision of 20 reads back
// as 8, and a kind of -1 as 0. The added path 2 takes both points of pth_b, and the shift by 5
// moves its first x from 10 to 15.
TEST_F(ResourceProgram, PathQueriesAndEdits)
{
    RunCases({
        {"path_get_number", {"0"}, "3"},
        {"path_get_closed", {"1"}, "1"},
        {"path_get_point_x", {"0", "1"}, "100"},
        {"path_get_point_x", {"0", "5"}, "0"},
        {"path_get_point_speed", {"0", "5"}, "1"},
        {"path_get_length", {"0"}, "150"},
        {"path_get_x", {"0", "0.5"}, "75"},
        {"path_add_point", {"0", "0", "100", "100"}, "0"},
        {"path_get_number", {"0"}, "4"},
        {"path_set_kind", {"0", "-1"}, "0"},
        {"path_get_kind", {"0"}, "0"},
        {"path_set_precision", {"0", "20"}, "0"},
        {"path_get_precision", {"0"}, "8"},
        {"path_add", {}, "2"},
        {"path_get_name", {"2"}, "__newpath2"},
        {"path_get_x", {"2", "0.5"}, "0"},
        {"path_get_speed", {"2", "0.5"}, "100"},
        {"path_append", {"2", "1"}, "0"},
        {"path_get_number", {"2"}, "2"},
        {"path_shift", {"2", "5", "0"}, "0"},
        {"path_get_point_x", {"2", "0"}, "15"},
        {"path_duplicate", {"1"}, "3"},
        {"path_get_number", {"3"}, "2"},
        {"path_delete", {"3"}, "1"},
        {"path_exists", {"3"}, "0"},
    });
}

// Size counts distinct moments, not added scripts: two additions at 10 and one at 4 give 2. The
// maximum is the highest moment, not the latest added, so it is 10 until that moment is cleared
// and then 4.
TEST_F(ResourceProgram, TimelineMoments)
{
    RunCases({
        {"timeline_size", {"0"}, "0"},
        {"timeline_max_moment", {"0"}, "0"},
        {"timeline_moment_add_script", {"0", "10", "0"}, "0"},
        {"timeline_moment_add_script", {"0", "10", "0"}, "0"},
        {"timeline_moment_add_script", {"0", "4", "0"}, "0"},
        {"timeline_size", {"0"}, "2"},
        {"timeline_max_moment", {"0"}, "10"},
        {"timeline_moment_clear", {"0", "10"}, "0"},
        {"timeline_max_moment", {"0"}, "4"},
        {"timeline_clear", {"0"}, "0"},
        {"timeline_size", {"0"}, "0"},
        {"timeline_add", {}, "1"},
        {"timeline_get_name", {"1"}, "__newtimeline1"},
        {"timeline_delete", {"1"}, "1"},
        {"timeline_exists", {"1"}, "0"},
    });
}

// Deleting a timeline moves every later one down one index, with its name
// and moments; the number of slots stays, so the next one added comes after.
TEST_F(ResourceProgram, TimelineDeleteMovesLaterTimelinesDown)
{
    // The generated names keep the number they were made with: after timeline 0 is deleted,
    // __newtimeline2 sits at index 1 with its moment at 5. The last addition still gets 3,
    // although index 2 is vacant.
    RunCases({
        {"timeline_add", {}, "1"},
        {"timeline_add", {}, "2"},
        {"timeline_moment_add_script", {"2", "5", "0"}, "0"},
        {"timeline_delete", {"0"}, "1"},
        {"timeline_get_name", {"0"}, "__newtimeline1"},
        {"timeline_get_name", {"1"}, "__newtimeline2"},
        {"timeline_size", {"1"}, "1"},
        {"timeline_max_moment", {"1"}, "5"},
        {"timeline_exists", {"2"}, "0"},
        {"asset_get_index", {"\"__newtimeline2\""}, "1"},
        {"timeline_add", {}, "3"},
    });
}

// obj_c reaches obj_a through obj_b, so object 0 is an ancestor of 2, but an object is not its own
// ancestor. Making obj_c the parent of obj_a would close that chain, so obj_a's parent stays -1.
// Once obj_c has parent -1, -1 itself counts as its ancestor. A solid value of 0.7 reads back as
// 1; cutting it to a whole number would give 0.
TEST_F(ResourceProgram, ObjectsAndTheParentRelation)
{
    RunCases({
        {"object_get_depth", {"0"}, "5"},
        {"object_get_solid", {"0"}, "1"},
        {"object_get_visible", {"2"}, "0"},
        {"object_get_parent", {"2"}, "1"},
        {"object_is_ancestor", {"2", "0"}, "1"},
        {"object_is_ancestor", {"0", "0"}, "0"},
        {"object_set_parent", {"0", "2"}, "0"},
        {"object_get_parent", {"0"}, "-1"},
        {"object_set_parent", {"0", "999"}, "0"},
        {"object_set_parent", {"0", "0"}, "0"},
        {"object_set_solid", {"0", "0.7"}, "0"},
        {"object_get_solid", {"0"}, "1"},
        {"object_set_visible", {"2", "1"}, "0"},
        {"object_get_visible", {"2"}, "1"},
        {"object_set_depth", {"1", "-7"}, "0"},
        {"object_get_depth", {"1"}, "-7"},
        {"object_set_parent", {"2", "-1"}, "0"},
        {"object_is_ancestor", {"2", "-1"}, "1"},
        {"object_add", {}, "3"},
        {"object_get_name", {"3"}, "__newobject3"},
        {"object_delete", {"3"}, "1"},
        {"object_exists", {"3"}, "0"},
    });
    // object_set_parent shows 0 whether it accepts or refuses, so the reports are needed to tell
    // the refusals.
    std::string all = Everything();
    EXPECT_NE(all.find("Creating a cycle in the parent relation."), std::string::npos);
    EXPECT_NE(all.find("Setting a non-existing parent."), std::string::npos);
}

// The edits go to room 1 while the game runs in room 0. With no backgrounds in the package,
// room_tile_add gives -1 for the existing room 1 as well as for the missing room 9. New rooms take
// the next index: room_add gets 2, then the duplicate 3.
TEST_F(ResourceProgram, RoomTemplatesTakeEditsAndRecords)
{
    RunCases({
        {"room_set_width", {"1", "321"}, "0"},
        {"room_instance_add", {"1", "10.9", "4", "0"}, "100001"},
        {"room_tile_add", {"1", "0", "0", "0", "8", "8", "0", "0", "0"}, "-1"},
        {"room_tile_add", {"9", "0", "0", "0", "8", "8", "0", "0", "0"}, "-1"},
        {"room_add", {}, "2"},
        {"room_get_name", {"2"}, "__newroom2"},
        {"room_duplicate", {"1"}, "3"},
        {"room_exists", {"3"}, "1"},
    });
    EXPECT_NE(Everything().find("Background does not exist."), std::string::npos);
}

// scr_count returns its argument count, so {"0", "1", "2"} gives 2: the leading script index is
// not passed on.
TEST_F(ResourceProgram, ScriptExecutePassesItsArguments)
{
    RunCases({
        {"script_execute", {"0", "1", "2"}, "2"},
        {"script_execute", {"0"}, "0"},
        {"script_execute", {"-1", "5"}, "0"},
        {"script_execute", {"0", "1"}, "1"},
    });
    // A missing script answers 0, just like scr_count called without arguments, so only this
    // message separates the two.
    EXPECT_NE(Everything().find("Trying to execute non-existing script."), std::string::npos);
}

}  // namespace
