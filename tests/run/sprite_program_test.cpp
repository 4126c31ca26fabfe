// A whole game whose package carries texture pages and a sprite: the SPRT
// chunk loads, and an instance of an object with that sprite reads it
// through image_number, sprite_width, sprite_xoffset and bbox_*.
#include <gtest/gtest.h>

#include "sprite_game_util.h"

namespace {

class SpriteGame : public SpritePackageTest {
protected:
    // A game whose obj_a instance (the sprite, no draw event) stands at
    // (100, 50) in a black room; a probe runs `create` at its creation and
    // `probes` in the GUI pass of the second frame, then ends the game.
    void WriteProbeGame(const std::string& create, const std::string& probes)
    {
        std::string source =
            "code GuiEnd\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
            "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
            probes + "    call.i game_end 0\n    popz.v\nlater:\n    exit.i\nend\n"
            "code Create\n    push.i 0\n    pop.v.i self.frames\n" + create + "    exit.i\nend\n"
            "object obj_a sprite=0\nobject obj_probe\nevent obj_probe create 0 Create\nevent obj_probe draw 75 GuiEnd\n"
            "room rm_start colour=0\ninstance rm_start obj_a 100 50\ninstance rm_start obj_probe 0 0\n";
        WriteSpriteGame(source);
    }
    // Runs the game in a window of the offscreen driver; what it printed.
    std::string RunWindowed()
    {
        std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0 XDG_DATA_HOME='" + dir +
                          "/save' timeout 60 '" + KinetProgramPath() + "' -game game.win -output out.txt >stdout.txt 2>stderr.txt";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadWholeFile(dir + "/stderr.txt");
        return ReadWholeFile(dir + "/out.txt");
    }
    // Prints the script colour of one pixel.
    static std::string Probe(int x, int y)
    {
        return "    push.i " + std::to_string(y) + "\n    conv.i.v\n    push.i " + std::to_string(x) +
               "\n    conv.i.v\n    call.i draw_getpixel 2\n    call.i show_debug_message 1\n    popz.v\n";
    }
};

TEST_F(SpriteGame, InstanceReadsItsSprite)
{
    const char* show = "    call.i show_debug_message 1\n    popz.v\n";
    std::string create = "code Create\n";
    for (const char* v : {"image_number", "sprite_width", "sprite_xoffset", "bbox_left", "bbox_right", "bbox_top",
                          "bbox_bottom"})
        create += std::string("    push.v builtin.") + v + "\n" + show;
    create += "    push.i 2\n    pop.v.i builtin.image_xscale\n";
    for (const char* v : {"bbox_left", "bbox_right", "sprite_width"})
        create += std::string("    push.v builtin.") + v + "\n" + show;
    create += "    call.i game_end 0\n    popz.v\n    exit.i\nend\n";
    std::string source = create + "object obj_a sprite=0\nevent obj_a create 0 Create\nroom rm_start\n"
                                  "instance rm_start obj_a 100 50\n";
    WriteSpriteGame(source);
    EXPECT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, "2\n16\n4\n98\n107\n48\n54\n96\n115\n32\n");
}

}  // namespace

namespace {

// An instance without a draw event shows its sprite: the page's pixel bytes
// 99 66 33 (red 0x99, so 0x336699 as a script colour) inside the frame's
// visible part,
// the room colour outside it, read back in the GUI pass of the second frame.
TEST_F(SpriteGame, InstancesWithoutDrawEventsShowTheirSprite)
{
    WriteProbeGame("", Probe(100, 50) + Probe(90, 50));
    EXPECT_EQ(RunWindowed(), "3368601\n0\n");
}

// An instance without a draw event and with default transforms is drawn
// with the current draw alpha (its image_alpha of 1 is not used): half of
// the page colour over the black room.
TEST_F(SpriteGame, DefaultDrawUsesTheDrawAlpha)
{
    WriteProbeGame("    push.d 0.5\n    conv.d.v\n    call.i draw_set_alpha 1\n    popz.v\n", Probe(100, 50));
    std::string printed = RunWindowed();
    long colour = std::strtol(printed.c_str(), nullptr, 10);
    // Script colour 0xBBGGRR of page bytes 99 66 33 at alpha 0.5.
    const int want[3] = {0x99 / 2, 0x66 / 2, 0x33 / 2};
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR((colour >> (8 * c)) & 255, want[c], 2) << "channel " << c << " of " << colour;
}

}  // namespace

namespace {

// Assembler lines printing a value pushed by `push`.
std::string DrawnCaseShow(const std::string& push) { return push + "    call.i show_debug_message 1\n    popz.v\n"; }

// Lines running `body` with every instance of object `object`.
std::string DrawnCaseWith(int object, const std::string& body)
{
    static int label = 0;
    const std::string n = std::to_string(label++);
    return "    push.i " + std::to_string(object) + "\n    pushenv wend" + n + "\nwtop" + n + ":\n" + body + "wend" + n +
           ":\n    popenv wtop" + n + "\n";
}

// Instances that draw nothing beside ones that do, and their images over
// three frames: what the default draw shows (a sprite; no sprite, a missing
// sprite or an invisible instance show nothing), a draw event that gives a
// later instance of its layer a sprite sees it drawn in the same frame, and
// image_index advances and wraps (raising animation end) exactly as before
// whether or not any object handles animation end. Probes at frame 3.
struct DrawnCase {
    const char* name;
    bool animationEndHandlers;
    const char* want;
};

class DefaultDraw : public SpriteGame, public ::testing::WithParamInterface<DrawnCase> {};

TEST_P(DefaultDraw, OnlyWhatCanDrawIsDrawnAndImagesAdvance)
{
    const DrawnCase& c = GetParam();
    // objects: 0 probe, 1 a (sprite), 2 none, 3 missing, 4 hidden, 5 drawer, 6 late
    std::string probes;
    for (int x : {100, 130, 160, 190, 220, 250})
        probes += Probe(x, 50);
    for (int object = 1; object <= 6; ++object)
        probes += DrawnCaseWith(object, DrawnCaseShow("    push.v builtin.image_index\n") + DrawnCaseShow("    push.v self.ends\n"));
    const std::string init = "    push.i 0\n    pop.v.i self.ends\n";
    // At 30 steps a second a sprite of 30 frames a second advances by image_speed.
    std::string source =
        "header project=Game speed=30\n"
        "code GuiEnd\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
        "    push.v self.frames\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
        probes + "    call.i game_end 0\n    popz.v\nlater:\n    exit.i\nend\n"
        "code Create\n    push.i 0\n    pop.v.i self.frames\n    exit.i\nend\n"
        "code Init\n" + init + "    exit.i\nend\n"
        "code NoneInit\n" + init + "    push.d 0.5\n    pop.v.d builtin.image_speed\n    exit.i\nend\n"
        "code MissingInit\n" + init + "    push.i 7\n    pop.v.i builtin.sprite_index\n"
        "    push.i -1\n    pop.v.i builtin.image_speed\n    exit.i\nend\n"
        "code End\n    push.v self.ends\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.ends\n    exit.i\nend\n"
        "code Drawer\n" + DrawnCaseWith(6, "    push.i 0\n    pop.v.i builtin.sprite_index\n") +
        "    push.v builtin.y\n    push.v builtin.x\n    push.i 0\n    conv.i.v\n    push.i 0\n    conv.i.v\n"
        "    call.i draw_sprite 4\n    popz.v\n    exit.i\nend\n"
        "object obj_probe\nevent obj_probe create 0 Create\nevent obj_probe draw 75 GuiEnd\n"
        "object obj_a sprite=0\nobject obj_none\nobject obj_missing\nobject obj_hidden sprite=0 visible=0\n"
        "object obj_drawer depth=10\nobject obj_late depth=10\n"
        "event obj_a create 0 Init\nevent obj_none create 0 NoneInit\nevent obj_missing create 0 MissingInit\n"
        "event obj_hidden create 0 Init\nevent obj_drawer create 0 Init\nevent obj_late create 0 Init\n"
        "event obj_drawer draw 0 Drawer\n";
    if (c.animationEndHandlers)
        for (const char* o : {"obj_a", "obj_none", "obj_missing", "obj_hidden", "obj_drawer", "obj_late"})
            source += std::string("event ") + o + " other 7 End\n";
    source += "room rm_start colour=0\ninstance rm_start obj_probe 0 0\ninstance rm_start obj_a 100 50\n"
              "instance rm_start obj_none 130 50\ninstance rm_start obj_missing 160 50\n"
              "instance rm_start obj_hidden 190 50\ninstance rm_start obj_drawer 220 50\n"
              "instance rm_start obj_late 250 50\n";
    WriteSpriteGame(source);
    EXPECT_EQ(RunWindowed(), c.want);
}

// Pixels: a, none, missing, hidden, drawer, late; then image_index and the
// animation end count of a, none, missing, hidden, drawer, late. Without a
// sprite an image stays where it is, has no frames and wraps every step.
const DrawnCase kDrawnCases[] = {
    {"AnimationEndHandled", true,
     "3368601\n0\n0\n0\n3368601\n3368601\n"
     "1\n1\n0\n3\n0\n3\n1\n1\n0\n3\n0\n2\n"},
    {"NoAnimationEndHandler", false,
     "3368601\n0\n0\n0\n3368601\n3368601\n"
     "1\n0\n0\n0\n0\n0\n1\n0\n0\n0\n0\n0\n"},
};

INSTANTIATE_TEST_SUITE_P(Instances, DefaultDraw, ::testing::ValuesIn(kDrawnCases),
                         [](const ::testing::TestParamInfo<DrawnCase>& i) { return std::string(i.param.name); });

}  // namespace

namespace {

// Image animation by game speed: games of major version 2 advance an image
// by the sprite's frames per second over the game's steps per second, times
// image_speed, and leave an instance without a sprite where it is; older
// games add image_speed. obj_a has the sprite (2 frames, image_speed 2),
// obj_n none (image_index 0.25, image_speed 2); each shows image_index in
// three steps.
struct PaceCase {
    const char* name;
    const char* header;
    float spriteSpeed;  ///< negative: the package has no sprite chunk
    const char* want;
};

class AnimationPace : public SpritePackageTest, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(AnimationPace, ImagesAdvanceBySpriteSpeedOverGameSpeed)
{
    const PaceCase& c = GetParam();
    const std::string show = "    push.v builtin.image_index\n    call.i show_debug_message 1\n    popz.v\n";
    std::string source = std::string(c.header) +
        "code A_Create\n    push.i 2\n    pop.v.i builtin.image_speed\n    exit.i\nend\n"
        "code N_Create\n    push.d 0.25\n    pop.v.d builtin.image_index\n    push.i 2\n    pop.v.i builtin.image_speed\n"
        "    push.i 0\n    pop.v.i self.steps\n    exit.i\nend\n"
        "code Show\n" + show + "    exit.i\nend\n"
        "code N_EndStep\n    push.v self.steps\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.steps\n"
        "    push.v self.steps\n    push.i 3\n    conv.i.v\n    set.v.v eq\n    bf later\n"
        "    call.i game_end 0\n    popz.v\nlater:\n    exit.i\nend\n"
        "object obj_a sprite=0\nobject obj_n\n"
        "event obj_a create 0 A_Create\nevent obj_a step 0 Show\n"
        "event obj_n create 0 N_Create\nevent obj_n step 0 Show\nevent obj_n step 2 N_EndStep\n"
        "room rm_start\ninstance rm_start obj_a 100 50\ninstance rm_start obj_n 0 0\n";
    SpriteSpec spec;
    spec.playbackSpeed = c.spriteSpeed;
    if (c.spriteSpeed >= 0)
        WriteSpriteGame(source, spec);
    else
        WriteGame(source);
    ASSERT_EQ(RunHeadless(), 0) << ReadWholeFile(dir + "/stderr.txt");
    EXPECT_EQ(out, c.want);
}

const PaceCase kPaceCases[] = {
    // 15 frames a second at 60 steps: a quarter frame per step, times 2.
    {"Major2At60", "header project=Pace speed=60\n", 15, "0.50\n0.25\n1\n0.25\n1.50\n0.25\n"},
    // 15 at 30: half a frame, times 2: one frame a step, wrapping at 2.
    {"Major2At30", "header project=Pace speed=30\n", 15, "1\n0.25\n0\n0.25\n1\n0.25\n"},
    // A sprite speed of 0 holds the image.
    {"Major2SpriteSpeed0", "header project=Pace speed=60\n", 0, "0\n0.25\n0\n0.25\n0\n0.25\n"},
    // Older games add image_speed, with or without a sprite (here none:
    // no frames, so image_index never wraps).
    {"Major1", "header project=Pace speed=60 major=1\n", -1, "2\n2.25\n4\n4.25\n6\n6.25\n"},
};

INSTANTIATE_TEST_SUITE_P(Games, AnimationPace, ::testing::ValuesIn(kPaceCases),
                         [](const ::testing::TestParamInfo<PaceCase>& i) { return std::string(i.param.name); });

}  // namespace
