// Particles in a running game: a seeded game replays the particle counts of
// the reference model (tests/resources/particles/particle_model.py), reports
// a type spawning its own type once per particle per step, the particle
// actions reach the particle built-ins by name, and sprite particles land on
// the pixels draw_sprite gives at the same places.
#include <gtest/gtest.h>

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

TEST_F(ParticlesProgram, SpriteParticlesLandWhereDrawSpritePutsTheSprite)
{
    // A 1 x 1 white sprite made from a surface (surface 0, sprite 0); one
    // system (offset by 3, 2) drawn into surface 1, the same sprite drawn by
    // draw_sprite at the particles' places plus the offset into surface 2.
    const std::vector<std::pair<double, double>> places = {{10, 5}, {20.4, 7.6}, {30.5, 9.5}, {40.7, 11.2}, {50.25, 20.75}};
    std::string code = CallLine("surface_create", {1, 1}) + CallLine("surface_set_target", {0}) +
                       CallLine("draw_clear", {0xFFFFFF}) + CallLine("surface_reset_target", {}) +
                       CallLine("sprite_create_from_surface", {0, 0, 0, 1, 1, 0, 0, 0, 0}) +
                       CallLine("part_type_create", {}) + CallLine("part_type_sprite", {0, 0, 0, 0, 0}) +
                       CallLine("part_system_create", {}) + CallLine("part_system_automatic_draw", {0, 0}) +
                       CallLine("part_system_position", {0, 3, 2});
    for (const auto& [x, y] : places)
        code += CallLine("part_particles_create", {0, x, y, 0, 1});
    code += CallLine("surface_create", {64, 32}) + CallLine("surface_create", {64, 32}) +
            CallLine("surface_set_target", {1}) + CallLine("draw_clear", {0}) + CallLine("part_system_drawit", {0}) +
            CallLine("surface_reset_target", {}) + CallLine("surface_set_target", {2}) + CallLine("draw_clear", {0});
    for (const auto& [x, y] : places)
        code += CallLine("draw_sprite", {0, 0, x + 3, y + 2});
    code += CallLine("surface_reset_target", {});
    // every pixel of both surfaces, one line each
    for (int surface : {1, 2})
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
                code += CallLine("surface_getpixel", {static_cast<double>(surface), static_cast<double>(x), static_cast<double>(y)}, true);
    WriteGame(Game(code));
    ASSERT_EQ(RunHeadless(), 0) << out;
    std::vector<std::string> lines;
    std::istringstream text(WithoutErrorReports(out));
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u * 64 * 32) << out;
    int white = 0;
    for (size_t i = 0; i < 64 * 32; ++i) {
        EXPECT_EQ(lines[i], lines[i + 64 * 32]) << "pixel " << i % 64 << ", " << i / 64;
        white += lines[i] == "16777215";
    }
    EXPECT_EQ(white, static_cast<int>(places.size()));
}

}  // namespace
