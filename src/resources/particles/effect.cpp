// The built-in effects: each call writes the settings of its kind and size
// into the shared types, scaled by the time factor, then makes particles.
#include "resources/particles/effect.h"

#include <cmath>

#include "core/random.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"

// Turns one effect request into ordinary particles. Effect_Create makes sure both systems and the
// type table exist, packs the request into a Scene, and passes it to the function for its kind,
// which rewrites the settings of a shared type before creating particles of it. The types are
// shared by id and drawing looks them up again for each particle, so rewriting one also affects
// particles of it that are still alive.
EffectHooks g_EffectHooks;

namespace {

// Explosion takes 6 entries, nine kinds take 3 each, and rain and snow take 1 each: 6 + 27 + 2 =
// 35. A new kind needs this count and the offsets below changed together.
constexpr int32_t kEffectTypeCount = 35;

// -1 is never a valid system id, so the first Effect_Init finds both systems missing and creates
// them.
int32_t s_below = -1, s_above = -1;
// Tells whether the ids in s_types may be used. The ids themselves are not checked, so this must
// be cleared whenever the types are deleted.
bool s_typesCreated = false;
int32_t s_types[kEffectTypeCount];

// First type of each kind in the table (explosion has two per size).
enum : int32_t {
    kExplosion = 0, kRing = 6, kEllipse = 9, kFirework = 12, kSmoke = 15, kSmokeUp = 18, kStar = 21, kSpark = 24,
    kFlare = 27, kCloud = 30, kRain = 33, kSnow = 34
};

void CreateTypes()
{
    for (int32_t& t : s_types)
        t = ParticleType_Create();
    s_typesCreated = true;
}

// n / f rounded to the nearest integer, ties to even.
int32_t Steps(float n, float f) { return static_cast<int32_t>(std::nearbyint(n / f)); }

// One request as the effect functions see it. f is the time factor: per-step amounts are
// multiplied by it and lifetimes divided by it, so an effect takes about the same time at a higher
// step rate.
struct Scene {
    int32_t system;
    float x, y, f;
    int32_t size, colour;  // size 0, 1 or 2
};

void Emit(const Scene& s, int32_t type, int32_t n) { ParticleSystem_CreateParticlesColour(s.system, s.x, s.y, type, s.colour, n); }

// Uses two types per size: a throws 20 slowing particles outwards in the caller's colour, while b
// is a single growing puff. For size 2 they are entries 4 and 5 of the table.
void Explosion(const Scene& s)
{
    static const float kS[3] = {0.1f, 0.3f, 0.4f}, kI[3] = {0.05f, 0.1f, 0.2f}, kV[3] = {2, 4, 7}, kD[3] = {0.1f, 0.18f, 0.2f};
    static const float kA[3] = {10, 12, 15}, kB[3] = {15, 17, 20}, kJ[3] = {0.1f, 0.2f, 0.4f};
    int k = s.size, a = s_types[kExplosion + 2 * k], b = s_types[kExplosion + 2 * k + 1];
    ParticleType_Shape(a, 10);
    ParticleType_Size(a, kS[k], kS[k], kI[k] * s.f, 0);
    ParticleType_Orientation(a, 0, 360, 0, 0, false);
    ParticleType_Direction(a, 0, 360, 0, 0);
    ParticleType_Speed(a, kV[k] * s.f, kV[k] * s.f, -kD[k] * s.f, 0);
    ParticleType_Alpha2(a, 0.6f, 0);
    ParticleType_Life(a, Steps(kA[k], s.f), Steps(kB[k], s.f));
    Emit(s, a, 20);
    ParticleType_Shape(b, 10);
    ParticleType_Size(b, kS[k], kS[k], kJ[k] * s.f, 0);
    ParticleType_Orientation(b, 0, 360, 0, 0, false);
    ParticleType_Alpha2(b, 0.8f, 0);
    // The puff lives for kB, the longest life a particle of the first type can have, so it does
    // not vanish before them.
    ParticleType_Life(b, Steps(kB[k], s.f), Steps(kB[k], s.f));
    // Colour 0 is black, so the puff ignores the caller's colour.
    ParticleSystem_CreateParticlesColour(s.system, s.x, s.y, b, 0, 1);
}

// One particle that starts at size 0 and grows while it fades. Small ring at f = 1: 0.15 a step
// over 10 steps reaches 1.5; at f = 0.5 it is 0.075 over 20 steps, again 1.5.
void Ring(const Scene& s, bool ellipse)
{
    static const float kRingI[3] = {0.15f, 0.25f, 0.4f}, kEllipseI[3] = {0.2f, 0.35f, 0.6f};
    static const float kLo[3] = {10, 13, 18}, kHi[3] = {12, 15, 20};
    int k = s.size, t = s_types[(ellipse ? kEllipse : kRing) + k];
    ParticleType_Shape(t, 6);
    ParticleType_Size(t, 0, 0, (ellipse ? kEllipseI : kRingI)[k] * s.f, 0);
    ParticleType_Alpha2(t, 1, 0);
    // Only the ellipse types are ever scaled. They have their own table entries, so the flattening
    // does not leak into the plain rings.
    if (ellipse)
        ParticleType_Scale(t, 1, 0.5f);
    ParticleType_Life(t, Steps(kLo[k], s.f), Steps(kHi[k], s.f));
    Emit(s, t, 1);
}

void Firework(const Scene& s)
{
    static const float kM[3] = {3, 6, 8}, kG[3] = {0.1f, 0.15f, 0.17f}, kLo[3] = {15, 20, 30}, kHi[3] = {25, 30, 40};
    static const int32_t kCount[3] = {75, 150, 250};
    int k = s.size, t = s_types[kFirework + 1];
    ParticleType_Shape(t, 8);
    ParticleType_Size(t, 0.1f, 0.2f, 0, 0);
    ParticleType_Speed(t, 0.5f * s.f, kM[k] * s.f, 0, 0);
    ParticleType_Direction(t, 0, 360, 0, 0);
    ParticleType_Alpha2(t, 1, 0.4f);
    ParticleType_Gravity(t, kG[k] * s.f, 270);
    ParticleType_Life(t, Steps(kLo[k], s.f), Steps(kHi[k], s.f));
    Emit(s, t, kCount[k]);
}

void Smoke(const Scene& s, bool up)
{
    static const float kMin[3] = {0.2f, 0.4f, 0.4f}, kMax[3] = {0.4f, 0.7f, 1}, kLife[3] = {25, 30, 50};
    static const float kSpeedLo[3] = {3, 5, 6}, kSpeedHi[3] = {4, 6, 7};
    static const int32_t kCount[3] = {6, 11, 16}, kSpread[3] = {5, 15, 30};
    int k = s.size, t = s_types[(up ? kSmokeUp : kSmoke) + k];
    ParticleType_Shape(t, 10);
    ParticleType_Size(t, kMin[k], kMax[k], -0.01f * s.f, 0);
    ParticleType_Alpha2(t, 0.4f, 0);
    if (up) {
        ParticleType_Speed(t, kSpeedLo[k] * s.f, kSpeedHi[k] * s.f, 0, 0);
        ParticleType_Direction(t, 90, 90, 0, 0);
    }
    ParticleType_Life(t, Steps(kLife[k], s.f), Steps(kLife[k], s.f));
    // The offsets are drawn from a range of 2 * w and then moved back by w, which centres the
    // cloud of puffs on the given point. Each puff is created separately so that it gets its own
    // offset.
    int32_t w = kSpread[k];
    for (int32_t i = 0; i < kCount[k]; ++i) {
        float dy = static_cast<float>(Random_Int(2 * w)), dx = static_cast<float>(Random_Int(2 * w));
        ParticleSystem_CreateParticlesColour(s.system, s.x - w + dx, s.y - w + dy, t, s.colour, 1);
    }
}

// Shared by three kinds that differ only in table offset and shape. The shrink cancels the size
// exactly over the lifetime: 0.4 - 20 * 0.02 = 0 for small, 1.2 - 30 * 0.04 = 0 for large.
void Star(const Scene& s, int32_t first, int32_t shape)
{
    static const float kSize[3] = {0.4f, 0.75f, 1.2f}, kIncr[3] = {-0.02f, -0.03f, -0.04f}, kLife[3] = {20, 25, 30};
    int k = s.size, t = s_types[first + k];
    ParticleType_Shape(t, shape);
    ParticleType_Size(t, kSize[k], kSize[k], kIncr[k] * s.f, 0);
    ParticleType_Orientation(t, 0, 360, 0, 0, false);
    ParticleType_Life(t, Steps(kLife[k], s.f), Steps(kLife[k], s.f));
    Emit(s, t, 1);
}

void Cloud(const Scene& s)
{
    static const float kSize[3] = {2, 4, 8};
    int k = s.size, t = s_types[kCloud + k];
    ParticleType_Shape(t, 10);
    ParticleType_Size(t, kSize[k], kSize[k], 0, 0);
    ParticleType_Scale(t, 1, 0.5f);
    // Alpha runs from 0 through 0.3 back to 0, so the cloud fades in and out instead of popping.
    ParticleType_Alpha3(t, 0, 0.3f, 0);
    ParticleType_Life(t, Steps(100, s.f), Steps(100, s.f));
    Emit(s, t, 1);
}

// Ignores the position of the scene and spreads particles over the room's width, starting above
// its top edge. One call makes only a few, so lasting weather needs a call every step.
void Weather(const Scene& s, bool snow)
{
    static const int32_t kRainCount[3] = {2, 5, 9}, kSnowCount[3] = {1, 3, 7};
    EffectEnvironment env = Effect_Environment();
    int32_t t = s_types[snow ? kSnow : kRain];
    if (snow) {
        ParticleType_Shape(t, 13);
        ParticleType_Size(t, 0.1f, 0.25f, 0, 0);
        ParticleType_Alpha1(t, 0.6f);
        ParticleType_Orientation(t, 0, 360, 0, 0, false);
        ParticleType_Speed(t, 2.5f * s.f, 3 * s.f, 0, 0);
        ParticleType_Direction(t, 240, 300, 0, 20);
    } else {
        ParticleType_Shape(t, 3);
        ParticleType_Size(t, 0.2f, 0.3f, 0, 0);
        ParticleType_Orientation(t, 0, 0, 0, 0, true);
        ParticleType_Speed(t, 7 * s.f, 7 * s.f, 0, 0);
        ParticleType_Direction(t, 260, 260, 0, 0);
        ParticleType_Alpha1(t, 0.4f);
    }
    // The life follows the room's height so that particles can cross it. Height 480 at f = 1 gives
    // snow 240 steps at speed 2.5 to 3, and rain 96 steps at speed 7, about 672 units of travel.
    int32_t life = static_cast<int32_t>(std::nearbyint(env.roomHeight * (snow ? 0.5f : 0.2f) / s.f));
    ParticleType_Life(t, life, life);
    int32_t n = (snow ? kSnowCount : kRainCount)[s.size];
    for (int32_t i = 0; i < n; ++i) {
        float y = static_cast<float>(Random_Real(20)) - 30;
        // The spread is 1.2 times the room's width, and snow starts 60 further left because it
        // drifts both ways. For width 640, a draw of 0.5 puts rain at 384 and snow at 324.
        float x = static_cast<float>(Random_Real(1)) * 1.2f * env.roomWidth - (snow ? 60.0f : 0.0f);
        ParticleSystem_CreateParticlesColour(s.system, x, y, t, s.colour, 1);
    }
}

}  // namespace

// The hook is called without a null check, so whoever replaces it must install a real function.
EffectEnvironment Effect_Environment() { return g_EffectHooks.environment(); }

// Effects are tuned for 30 steps per second, which is factor 1. Above that the target rate is used
// unless the game runs clearly behind it: 60 wanted and 60 measured gives 0.5, but 60 wanted and
// 40 measured (ratio 1.5) gives 30 / 40 = 0.75.
float Effect_SpeedFactor()
{
    EffectEnvironment env = Effect_Environment();
    float target = static_cast<float>(env.targetRate), measured = static_cast<float>(env.measuredRate);
    if (target > 30 && measured > 30)
        return target / measured < 1.2f ? 30 / target : 30 / measured;
    return 1;
}

// Only drops the flag and deletes nothing; the next Effect_Init fills the table with new ids.
void Effect_ForgetTypes() { s_typesCreated = false; }
int32_t Effect_SystemBelow() { return s_below; }
int32_t Effect_SystemAbove() { return s_above; }

// Can be called repeatedly: it creates only what is missing, and sets a depth only on a system it
// has just made.
void Effect_Init()
{
    if (!ParticleSystem_Exists(s_below)) {
        s_below = ParticleSystem_Create();
        ParticleSystem_Depth(s_below, 100000);
    }
    if (!ParticleSystem_Exists(s_above)) {
        s_above = ParticleSystem_Create();
        ParticleSystem_Depth(s_above, -100000);
    }
    if (!s_typesCreated)
        CreateTypes();
}

void Effect_Clear()
{
    // Before first use the ids are -1, which the call ignores, so nothing has to be created just
    // to be cleared.
    ParticleSystem_ClearParticles(s_below);
    ParticleSystem_ClearParticles(s_above);
}

void Effect_Create(bool below, int32_t kind, float x, float y, int32_t size, int32_t colour)
{
    // Must come before the Scene is built, which copies a system id, and before any effect
    // function reads s_types.
    Effect_Init();
    // Every size other than 0 and 2 becomes 1, which keeps the index inside the three-entry
    // tables.
    Scene s{below ? s_below : s_above, x, y, Effect_SpeedFactor(), size == 0 ? 0 : (size == 2 ? 2 : 1), colour};
    switch (kind) {
    case 0: Explosion(s); break;
    case 1: Ring(s, false); break;
    case 2: Ring(s, true); break;
    case 3: Firework(s); break;
    case 4: Smoke(s, false); break;
    case 5: Smoke(s, true); break;
    case 6: Star(s, kStar, 4); break;
    case 7: Star(s, kSpark, 9); break;
    case 8: Star(s, kFlare, 8); break;
    case 9: Cloud(s); break;
    case 10: Weather(s, false); break;
    case 11: Weather(s, true); break;
    default: break;
    }
}
