// Particle type operations; every one ignores an id that is not valid.
#pragma once

#include <cstdint>

int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
/// Back to the defaults; the additive flag and colour values c3..c5 stay.
void ParticleType_Clear(int32_t type);
/// Frees every type; the effects make their types again on next use.
void ParticleType_DeleteAll();
/// What ParticleType_DeleteAll tells the effects, which install it; the null
/// row (no effects) tells nobody.
struct ParticleTypeHooks {
    static constexpr const char* kName = "particle types";
    /// The effects forget their types.
    void (*deleteAll)() = [] {};
};
extern ParticleTypeHooks g_ParticleTypeHooks;

void ParticleType_Shape(int32_t type, int32_t shape);
void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_Size(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Scale(int32_t type, float xscale, float yscale);
void ParticleType_Life(int32_t type, int32_t min, int32_t max);
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType);
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType);
void ParticleType_Speed(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Direction(int32_t type, float min, float max, float increment, float wiggle);
void ParticleType_Orientation(int32_t type, float min, float max, float increment, float wiggle, bool relative);
void ParticleType_Gravity(int32_t type, float amount, float direction);
void ParticleType_Colour1(int32_t type, int32_t colour);
void ParticleType_Colour2(int32_t type, int32_t c1, int32_t c2);
void ParticleType_Colour3(int32_t type, int32_t c1, int32_t c2, int32_t c3);
/// Random channels; each bound is clamped to 0..255 so that no value
/// reaches the neighbouring byte of the packed colour.
void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin, int32_t bmax);
void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin, int32_t vmax);
void ParticleType_ColourMix(int32_t type, int32_t c1, int32_t c2);
void ParticleType_Alpha1(int32_t type, float alpha);
void ParticleType_Alpha2(int32_t type, float start, float end);
void ParticleType_Alpha3(int32_t type, float start, float middle, float end);
void ParticleType_Blend(int32_t type, bool additive);
