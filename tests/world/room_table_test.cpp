// The ROOM chunk reader, the room table and order queries, and rooms and
// records made at run time.
#include <gtest/gtest.h>

#include <string>

#include "room_test_support.h"
#include "script/module.h"
#include "world/world_module.h"

namespace {

using namespace roomtest;

// Tests the room table with ROOM images that BuildRooms assembles in memory and LoadRooms passes
// to Room_Load. The fixture loads the same three rooms before each of its tests and frees the
// table afterwards; the plain RoomLoad tests build their own images and call Room_FreeAll
// themselves, because the table is global and outlives a test. Malformed input is made by patching
// single words of a good image. The package check is reached through g_WorldModule and run
// straight on the image bytes, without going through the table.
class RoomTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        RoomSpec a;
        a.name = "rm_a";
        a.caption = "First";
        a.width = 320;
        a.height = 200;
        a.speed = 60;
        RoomSpec b;
        b.name = "rm_b";
        b.persistent = true;
        b.flags = 4;
        // The second record carries object index -1 and must come back unchanged, so the reader
        // may not drop or renumber such a record.
        b.instances = {{10, 20, 0, 100001}, {30, 40, -1, 100002}};
        RoomSpec c;
        c.name = "rm_c";
        image = BuildRooms({a, b, c});
        // Matches the highest instance id in room b, so an id handed out as last + 1 cannot repeat
        // a loaded one.
        Room_SetLastInstanceID(100002);
        // A fatal failure here makes gtest skip the test body but still run TearDown, so no test
        // works on a half-loaded table.
        ASSERT_TRUE(LoadRooms(image, {0, 1, 2}));
    }
    void TearDown() override { Room_FreeAll(); }
    // As a member the image outlives TearDown, so its bytes stay valid for as long as the table is
    // loaded.
    RoomImage image;
};

TEST_F(RoomTable, LoadsSettingsAndDefinitionRecords)
{
    ASSERT_EQ(Room_Count(), 3);
    CRoom* a = Room_GetTemplate(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "rm_a");
    EXPECT_EQ(a->caption, "First");
    EXPECT_EQ(a->width, 320);
    EXPECT_EQ(a->height, 200);
    EXPECT_EQ(a->speed, 60);
    EXPECT_FALSE(a->persistent);
    // BuildRooms writes this colour for every room; it is not a RoomSpec setting.
    EXPECT_EQ(a->colour, 0xC0C0C0);
    EXPECT_TRUE(a->clearDisplay);  // flags bit 2 clear
    // Room b was given flags 4, which is bit 2 set, so it must answer the opposite of room a.
    EXPECT_FALSE(Room_GetTemplate(1)->clearDisplay);
    EXPECT_EQ(a->creationCode, -1);
    CRoom* b = Room_GetTemplate(1);
    EXPECT_TRUE(b->persistent);
    ASSERT_NE(b->Definition(), nullptr);
    ASSERT_EQ(b->Definition()->instances.size(), 2u);
    EXPECT_EQ(b->Definition()->instances[0].x, 10);
    EXPECT_EQ(b->Definition()->instances[0].y, 20);
    EXPECT_EQ(b->Definition()->instances[0].id, 100001);
    EXPECT_EQ(b->Definition()->instances[1].objectIndex, -1);
    // A template's tile array stays empty; a loaded room with no records
    // still takes records added later.
    EXPECT_TRUE(a->tiles.empty());
    EXPECT_TRUE(a->Definition()->hasInstances);
}

TEST_F(RoomTable, NamesAndFind)
{
    EXPECT_STREQ(Room_GetName(2), "rm_c");
    EXPECT_STREQ(Room_GetName(3), "<undefined>");
    // Indexes past either end get the placeholder text, never a null pointer.
    EXPECT_STREQ(Room_GetName(-1), "<undefined>");
    EXPECT_EQ(Room_Find("rm_b"), 1);
    // The lookup is case-sensitive, and a miss is -1 rather than a nearby match.
    EXPECT_EQ(Room_Find("rm_B"), -1);
    EXPECT_FALSE(Room_Exists(3));
    EXPECT_EQ(Room_GetTemplate(7), nullptr);
}

// Neighbours follow a room's place in the order, not its index: in {2, 0, 1} room 0 lies between 2
// and 1. A result of -1 covers both a room at an end of the order and a room absent from it.
TEST_F(RoomTable, OrderQueries)
{
    struct Case {
        const char* name;
        std::vector<int32_t> order;
        int32_t room, previous, next;
    } cases[] = {
        {"middle", {0, 1, 2}, 1, 0, 2},
        {"first", {0, 1, 2}, 0, -1, 1},
        {"last", {0, 1, 2}, 2, 1, -1},
        {"not_in_order", {0, 2}, 1, -1, -1},
        {"single_room", {1}, 1, -1, -1},
        {"reordered", {2, 0, 1}, 0, 2, 1},
    };
    for (const Case& c : cases) {
        Room_SetOrder(c.order);
        EXPECT_EQ(Room_Previous(c.room), c.previous) << c.name;
        EXPECT_EQ(Room_Next(c.room), c.next) << c.name;
        // front() and back() need a non-empty order, which every row of the table has; the empty
        // order is checked on its own after the loop.
        EXPECT_EQ(Room_First(), c.order.front()) << c.name;
        EXPECT_EQ(Room_Last(), c.order.back()) << c.name;
    }
    Room_SetOrder({});
    EXPECT_EQ(Room_First(), -1);
    EXPECT_EQ(Room_Last(), -1);
}

TEST_F(RoomTable, RoomsMadeAtRunTime)
{
    int32_t added = Room_Add();
    // With rooms 0 to 2 loaded the new room takes the next index, 3, and that index also ends its
    // generated name.
    EXPECT_EQ(added, 3);
    EXPECT_STREQ(Room_GetName(3), "__newroom3");
    EXPECT_TRUE(Room_Exists(3));
    EXPECT_EQ(Room_Next(3), -1);  // not in the order
    // A refused duplicate must not use up a slot: the count stays at 4, so the next good copy gets
    // index 4.
    EXPECT_EQ(Room_Duplicate(9), -1);
    EXPECT_EQ(Room_Count(), 4);
    int32_t copy = Room_Duplicate(1);
    ASSERT_EQ(copy, 4);
    // The copy takes its settings and records from room 1 but gets a generated name, so
    // Room_Find("rm_b") stays unambiguous.
    EXPECT_STREQ(Room_GetName(4), "__newroom4");
    CRoom* c = Room_GetTemplate(4);
    EXPECT_TRUE(c->persistent);
    ASSERT_EQ(c->Definition()->instances.size(), 2u);
    // The duplicate's records are its own.
    c->AddInstanceRecord(1, 2, 0);
    EXPECT_EQ(Room_GetTemplate(1)->Definition()->instances.size(), 2u);
    // Assign is refused when either index has no room, and room 0 must still have its name after
    // both attempts.
    EXPECT_FALSE(Room_Assign(0, 9));
    EXPECT_FALSE(Room_Assign(9, 0));
    EXPECT_STREQ(Room_GetName(0), "rm_a");
}

TEST_F(RoomTable, AddedRecordsTruncateAndRunNoCreationCode)
{
    CRoom* a = Room_GetTemplate(0);
    int32_t last = Room_LastInstanceID();
    // 10.7 tells truncation from rounding: it must be stored as 10, where rounding would give 11.
    int32_t id = a->AddInstanceRecord(10.7, 20.2, 3);
    EXPECT_EQ(id, last + 1);
    const RoomInstanceRecord& rec = a->Definition()->instances.back();
    EXPECT_EQ(rec.x, 10);
    EXPECT_EQ(rec.y, 20);
    EXPECT_EQ(rec.objectIndex, 3);
    EXPECT_EQ(rec.creationCode, -1);
    EXPECT_EQ(rec.colour, 0xFFFFFFFFu);
    int32_t lastTile = Room_LastTileID();
    EXPECT_EQ(a->AddTileRecord(0, 0, 0, 16, 16, 1, 2, 5, 1, 1, 0xFFFFFFFF), lastTile + 1);
    // The same arguments again make a second record with the next id; equal tiles are not merged.
    EXPECT_EQ(a->AddTileRecord(0, 0, 0, 16, 16, 1, 2, 5, 1, 1, 0xFFFFFFFF), lastTile + 2);
    a->ClearTileRecords();
    EXPECT_TRUE(a->Definition()->tiles.empty());
}

TEST(RoomLoad, MalformedChunksAreRefusedWithoutReadingOutside)
{
    RoomSpec r;
    r.name = "rm";
    RoomImage image = BuildRooms({r});
    // Each row spoils one thing in an otherwise valid image. The offset 0xFFFFFFF0 would wrap to
    // 0x2C if a 60-byte record size were added in 32 bits. The last row writes the count of 1 that
    // is already there, so only its length of 2, too short for the count word, can cause the
    // refusal.
    struct Case {
        const char* name;
        uint32_t at;      // offset inside the payload to patch
        uint32_t value;
        uint32_t length;  // 0: the real length
    } cases[] = {
        {"count_beyond_chunk", 0, 0x10000000, 0},
        {"record_outside_image", 4, 0xFFFFFFF0, 0},
        {"record_at_image_end", 4, 0, 0},
        {"chunk_too_short", 0, 1, 2},
    };
    // Taken by value because one row's patch value is filled in below.
    for (Case c : cases) {
        RoomImage bad = image;
        // This value depends on the image size, so it cannot stand in the table: it leaves 8 bytes
        // for a record that needs far more.
        if (std::string(c.name) == "record_at_image_end")
            c.value = static_cast<uint32_t>(bad.bytes.size() - 8);
        bad.Patch(bad.payload + c.at, c.value);
        Room_Init();
        EXPECT_FALSE(Room_Load(bad.bytes.data() + bad.payload, c.length != 0 ? c.length : bad.length, bad.bytes.data(),
                               static_cast<uint32_t>(bad.bytes.size()), 15))
            << c.name;
    }
    // An offset of 0 leaves the index empty.
    RoomSpec missing;
    missing.present = false;
    RoomImage empty = BuildRooms({missing, r});
    ASSERT_TRUE(LoadRooms(empty, {1}));
    // The missing room still counts and keeps its index, so "rm" is found at 1, not 0.
    EXPECT_EQ(Room_Count(), 2);
    EXPECT_FALSE(Room_Exists(0));
    EXPECT_STREQ(Room_GetName(0), "<undefined>");
    EXPECT_EQ(Room_Find("rm"), 1);
    Room_FreeAll();
}

}  // namespace

namespace {

// Background records are 40 bytes: the stretch word at 36 scales only a
// background whose resource exists (none is loaded here, so both keep scale
// 1), and a record cut short of its stretch word is refused by the check.
TEST(RoomLoad, BackgroundRecordsCarryTheirStretchWord)
{
    RoomSpec r;
    r.name = "rm";
    // The -1 entry shows that a background record without a usable index still fills its own slot,
    // here slot 1.
    r.backgrounds = {{3, true}, {-1, false}};
    RoomImage image = BuildRooms({r});
    ASSERT_TRUE(LoadRooms(image, {0}));
    CRoom* room = Room_GetTemplate(0);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->backgrounds[0].visible);
    EXPECT_EQ(room->backgrounds[0].index, 3);
    EXPECT_EQ(room->backgrounds[0].xscale, 1.0f);
    EXPECT_EQ(room->backgrounds[0].yscale, 1.0f);
    EXPECT_EQ(room->backgrounds[1].index, -1);
    Room_FreeAll();

    // The first record's pointer moved so that its stretch word lies past the end.
    RoomImage cut = image;
    uint32_t record;
    // The payload starts with the room count, so the first record's offset is at byte 4.
    std::memcpy(&record, cut.bytes.data() + cut.payload + 4, 4);
    uint32_t list;
    // Ten words of 4 bytes come before the background list offset in a room record, hence 40.
    std::memcpy(&list, cut.bytes.data() + record + 40, 4);
    // Skips the list's count to reach its first pointer. With 36 bytes left, words 0 to 32 fit,
    // while the stretch word at 36 would begin exactly at the end of the image.
    cut.Patch(list + 4, static_cast<uint32_t>(cut.bytes.size() - 36));
    std::string why;
    EXPECT_FALSE(Room_CheckRecord(ByteView{cut.bytes.data(), cut.bytes.size()}, record, 0, &why));
    EXPECT_NE(why.find("background"), std::string::npos) << why;
}

// The ROOM row the package check runs: its entry list holds whole records,
// and each record's creation codes name code the package has.
TEST_F(RoomTable, TheRoomRowChecksEveryRecordAgainstTheCodeTable)
{
    // The row is found by its tag, so the test does not depend on the order of the module's chunk
    // rows.
    const ChunkRow* row = nullptr;
    for (size_t i = 0; i < g_WorldModule.chunkCount; ++i)
        if (std::string(g_WorldModule.chunks[i].tag) == "ROOM")
            row = &g_WorldModule.chunks[i];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->entrySize, 60);
    ASSERT_NE(row->check, nullptr);

    // Leaving room 0 out puts the checked record at index 1, which shows that the messages give
    // the room's real index and that an offset of 0 is accepted.
    RoomSpec missing;
    missing.present = false;
    RoomSpec r;
    r.instances = {{10, 20, 0, 100001}};
    struct Case {
        const char* name;
        uint32_t recordAt;  // word of the second room's record to patch; 0: none
        uint32_t value;
        uint32_t codeCount;
        const char* error;  // "" for a package the check takes
    };
    // Creation codes count from 0, so with 3 codes in the package 2 is the last good one and 3 is
    // refused. The word offsets follow BuildRooms: 0 is the name, 32 the creation code, 48 the
    // instance list.
    const Case cases[] = {
        {"whole", 0, 0, 0, ""},
        {"creation code that exists", 32, 2, 3, ""},
        {"creation code beyond the code table", 32, 3, 3, "room 1: its creation code 3 does not exist"},
        {"instance list past the end", 48, 0xFFFFFFF0u, 0, "room 1: its instance list runs past the end of the file"},
        {"text outside the file", 0, 0xFFFFFFF0u, 0, "room 1: it has a text offset outside the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RoomImage image = BuildRooms({missing, r});
        uint32_t record;
        std::memcpy(&record, image.bytes.data() + image.payload + 8, 4);
        // The value decides whether to patch, not recordAt, since the last row patches word 0, the
        // name offset.
        if (c.value != 0)
            image.Patch(record + c.recordAt, c.value);
        PackageChunk chunk{image.bytes.data(), image.bytes.size(), image.payload, image.length, nullptr};
        PackageFacts facts{15, c.codeCount != 0, c.codeCount};
        std::string error;
        // An empty expected text means the check must return true and also leave the error string
        // empty.
        EXPECT_EQ(row->check(chunk, facts, &error), *c.error == 0);
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace
