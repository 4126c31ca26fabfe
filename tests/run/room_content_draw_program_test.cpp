// What a view shows of the room's content, read back by the game: a layer
// background without a sprite fills the whole view in its colour whatever
// the game's culling and matrices, and in a room without layers, tiles or
// particle systems the default draw truncates image_index towards zero.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"

namespace {

using script_lines::Do;
using script_lines::OnCall;
using script_lines::ShowCall;
using script_lines::Store;

class RoomContentDraw : public ProgramTest {
protected:
    // The draw GUI end event of the third frame shows the pixels and ends
    // the game.
    std::string ShowPixelsOnThirdFrame(const std::vector<std::pair<int, int>>& pixels)
    {
        std::string probe;
        for (const auto& [x, y] : pixels)
            probe += ShowCall("draw_getpixel", {std::to_string(x), std::to_string(y)});
        return OnCall(3, probe + Do("game_end"));
    }
};

// A 320 x 240 layer room of blue; a layer at depth 100 holds a background
// element without a sprite, blended green. `drawBegin` runs in the draw
// begin event, `layerBegin` in the layer's begin script.
TEST_F(RoomContentDraw, BackgroundWithoutSpriteFillsTheViewWhateverTheDrawState)
{
    // matrix_set(matrix_world, matrix_build(0, 0, 0, 0, 0, 0, s, s, 1))
    const auto world = [](const std::string& s) {
        return Store("global.m", "matrix_build", {"0", "0", "0", "0", "0", "0", s, s, "1"}) + Do("matrix_set", {"2", "global.m"});
    };
    struct Case {
        const char* name;
        std::string drawBegin, layerBegin;
    };
    const Case cases[] = {{"culling on", Do("d3d_set_culling", {"1"}), ""}, {"world scaled 0.25", "", world("0.25")}};
    for (const Case& c : cases) {
        const std::string room = Store("global.l", "layer_create", {"100"}) +
                                 Store("global.b", "layer_background_create", {"global.l", "-1"}) +
                                 Do("layer_background_blend", {"global.b", "65280"}) +
                                 Do("layer_script_begin", {"global.l", "0"}) + Do("layer_script_end", {"global.l", "1"});
        WriteGame("header project=Fill window=320x240 version=15 major=2 order=rm_a\ncode RoomCode\n" + room +
                  "    exit.i\nend\ncode Create\n    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\n"
                  "code DrawBegin\n" + c.drawBegin + "    exit.i\nend\ncode GuiEnd\n" +
                  ShowPixelsOnThirdFrame({{10, 10}, {200, 200}, {310, 230}}) + "    exit.i\nend\n"
                  "code LayerBegin\n" + c.layerBegin + "    exit.i\nend\ncode LayerEnd\n" + world("1") +
                  "    exit.i\nend\nscript scr_begin LayerBegin\nscript scr_end LayerEnd\n"
                  "object obj_a\nevent obj_a create 0 Create\nevent obj_a draw 72 DrawBegin\nevent obj_a draw 75 GuiEnd\n"
                  "room rm_a width=320 height=240 colour=0xFF0000 code=RoomCode\ninstance rm_a obj_a 0 0\n");
        ASSERT_EQ(RunWindowed(), 0) << c.name << "\n" << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, "65280\n65280\n65280\n") << c.name;
    }
}

// A two-frame sprite, red then green, drawn by the default draw with
// image_index set in the draw begin event (after the animation step).
TEST_F(RoomContentDraw, SimpleInstanceDrawTruncatesTheFrame)
{
    std::vector<uint32_t> strip(8 * 4);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = i % 8 < 4 ? 0xFF0000FFu : 0xFF00FF00u;
    WritePng("strip.png", 8, 4, strip);
    struct Case {
        const char* index;
        const char* xscale;
        const char* shown;
    };
    // -0.5 is frame 0 (red), -1.5 frame -1, the last (green); the
    // transformed draw the same.
    const Case cases[] = {{"-0.5", "1", "255"}, {"-1.5", "1", "65280"}, {"-0.5", "2", "255"}};
    for (const Case& c : cases) {
        const std::string create = Store("builtin.sprite_index", "sprite_add", {"\"strip.png\"", "2", "0", "0", "0", "0"}) +
                                   "    push.i 0\n    pop.v.i builtin.image_speed\n    push.i 0\n    pop.v.i self.frames\n"
                                   "    push.d " + std::string(c.xscale) + "\n    pop.v.d builtin.image_xscale\n";
        WriteGame("header project=Frame window=64x48 version=15 major=1 order=rm_a\ncode Create\n" + create +
                  "    exit.i\nend\ncode DrawBegin\n    push.d " + c.index + "\n    pop.v.d builtin.image_index\n"
                  "    exit.i\nend\ncode GuiEnd\n" + ShowPixelsOnThirdFrame({{1, 1}}) + "    exit.i\nend\n"
                  "object obj_a\nevent obj_a create 0 Create\nevent obj_a draw 72 DrawBegin\nevent obj_a draw 75 GuiEnd\n"
                  "room rm_a width=64 height=48 colour=0\ninstance rm_a obj_a 0 0\n");
        ASSERT_EQ(RunWindowed(), 0) << c.index << "\n" << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, std::string(c.shown) + "\n") << c.index << " at x scale " << c.xscale;
    }
}

}  // namespace
