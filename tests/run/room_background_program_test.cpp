// Room backgrounds of the package in a running game: a background record
// with stretch set is scaled to the room's size, one without is drawn at its
// own size. Pixels are read back headless in the GUI pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/sprite_game_util.h"

namespace {

struct StretchCase {
    const char* name;
    int stretch;
    const char* want;  ///< pixels (4, 4), (12, 4), (40, 60), (120, 60)
};

class RoomBackgroundStretch : public SpritePackageTest, public ::testing::WithParamInterface<StretchCase> {};

// A 16 x 16 background, red in its left half and blue in its right half, in
// a black 160 x 120 room.
TEST_P(RoomBackgroundStretch, StretchScalesTheImageToTheRoom)
{
    const StretchCase& c = GetParam();
    std::vector<uint32_t> page(32 * 32);
    for (int i = 0; i < 32 * 32; ++i)
        page[i] = i % 32 < 8 ? 0xFF0000FFu : 0xFFFF0000u;
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(page.data(), 32, 32, &png));
    std::string probes;
    for (const char* at : {"4 4", "12 4", "40 60", "120 60"}) {
        std::string x(at, std::string(at).find(' ')), y = std::string(at).substr(x.size() + 1);
        probes += "    push.i " + y + "\n    conv.i.v\n    push.i " + x +
                  "\n    conv.i.v\n    call.i draw_getpixel 2\n    call.i show_debug_message 1\n    popz.v\n";
    }
    std::string source =
        "header project=Stretch window=160x120 version=15 major=1\n"
        "code Create\n    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\n"
        "code GuiEnd\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
        "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
        probes + "    call.i game_end 0\n    popz.v\nlater:\n    exit.i\nend\n"
        "background bg_a\nobject obj_probe\nevent obj_probe create 0 Create\nevent obj_probe draw 75 GuiEnd\n"
        "room rm_a width=160 height=120 colour=0\ninstance rm_a obj_probe 0 0\n"
        "roombackground rm_a bg_a stretch=" + std::to_string(c.stretch) + "\n";
    WriteSpriteGame(source, png, SpriteSpec_Square(16));
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, c.want);
}

const StretchCase kStretchCases[] = {
    // x 10, y 7.5: the red half covers the room's left half
    {"Stretched", 1, "255\n255\n255\n16711680\n"},
    {"OwnSize", 0, "255\n16711680\n0\n0\n"},
};

INSTANTIATE_TEST_SUITE_P(Backgrounds, RoomBackgroundStretch, ::testing::ValuesIn(kStretchCases),
                         [](const ::testing::TestParamInfo<StretchCase>& i) { return std::string(i.param.name); });

}  // namespace
