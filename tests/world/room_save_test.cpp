// A room's save record: its byte layout read by an independent Python struct
// reader, the round trip of settings, tiles and both instance lists, the
// physics-room error, and truncated or corrupt records refused.
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include "core/console.h"
#include "core/stream_python_oracle.h"
#include "core/value_test_buffer.h"
#include "physics/physics_world.h"
#include "script/variable_names.h"
#include "world/room.h"
#include "world/room_table.h"
#include "world_test_support.h"

using namespace worldtest;

namespace {

/// The value-test buffer with a way to damage a whole number in place.
class SaveBuffer : public ByteBuffer {
public:
    // Overwrites four bytes without changing the record's length, so the offsets of everything
    // after them still hold. The caller must leave four bytes from `at` on.
    void PatchS32(size_t at, int32_t v) { std::memcpy(&bytes[at], &v, 4); }
};

// Item types of the record for the Python reader: "s" a NUL-terminated text,
// else a struct code. One background, one view and one tile.
const std::string kBackgroundItems = "i i i f f i i f f f f i f ";
// Sixteen items of four bytes: the 64 bytes per view that TileCountOffset counts.
const std::string kViewItems = "i i i i i i i i i f i i i i i i ";
// Fourteen items of four bytes, 56 bytes a tile.
const std::string kTileItems = "f f i i i i i f i f f i f i ";

// Size of the record before the tile count for a caption of n characters
// (and the empty creation code name): 6 settings, 8 x 13 background items,
// views enabled, 8 x 16 view items.
size_t TileCountOffset(size_t captionLength) { return captionLength + 1 + 24 + 1 + 8 * 52 + 4 + 8 * 64; }

/// Keeps the instance reader's mismatch warnings of damaged records quiet.
struct QuietConsole : tagIConsole {
    void Output(const char*, ...) override {}
};

// Sets up what a save record depends on besides the room itself: instance variable slots, the
// instance map and the object lists. The helpers build rooms with known contents, so that the
// tests can compare bytes, loaded values and what a refused load leaves behind.
class RoomSaveTest : public WorldTest {
protected:
    QuietConsole m_quiet;
    // The console in place before the test, put back by TearDown because m_quiet goes away with
    // the fixture.
    tagIConsole* m_console = nullptr;

    void SetUp() override
    {
        WorldTest::SetUp();
        m_console = DebugConsole;
        DebugConsole = &m_quiet;
        Variable_ResetNames();
        g_SlotVariableMode = true;
        // The two slots are the ones AddToRoom fills, slot 0 with a number and slot 1 with a text.
        Variable_InitSlotTables(0, 2, 0);
        Room_Init();
    }
    void TearDown() override
    {
        DebugConsole = m_console;
        WorldTest::TearDown();
        Variable_ResetNames();
        // These settings are global, so they are put back for the tests of other fixtures.
        g_SlotVariableMode = false;
        Room_Init();
    }

    /// A room with settings of its own, one background, one view and two tiles.
    static void FillSettings(CRoom* room)
    {
        // The fractions used below (0.25, 0.5, 0.75 and the like) are exact in binary, so they can
        // be compared without a tolerance, also as the text Python prints. Only background 2 and
        // view 1 are changed; a slot written in the wrong place then shows up against the
        // defaults.
        room->caption = "Hall";
        room->width = 1024;
        room->height = 768;
        room->speed = 60;
        room->persistent = true;
        room->colour = 0x00FF8040;
        room->showColour = false;
        RoomBackground& b = room->backgrounds[2];
        b.visible = true;
        b.foreground = true;
        b.index = 5;
        b.x = 1.5f;
        b.y = -2.25f;
        b.htiled = false;
        b.hspeed = 0.5f;
        b.vspeed = -3;
        b.xscale = 2;
        b.yscale = 0.75f;
        b.blend = 0x102030;
        b.alpha = 0.5f;
        room->viewsEnabled = true;
        RoomView& v = room->views[1];
        v.visible = true;
        v.xview = 10.75f;  // saved as 10
        v.yview = -3.5f;   // toward zero: -3
        v.wview = 320;
        v.hview = 240;
        v.xport = 4;
        v.yport = 8;
        v.wport = 640;
        v.hport = 480;
        v.angle = 12.5f;
        v.hborder = 16;
        v.vborder = 24;
        v.hspeed = 3;
        v.vspeed = 4;
        v.object = 2;
        v.surface = 7;
        RoomTile t;
        t.x = 32;
        t.y = 48.5f;
        t.background = 3;
        t.left = 1;
        t.top = 2;
        t.width = 16;
        t.height = 17;
        t.depth = 1000;
        t.id = 10000005;
        t.xscale = -1;
        t.yscale = 2;
        t.blend = 0xABCDEF;
        t.alpha = 0.25f;
        t.visible = false;
        room->tiles.push_back(t);
        // The second tile differs from the first only in id and visibility, so these two fields
        // tell whether the order of the tiles was kept.
        t.id = 10000009;
        t.visible = true;
        room->tiles.push_back(t);
    }

    /// An instance of `object` entered in the map and in one of the room's lists.
    CInstance* AddToRoom(CRoom* room, int32_t id, int32_t object, float x, float y, float depth, bool deactivated)
    {
        CInstance* inst = MakeInstance(id, object, x, y);
        // The depth has to be set before Insert, which places the instance in the active list by
        // depth.
        inst->depth = depth;
        *inst->GetSlotDirect(0) = RValue_Real(id * 2);
        *inst->GetSlotDirect(1) = RValue_String(("name" + std::to_string(id)).c_str());
        if (deactivated) {
            // A deactivated instance leaves its object's list but stays in the map, and Append
            // keeps the order of the calls whatever the depths are.
            inst->deactivated = true;
            if (inst->i_object != nullptr)
                inst->i_object->RemoveInstance(inst);
            room->deactivated.Append(inst);
        } else {
            room->active.Insert(inst);
        }
        return inst;
    }

    /// A room with both lists filled, saved; the source room's instances gone.
    SaveBuffer SavedRoomWithInstances()
    {
        // The objects stay defined after the room is gone, so that a later load can attach its
        // instances to them.
        MakeObject(1);
        MakeObject(2);
        CRoom room;
        FillSettings(&room);
        // Places follow from the ids: x is 5 + 2 * (id - 100010) and y is x + 1. The round trip
        // test recomputes them this way.
        AddToRoom(&room, 100010, 1, 5, 6, 10, false);
        AddToRoom(&room, 100011, 2, 7, 8, -5, false);
        AddToRoom(&room, 100012, 1, 9, 10, 10, false);  // same depth: after 100010
        AddToRoom(&room, 100013, 2, 11, 12, 3, true);
        AddToRoom(&room, 100014, 1, 13, 14, -50, true);
        SaveBuffer buffer;
        room.Save(&buffer);
        // Frees the ids and empties the map, so that whatever a test finds there after a load was
        // put there by that load.
        Room_DeleteAllInstances(&room);
        return buffer;
    }

    static std::vector<int32_t> Ids(const ActiveInstanceList& list)
    {
        std::vector<int32_t> ids;
        for (CInstance* at = list.head; at != nullptr; at = at->i_next)
            ids.push_back(at->id);
        return ids;
    }
};

TEST_F(RoomSaveTest, RecordLayoutMatchesAnIndependentStructReader)
{
    CRoom room;
    FillSettings(&room);
    SaveBuffer buffer;
    room.Save(&buffer);
    const std::string path = ::testing::TempDir() + "world_room_record.bin";
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before Python opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(buffer.bytes.data()), static_cast<std::streamsize>(buffer.bytes.size()));
    // The caption, six settings and the creation code name. The colour is read as unsigned, which
    // keeps its printed form the same as the expected text.
    std::string items = "s i i i i I i s ";
    for (int k = 0; k < 8; ++k)
        items += kBackgroundItems;
    items += "i ";
    for (int k = 0; k < 8; ++k)
        items += kViewItems;
    // The tile count with its two tiles, then the active and deactivated counts, both 0 because
    // this room has no instances.
    items += "i " + kTileItems + kTileItems + "i i";
    // prints each item (texts as hex, "-" when empty), then whether every byte was used
    const std::string out = RunPythonOracle(
        "import struct,sys\n"
        "d=open(sys.argv[1],\"rb\").read()\n"
        "o=0\n"
        "for t in sys.argv[2:]:\n"
        "    if t==\"s\":\n"
        "        e=d.index(b\"\\0\",o); print(d[o:e].hex() or \"-\"); o=e+1\n"
        "    else:\n"
        "        print(repr(struct.unpack_from(\"<\"+t,d,o)[0])); o+=4\n"
        "print(\"used\", o==len(d))",
        path + " " + items);
    ASSERT_FALSE(out.empty()) << "python3 did not run";

    // 48616c6c is "Hall" in hex, and the closing "-" stands for the empty creation code name.
    std::vector<std::string> expected = {"48616c6c", "1024", "768", "60", "1", std::to_string(0x00FF8040), "0", "-"};
    // What an untouched background saves: no image (-1), tiled both ways, scale 1, white blend and
    // full alpha.
    const std::vector<std::string> plainBackground = {"0", "0", "-1", "0.0", "0.0", "1", "1", "0.0", "0.0", "1.0", "1.0",
                                                      std::to_string(0xFFFFFF), "1.0"};
    const std::vector<std::string> background2 = {"1", "1", "5", "1.5", "-2.25", "0", "1", "0.5", "-3.0", "2.0", "0.75",
                                                  std::to_string(0x102030), "0.5"};
    for (int k = 0; k < 8; ++k)
        for (const std::string& s : k == 2 ? background2 : plainBackground)
            expected.push_back(s);
    expected.push_back("1");
    const std::vector<std::string> plainView = {"0", "0", "0", "640", "480", "0", "0", "640", "480", "0.0", "32", "32", "-1", "-1", "-1", "-1"};
    // The view's place is saved as whole numbers, so 10.75 and -3.5 come out as 10 and -3, while
    // the angle keeps its fraction.
    const std::vector<std::string> view1 = {"1", "10", "-3", "320", "240", "4", "8", "640", "480", "12.5", "16", "24", "3", "4", "2", "7"};
    for (int k = 0; k < 8; ++k)
        for (const std::string& s : k == 1 ? view1 : plainView)
            expected.push_back(s);
    expected.push_back("2");
    // The flag also picks the id: the hidden tile is 10000005 and was added first.
    for (const char* visible : {"0", "1"})
        for (const std::string& s : std::vector<std::string>{"32.0", "48.5", "3", "1", "2", "16", "17", "1000.0",
                                                             visible[0] == '0' ? "10000005" : "10000009", "-1.0", "2.0",
                                                             std::to_string(0xABCDEF), "0.25", visible})
            expected.push_back(s);
    expected.push_back("0");  // active
    expected.push_back("0");  // deactivated
    expected.push_back("used");
    expected.push_back("True");

    std::istringstream words(out);
    std::vector<std::string> got;
    for (std::string w; words >> w;)
        got.push_back(w);
    // Comparing the whole list also catches a missing or extra item, and its last two words say
    // whether the reader ended exactly at the end of the record.
    EXPECT_EQ(got, expected);
    // 962 bytes before the tile count, 4 for the count, 112 for two tiles and 8 for the two
    // instance counts: 1086.
    EXPECT_EQ(buffer.bytes.size(), TileCountOffset(4) + 4 + 2 * 56 + 8);
}

TEST_F(RoomSaveTest, EmptyRoomEndsWithThreeZeroCountsAndNullCaption)
{
    CRoom room;  // no caption: stored as the null text 0x04
    SaveBuffer buffer;
    room.Save(&buffer);
    // The null text takes one character, hence the offset for a caption of length 1. The 12 bytes
    // after it are the tile, active and deactivated counts.
    ASSERT_EQ(buffer.bytes.size(), TileCountOffset(1) + 12);
    EXPECT_EQ(buffer.bytes[0], 0x04);
    EXPECT_EQ(buffer.bytes[1], 0x00);
    const std::vector<uint8_t> tail(buffer.bytes.end() - 12, buffer.bytes.end());
    EXPECT_EQ(tail, std::vector<uint8_t>(12, 0));

    CRoom loaded;
    // Set beforehand so that the empty caption checked below must come from the load and not from
    // a fresh room.
    loaded.caption = "before";
    ASSERT_TRUE(loaded.LoadState(&buffer, true));
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    EXPECT_EQ(loaded.caption, "");  // the null text reads back as no caption
    EXPECT_TRUE(loaded.tiles.empty());
    EXPECT_EQ(loaded.active.count, 0);
}

// The creation-code text given by room_set_code is written after the
// settings, read back, and passed on when a room is copied.
TEST_F(RoomSaveTest, CreationCodeTextIsSavedLoadedAndCopied)
{
    CRoom room;
    room.creationCodeName = "init_level";
    CRoom copy;
    // The copy is the room that gets saved, so the bytes below also show that the name survived
    // the copying.
    copy.Assign(&room, false);
    EXPECT_EQ(copy.creationCodeName, "init_level");
    SaveBuffer buffer;
    copy.Save(&buffer);
    // TileCountOffset allows for an empty name with its NUL, so the ten characters of "init_level"
    // come on top, followed by the three zero counts.
    ASSERT_EQ(buffer.bytes.size(), TileCountOffset(1) + 10 + 12);
    // The name starts at byte 26, after two bytes of null caption and 24 bytes of settings. The
    // explicit length of 11 keeps the closing NUL in the comparison.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&buffer.bytes[26]), 11), std::string("init_level\0", 11));
    CRoom loaded;
    ASSERT_TRUE(loaded.LoadState(&buffer, true));
    EXPECT_EQ(loaded.creationCodeName, "init_level");
    loaded.Clear();
    EXPECT_EQ(loaded.creationCodeName, "");
}

TEST_F(RoomSaveTest, RoundTripKeepsSettingsTilesAndBothInstanceLists)
{
    // The counter starts above both saved tile ids, so a load that gave out new ids or set the
    // counter from the tiles would be noticed at the check below.
    Room_SetLastTileID(10000020);
    SaveBuffer buffer = SavedRoomWithInstances();
    ASSERT_EQ(InstanceMap_Count(), 0);

    CRoom loaded;
    ASSERT_TRUE(loaded.LoadState(&buffer, true));
    // Ending exactly at the end shows that reader and writer agree on the size of every part, the
    // instance records included.
    EXPECT_EQ(buffer.position, buffer.bytes.size());
    EXPECT_EQ(loaded.caption, "Hall");
    EXPECT_EQ(loaded.width, 1024);
    EXPECT_EQ(loaded.height, 768);
    EXPECT_EQ(loaded.speed, 60);
    EXPECT_TRUE(loaded.persistent);
    EXPECT_EQ(loaded.colour, 0x00FF8040);
    EXPECT_FALSE(loaded.showColour);
    EXPECT_EQ(loaded.backgrounds[2].y, -2.25f);
    EXPECT_FALSE(loaded.backgrounds[2].htiled);
    EXPECT_EQ(loaded.backgrounds[2].blend, 0x102030);
    // A neighbour of the changed background still has its default of no image.
    EXPECT_EQ(loaded.backgrounds[0].index, -1);
    EXPECT_TRUE(loaded.viewsEnabled);
    EXPECT_EQ(loaded.views[1].xview, 10.0f);
    EXPECT_EQ(loaded.views[1].yview, -3.0f);
    EXPECT_EQ(loaded.views[1].angle, 12.5f);
    EXPECT_EQ(loaded.views[1].surface, 7);
    ASSERT_EQ(loaded.tiles.size(), 2u);
    EXPECT_EQ(loaded.tiles[0].id, 10000005);  // saved ids kept
    EXPECT_EQ(loaded.tiles[1].id, 10000009);
    EXPECT_FALSE(loaded.tiles[0].visible);
    EXPECT_EQ(loaded.tiles[1].y, 48.5f);
    EXPECT_EQ(Room_LastTileID(), 10000020);  // counter unchanged

    // active list in depth order (equal depths in saved order), deactivated as saved
    EXPECT_EQ(Ids(loaded.active), (std::vector<int32_t>{100011, 100010, 100012}));
    // The deactivated list is not sorted: by depth, 100014 at -50 would come before 100013 at 3.
    EXPECT_EQ(Ids(loaded.deactivated), (std::vector<int32_t>{100013, 100014}));
    EXPECT_EQ(loaded.deactivated.count, 2);
    EXPECT_EQ(InstanceMap_Count(), 5);
    for (CInstance* at = loaded.active.head; at != nullptr; at = at->i_next) {
        SCOPED_TRACE(at->id);
        EXPECT_EQ(Instance_Find(at->id), at);
        // For example 100011 gives 5 + 2 * 1 = 7 for x, and so 8 for y.
        EXPECT_EQ(at->x, static_cast<float>(5 + 2 * (at->id - 100010)));
        EXPECT_EQ(at->y, at->x + 1);
        EXPECT_FALSE(at->deactivated);
        EXPECT_EQ(RValue_ToReal(at->GetSlotDirect(0)), at->id * 2.0);
        EXPECT_EQ(std::string(RValue_GetString(at->GetSlotDirect(1))), "name" + std::to_string(at->id));
    }
    // The last deactivated instance, 100014. It is still found by id although it is not active.
    CInstance* off = loaded.deactivated.tail;
    EXPECT_EQ(Instance_Find(100014), off);
    EXPECT_TRUE(off->deactivated);
    EXPECT_EQ(off->depth, -50.0f);
    EXPECT_STREQ(RValue_GetString(off->GetSlotDirect(1)), "name100014");
    // object lists hold the active instances only
    EXPECT_EQ(Object_Lookup(1)->instances.size(), 2u);
    // Object 1 keeps 100010 and 100012 but not the deactivated 100014; object 2 keeps 100011 but
    // not 100013.
    EXPECT_EQ(Object_Lookup(2)->instances.size(), 1u);
    // The loaded instances are in the shared map and object lists, so they are removed before the
    // fixture takes the objects down.
    Room_DeleteAllInstances(&loaded);
}

TEST_F(RoomSaveTest, WithoutRegisterFlagInstancesStayOutOfTheMap)
{
    SaveBuffer buffer = SavedRoomWithInstances();
    CRoom loaded;
    // Without registering, the instances exist in the room's own two lists, but neither the map
    // nor their objects know of them.
    ASSERT_TRUE(loaded.LoadState(&buffer, false));
    EXPECT_EQ(loaded.active.count, 3);
    EXPECT_EQ(loaded.deactivated.count, 2);
    EXPECT_EQ(InstanceMap_Count(), 0);
    EXPECT_TRUE(Object_Lookup(1)->instances.empty());
    Room_DeleteAllInstances(&loaded);
}

TEST_F(RoomSaveTest, PhysicsRoomReportsAFatalErrorAndStillWritesTheRecord)
{
    CRoom plain;
    FillSettings(&plain);
    SaveBuffer expected;
    plain.Save(&expected);
    // The same settings without physics save without an error, so the one reported below comes
    // from the physics flag alone.
    EXPECT_TRUE(FatalErrors().empty());

    CRoom physics;
    FillSettings(&physics);
    physics.physicsEnabled = true;
    SaveBuffer buffer;
    physics.Save(&buffer);
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_EQ(FatalErrors()[0], "ERROR!!! :: ERROR: game_save unavailable for rooms using physics\n");
    EXPECT_TRUE(g_ErrorState.stop);
    // The error does not cut the record short, and the physics flag leaves no trace in it: the
    // bytes equal those of the plain room.
    EXPECT_EQ(buffer.bytes, expected.bytes);
}

// A world made at run time (physics_world_create) counts as much as the
// room's own physics flag.
TEST_F(RoomSaveTest, RoomWithAWorldMadeAtRunTimeReportsTheSameError)
{
    CRoom room;
    FillSettings(&room);
    // physicsEnabled is not set here, so the world itself must be enough to raise the error.
    room.physicsWorld = new CPhysicsWorld(0.1f, 30);
    SaveBuffer buffer;
    room.Save(&buffer);
    ASSERT_EQ(FatalErrors().size(), 1u);
    EXPECT_EQ(FatalErrors()[0], "ERROR!!! :: ERROR: game_save unavailable for rooms using physics\n");
}

TEST_F(RoomSaveTest, EveryTruncatedRecordIsRefusedAndLeavesTheRoomAlone)
{
    SaveBuffer full = SavedRoomWithInstances();
    // Takes every length short of the full record, so the cut falls inside and between all of its
    // parts: texts, settings, tiles, both counts and the instance records.
    for (size_t length = 0; length < full.bytes.size(); ++length) {
        SaveBuffer cut;
        cut.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(length));
        CRoom room;
        room.caption = "kept";
        ASSERT_FALSE(room.LoadState(&cut, true)) << "cut at " << length;
        // The caption is the first thing in the record, yet it stays "kept" even when only the
        // last byte is missing. The room may be changed only once the whole record has been read.
        EXPECT_EQ(room.caption, "kept");
        EXPECT_TRUE(room.tiles.empty());
        EXPECT_EQ(room.active.count, 0);
        EXPECT_EQ(room.deactivated.count, 0);
        // A late cut comes after some instances were already read, and these must be gone from the
        // map and from their object's list as well.
        ASSERT_EQ(InstanceMap_Count(), 0) << "cut at " << length;
        ASSERT_TRUE(Object_Lookup(1)->instances.empty()) << "cut at " << length;
    }
}

TEST_F(RoomSaveTest, NegativeAndHugeCountsAreRefused)
{
    CRoom source;
    source.caption = "Hall";
    SaveBuffer clean;
    source.Save(&clean);
    // With no tiles and no instances the three counts stand side by side, at this offset, 4 after
    // it and 8 after it.
    const size_t tiles = TileCountOffset(4);
    struct Case {
        const char* name;
        size_t at;
        int32_t count;
    };
    const Case cases[] = {
        {"negative tile count", tiles, -1},
        {"huge tile count", tiles, INT32_MAX},
        {"negative active count", tiles + 4, -7},
        {"huge active count", tiles + 4, INT32_MAX},
        {"negative deactivated count", tiles + 8, INT32_MIN},
        {"huge deactivated count", tiles + 8, 1 << 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveBuffer buffer;
        buffer.bytes = clean.bytes;
        // Each case changes a single count in a fresh copy of the good record, so a refusal can
        // only be due to that count.
        buffer.PatchS32(c.at, c.count);
        CRoom room;
        EXPECT_FALSE(room.LoadState(&buffer, true));
        // "Hall" is readable well before the bad count, but a refused record must not pass it on
        // to the room.
        EXPECT_EQ(room.caption, "");
        EXPECT_EQ(InstanceMap_Count(), 0);
    }
}

TEST_F(RoomSaveTest, RepeatedOrNegativeInstanceIdsAreRefused)
{
    MakeObject(1);
    CRoom room;
    // One instance in each list, so the repeated id below is met across the two lists and not
    // within one.
    AddToRoom(&room, 100010, 1, 0, 0, 0, false);
    AddToRoom(&room, 100011, 1, 0, 0, 0, true);
    SaveBuffer saved;
    room.Save(&saved);
    Room_DeleteAllInstances(&room);
    // the deactivated instance's id is its record's first item: tile count,
    // active count, record, deactivated count, record
    const size_t tiles = TileCountOffset(1);  // null caption: one character
    // What follows the tiles offset is three counts of 4 bytes and two instance records. The
    // records are equally long, since both instances have the same object and names of the same
    // length, so half of the rest is one record.
    const size_t record = (saved.bytes.size() - tiles - 12) / 2;
    const size_t at = tiles + 12 + record;
    int32_t id;
    std::memcpy(&id, &saved.bytes[at], 4);
    // Confirms the computed offset before anything is patched; if the record's layout changes, the
    // test stops here and does not damage some other field.
    ASSERT_EQ(id, 100011);
    struct Case {
        const char* name;
        int32_t id;
    };
    for (const Case& c : {Case{"the active instance's id", 100010}, Case{"negative id", -4}}) {
        SCOPED_TRACE(c.name);
        SaveBuffer buffer;
        buffer.bytes = saved.bytes;
        // The first case gives both instances the id 100010, the second leaves the active one
        // intact and makes only this id invalid.
        buffer.PatchS32(at, c.id);
        CRoom loaded;
        EXPECT_FALSE(loaded.LoadState(&buffer, true));
        // The active instance was sound and read first, but it must be taken back when the record
        // is refused for the second one.
        EXPECT_EQ(InstanceMap_Count(), 0);
        EXPECT_EQ(loaded.active.count, 0);
    }
}

TEST_F(RoomSaveTest, ForeignBytesNeverCrashTheReader)
{
    SaveBuffer full = SavedRoomWithInstances();
    // The fixed seed gives the same damage on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 200; ++round) {
        SaveBuffer buffer;
        buffer.bytes = full.bytes;
        // flip a few bytes past the settings, inside the tiles and instances
        for (int k = 0; k < 4; ++k) {
            // The remainder keeps the place between the tile count and the last byte, so counts,
            // tiles and instance records can all be hit.
            const size_t at = TileCountOffset(4) + random() % (buffer.bytes.size() - TileCountOffset(4));
            buffer.bytes[at] = static_cast<uint8_t>(random());
        }
        CRoom room;
        // Changed bytes may still form a valid record, for instance when only a coordinate
        // differs, so both outcomes are accepted. What must hold is the map: one entry for each
        // instance in the two lists after a load, and none after a refusal.
        if (room.LoadState(&buffer, true))
            EXPECT_EQ(InstanceMap_Count(), room.active.count + room.deactivated.count);
        else
            EXPECT_EQ(InstanceMap_Count(), 0);
        // Empties the map after a successful load, so that the next round's count starts from 0.
        Room_DeleteAllInstances(&room);
    }
}

}  // namespace
