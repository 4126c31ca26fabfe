// The "-memlog" allocation log of a running game: room switches as events,
// the script call stack of allocations made while code runs, the chunk
// whose reading made an allocation, the reading of the package itself, and
// a run that ends at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "program_test_util.h"

namespace {

struct LogRecord {
    std::string tag;
    std::string payload;
    int32_t Int32(size_t at) const
    {
        int32_t v = 0;
        std::memcpy(&v, payload.data() + at, 4);
        return v;
    }
};

std::vector<LogRecord> ReadLog(const std::string& bytes)
{
    std::vector<LogRecord> records;
    for (size_t at = 0; at + 8 <= bytes.size();) {
        uint32_t length = 0;
        std::memcpy(&length, bytes.data() + at + 4, 4);
        if (at + 8 + length > bytes.size())
            break;
        records.push_back({bytes.substr(at, 4), bytes.substr(at + 8, length)});
        at += 8 + length;
    }
    return records;
}

class AllocLogProgram : public ProgramTest {
protected:
    void Run(const std::string& source, int exitCode = 0)
    {
        WriteGame(source);
        ASSERT_EQ(RunHeadless("", "-memlog mem.log -debugoutput dbg.txt"), exitCode) << ReadWholeFile(dir + "/stderr.txt");
        records = ReadLog(ReadWholeFile(dir + "/mem.log"));
        names.clear();
        for (const LogRecord& r : records)
            if (r.tag == "NAME")
                names.push_back(r.payload);
    }
    std::string Name(int32_t id) const { return id >= 0 && id < static_cast<int32_t>(names.size()) ? names[id] : "-"; }
    // Context and call stack (code name, line) of an ALLC record.
    std::pair<std::string, std::vector<std::pair<std::string, int32_t>>> Allocation(const LogRecord& r) const
    {
        std::vector<std::pair<std::string, int32_t>> stack;
        for (int32_t i = 0; i < r.Int32(20); ++i)
            stack.emplace_back(Name(r.Int32(24 + 8 * i)), r.Int32(28 + 8 * i));
        return {Name(r.Int32(16)), stack};
    }
    std::vector<LogRecord> records;
    std::vector<std::string> names;
};

// The first room sends the game on to the second from a create event (both
// rooms are logged as switches); the second room's creation code calls a script whose string_repeat allocates.
TEST_F(AllocLogProgram, RoomSwitchesAndScriptCallStacksAreLogged)
{
    Run("header project=MemLog version=15 major=2 order=rm_a,rm_b\n"
        "code cvl_Script_scr_grow\n    push.d 3\n    conv.d.v\n    push.s \"abc\"\n    conv.s.v\n"
        "    call.i string_repeat 2\n    popz.v\n    exit.i\nend\n"
        "code Create\n    call.i room_goto_next 0\n    popz.v\n    exit.i\nend\n"
        "code RoomCode\n    call.i scr_grow 0\n    popz.v\n    exit.i\nend\n"
        "script scr_grow cvl_Script_scr_grow\n"
        "object obj_a\nevent obj_a create 0 Create\n"
        "room rm_a\ninstance rm_a obj_a 0 0\nroom rm_b code=RoomCode\n");
    bool stack = false;
    std::vector<std::string> events;
    for (const LogRecord& r : records) {
        if (r.tag == "EVNT")
            events.push_back(r.payload);
        if (r.tag == "ALLC" && Allocation(r).first == "string_repeat") {
            using Frames = std::vector<std::pair<std::string, int32_t>>;
            EXPECT_EQ(Allocation(r).second, (Frames{{"cvl_Script_scr_grow", -1}, {"RoomCode", -1}}));
            stack = true;
        }
    }
    // The first room at game start is logged as a switch too.
    EXPECT_EQ(events, (std::vector<std::string>{"SwitchRoom to rm_a", "SwitchRoom to rm_b"}));
    EXPECT_TRUE(stack);
}

// A script recursing `depth` levels before its string_repeat allocates: the
// record holds every frame while they fit in its 16 KB (8 bytes a frame
// after 24 of its own); a deeper stack keeps the innermost that fit, the
// record's count saying how many, and the debug console says so.
TEST_F(AllocLogProgram, CallStacksAreRecordedAsDeepAsTheRecordHolds)
{
    const struct {
        int depth;
        int32_t frames;
        bool cut;
    } cases[] = {{300, 302, false}, {3000, (16384 - 24) / 8, true}};
    for (const auto& c : cases) {
        Run("header project=MemLogDeep version=15 major=2 order=rm_a\n"
            "code cvl_Script_scr_down\n"
            "    push.v builtin.argument0\n    push.i 0\n    conv.i.v\n    set.v.v le\n    bf deeper\n"
            "    push.d 3\n    conv.d.v\n    push.s \"abc\"\n    conv.s.v\n    call.i string_repeat 2\n    ret.v\n"
            "deeper:\n"
            "    push.v builtin.argument0\n    push.i 1\n    conv.i.v\n    sub.v.v\n    call.i scr_down 1\n    ret.v\nend\n"
            "code RoomCode\n    push.i " + std::to_string(c.depth) + "\n    conv.i.v\n    call.i scr_down 1\n    popz.v\n"
            "    exit.i\nend\n"
            "script scr_down cvl_Script_scr_down\n"
            "room rm_a code=RoomCode\n");
        bool found = false;
        for (const LogRecord& r : records) {
            if (r.tag != "ALLC" || Allocation(r).first != "string_repeat")
                continue;
            found = true;
            const auto& frames = Allocation(r).second;
            ASSERT_EQ(static_cast<int32_t>(frames.size()), c.frames) << c.depth;
            EXPECT_EQ(r.payload.size(), 24 + 8 * frames.size()) << c.depth;
            EXPECT_EQ(frames.front().first, "cvl_Script_scr_down");
            EXPECT_EQ(frames.back().first, c.cut ? "cvl_Script_scr_down" : "RoomCode");
        }
        EXPECT_TRUE(found) << c.depth;
        std::string console = ReadWholeFile(dir + "/dbg.txt");
        EXPECT_EQ(console.find("block too big (> 16384 bytes)") != std::string::npos, c.cut) << console.substr(0, 2000);
    }
}

// A run that ends at once, by a fatal error or by running out of memory,
// still writes out the records it had buffered.
TEST_F(AllocLogProgram, ARunEndedByAFatalErrorKeepsItsBufferedRecords)
{
    const char* ends[] = {"    push.v self.never_set\n    popz.v\n",
                          "    push.d 2000000000\n    conv.d.v\n    push.s \"ab\"\n    conv.s.v\n"
                          "    call.i string_repeat 2\n    popz.v\n"};
    for (const char* end : ends) {
        Run(std::string("header project=MemLogFatal version=15 major=2 order=rm_a\n"
                        "code RoomCode\n    push.d 3\n    conv.d.v\n    push.s \"abc\"\n    conv.s.v\n"
                        "    call.i string_repeat 2\n    popz.v\n") +
                end + "    exit.i\nend\nroom rm_a code=RoomCode\n",
            255);
        bool logged = false;
        for (const LogRecord& r : records)
            logged = logged || (r.tag == "ALLC" && Allocation(r).first == "string_repeat" && r.Int32(8) == 10);
        EXPECT_TRUE(logged) << end;
    }
}

// A JavaScript-mode game makes its runtime's objects while the header chunk
// is read: those allocations carry the chunk's tag.
TEST_F(AllocLogProgram, AllocationsWhileAChunkIsReadCarryItsTag)
{
    Run("header project=MemLogJs version=15 major=2 order=rm_a js=1\n"
        "code RoomCode\n    exit.i\nend\nroom rm_a code=RoomCode\n");
    size_t tagged = 0;
    for (const LogRecord& r : records)
        if (r.tag == "ALLC" && Allocation(r).first == "GEN8")
            ++tagged;
    EXPECT_GT(tagged, 0u);
}

// The package file is read into one block while the loader's context is
// pushed: an allocation of at least the file's size carries "WAD file".
TEST_F(AllocLogProgram, ThePackageImageIsAllocatedUnderTheLoadersContext)
{
    Run("header project=MemLogWad version=15 major=2 order=rm_a\n"
        "code RoomCode\n    exit.i\nend\nroom rm_a code=RoomCode\n");
    const int64_t packageSize = static_cast<int64_t>(ReadWholeFile(dir + "/game.win").size());
    ASSERT_GT(packageSize, 0);
    EXPECT_NE(std::find(names.begin(), names.end(), "WAD file"), names.end());
    bool image = false;
    for (const LogRecord& r : records) {
        if (r.tag != "ALLC" || Allocation(r).first != "WAD file")
            continue;
        int64_t size = 0;
        std::memcpy(&size, r.payload.data() + 8, 8);
        image = image || size >= packageSize;
    }
    EXPECT_TRUE(image);
}

}  // namespace
