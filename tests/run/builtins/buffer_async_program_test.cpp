// Asynchronous loads and saves in a running game whose buffers are deleted
// before the work runs: a load whose buffer is gone is dropped with status 0
// and leaves the buffer that took over its index as it was; a save writes
// the bytes it took at the call. A save still pending when the game ends is
// written before the process ends.
#include <gtest/gtest.h>

#include <sstream>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class BufferAsyncProgram : public ProgramTest {};

// The value of `key` in async_load, left on the stack.
std::string Loaded(const char* key)
{
    return std::string("    push.s \"") + key + "\"\n    conv.s.v\n    push.v builtin.async_load\n"
           "    call.i ds_map_find_value 2\n";
}

TEST_F(BufferAsyncProgram, ALoadWhoseBufferWasDeletedTouchesNoOtherBuffer)
{
    std::ofstream(dir + "/hundred.bin") << std::string(100, 'h');
    // buffer_fixed 0, buffer_u8 1; the ids are shown in the order: the load
    // into the deleted buffer, the load into a live one, the save
    const std::string create =
        Store("global.x", "buffer_create", {"10", "0", "1"}) +
        ShowCall("buffer_load_async", {"global.x", "\"hundred.bin\"", "0", "-1"}) + Do("buffer_delete", {"global.x"}) +
        Store("global.y", "buffer_create", {"4", "0", "1"}) + Do("buffer_fill", {"global.y", "0", "1", "170", "4"}) +
        Store("global.w", "buffer_create", {"4", "0", "1"}) +
        ShowCall("buffer_load_async", {"global.w", "\"hundred.bin\"", "0", "-1"}) +
        Store("global.z", "buffer_create", {"3", "0", "1"}) + Do("buffer_fill", {"global.z", "0", "1", "122", "3"}) +
        ShowCall("buffer_save_async", {"global.z", "\"kept.bin\"", "0", "3"}) + Do("buffer_delete", {"global.z"}) +
        // the new buffer took the deleted one's index
        Push("global.x") + Push("global.y") + "    set.v.v eq\n    conv.b.v\n" + Show() + "    push.i 0\n    pop.v.i global.events\n";
    // each event shows "id status"; the third also the buffers' sizes and
    // first bytes, and ends the game
    const std::string event =
        Loaded("id") + "    call.i string 1\n    push.s \" \"\n    conv.s.v\n    add.v.v\n" + Loaded("status") +
        "    call.i string 1\n    add.v.v\n" + Show() +
        "    push.v global.events\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.events\n"
        "    push.v global.events\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf wait\n" +
        ShowCall("buffer_get_size", {"global.y"}) + ShowCall("buffer_peek", {"global.y", "0", "1"}) +
        ShowCall("buffer_peek", {"global.y", "3", "1"}) + ShowCall("buffer_get_size", {"global.w"}) +
        ShowCall("buffer_peek", {"global.w", "99", "1"}) + Do("game_end") + "wait:\n";
    WriteGame("header project=Loads version=15 major=2 order=rm_a\n"
              "code Create\n" + create + "    exit.i\nend\n"
              "code SaveLoad\n" + event + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a other 72 SaveLoad\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");

    std::istringstream lines(out);
    std::string deletedLoad, liveLoad, save, sameIndex;
    lines >> deletedLoad >> liveLoad >> save >> sameIndex;
    EXPECT_EQ(sameIndex, "1") << out;
    std::string status[3];
    for (int i = 0; i < 3; ++i) {
        std::string id, s;
        lines >> id >> s;
        for (int k = 0; k < 3; ++k)
            if (id == (k == 0 ? deletedLoad : k == 1 ? liveLoad : save))
                status[k] = s;
    }
    EXPECT_EQ(status[0], "0") << out;
    EXPECT_EQ(status[1], "1") << out;
    EXPECT_EQ(status[2], "1") << out;
    std::string ySize, yFirst, yLast, wSize, wLast;
    lines >> ySize >> yFirst >> yLast >> wSize >> wLast;
    EXPECT_EQ(ySize + " " + yFirst + " " + yLast, "4 170 170") << out;
    EXPECT_EQ(wSize + " " + wLast, "100 104") << out;
    EXPECT_EQ(ReadWholeFile(dir + "/save/Loads/default/kept.bin"), "zzz");
}

struct PendingSaveCase {
    const char* name;
    std::string save;  // lines that queue the save of global.b
    const char* file;  // where it lands in the save folder
};

void PrintTo(const PendingSaveCase& c, std::ostream* os) { *os << c.name; }

class PendingSaveAtTheEnd : public BufferAsyncProgram, public ::testing::WithParamInterface<PendingSaveCase> {};

// The step event queues a save and ends the game: the asynchronous phase
// that would write it never comes, and the end writes it instead.
TEST_P(PendingSaveAtTheEnd, IsWrittenBeforeTheProcessEnds)
{
    const PendingSaveCase& c = GetParam();
    const std::string create = Store("global.b", "buffer_create", {"3", "0", "1"}) +
                               Do("buffer_fill", {"global.b", "0", "1", "122", "3"});
    WriteGame("header project=PendingSave version=15 major=2 order=rm_a\n"
              "code Create\n" + create + "    exit.i\nend\n"
              "code Step\n" + c.save + Do("game_end") + "    exit.i\nend\n"
              "object obj_a\nevent obj_a create 0 Create\nevent obj_a step 0 Step\n"
              "room rm_a\ninstance rm_a obj_a 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(ReadWholeFile(dir + "/save/PendingSave/" + c.file), "zzz");
}

INSTANTIATE_TEST_SUITE_P(
    Table, PendingSaveAtTheEnd,
    ::testing::Values(PendingSaveCase{"alone", Do("buffer_save_async", {"global.b", "\"alone.bin\"", "0", "3"}),
                                      "default/alone.bin"},
                      PendingSaveCase{"in_a_group",
                                      Do("buffer_async_group_begin", {"\"slot\""}) +
                                          Do("buffer_save_async", {"global.b", "\"one.bin\"", "0", "3"}) +
                                          Do("buffer_async_group_end"),
                                      "slot/one.bin"}),
    [](const ::testing::TestParamInfo<PendingSaveCase>& i) { return std::string(i.param.name); });

}  // namespace
