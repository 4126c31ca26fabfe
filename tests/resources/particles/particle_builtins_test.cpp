// The particle built-ins' argument handling and the particle operations'
// rules and bounds: rounding and saturation of ids and counts, flags, the
// caps that keep bursts and spawning cycles finite, and what clearing keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/rvalue.h"
#include "resources/particles/builtins/particle_builtins.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "script/function_registry.h"

namespace {

// Calls the built-ins by name through the function registry, then checks the results through other
// built-ins or directly in the particle records.
class ParticleBuiltins : public ::testing::Test {
protected:
    void SetUp() override
    {
        Function_Clear();
        Function_Particle_Init();
        // Empties the particle tables, so ids start at 0 in each test. Several tests rely on that
        // and read system or type 0 directly.
        Particle_Init();
    }
    void TearDown() override
    {
        Particle_Init();
        Function_Clear();
    }
    RValue Call(const char* name, std::vector<RValue> args)
    {
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        TBuiltinFunction f = nullptr;
        Function_GetEntry(index, nullptr, &f, nullptr, nullptr);
        // Preset to 0, so a built-in that writes no result reads as 0.
        RValue result = RValue_Real(0);
        f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result;
    }
    double Real(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).val; }
};

RValue N(double v) { return RValue_Real(v); }

TEST_F(ParticleBuiltins, ExistsTestsTheRoundedId)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Real("part_type_create", {}), i);
    Call("part_type_destroy", {N(2)});
    // Types 0, 1, 3 and 4 exist. Halves round to the even neighbour: 2.5 and 1.5 both become the
    // destroyed 2, while 3.5 and 4.5 both become 4. -0.5 becomes 0, which exists. Rounding halves
    // up would turn 2.5 into 3 and report a type that was not meant. The values of 1e20 either way
    // are beyond int32 and must not wrap round to a valid id.
    struct Case {
        double id;
        double exists;
    } cases[] = {{2.5, 0}, {3.5, 1}, {1.5, 0}, {0.49, 1}, {4.5, 1}, {5.5, 0}, {-0.5, 1}, {1e20, 0}, {-1e20, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Real("part_type_exists", {N(c.id)}), c.exists) << c.id;
}

TEST_F(ParticleBuiltins, FlagsAreOnFromOneHalf)
{
    double t = Real("part_type_create", {});
    // After the type and the sprite come animate, stretch and random start. 0.5 already switches a
    // flag on and 0.49 leaves it off.
    Call("part_type_sprite", {N(t), N(3), N(0.5), N(0.49), N(1)});
    const CParticleType* type = ParticleType_Get(0);
    EXPECT_EQ(type->sprite, 3);
    EXPECT_TRUE(type->animate);
    EXPECT_FALSE(type->stretch);
    EXPECT_TRUE(type->randomStart);
}

TEST_F(ParticleBuiltins, ColourTakesFourArgumentsLikeColour3)
{
    // All four spellings take the type and three colours and must end in the same state, colour
    // mode 2.
    for (const char* name : {"part_type_color", "part_type_colour", "part_type_color3", "part_type_colour3"}) {
        double t = Real("part_type_create", {});
        Call(name, {N(t), N(0x0000FF), N(0x00FF00), N(0xFF0000)});
        const CParticleType* type = ParticleType_Get(static_cast<int32_t>(t));
        EXPECT_EQ(type->colourMode, 2) << name;
        EXPECT_EQ(type->colour[0], 0x0000FF) << name;
        EXPECT_EQ(type->colour[1], 0x00FF00) << name;
        EXPECT_EQ(type->colour[2], 0xFF0000) << name;
    }
}

TEST_F(ParticleBuiltins, MissingSystemsAnswerMinusOneAndZero)
{
    EXPECT_EQ(Real("part_emitter_create", {N(0)}), -1);
    EXPECT_EQ(Real("part_particles_count", {N(0)}), 0);
    EXPECT_EQ(Real("part_system_exists", {N(0)}), 0);
    double s = Real("part_system_create", {});
    EXPECT_EQ(Real("part_emitter_create", {N(s)}), 0);
    EXPECT_EQ(Real("part_emitter_create", {N(s)}), 1);
    // Frees emitter 0 while emitter 1 stays, so the next create must hand out 0 again rather than
    // 2.
    Call("part_emitter_destroy", {N(s), N(0)});
    EXPECT_EQ(Real("part_emitter_exists", {N(s), N(0)}), 0);
    EXPECT_EQ(Real("part_emitter_create", {N(s)}), 0);
}

TEST_F(ParticleBuiltins, HugeCountsAreBoundedByTheGameCap)
{
    double s = Real("part_system_create", {}), t = Real("part_type_create", {});
    // A request for a billion particles is cut down to the cap instead of being refused.
    Call("part_particles_create", {N(s), N(0), N(0), N(t), N(1e9)});
    EXPECT_EQ(Real("part_particles_count", {N(s)}), PARTICLE_GAME_MAX_PARTICLES);
    // count + n would overflow int32: still bounded, nothing added.
    Call("part_particles_create", {N(s), N(0), N(0), N(t), N(2147483647)});
    double e = Real("part_emitter_create", {N(s)});
    // 1e12 does not fit in int32, so the count is saturated before the cap applies.
    Call("part_emitter_burst", {N(s), N(e), N(t), N(1e12)});
    EXPECT_EQ(Real("part_particles_count", {N(s)}), PARTICLE_GAME_MAX_PARTICLES);
    // The cap is the game's: another system gets nothing until particles go,
    // whichever way they go.
    double other = Real("part_system_create", {});
    Call("part_particles_create", {N(other), N(0), N(0), N(t), N(10)});
    EXPECT_EQ(Real("part_particles_count", {N(other)}), 0);
    // From here on, particles leave in four ways: cleared, destroyed with their system, removed by
    // a system clear, and dying of age. After each one the room under the cap must be given back,
    // or a later create would fall short.
    Call("part_particles_clear", {N(s)});
    Call("part_particles_create", {N(other), N(0), N(0), N(t), N(1e9)});
    EXPECT_EQ(Real("part_particles_count", {N(other)}), PARTICLE_GAME_MAX_PARTICLES);
    Call("part_system_destroy", {N(other)});
    Call("part_particles_create", {N(s), N(0), N(0), N(t), N(5)});
    EXPECT_EQ(Real("part_particles_count", {N(s)}), 5);
    Call("part_system_clear", {N(s)});
    // With a life of exactly 1, the whole capped crowd dies in the single update below.
    Call("part_type_life", {N(t), N(1), N(1)});
    Call("part_particles_create", {N(s), N(0), N(0), N(t), N(1e9)});
    Call("part_system_update", {N(s)});
    EXPECT_EQ(Real("part_particles_count", {N(s)}), 0);
    // The game-wide total has to return to zero along with the system's own count; if it drifted,
    // the cap would shrink for the rest of the game.
    EXPECT_EQ(ParticleSystem_TotalCount(), 0);
}

TEST_F(ParticleBuiltins, TypesSpawningEachOtherEndTheUpdate)
{
    double s = Real("part_system_create", {}), a = Real("part_type_create", {}), b = Real("part_type_create", {});
    Call("part_type_life", {N(a), N(1), N(1)});
    Call("part_type_life", {N(b), N(1), N(1)});
    // Each death spawns two of the other type, so the generations grow 1, 2, 4, 8 and so on.
    // Newborn particles are handled in the same pass, and without a limit on spawning the update
    // would not return.
    Call("part_type_death", {N(a), N(2), N(b)});
    Call("part_type_death", {N(b), N(2), N(a)});
    Call("part_particles_create", {N(s), N(0), N(0), N(a), N(1)});
    Call("part_system_update", {N(s)});
    // Every particle born in the pass dies in it (life 1); the pass ended.
    EXPECT_EQ(Real("part_particles_count", {N(s)}), 0);
}

TEST_F(ParticleBuiltins, ClearKeepsAdditiveAndTheLastThreeColourValues)
{
    double t = Real("part_type_create", {});
    Call("part_type_blend", {N(t), N(1)});
    // The six bounds fill colour[0] to colour[5]. Clearing resets the first three and leaves 4, 5
    // and 6 in the last three.
    Call("part_type_colour_rgb", {N(t), N(1), N(2), N(3), N(4), N(5), N(6)});
    Call("part_type_life", {N(t), N(5), N(6)});
    Call("part_type_clear", {N(t)});
    const CParticleType* type = ParticleType_Get(0);
    EXPECT_TRUE(type->additive);
    EXPECT_EQ(type->colour[3], 4);
    EXPECT_EQ(type->colour[4], 5);
    EXPECT_EQ(type->colour[5], 6);
    EXPECT_EQ(type->colour[0], 0xFFFFFF);
    EXPECT_EQ(type->colourMode, 0);
    // 100 is the default that replaces the 5 set above.
    EXPECT_EQ(type->lifeMin, 100);
}

TEST_F(ParticleBuiltins, RandomChannelsStayWithinTheirByte)
{
    // The bounds are a minimum and a maximum for red, green and blue. Each pair is equal, which
    // takes the chance out of the result. Every channel is held to 0..255 before packing: green -5
    // becomes 0 and blue 7 gives 0x070000. Unclamped, a red of 300 would spill into the green
    // byte.
    struct Case {
        const char* name;
        std::vector<double> bounds;
        int32_t colour;
    } cases[] = {
        {"red above 255", {300, 300, 0, 0, 0, 0}, 0x0000FF},
        {"green below 0", {0, 0, -5, -5, 7, 7}, 0x070000},
        {"blue far above", {1, 1, 2, 2, 1e6, 1e6}, 0xFF0201},
    };
    for (const Case& c : cases) {
        // Resets the tables for each case, so the system is 0 again and holds only this case's
        // particle.
        Particle_Init();
        double s = Real("part_system_create", {}), t = Real("part_type_create", {});
        std::vector<RValue> args = {N(t)};
        for (double v : c.bounds)
            args.push_back(N(v));
        Call("part_type_colour_rgb", args);
        Call("part_particles_create", {N(s), N(0), N(0), N(t), N(1)});
        EXPECT_EQ(ParticleSystem_Get(0)->particles[0].colour, c.colour) << c.name;
    }
}

TEST(ParticleVector, DirectionOfAVectorAndTheZeroVector)
{
    // y grows downwards while angles run anticlockwise, so (0, 1) points to 270 and (0, -1) to 90.
    // The zero vector has no direction.
    struct Case {
        float dx, dy;
        float direction, length;
    } cases[] = {{1, 0, 0, 1}, {0, 1, 270, 1}, {0, -1, 90, 1}, {-2, 0, 180, 2}, {1, -1, 45, std::sqrt(2.0f)},
                 {1, 1, 315, std::sqrt(2.0f)}, {0, 0, 123, 0}};
    for (const Case& c : cases) {
        // Start values that show what is written: for the zero vector the direction must stay 123,
        // while the length must change from 9 to 0.
        float direction = 123, length = 9;
        Particle_VectorToDirection(c.dx, c.dy, &direction, &length);
        EXPECT_NEAR(direction, c.direction, 1e-4) << c.dx << "," << c.dy;
        EXPECT_NEAR(length, c.length, 1e-6) << c.dx << "," << c.dy;
    }
}

TEST(ParticleGravity, GravityOnARestingParticlePullsItDown)
{
    // These tests use no fixture, so the tables are emptied here and again at the end.
    Particle_Init();
    int32_t s = ParticleSystem_Create(), t = ParticleType_Create();
    ParticleType_Gravity(t, 0.5f, 270);
    ParticleSystem_CreateParticles(s, 10, 10, t, 1);
    // Gravity is added to the velocity before the particle moves, so the first step already takes
    // y from 10 to 10.5. The particle had no speed, so its direction becomes that of gravity, 270.
    ParticleSystem_Update(s);
    const CParticle& p = ParticleSystem_Get(s)->particles[0];
    EXPECT_NEAR(p.y, 10.5f, 1e-5);
    EXPECT_NEAR(p.x, 10.0f, 1e-5);
    EXPECT_NEAR(p.direction, 270, 1e-3);
    Particle_Init();
}

}  // namespace
