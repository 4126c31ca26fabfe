// Particles in a running game: a seeded game replays the particle counts and
// sprite-particle positions of the reference model
// (tests/resources/particles/particle_model.py), reports a type spawning its
// own type once per particle per step, the particle actions reach the
// particle built-ins by name, sprite particles land on the pixels draw_sprite
// gives at the same places, and effects started at 60 frames per second live
// the frames the time factor gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "program_test_util.h"

namespace {

// Assembler lines calling a built-in with numeric arguments (pushed last
// first); the result is shown when `show` is set, else dropped.
std::string CallLine(const std::string& name, const std::vector<double>& args, bool show = false)
{
    std::string s;
    for (size_t i = args.size(); i-- > 0;) {
        char b[64];
        snprintf(b, sizeof b, "    push.d %.17g\n    conv.d.v\n", args[i]);
        s += b;
    }
    s += "    call.i " + name + " " + std::to_string(args.size()) + "\n";
    s += show ? "    call.i show_debug_message 1\n    popz.v\n" : "    popz.v\n";
    return s;
}

std::string Game(const std::string& code)
{
    return "header project=Particles version=15 major=2 order=rm_a\ncode RoomCode\n" + code +
           "    exit.i\nend\nroom rm_a code=RoomCode\n";
}

std::string Model(const std::string& scenario, const std::string& dir)
{
    std::ofstream(dir + "/scenario.txt") << scenario;
    std::string cmd = "/usr/bin/python3 " + TestSourceDir() + "/tests/resources/particles/particle_model.py < '" + dir +
                      "/scenario.txt' > '" + dir + "/model.txt' 2>&1";
    std::system(cmd.c_str());
    return ReadWholeFile(dir + "/model.txt");
}

class ParticlesProgram : public ProgramTest {};

TEST_F(ParticlesProgram, SeededGameReplaysTheModelsCounts)
{
    // Lives 30..60, death spawning of 3, step spawning with a 1-in-4 chance,
    // death spawning with a 1-in-3 chance.
    std::string code = CallLine("random_set_seed", {7});
    std::string scenario = "seed 7\n";
    for (int i = 0; i < 3; ++i) {
        code += CallLine("part_type_create", {});
        scenario += "type\n";
    }
    code += CallLine("part_system_create", {});
    scenario += "system\n";
    struct Setting {
        const char* builtin;
        const char* op;
        std::vector<double> args;
    } settings[] = {{"part_type_life", "life", {0, 30, 60}}, {"part_type_life", "life", {1, 2, 5}},
                    {"part_type_life", "life", {2, 3, 3}},   {"part_type_death", "death", {0, 3, 1}},
                    {"part_type_step", "step", {0, -4, 2}},  {"part_type_death", "death", {1, -3, 2}}};
    for (const Setting& s : settings) {
        code += CallLine(s.builtin, s.args);
        scenario += s.op;
        for (double a : s.args)
            scenario += " " + std::to_string(static_cast<int>(a));
        scenario += "\n";
    }
    code += CallLine("part_particles_create", {0, 100, 100, 0, 20});
    scenario += "create 0 100 100 0 20\n";
    for (int step = 0; step < 70; ++step) {
        code += CallLine("part_system_update", {0});
        code += CallLine("part_particles_count", {0}, true);
        scenario += "update 0\ncount 0\n";
    }
    WriteGame(Game(code));
    ASSERT_EQ(RunHeadless(), 0) << out;
    std::string expected = Model(scenario, dir), printed;
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("count ", 0) == 0)
            printed += line.substr(6) + "\n";
    ASSERT_FALSE(printed.empty()) << expected;
    EXPECT_EQ(WithoutErrorReports(out), printed);
}

TEST_F(ParticlesProgram, SelfSpawningIsReportedOncePerParticlePerStep)
{
    std::string code = CallLine("part_type_create", {}) + CallLine("part_system_create", {}) +
                       CallLine("part_type_step", {0, 1, 0}) + CallLine("part_particles_create", {0, 0, 0, 0, 3}) +
                       CallLine("part_system_update", {0}) + CallLine("part_system_update", {0}) +
                       CallLine("part_particles_count", {0}, true);
    WriteGame(Game(code));
    ASSERT_EQ(RunHeadless(), 0) << out;
    size_t reports = 0;
    for (size_t at = out.find("a particle cannot spawn another of the same type"); at != std::string::npos;
         at = out.find("a particle cannot spawn another of the same type", at + 1))
        ++reports;
    EXPECT_EQ(reports, 6u) << out;
    EXPECT_EQ(WithoutErrorReports(out), "3\n");
}

TEST_F(ParticlesProgram, ParticleActionsAndEffectsReachTheBuiltins)
{
    // The action system is made on first use; an effect then makes its two
    // systems after it. The explosion gives 21 particles.
    std::string code = CallLine("action_partsyst_create", {5}) + CallLine("part_system_exists", {0}, true) +
                       CallLine("action_effect", {0, 10, 10, 1, 255, 0}) + CallLine("part_particles_count", {2}, true) +
                       CallLine("part_system_exists", {3}, true) + CallLine("effect_clear", {}) +
                       CallLine("part_particles_count", {2}, true);
    WriteGame(Game(code));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(WithoutErrorReports(out), "1\n21\n0\n0\n");
}

// The particle actions work the action system's slots as the part_*
// built-ins would: a burst's number is rounded with ties to even (3.5 gives
// 4, 2.5 gives 2), clearing empties the system and destroying removes it.
TEST_F(ParticlesProgram, ParticleActionsBurstRoundedNumbersIntoTheActionSystem)
{
    std::string code = CallLine("action_partsyst_create", {0}) + CallLine("action_parttype_life", {0, 100, 100}) +
                       CallLine("action_partemit_create", {0, 0, 0, 10, 0, 10}) +
                       CallLine("action_partemit_burst", {0, 0, 3.5}) + CallLine("part_particles_count", {0}, true) +
                       CallLine("action_partemit_burst", {0, 0, 2.5}) + CallLine("part_particles_count", {0}, true) +
                       CallLine("action_partsyst_clear", {}) + CallLine("part_particles_count", {0}, true) +
                       CallLine("action_partsyst_destroy", {}) + CallLine("part_system_exists", {0}, true);
    WriteGame(Game(code));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(WithoutErrorReports(out), "4\n6\n0\n0\n");
}

// Code making sprite 0, a 1 x 1 white sprite, from surface 0.
std::string WhiteSpriteCode()
{
    return CallLine("surface_create", {1, 1}) + CallLine("surface_set_target", {0}) + CallLine("draw_clear", {0xFFFFFF}) +
           CallLine("surface_reset_target", {}) + CallLine("sprite_create_from_surface", {0, 0, 0, 1, 1, 0, 0, 0, 0});
}

// Code drawing system 0 into surface 1 and sprite 0 by draw_sprite at
// `places` plus (dx, dy) into surface 2, both w x h, then showing every
// pixel of both, one line each.
std::string SurfacesCompareCode(const std::vector<std::pair<double, double>>& places, double dx, double dy, int w, int h)
{
    double sw = w, sh = h;
    std::string code = CallLine("surface_create", {sw, sh}) + CallLine("surface_create", {sw, sh}) +
                       CallLine("surface_set_target", {1}) + CallLine("draw_clear", {0}) +
                       CallLine("part_system_drawit", {0}) + CallLine("surface_reset_target", {}) +
                       CallLine("surface_set_target", {2}) + CallLine("draw_clear", {0});
    for (const auto& [x, y] : places)
        code += CallLine("draw_sprite", {0, 0, x + dx, y + dy});
    code += CallLine("surface_reset_target", {});
    for (int surface : {1, 2})
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                code += CallLine("surface_getpixel", {static_cast<double>(surface), static_cast<double>(x), static_cast<double>(y)}, true);
    return code;
}

// Checks that the two surfaces the code above showed are equal; returns the
// white pixels of the first.
int ExpectSurfacesEqual(const std::string& out, int w, int h)
{
    std::vector<std::string> lines;
    std::istringstream text(WithoutErrorReports(out));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    EXPECT_EQ(lines.size(), 2 * n) << out;
    if (lines.size() != 2 * n)
        return 0;
    int white = 0;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(lines[i], lines[i + n]) << "pixel " << i % static_cast<size_t>(w) << ", " << i / static_cast<size_t>(w);
        white += lines[i] == "16777215";
    }
    return white;
}

TEST_F(ParticlesProgram, SpriteParticlesLandWhereDrawSpritePutsTheSprite)
{
    // One system (offset by 3, 2) drawn into surface 1, the same sprite drawn
    // by draw_sprite at the particles' places plus the offset into surface 2.
    const std::vector<std::pair<double, double>> places = {{10, 5}, {20.4, 7.6}, {30.5, 9.5}, {40.7, 11.2}, {50.25, 20.75}};
    std::string code = WhiteSpriteCode() + CallLine("part_type_create", {}) + CallLine("part_type_sprite", {0, 0, 0, 0, 0}) +
                       CallLine("part_system_create", {}) + CallLine("part_system_automatic_draw", {0, 0}) +
                       CallLine("part_system_position", {0, 3, 2});
    for (const auto& [x, y] : places)
        code += CallLine("part_particles_create", {0, x, y, 0, 1});
    WriteGame(Game(code + SurfacesCompareCode(places, 3, 2, 64, 32)));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(ExpectSurfacesEqual(out, 64, 32), static_cast<int>(places.size()));
}

TEST_F(ParticlesProgram, SpriteParticlesMoveAsTheModelUnderSpeedDirectionAndGravity)
{
    // Seeded particles with random speeds and directions, increments,
    // wiggles and gravity, updated 12 times; the model gives their places,
    // where draw_sprite must give the pixels the system draws.
    struct Setting {
        const char* builtin;
        const char* op;
        std::vector<double> args;
    } settings[] = {{"part_type_speed", "speed", {0, 0.5, 1.5, 0.03, 0.25}},
                    {"part_type_direction", "direction", {0, 0, 360, 1.5, 10}},
                    {"part_type_gravity", "gravity", {0, 0.12, 250}},
                    {"part_type_life", "life", {0, 100, 100}}};
    std::string code = WhiteSpriteCode() + CallLine("part_type_create", {}) + CallLine("part_type_sprite", {0, 0, 0, 0, 0}) +
                       CallLine("part_system_create", {}) + CallLine("part_system_automatic_draw", {0, 0}) +
                       CallLine("random_set_seed", {11});
    std::string scenario = "seed 11\ntype\nsystem\n";
    for (const Setting& st : settings) {
        code += CallLine(st.builtin, st.args);
        scenario += st.op;
        for (double a : st.args) {
            char b[32];
            snprintf(b, sizeof b, " %.9g", a);
            scenario += b;
        }
        scenario += "\n";
    }
    code += CallLine("part_particles_create", {0, 48, 24, 0, 12});
    scenario += "create 0 48 24 0 12\nupdate 0 12\ndump 0\n";
    for (int i = 0; i < 12; ++i)
        code += CallLine("part_system_update", {0});
    std::vector<std::pair<double, double>> places;
    std::istringstream dump(Model(scenario, dir));
    for (std::string line; std::getline(dump, line);) {
        std::istringstream w(line);
        int type, age, life;
        double x, y;
        ASSERT_TRUE(w >> type >> age >> life >> x >> y) << line;
        ASSERT_EQ(age, 12);
        places.emplace_back(x, y);
    }
    ASSERT_EQ(places.size(), 12u);
    for (const auto& [x, y] : places) {
        ASSERT_TRUE(x >= 0 && x < 96 && y >= 0 && y < 64) << x << ", " << y;
        EXPECT_FALSE(x == 48 && y == 24);
    }
    WriteGame(Game(code + SurfacesCompareCode(places, 0, 0, 96, 64)));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_GT(ExpectSurfacesEqual(out, 96, 64), 0);
}

// A game at 60 frames per second whose object waits 120 frames (at least two
// seconds, so the measured rate counts a whole second), shows the measured
// rate, starts a small star below (life 20 at 30 frames per second, scaled by
// the time factor), then counts the frames until its system is empty, shows
// that count and ends the game. The rate is the header's game speed, or the
// one game_set_speed sets over another header speed: effects scale for the
// current rate, as physics and audio do.
TEST_F(ParticlesProgram, EffectLivesTheFramesOfTheTimeFactorAtSixtyFramesPerSecond)
{
    const struct {
        const char* name;
        const char* headerSpeed;
        std::string atCreate;
    } cases[] = {
        {"header_speed_60", "60", ""},
        {"set_to_60_over_header_30", "30", CallLine("game_set_speed", {60, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string one = "    push.i 1\n    conv.i.v\n", zero = "    push.i 0\n    conv.i.v\n";
        std::string game = "header project=Particles version=15 major=2 speed=" + std::string(c.headerSpeed) + " order=rm_a\n";
        game += "code E_Create\n" + zero + "    pop.v.v self.started\n" + zero + "    pop.v.v self.frames\n" + c.atCreate +
                "    exit.i\nend\n";
        game += "code E_Step\n"
                "    push.v self.frames\n" + one + "    add.v.v\n    pop.v.v self.frames\n"
                "    push.v self.started\n" + zero + "    set.v.v eq\n    bf running\n"
                "    push.v self.frames\n    push.i 120\n    conv.i.v\n    set.v.v lt\n    bt done\n"
                "    push.v builtin.fps\n    call.i show_debug_message 1\n    popz.v\n" +
                CallLine("effect_create_below", {6, 50, 50, 0, 0xFFFFFF}) + one + "    pop.v.v self.started\n" + zero +
                "    pop.v.v self.frames\n    b done\n"
                "running:\n" +
                zero + "    call.i part_particles_count 1\n" + zero + "    set.v.v eq\n    bf done\n"
                "    push.v self.frames\n    call.i show_debug_message 1\n    popz.v\n" + CallLine("game_end", {}) +
                "done:\n    exit.i\nend\n";
        game += "object obj_e\nevent obj_e create 0 E_Create\nevent obj_e step 0 E_Step\n"
                "room rm_a width=200 height=150 speed=60\ninstance rm_a obj_e 0 0\n";
        WriteGame(game);
        ASSERT_EQ(RunHeadless(), 0) << out;
        std::istringstream shown(WithoutErrorReports(out));
        int measured = 0, frames = 0;
        ASSERT_TRUE(shown >> measured >> frames) << out;
        // Target 60: 30 / 60 when 60 / measured is below 1.2, else 30 / measured;
        // no scaling when the measured rate is 30 or less.
        float target = 60, rate = static_cast<float>(measured);
        float f = rate > 30 ? (target / rate < 1.2f ? 30 / target : 30 / rate) : 1;
        EXPECT_EQ(frames, static_cast<int>(std::nearbyint(20 / f))) << "measured " << measured;
    }
}

}  // namespace
