// Save games in a running game: game_save then changes then game_load brings
// back the globals, the run values, the instances and their variables; the
// file is read by an independent Python struct reader to its last byte; a
// truncated or foreign save leaves the running game untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/stream_python_oracle.h"
#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class SaveGameProgram : public ProgramTest {
protected:
    // One object with a step event: frame 1 sets the state and saves to
    // "slot.sav" (printing game_save's answer), then changes everything and
    // asks for `load`; frame 2 prints what the game then holds and ends.
    std::string Game(const std::string& load, int gameId = 7) const
    {
        auto set = [](const std::string& var, const std::string& value) {
            return "    push.i " + value + "\n    conv.i.v\n    pop.v.v " + var + "\n";
        };
        auto show = [](const std::string& var) { return "    push.v " + var + "\n" + script_lines::Show(); };
        return "header project=SaveGame version=15 major=2 speed=60 game_id=" + std::to_string(gameId) +
               " order=rm_a\n"
               "code S_Create\n" +
               set("global.frame", "0") + set("global.g", "5") + set("self.v", "7") +
               "    push.s \"kept\"\n    conv.s.v\n    pop.v.v global.text\n" +
               "    exit.i\nend\n"
               "code S_Step\n" +
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n" +
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
               set("builtin.score", "42") + ShowCall("game_save", {"\"slot.sav\""}) + set("global.g", "99") +
               set("self.v", "0") + set("builtin.score", "1") +
               "    push.s \"changed\"\n    conv.s.v\n    pop.v.v global.text\n" +
               Do("instance_create", {"10", "20", "1"}) + load +
               "    exit.i\n"
               "later:\n" +
               show("global.g") + show("self.v") + show("builtin.score") + show("global.text") +
               show("builtin.instance_count") + "    call.i game_end 0\n    popz.v\n"
               "    exit.i\nend\n"
               "object obj_s\nobject obj_other\n"
               "event obj_s create 0 S_Create\nevent obj_s step 0 S_Step\n"
               "room rm_a speed=60\ninstance rm_a obj_s 32 48\n";
    }
};

TEST_F(SaveGameProgram, LoadBringsBackTheSavedGame)
{
    WriteGame(Game(ShowCall("game_load", {"\"slot.sav\""})));
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt") << ReadWholeFile(dir + "/stdout.txt");
    EXPECT_EQ(out, "1\n1\n5\n7\n42\nkept\n1\n");
}

// The file read by a reader that knows only the layout: every item in
// order, to the last byte.
TEST_F(SaveGameProgram, TheFileHoldsTheLayoutToItsLastByte)
{
    WriteGame(Game(""));
    ASSERT_EQ(RunHeadless(), 0) << out;
    const std::string reader = R"PY(
import struct, sys
d = open(sys.argv[1], "rb").read()
p = 0
def take(fmt):
    global p
    v = struct.unpack_from("<" + fmt, d, p)
    p += struct.calcsize("<" + fmt)
    return v[0] if len(v) == 1 else v
def text():
    global p
    e = d.index(b"\0", p)
    s = d[p:e].decode()
    p = e + 1
    return s
def value():
    kind = take("i")
    if kind == 0: return take("d")
    if kind == 1: return text()
    if kind == 2:
        return [[value() for _ in range(take("i"))] for _ in range(take("i"))]
    return None
assert take("i") == 851
game, room, pending, transition, score = take("iiiii")
show_score, score_set = take("ii"); score_caption = text()
lives, show_lives = take("ii"); lives_caption = text()
health = take("d"); show_health = take("i"); health_caption = text()
cursor, frames, drawing = take("iii")
globals_ = [value() for _ in range(take("i"))]
used = [take("i") for _ in range(take("i"))]
rooms, last_instance, last_tile = take("iii")
instances = []
for r in range(rooms):
    if take("i") == 0: continue
    caption = text(); width, height, speed, persistent, colour, showcolour = take("iiiiIi"); text()
    p += 8 * 52
    take("i"); p += 8 * 64
    tiles = take("i"); p += tiles * 52
    for listed in range(2):
        for _ in range(take("i")):
            rec = d[p:p + 252]; p += 252
            iid, deact, obj = struct.unpack_from("<iii", rec, 0)
            x, y = struct.unpack_from("<ff", rec, 56)
            slots = [value() for _ in range(take("i"))]
            instances.append((iid, obj, x, y, [s for s in slots if s is not None]))
assert take("i") == 851
buttons = take("i"); p += buttons * (2 * 2 + 10 * 4)
assert p == len(d), (p, len(d))
print(game, room, score, frames, sorted(v for v in globals_ if v is not None and not isinstance(v, str)),
      [v for v in globals_ if isinstance(v, str)], rooms, instances)
)PY";
    std::ofstream(dir + "/reader.py") << reader;
    std::string parsed = RunPythonOracle("exec(open(\"" + dir + "/reader.py\").read())", "'" + dir + "/save/SaveGame/slot.sav'");
    EXPECT_EQ(parsed, "7 0 42 0 [1.0, 5.0] ['kept'] 1 [(100001, 0, 32.0, 48.0, [7.0])]\n");
}

// A save cut short, one of another game and one that is not a save at all:
// the load is refused and the changed state stays as it is.
TEST_F(SaveGameProgram, DamagedOrForeignSavesLeaveTheGameUntouched)
{
    struct Case {
        const char* name;
        int gameId;
        const char* damage;
    } cases[] = {
        {"truncated", 7, "truncate -s -30"},
        {"foreign", 8, ""},
        {"garbage", 7, "printf 'not a save' >"},
        // the pending-room word (after marker, game id and room) damaged
        // into codes no step asks for (-5, -300) and a room that is not there
        {"pending_no_code", 7, "printf '\\373\\377\\377\\377' | dd bs=1 seek=12 conv=notrunc status=none of="},
        {"pending_no_code_300", 7, "printf '\\324\\376\\377\\377' | dd bs=1 seek=12 conv=notrunc status=none of="},
        {"pending_unknown_room", 7, "printf '\\007\\000\\000\\000' | dd bs=1 seek=12 conv=notrunc status=none of="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // first run writes the save; the second (same or other game id)
        // loads the damaged copy after changing its state
        WriteGame(Game(""));
        ASSERT_EQ(RunHeadless(), 0) << out;
        std::string save = dir + "/save/SaveGame/slot.sav";
        std::string copy = dir + "/save/SaveGame/bad.sav";
        ASSERT_EQ(std::system(("cp '" + save + "' '" + copy + "'").c_str()), 0);
        if (c.damage[0] != '\0') {
            std::string separator = std::string(c.damage).back() == '=' ? "" : " ";
            ASSERT_EQ(std::system((std::string(c.damage) + separator + "'" + copy + "'").c_str()), 0);
        }
        WriteGame(Game(ShowCall("game_load", {"\"bad.sav\""}), c.gameId));
        ASSERT_EQ(RunHeadless(), 0) << out;
        EXPECT_EQ(out, "1\n1\n99\n0\n1\nchanged\n2\n");
    }
}

// A loaded game starts from no input, as a new one does: text typed before
// the load is gone at the step after it. The same step without a load, or
// with a load the game refuses, keeps it.
TEST_F(SaveGameProgram, LoadClearsTheTypedText)
{
    struct Case {
        const char* name;
        std::string load;
        const char* shown;
    } cases[] = {
        {"loaded", Do("game_load", {"\"slot.sav\""}), "[]\n"},
        {"not_loaded", "", "[typed]\n"},
        {"refused", Store("global.f", "file_text_open_write", {"\"bad.sav\""}) +
                        Do("file_text_write_string", {"global.f", "\"not a save\""}) + Do("file_text_close", {"global.f"}) +
                        Do("game_load", {"\"bad.sav\""}),
         "[typed]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteGame("header project=SaveInput version=15 major=2 speed=60 game_id=7 order=rm_a\n"
                  "code S_Step\n"
                  "    push.v global.typed\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf first\n" +
                  Call("string", {"\"[\""}) + "    push.v builtin.keyboard_string\n    add.v.v\n" +
                  Push("\"]\"") + "    add.v.v\n" + Show() + Do("game_end") + "    exit.i\n"
                  "first:\n    push.s \"typed\"\n    conv.s.v\n    pop.v.v builtin.keyboard_string\n"
                  "    push.i 1\n    conv.i.v\n    pop.v.v global.typed\n" +
                  Do("game_save", {"\"slot.sav\""}) + c.load + "    exit.i\nend\n"
                  "code S_Create\n    push.i 0\n    conv.i.v\n    pop.v.v global.typed\n    exit.i\nend\n"
                  "object obj_s\nevent obj_s create 0 S_Create\nevent obj_s step 0 S_Step\n"
                  "room rm_a speed=60\ninstance rm_a obj_s 0 0\n");
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.shown);
    }
}

// A save made in the step that asked for the game's end holds that request,
// and loading it asks for it again: the loading run ends in the frame of the
// load, its game-end event seeing the loaded global (its step never shows).
TEST_F(SaveGameProgram, LoadRepeatsTheEndThatWasPendingAtTheSave)
{
    WriteGame("header project=SaveEnd version=15 major=2 speed=60 game_id=7 order=rm_a\ncode S_Step\n" +
              Call("file_exists", {"\"slot.sav\""}) + "    conv.v.b\n    bt load\n"
              "    push.i 7\n    conv.i.v\n    pop.v.v global.x\n" + Do("game_end") + Do("game_save", {"\"slot.sav\""}) +
              "    exit.i\nload:\n" + ShowCall("string", {"\"step\""}) + Do("game_load", {"\"slot.sav\""}) +
              "    exit.i\nend\ncode S_End\n    push.v global.x\n" + Show() + "    exit.i\nend\n"
              "object obj_s\nevent obj_s step 0 S_Step\nevent obj_s other 3 S_End\nroom rm_a speed=60\ninstance rm_a obj_s 0 0\n");
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "7\n");
    ASSERT_EQ(RunHeadless("", "", 10), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "step\n7\n");
}

// Variables named at run time (variable_local_set of a name the package
// never uses) go into the save and come back by name: in another run, where
// that name may hold another slot or none yet, and in the same run, where
// the instance the load makes has more slots than the one that was saved.
class SaveNamedVariablesProgram : public ProgramTest {
protected:
    // obj_s: the create event sets self.v (a package variable) to 7 and
    // names `created` at run time; the first step sets self.v to 8 and, with
    // no save yet, names `beforeSave`, saves to "slot.sav" and runs
    // `afterSave`; with a save there it loads it instead. The next step
    // shows coins (whether it exists, its value), whether gems exists and
    // self.v, then ends.
    std::string Game(const std::string& created, const std::string& beforeSave, const std::string& afterSave) const
    {
        auto set = [](const std::string& name, const std::string& value) {
            return Do("variable_local_set", {"\"" + name + "\"", value});
        };
        auto setIf = [&](const std::string& named) {
            return named.empty() ? std::string() : set(named.substr(0, named.find('=')), named.substr(named.find('=') + 1));
        };
        return "header project=SaveNamed version=15 major=2 speed=60 game_id=7 order=rm_a\n"
               "code S_Create\n"
               "    push.i 0\n    conv.i.v\n    pop.v.v global.frame\n"
               "    push.i 7\n    conv.i.v\n    pop.v.v self.v\n" +
               setIf(created) + "    exit.i\nend\n"
               "code S_Step\n"
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf later\n"
               "    push.i 8\n    conv.i.v\n    pop.v.v self.v\n" +
               Call("file_exists", {"\"slot.sav\""}) + "    conv.v.b\n    bt load\n" + setIf(beforeSave) +
               Do("game_save", {"\"slot.sav\""}) + afterSave + "    exit.i\n"
               "load:\n" + Do("game_load", {"\"slot.sav\""}) + "    exit.i\n"
               "later:\n" +
               ShowCall("variable_local_exists", {"\"coins\""}) + ShowCall("variable_local_get", {"\"coins\""}) +
               ShowCall("variable_local_exists", {"\"gems\""}) + "    push.v self.v\n" + Show() +
               "    call.i game_end 0\n    popz.v\n    exit.i\nend\n"
               "object obj_s\nevent obj_s create 0 S_Create\nevent obj_s step 0 S_Step\n"
               "room rm_a speed=60\ninstance rm_a obj_s 32 48\n";
    }
    // The first 4 bytes of the save: its marker.
    int32_t Marker() const
    {
        std::string saved = ReadWholeFile(dir + "/save/SaveNamed/slot.sav");
        int32_t marker = 0;
        if (saved.size() >= 4)
            std::memcpy(&marker, saved.data(), 4);
        return marker;
    }
};

// One run saves, the next loads. In the loading run the create event has
// named gems first, so gems takes the slot coins had in the saving run.
TEST_F(SaveNamedVariablesProgram, AnotherRunGetsTheVariablesBackByName)
{
    const std::string endGame = "    call.i game_end 0\n    popz.v\n";
    struct Case {
        const char* what;
        std::string savingCreate, savingStep;
        int32_t marker;
        std::string shown;
    } cases[] = {
        {"named in the create event", "coins=5", "", 852, "1\n5\n0\n8\n"},
        // the instance existed before the name: the value lies past its slots
        {"named after the instance was made", "", "coins=6", 852, "1\n6\n0\n8\n"},
        // nothing named at run time: the older form, as before
        {"nothing named at run time", "", "", 851, "0\n\n0\n8\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::system(("rm -rf '" + dir + "/save'").c_str());
        WriteGame(Game(c.savingCreate, c.savingStep, endGame));
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(Marker(), c.marker);
        WriteGame(Game("gems=9", "", endGame));
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.shown);
    }
}

// Saved, changed and loaded in one run: the value comes back and the load
// reports no mismatch.
TEST_F(SaveNamedVariablesProgram, TheSameRunGetsTheVariablesBack)
{
    WriteGame(Game("", "coins=5", Do("variable_local_set", {"\"coins\"", "0"}) + Do("game_load", {"\"slot.sav\""})));
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n5\n0\n8\n");
}

// Globals named at run time (variable_global_set of a name the package never
// uses) are saved by name (marker 853) and come back by name in another run,
// in both variable layouts: the loading run first names other_made, which
// takes glob_made's slot and which the save does not hold, so the load leaves
// it unset.
TEST_F(SaveNamedVariablesProgram, GlobalsNamedAtRunTimeComeBackInAnotherRun)
{
    auto game = [](int version, const std::string& create) {
        return "header project=SaveNamed version=" + std::to_string(version) +
               " major=2 speed=60 game_id=7 order=rm_a\ncode S_Create\n"
               "    push.i 0\n    conv.i.v\n    pop.v.v global.frame\n" + create + "    exit.i\nend\ncode S_Step\n"
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v global.frame\n"
               "    push.v global.frame\n    push.i 1\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
               Call("file_exists", {"\"slot.sav\""}) + "    conv.v.b\n    bt load\n" +
               Do("variable_global_set", {"\"glob_made\"", "17"}) + "    push.i 5\n    conv.i.v\n    pop.v.v global.pkg\n" +
               Do("game_save", {"\"slot.sav\""}) + Do("game_end") + "    exit.i\nload:\n" + Do("game_load", {"\"slot.sav\""}) +
               "    exit.i\nlater:\n" + ShowCall("variable_global_exists", {"\"glob_made\""}) +
               ShowCall("variable_global_get", {"\"glob_made\""}) + ShowCall("variable_global_exists", {"\"other_made\""}) +
               "    push.v global.pkg\n" + Show() + Do("game_end") + "    exit.i\nend\n"
               "object obj_s\nevent obj_s create 0 S_Create\nevent obj_s step 0 S_Step\n"
               "room rm_a speed=60\ninstance rm_a obj_s 32 48\n";
    };
    for (int version : {15, 14}) {
        SCOPED_TRACE("version " + std::to_string(version));
        std::system(("rm -rf '" + dir + "/save'").c_str());
        WriteGame(game(version, ""));
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(Marker(), 853);
        WriteGame(game(version, Do("variable_global_set", {"\"other_made\"", "3"})));
        ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, "1\n17\n0\n5\n");
    }
}

}  // namespace

namespace {

// A room whose world was made by physics_world_create cannot be saved: the
// refusal is reported, game_save and game_save_buffer answer 0, and neither
// the file nor the buffer gets a byte.
TEST_F(SaveGameProgram, RoomWithAWorldMadeAtRunTimeIsNotSaved)
{
    WriteGame(RoomCodeGame("SaveGame", Do("physics_world_create", {"0.1"}) + ShowCall("game_save", {"\"slot.sav\""}) +
                                           Call("buffer_create", {"16", "1", "1"}) + "    pop.v.v global.b\n" +
                                           "    push.v global.b\n    call.i game_save_buffer 1\n" + Show() +
                                           "    push.v global.b\n    call.i buffer_tell 1\n" + Show()));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(WithoutErrorReports(out), "0\n0\n0\n");
    EXPECT_NE(out.find("game_save unavailable for rooms using physics"), std::string::npos) << out;
    struct stat st;
    EXPECT_NE(stat((dir + "/save/SaveGame/slot.sav").c_str(), &st), 0);
}

// room_set_code gives a room template its creation-code text; the room made
// from it on the next visit carries the text into the save.
TEST_F(SaveGameProgram, RoomCreationCodeTextGoesIntoTheSave)
{
    const std::string source =
        "header project=SaveGame version=15 major=2 order=rm_a,rm_b\n"
        "code Go\n    push.v builtin.room\n    push.i 0\n    conv.i.v\n    set.v.v eq\n    bf save\n" +
        Do("room_set_code", {"1", "\"scr_level_setup()\""}) + Do("room_goto", {"1"}) + "    exit.i\nsave:\n" + ShowCall("game_save", {"\"slot.sav\""}) +
        "    call.i game_end 0\n    popz.v\n    exit.i\nend\n"
        "object obj_go\nevent obj_go step 0 Go\n"
        "room rm_a\ninstance rm_a obj_go 0 0\nroom rm_b\ninstance rm_b obj_go 0 0\n";
    WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << out << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "1\n");
    std::string saved = ReadWholeFile(dir + "/save/SaveGame/slot.sav");
    EXPECT_NE(saved.find(std::string("scr_level_setup()\0", 18)), std::string::npos);
}

}  // namespace
