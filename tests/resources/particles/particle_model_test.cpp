// Seeded particle runs against the float32 reference model
// (particle_model.py): each scenario runs through the particle operations
// here and through the model, and every printed particle field must match.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "script/error_report.h"
#include "test_dirs.h"

namespace {

// Nine significant digits tell any two different floats apart, so comparing text is as strict as
// comparing values: 0.1f prints as 0.100000001.
std::string Fmt(float v)
{
    char b[32];
    snprintf(b, sizeof b, "%.9g", static_cast<double>(v));
    return b;
}

// Runs a scenario through the engine and returns what it prints.
std::string RunEngine(const std::string& scenario)
{
    // Empties the particle tables, so ids count from 0 again and the first "type" line of a
    // scenario makes type 0.
    Particle_Init();
    std::ostringstream out;
    std::istringstream in(scenario);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream w(line);
        std::string op;
        // Blank lines and lines starting with # do nothing.
        if (!(w >> op) || op[0] == '#')
            continue;
        std::vector<double> a;
        // Reads numbers until none is left on the line. A double holds each 32-bit integer
        // exactly, so ids, seeds and packed colours such as 16711680 survive the trip.
        for (double v; w >> v;)
            a.push_back(v);
        auto I = [&](size_t i) { return static_cast<int32_t>(a[i]); };
        auto R = [&](size_t i) { return static_cast<float>(a[i]); };
        // The words are shared with particle_model.py, so a new operation has to be added on both
        // sides. The random results that follow depend on the seed and on the order of the lines.
        if (op == "seed") Random_SetSeed(I(0));
        else if (op == "type") ParticleType_Create();
        else if (op == "destroy_type") ParticleType_Destroy(I(0));
        else if (op == "system") ParticleSystem_Create();
        else if (op == "life") ParticleType_Life(I(0), I(1), I(2));
        else if (op == "speed") ParticleType_Speed(I(0), R(1), R(2), R(3), R(4));
        else if (op == "direction") ParticleType_Direction(I(0), R(1), R(2), R(3), R(4));
        else if (op == "orientation") ParticleType_Orientation(I(0), R(1), R(2), R(3), R(4), I(5) != 0);
        else if (op == "size") ParticleType_Size(I(0), R(1), R(2), R(3), R(4));
        else if (op == "gravity") ParticleType_Gravity(I(0), R(1), R(2));
        else if (op == "step") ParticleType_Step(I(0), I(1), I(2));
        else if (op == "death") ParticleType_Death(I(0), I(1), I(2));
        else if (op == "alpha3") ParticleType_Alpha3(I(0), R(1), R(2), R(3));
        else if (op == "colour_rgb") ParticleType_ColourRGB(I(0), I(1), I(2), I(3), I(4), I(5), I(6));
        else if (op == "colour_hsv") ParticleType_ColourHSV(I(0), I(1), I(2), I(3), I(4), I(5), I(6));
        else if (op == "colour_mix") ParticleType_ColourMix(I(0), I(1), I(2));
        else if (op == "colour2") ParticleType_Colour2(I(0), I(1), I(2));
        else if (op == "colour3") ParticleType_Colour3(I(0), I(1), I(2), I(3));
        else if (op == "create") ParticleSystem_CreateParticles(I(0), R(1), R(2), I(3), I(4));
        else if (op == "emitter") ParticleEmitter_Create(I(0));
        else if (op == "region") ParticleEmitter_Region(I(0), I(1), R(2), R(3), R(4), R(5), I(6), I(7));
        else if (op == "burst") ParticleEmitter_Burst(I(0), I(1), I(2), I(3));
        else if (op == "stream") ParticleEmitter_Stream(I(0), I(1), I(2), I(3));
        else if (op == "update") {
            // The step count is optional: "update 0" steps system 0 once and "update 0 25" steps
            // it 25 times.
            for (int32_t k = 0; k < (a.size() > 1 ? I(1) : 1); ++k)
                ParticleSystem_Update(I(0));
        } else if (op == "count") out << "count " << ParticleSystem_Count(I(0)) << "\n";
        else if (op == "dump") {
            // Prints one line per particle in storage order, so a particle kept at another place
            // in the list counts as a mismatch too.
            for (const CParticle& p : ParticleSystem_Get(I(0))->particles) {
                char colour[16];
                // Prints the low 24 bits as six hex digits, so colour 255 becomes 0000ff.
                snprintf(colour, sizeof colour, "%06x", static_cast<unsigned>(p.colour) & 0xFFFFFFu);
                out << p.type << " " << p.age << " " << p.life << " " << Fmt(p.x) << " " << Fmt(p.y) << " " << Fmt(p.speed)
                    << " " << Fmt(p.direction) << " " << Fmt(p.orientation) << " " << colour << " " << Fmt(p.alpha) << " "
                    << Fmt(p.size) << " " << p.seed << "\n";
            }
        } else ADD_FAILURE() << "unknown line " << line;
    }
    // Leaves no types or systems behind for the next run or test.
    Particle_Init();
    return out.str();
}

// Feeds the scenario to the Python model as standard input and returns what it prints. Error
// output is merged in, so a Python failure shows up in the comparison message.
std::string RunModel(const std::string& scenario)
{
    std::string path = testing::TempDir() + "particle_scenario.txt";
    // The unnamed stream is destroyed at the end of this statement, which writes out and closes
    // the file before the command below reads it.
    std::ofstream(path) << scenario;
    std::string cmd = "/usr/bin/python3 " + TestSourceDir() + "/tests/resources/particles/particle_model.py < " + path + " 2>&1";
    std::string result;
    // If the command cannot be started the result stays empty, and the comparison with the
    // engine's output then fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        size_t n;
        // Output longer than the buffer arrives in several pieces and is appended until nothing
        // more is read.
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            result.append(buf, n);
        pclose(p);
    }
    return result;
}

// One scripted run: the name labels a failure, and the text holds one operation per line with its
// numbers after it.
struct Scenario {
    const char* name;
    const char* text;
};

// Each scenario sets its own seed first and creates types, systems and emitters before using them
// by number. Colours are decimal: 255, 65280 and 16711680 are 0x0000FF, 0x00FF00 and 0xFF0000. The
// first scenario steps 1 + 10 + 25 + 30 = 66 times, past the longest life of 60, so that spawning
// on death is reached as well.
const Scenario kScenarios[] = {
    {"lives 30..60 with death and step spawning and their chances",
     "seed 7\ntype\ntype\ntype\nsystem\n"
     "life 0 30 60\nlife 1 2 5\nlife 2 3 3\n"
     "death 0 3 1\nstep 0 -4 2\ndeath 1 -3 2\n"
     "create 0 100 100 0 20\n"
     "count 0\nupdate 0\ncount 0\nupdate 0 10\ncount 0\nupdate 0 25\ncount 0\nupdate 0 30\ncount 0\ndump 0\n"},
    {"random RGB, HSV and mix colours, two and three colours over life",
     "seed 11\ntype\ntype\ntype\ntype\ntype\nsystem\n"
     "colour_rgb 0 10 200 0 255 128 129\ncolour_hsv 1 0 255 100 200 50 255\ncolour_mix 2 255 16711680\n"
     "colour2 3 255 65280\ncolour3 4 255 65280 16711680\n"
     "life 3 7 7\nlife 4 9 9\n"
     "create 0 0 0 0 5\ncreate 0 0 0 1 5\ncreate 0 0 0 2 5\ncreate 0 0 0 3 1\ncreate 0 0 0 4 1\n"
     "dump 0\nupdate 0 3\ndump 0\nupdate 0 3\ndump 0\n"},
    {"speed, direction, gravity, increments and wiggles",
     "seed 2101988\ntype\ntype\nsystem\n"
     "speed 0 1 4 -0.05 0.7\ndirection 0 0 360 1.5 12\norientation 0 0 90 2 5 1\n"
     "gravity 0 0.3 250\nsize 0 0.5 1.5 -0.02 0.1\nalpha3 0 1 0.5 0\nlife 0 40 80\n"
     "gravity 1 0.5 270\nlife 1 50 50\n"
     "create 0 320 240 0 12\ncreate 0 10 10 1 1\nupdate 0\ndump 0\nupdate 0 20\ndump 0\n"},
    {"gravity cancelling the velocity keeps the direction",
     "seed 3\ntype\nsystem\nspeed 0 2 2 0 0\ndirection 0 90 90 0 0\ngravity 0 2 270\nlife 0 10 10\n"
     "create 0 5 5 0 1\nupdate 0 3\ndump 0\n"},
    {"emitter bursts over every region shape and distribution",
     "seed 5\ntype\nsystem\nlife 0 100 100\n"
     "emitter 0\nemitter 0\nemitter 0\nemitter 0\n"
     "region 0 0 0 100 0 50 0 0\nregion 0 1 10 90 20 80 1 1\nregion 0 2 200 100 0 40 2 2\nregion 0 3 0 60 0 30 3 2\n"
     "burst 0 0 0 6\nburst 0 1 0 6\nburst 0 2 0 6\nburst 0 3 0 6\n"
     "region 0 0 0 100 0 50 1 2\nburst 0 0 0 6\nregion 0 1 -5 5 -5 5 2 0\nburst 0 1 0 6\n"
     "burst 0 2 0 -3\nburst 0 2 0 -3\nburst 0 2 0 -3\ndump 0\n"},
    {"streams and their chances",
     "seed 9\ntype\nsystem\nlife 0 5 8\nemitter 0\nemitter 0\n"
     "region 0 0 0 10 0 10 0 0\nregion 0 1 50 60 50 60 1 1\nstream 0 0 0 3\nstream 0 1 0 -2\n"
     "update 0\ncount 0\nupdate 0 12\ncount 0\ndump 0\n"},
    {"particles of a destroyed type age out; a new type takes them over",
     "seed 13\ntype\nsystem\nlife 0 6 6\nspeed 0 1 1 0 0\ncreate 0 0 0 0 3\nupdate 0\ndestroy_type 0\n"
     "update 0 2\ndump 0\ntype\nspeed 0 3 3 0 0\nlife 0 6 6\nupdate 0\ndump 0\nupdate 0 3\ncount 0\n"},
};

TEST(ParticleModel, SeededRunsMatchTheReferenceModel)
{
    for (const Scenario& s : kScenarios) {
        std::string engine = RunEngine(s.text);
        std::string model = RunModel(s.text);
        // One final line break is taken off both texts, so a difference there alone does not fail
        // the test.
        if (!model.empty() && model.back() == '\n')
            model.pop_back();
        if (!engine.empty() && engine.back() == '\n')
            engine.pop_back();
        // An EXPECT rather than an ASSERT, so one mismatch does not keep the remaining scenarios
        // from running.
        EXPECT_EQ(engine, model) << s.name;
        // Two empty outputs would compare equal, so a scenario that prints nothing has to fail
        // here.
        EXPECT_FALSE(engine.empty()) << s.name;
    }
}

}  // namespace
