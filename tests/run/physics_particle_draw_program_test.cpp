// Physics particles drawn with a sprite frame in a real headless run: each
// particle in its own colour, or in one colour with scale and angle, only
// those the type flags and category pick, compared pixel for pixel with a
// numpy rendering of the same positions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "run/program_test_util.h"
#include "run/script_lines.h"
#include "test_dirs.h"

namespace {

// A 160 x 120 black room without gravity. The painter's creation code adds
// the sprite, makes the world and five particles; its draw event draws them
// three ways; the GUI pass of the second frame saves the screen and ends.
std::string ParticleGame()
{
    using script_lines::Do;
    std::string s = "header project=ParticleDraw window=160x120 version=15 major=1\n";
    s += "code Create\n    push.i 0\n    pop.v.i self.frames\n" +
         script_lines::Call("sprite_add", {"\"sprite.png\"", "1", "0", "0", "0", "0"}) + "    pop.v.v self.spr\n" +
         Do("physics_world_create", {"1"}) + Do("physics_world_gravity", {"0", "0"}) +
         Do("physics_particle_create", {"0", "20", "20", "0", "0", "255", "1", "0"}) +
         Do("physics_particle_create", {"0", "40", "20", "0", "0", "65280", "0.5", "0"}) +
         Do("physics_particle_create", {"4", "30", "60", "0", "0", "255", "1", "2"}) +
         Do("physics_particle_create", {"4", "90", "60", "0", "0", "255", "1", "3"}) +
         Do("physics_particle_create", {"8", "120", "100", "0", "0", "255", "1", "0"}) + "    exit.i\nend\n";
    s += "code Draw\n" + Do("physics_particle_draw", {"0", "0", "self.spr", "0"}) +
         Do("physics_particle_draw_ext", {"4", "2", "self.spr", "0", "2", "2", "0", "16711680", "1"}) +
         Do("physics_particle_draw_ext", {"4", "3", "self.spr", "0", "1", "1", "90", "65535", "1"}) +
         "    exit.i\nend\n";
    s += "code GuiEnd\n    push.v self.frames\n    push.i 1\n    conv.i.v\n    add.v.v\n    pop.v.v self.frames\n"
         "    push.v self.frames\n    push.i 2\n    conv.i.v\n    set.v.v eq\n    bf later\n" +
         Do("screen_save", {"\"screen.png\""}) + Do("game_end") + "later:\n    exit.i\nend\n";
    s += "object obj_painter\nevent obj_painter create 0 Create\nevent obj_painter draw 0 Draw\n"
         "event obj_painter draw 75 GuiEnd\nroom rm_start width=160 height=120 colour=0\n"
         "instance rm_start obj_painter 0 0\n";
    return s;
}

class PhysicsParticleDraw : public ProgramTest {
protected:
    std::string Reference(const std::string& args)
    {
        std::string cmd = "/usr/bin/python3 '" + TestSourceDir() + "/tests/run/physics_particle_draw_reference.py' " +
                          args + " >'" + dir + "/reference.txt' 2>&1";
        std::system(cmd.c_str());
        return ReadWholeFile(dir + "/reference.txt");
    }
};

TEST_F(PhysicsParticleDraw, SpriteFramesMatchANumpyRendering)
{
    WriteGame(ParticleGame());
    ASSERT_EQ(Reference("sprite '" + dir + "/sprite.png'"), "") << "the sprite file could not be written";
    ASSERT_EQ(RunHeadless("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"), 0)
        << ReadWholeFile(dir + "/stderr.txt") << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(Reference("check '" + dir + "'"), "ok\n");
}

}  // namespace
