// OPTN in both layouts, the defaults that survive a load, and the constants.
#include <gtest/gtest.h>

#include "pkgbuild.h"
#include "base/game_options.h"
#include "run/package_test_util.h"

namespace {

// Builds small packages with chosen option values, loads their OPTN chunk and checks the
// process-wide record returned by Game_Options. BuildWith produces the image and LoadOptions finds
// the chunk and passes it to Options_Load. Since that record outlives a test and some switches
// survive Options_Init, tests start by assigning a fresh GameOptions, and call Options_Init where
// its defaults matter.
std::vector<uint8_t> BuildWith(const pkgbuild::Options& options, uint8_t version = 15)
{
    pkgbuild::PackageBuilder p;
    p.header.version = version;
    p.options = options;
    return p.Build();
}

bool LoadOptions(const std::vector<uint8_t>& image, uint8_t version = 15)
{
    uint32_t at = TestChunk(image, "OPTN");
    // The version is an argument separate from the one stored in the image, so one image can be
    // loaded as if it had different format versions.
    return Options_Load(ByteView{image.data(), image.size()}, at, version, false);
}

struct FlagCase {
    uint64_t flags;
    // A pointer to member lets one loop check a different switch in each row, read as
    // Game_Options().*c.field.
    bool GameOptions::*field;
    const char* name;
};

TEST(GameOptions, NewLayoutSwitchesFromTheirBits)
{
    const FlagCase cases[] = {
        {0x1, &GameOptions::fullScreen, "full screen"},
        {0x4, &GameOptions::newAudio, "new audio"},
        {0x80, &GameOptions::setDisplayMode, "display mode"},
        {0x8000, &GameOptions::freezeOnLostFocus, "freeze"},
        {0x200000, &GameOptions::allErrorsFatal, "all errors fatal"},
        {0x400000, &GameOptions::uninitialisedAreErrors, "uninitialised errors"},
        {0x4000000, &GameOptions::rtreeCollisions, "r-tree"},
    };
    for (const FlagCase& c : cases) {
        // Assignment comes first because Options_Init keeps some switches, new audio and r-tree
        // collisions among them, and would carry them over from the previous row.
        Game_Options() = GameOptions();
        Options_Init();
        pkgbuild::Options o;
        o.flags = c.flags;
        ASSERT_TRUE(LoadOptions(BuildWith(o))) << c.name;
        EXPECT_TRUE(Game_Options().*c.field) << c.name;
        EXPECT_FALSE(Game_Options().showCursor) << c.name;  // bit 4 clear
        // No reset before this second load: a clear bit has to turn the switch off again, not just
        // leave it alone.
        o.flags = 0;
        LoadOptions(BuildWith(o));
        EXPECT_FALSE(Game_Options().*c.field) << c.name;
    }
}

TEST(GameOptions, LayoutNumberOtherThanTwoIsRejected)
{
    Game_Options() = GameOptions();
    Options_Init();
    pkgbuild::Options o;
    // The flag and the constant are there to show that a rejected chunk changes nothing. The
    // cursor stays shown because that is the state Options_Init leaves.
    o.layoutNumber = 3;
    o.flags = 0x1;
    o.constants = {{"A", "1"}};
    EXPECT_FALSE(LoadOptions(BuildWith(o)));
    EXPECT_FALSE(Game_Options().fullScreen);
    EXPECT_TRUE(Game_Options().constants.empty());
    EXPECT_TRUE(Game_Options().showCursor);
}

TEST(GameOptions, OldLayoutWords)
{
    Game_Options() = GameOptions();
    Options_Init();
    // Both switches start as true so that the load's effect shows: one must stay set and the other
    // must be cleared.
    Game_Options().rtreeCollisions = true;
    Game_Options().switch24 = true;
    pkgbuild::Options o;
    o.oldLayout = true;
    // 35 words cover 140 bytes, which makes the word at byte 136, index 34, the last one. The
    // indices below are byte offsets divided by four.
    o.oldWords.assign(35, 0);
    o.oldWords[0] = 1;            // full screen
    o.oldWords[8 / 4] = 1;        // new audio
    o.oldWords[32 / 4] = 0x123456; // window colour
    // A value other than 1 shows that any non-zero word counts as on.
    o.oldWords[88 / 4] = 7;       // freeze on lost focus
    o.oldWords[136 / 4] = 1;      // switch 23, read from format 5
    ASSERT_TRUE(LoadOptions(BuildWith(o)));
    const GameOptions& g = Game_Options();
    EXPECT_TRUE(g.fullScreen);
    EXPECT_TRUE(g.newAudio);
    EXPECT_EQ(g.windowColour, 0x123456);
    EXPECT_TRUE(g.freezeOnLostFocus);
    EXPECT_FALSE(g.showCursor);
    EXPECT_TRUE(g.switch23);
    EXPECT_TRUE(g.rtreeCollisions);  // the old layout never changes it
    EXPECT_FALSE(g.switch24);        // and always clears 24 and 25
}

TEST(GameOptions, SwitchTwentyThreeNeedsFormatFive)
{
    Game_Options() = GameOptions();
    Options_Init();
    pkgbuild::Options o;
    o.flags = 0x800000;
    std::vector<uint8_t> image = BuildWith(o, 4);
    LoadOptions(image, 4);
    EXPECT_FALSE(Game_Options().switch23);
    // Same image and same bit as before; only the version argument rises from 4 to 5, so that
    // alone decides whether the switch is read.
    LoadOptions(image, 5);
    EXPECT_TRUE(Game_Options().switch23);
}

TEST(GameOptions, KeptSwitchesSurviveInit)
{
    Game_Options() = GameOptions();
    pkgbuild::Options o;
    // Two switches that Options_Init keeps are combined with full screen, which it clears, so the
    // test tells the two kinds apart.
    o.flags = 0x4 | 0x4000000 | 0x1;
    LoadOptions(BuildWith(o));
    Options_Init();
    EXPECT_TRUE(Game_Options().newAudio);
    EXPECT_TRUE(Game_Options().rtreeCollisions);
    EXPECT_FALSE(Game_Options().fullScreen);
}

TEST(GameOptions, ConstantsAndVersionNumbers)
{
    // Version numbers are read from the start of the text: leading spaces and a sign are accepted,
    // reading stops at the first non-digit, and text without a number gives 0.
    struct Case {
        const char* major;
        int32_t expected;
    } cases[] = {{"2a", 2}, {"17", 17}, {"x", 0}, {" -3", -3}};
    for (const Case& c : cases) {
        Game_Options() = GameOptions();
        pkgbuild::Options o;
        o.constants = {{"VersionMajor", c.major}, {"VersionMinor", "5"}, {"Empty", ""}};
        LoadOptions(BuildWith(o));
        EXPECT_EQ(Game_Options().versionMajor, c.expected) << c.major;
        EXPECT_EQ(Game_Options().versionMinor, 5);
        // A constant without a value still takes its place in the list, so the positions of the
        // others do not shift.
        ASSERT_EQ(Game_Options().constants.size(), 3u);
        EXPECT_FALSE(Game_Options().constants[2].hasValue);  // offset 0 is no text
    }
    Game_Options() = GameOptions();
    LoadOptions(BuildWith(pkgbuild::Options()));
    EXPECT_TRUE(Game_Options().constants.empty());
}

}  // namespace
