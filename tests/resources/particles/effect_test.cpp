// The built-in effects: particles per kind and size, the time factor, rain
// and snow placement, and the shared systems and types made again after a
// game destroys them.
#include <gtest/gtest.h>

#include "core/hook_table.h"
#include "resources/particles/effect.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"

namespace {

// Kept at file scope because the hook is a plain function without a context argument. Tests change
// the rates here and the next effect call sees them.
EffectEnvironment s_env;
EffectEnvironment TestEnvironment() { return s_env; }

// Gives each test a 400 x 300 room and empty particle tables. The expected positions and lifetimes
// below are worked out from that size.
class Effects : public ::testing::Test {
protected:
    void SetUp() override
    {
        s_env = EffectEnvironment();
        s_env.roomWidth = 400;
        s_env.roomHeight = 300;
        Hooks_Set(g_EffectHooks, &EffectHooks::environment, TestEnvironment, "particle host");
        // Lets the effects learn that their types are gone when all types are deleted. The last
        // test depends on it.
        Hooks_Set(g_ParticleTypeHooks, &ParticleTypeHooks::deleteAll, Effect_ForgetTypes, "particles");
        Particle_Init();
    }
    void TearDown() override
    {
        Particle_Init();
        Hooks_Reset(g_EffectHooks);
    }
    // Looks the system up again on each call, because its id and its particle list can change
    // between effects.
    const std::vector<CParticle>& Above() { return ParticleSystem_Get(Effect_SystemAbove())->particles; }
};

TEST_F(Effects, ParticlesPerKindAndSize)
{
    // Kinds 0 to 11 exist; 12 and -1 stand for the values just outside and must create nothing.
    // Kind 0 gives 20 particles of one type and 1 of a second, 21 at each size.
    struct Case {
        int32_t kind;
        int32_t counts[3];  // small, medium, large
    } cases[] = {{0, {21, 21, 21}}, {1, {1, 1, 1}},    {2, {1, 1, 1}},   {3, {75, 150, 250}},
                 {4, {6, 11, 16}},  {5, {6, 11, 16}},  {6, {1, 1, 1}},   {7, {1, 1, 1}},
                 {8, {1, 1, 1}},    {9, {1, 1, 1}},    {10, {2, 5, 9}},  {11, {1, 3, 7}},
                 {12, {0, 0, 0}},   {-1, {0, 0, 0}}};
    for (const Case& c : cases)
        for (int32_t size = 0; size < 3; ++size) {
            // The first argument chooses the system: false for the one above, true for the one
            // below.
            Effect_Create(false, c.kind, 50, 60, size, 0x00FF00);
            EXPECT_EQ(ParticleSystem_Count(Effect_SystemAbove()), c.counts[size]) << c.kind << " size " << size;
            EXPECT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 0);
            // Particles stay in the system between calls, so without this each count would include
            // the previous ones.
            Effect_Clear();
        }
    // Any size but 0 and 2 is medium.
    for (int32_t size : {1, 7, -3}) {
        Effect_Create(true, 3, 0, 0, size, 0);
        EXPECT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 150) << size;
        Effect_Clear();
    }
}

TEST_F(Effects, TimeFactor)
{
    // The factor is 30 divided by a rate and is never above 1 in these cases. At 60/45 it is
    // 30/45, from the measured rate. At 60/55 the measured rate is close enough to the target that
    // the target is used, giving 30/60. For a target of 120 the change falls between 100, which
    // gives 30/100, and 101, which gives 30/120.
    struct Case {
        int32_t target, measured;
        float f;
    } cases[] = {{60, 60, 0.5f}, {60, 45, 30.0f / 45}, {60, 55, 0.5f}, {30, 30, 1}, {60, 30, 1}, {20, 60, 1}, {120, 100, 0.3f}, {120, 101, 0.25f}};
    for (const Case& c : cases) {
        s_env.targetRate = c.target;
        s_env.measuredRate = c.measured;
        EXPECT_FLOAT_EQ(Effect_SpeedFactor(), c.f) << c.target << "/" << c.measured;
    }
    // At 60/60 a small explosion lives 20..30 steps and starts at speed 1.
    s_env.targetRate = s_env.measuredRate = 60;
    Effect_Create(false, 0, 10, 10, 0, 0xFFFFFF);
    ASSERT_EQ(Above().size(), 21u);
    // The first 20 particles belong to the first type and come in creation order, so index 20 is
    // the single one of the second type.
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_GE(Above()[i].life, 20);
        EXPECT_LT(Above()[i].life, 30);
        EXPECT_FLOAT_EQ(Above()[i].speed, 1);
        EXPECT_EQ(Above()[i].colour, 0xFFFFFF);
    }
    EXPECT_EQ(Above()[20].life, 30);
    EXPECT_EQ(Above()[20].colour, 0);  // the second type is always black
}

TEST_F(Effects, RainAndSnowFallOverTheRoom)
{
    // The position given is ignored: drops are spread over 1.2 times the room width, 0 to 480, and
    // start 10 to 30 above the top edge.
    Effect_Create(false, 10, -999, -999, 2, 0);
    for (const CParticle& p : Above()) {
        EXPECT_GE(p.x, 0);
        EXPECT_LT(p.x, 1.2f * 400);
        EXPECT_GE(p.y, -30);
        EXPECT_LT(p.y, -10);
        EXPECT_EQ(p.life, 60);  // 300 x 0.2
    }
    Effect_Clear();
    Effect_Create(false, 11, 0, 0, 2, 0);
    for (const CParticle& p : Above()) {
        // Snow covers the same width of 480 but starts 60 further left, from -60 to 420.
        EXPECT_GE(p.x, -60);
        EXPECT_LT(p.x, 1.2f * 400 - 60);
        EXPECT_EQ(p.life, 150);  // 300 x 0.5
    }
}

TEST_F(Effects, SystemsAndTypesAreMadeAgainAfterBeingDestroyed)
{
    Effect_Create(true, 6, 0, 0, 0, 0);
    // One effect call makes both systems, even though its particle goes only into the one below.
    int32_t below = Effect_SystemBelow(), above = Effect_SystemAbove();
    EXPECT_EQ(ParticleSystem_Get(below)->depth, 100000);
    EXPECT_EQ(ParticleSystem_Get(above)->depth, -100000);
    // A new type gets the lowest free id, so 35 shows how many the effects hold. It is destroyed
    // again so that the same probe works later.
    EXPECT_EQ(ParticleType_Create(), 35);  // the effects hold types 0..34
    ParticleType_Destroy(35);
    ParticleSystem_Destroy(below);
    Effect_Create(true, 6, 0, 0, 0, 0);
    // Asks for the id again instead of using below, which named the destroyed system. The count of
    // 1 shows that the earlier particle went with it.
    ASSERT_TRUE(ParticleSystem_Exists(Effect_SystemBelow()));
    EXPECT_EQ(ParticleSystem_Get(Effect_SystemBelow())->depth, 100000);
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 1);
    // Removes the types but not the living particles. The next effect makes types 0 to 34 again,
    // and the count of 2 is the surviving particle plus the new one.
    ParticleType_DeleteAll();
    Effect_Create(true, 6, 0, 0, 0, 0);
    EXPECT_EQ(ParticleType_Create(), 35);
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 2);
}

}  // namespace
