// GEN8 layouts per format version: the room order's position, the fields each
// version adds, and the game speed behind the room order.
#include <gtest/gtest.h>

#include <cstring>

#include "base/game_header.h"

namespace {

// A package image holding only text and one GEN8 payload written by hand at
// the offsets of the header layout.
struct HandHeader {
    std::vector<uint8_t> image;
    // Start of the GEN8 payload within the image. The offsets given to Put and PutF count from
    // here, whereas text offsets count from the start of the image.
    uint32_t payload = 0;

    void Put(uint32_t at, uint32_t v) { std::memcpy(image.data() + payload + at, &v, 4); }
    void PutF(uint32_t at, float f) { std::memcpy(image.data() + payload + at, &f, 4); }

    HandHeader(uint8_t version, int32_t major, uint32_t roomOrderAt, std::vector<uint32_t> rooms, float speed)
    {
        // The leading zero byte makes offset 0 an empty text. The others follow from the lengths:
        // "Title" starts at 1, "Config" at 7, "Project" at 14 and "Display" at 22. Changing a text
        // means changing the offsets stored below.
        const char texts[] = "\0Title\0Config\0Project\0Display";
        // Rounds up to a multiple of four: the texts take 30 bytes with the final terminator, so
        // the payload starts at 32.
        payload = static_cast<uint32_t>((sizeof texts + 3) & ~3u);
        // After the room order's position come a count word, four bytes per room, ten unused words
        // and the speed, the last two making 44 bytes. The image must reach full size before any
        // Put, which writes into existing bytes. Zero filling supplies the fields not set below.
        image.assign(payload + roomOrderAt + 4 + 4 * rooms.size() + 44, 0);
        std::memcpy(image.data(), texts, sizeof texts);
        image[payload] = 1;
        image[payload + 1] = version;
        Put(4, 1);    // "Title"
        Put(8, 7);    // "Config"
        Put(20, 77);  // game id
        Put(40, 14);  // "Project"
        Put(44, static_cast<uint32_t>(major));
        if (version >= 8) {
            Put(60, 1024);
            Put(64, 768);
            Put(68, 0x8001);
        }
        if (version >= 10)
            Put(100, 22);  // "Display"
        // These zeros matter to the test: a version 12 header supplies its own platform flags, so
        // they must no longer read as the all-ones default of older versions.
        if (version >= 12) {
            Put(112, 0);
            Put(116, 0);
        }
        if (version >= 13)
            Put(120, 480);
        if (version >= 14)
            Put(124, 6510);
        Put(roomOrderAt, static_cast<uint32_t>(rooms.size()));
        for (size_t i = 0; i < rooms.size(); ++i)
            Put(roomOrderAt + 4 + 4 * static_cast<uint32_t>(i), rooms[i]);
        // Written for every version, so that a reader taking the speed from a version below 14
        // would find a real value and fail the test.
        PutF(roomOrderAt + 4 + 4 * static_cast<uint32_t>(rooms.size()) + 40, speed);
    }
    ByteView View() const { return ByteView{image.data(), image.size()}; }
};

struct VersionCase {
    uint8_t version;
    // Kept as a literal and not computed, so the table checks GameHeader_RoomOrderOffset
    // independently.
    uint32_t roomOrderAt;  // where the layout puts the room order
    bool displayName;
    bool platformAllSet;
    int32_t steam;
    int32_t port;
};

class HeaderVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(HeaderVersions, ReadsEveryFieldOfItsVersion)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(GameHeader_RoomOrderOffset(c.version), c.roomOrderAt);
    HandHeader h(c.version, 2, c.roomOrderAt, {3, 1, 2}, 45.0f);
    // The header record is shared by the whole process, so it is cleared before the two reads;
    // otherwise fields absent from this version could keep values from the previous case.
    GameHeader_Reset();
    GameHeader_ReadEarly(h.View(), h.payload, false, false, false);
    ASSERT_TRUE(GameHeader_ReadFull(h.View(), h.payload, false));
    const GameHeader& g = Game_Header();
    EXPECT_EQ(g.roomOrder, (std::vector<int32_t>{3, 1, 2}));
    EXPECT_EQ(g.configName, "Config");
    EXPECT_EQ(g.projectName, "Project");
    EXPECT_EQ(g.displayTitle, "Title");
    EXPECT_EQ(g.gameId, 77);
    EXPECT_EQ(g.debugOff, 1);
    EXPECT_EQ(g.displayName, c.displayName ? "Display" : "");
    EXPECT_EQ(g.platformFlags == ~0ull, c.platformAllSet);
    EXPECT_EQ(g.steamAppId, c.steam);
    EXPECT_EQ(g.debuggerPort, c.port);
    EXPECT_EQ(g.newLayouts, c.version >= 15);
    EXPECT_EQ(g.windowWidth, 1024);
    EXPECT_TRUE(g.jsMode);
    // Game speed only from version 14, read behind the ten unused words.
    EXPECT_EQ(g.hasGameSpeed, c.version >= 14);
    if (c.version >= 14) {
        EXPECT_FLOAT_EQ(static_cast<float>(g.gameSpeed), 45.0f);
    }
}

// The room order moves as fields are added: 100, then 104, 112, 120, 124 and 128, with version 15
// keeping the position of 14. Older layouts fall back to defaults, such as port 6502 before
// version 14 and Steam id 0 before 13.
INSTANTIATE_TEST_SUITE_P(Layouts, HeaderVersions,
                         ::testing::Values(VersionCase{8, 100, false, true, 0, 6502}, VersionCase{9, 100, false, true, 0, 6502},
                                           VersionCase{10, 104, true, true, 0, 6502}, VersionCase{11, 112, true, true, 0, 6502},
                                           VersionCase{12, 120, true, false, 0, 6502}, VersionCase{13, 124, true, false, 480, 6502},
                                           VersionCase{14, 128, true, false, 480, 6510}, VersionCase{15, 128, true, false, 480, 6510}),
                         [](const ::testing::TestParamInfo<VersionCase>& i) {
                             std::string name = "v";
                             return name += std::to_string(i.param.version);
                         });

TEST(GameHeader, MajorVersionOneNeverSetsTheGameSpeed)
{
    // The format version is 14 and the image does hold a speed of 45, so only the major version of
    // 1 can be what keeps it from being used.
    HandHeader h(14, 1, 128, {0}, 45.0f);
    GameHeader_Reset();
    GameHeader_ReadFull(h.View(), h.payload, false);
    EXPECT_FALSE(Game_Header().layers);
    EXPECT_FALSE(Game_Header().hasGameSpeed);
}

TEST(GameHeader, InAWindowClearsFullScreenAndFlagsSwitchExternalCalls)
{
    HandHeader h(15, 2, 128, {}, 30.0f);
    // Bit 0 is the full-screen flag that the window option clears, leaving 0x1000, which by itself
    // switches external calls off.
    h.Put(68, 0x1001);
    GameHeader_Reset();
    GameHeader_ReadEarly(h.View(), h.payload, true, false, false);
    EXPECT_EQ(Game_Header().infoFlags, 0x1000u);
    EXPECT_TRUE(Game_Header().externalCallsOff);
    h.Put(68, 0);
    GameHeader_ReadEarly(h.View(), h.payload, false, false, true);
    EXPECT_TRUE(Game_Header().externalCallsOff);  // "-steam"
    // With neither the flag nor the option present, the value returns to false without a reset, so
    // ReadEarly must assign it on every call and not merely set it.
    GameHeader_ReadEarly(h.View(), h.payload, false, false, false);
    EXPECT_FALSE(Game_Header().externalCallsOff);
}

TEST(GameHeader, NeededSizeCoversRoomOrderAndSpeed)
{
    HandHeader h(14, 2, 128, {1, 2}, 30.0f);
    uint64_t needed = 0;
    ASSERT_TRUE(GameHeader_NeededSize(h.View(), h.payload, static_cast<uint32_t>(h.image.size() - h.payload), &needed));
    // 128 bytes up to the room order, 4 for the count, 8 for two rooms and 44 for the unused words
    // and speed make 184.
    EXPECT_EQ(needed, 128u + 4 + 8 + 44);
    HandHeader h13(13, 2, 124, {1, 2}, 30.0f);
    ASSERT_TRUE(GameHeader_NeededSize(h13.View(), h13.payload, 200, &needed));
    // Version 13 has no game speed, so the need ends with the room list at 136 bytes.
    EXPECT_EQ(needed, 124u + 4 + 8);
}

}  // namespace
