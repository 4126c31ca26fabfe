// One step of a particle system and the per-particle helpers it uses. Every
// random draw goes through the shared generator in a fixed order so that a
// seeded game replays the same particles; arithmetic is single precision,
// transcendental functions are evaluated in double and narrowed.
#include <algorithm>
#include <cmath>

#include "core/colour.h"
#include "core/random.h"
#include "resources/particles/particle_records.h"
#include "resources/particles/particle_system.h"
#include "script/error_report.h"

namespace {

float RandomUnit() { return static_cast<float>(Random_Real(1)); }

// (float) of a real, saturated to int32 (NaN gives 0).
int32_t TruncInt(float v)
{
    // NaN fails both range comparisons below, and converting it to an integer is undefined, so it
    // is handled first.
    if (std::isnan(v))
        return 0;
    // As a float this limit rounds up to 2147483648, so every value that passes both checks fits
    // an int32.
    if (v >= 2147483647.0f)
        return INT32_MAX;
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Rejection sampling: x is drawn evenly from -3 to 3 and kept with probability exp(-x*x/2), so 0
// is nearly always kept and 3 about once in 90 tries. The number of random draws therefore varies
// from call to call.
float GaussianDraw()
{
    for (;;) {
        float x = (RandomUnit() - 0.5f) * 6.0f;
        float limit = static_cast<float>(std::exp(static_cast<double>(-(x * x) / 2.0f)));
        if (RandomUnit() < limit)
            return x;
    }
}

// True when a 1-in-n chance (n > 0) comes up.
bool Chance(int32_t n) { return TruncInt(RandomUnit() * static_cast<float>(n)) == 0; }

// Spawns the number of particles a death or step setting asks for.
void Spawn(int32_t system, float x, float y, int32_t number, int32_t type)
{
    // Zero spawns nothing and uses no random draw. For -5 the draw is scaled to 0..5 and
    // truncated, so one particle appears when it falls below 0.2. INT32_MIN has no positive
    // counterpart, hence the replacement by INT32_MAX.
    if (number > 0)
        ParticleSystem_CreateParticles(system, x, y, type, number);
    else if (number < 0 && Chance(number == INT32_MIN ? INT32_MAX : -number))
        ParticleSystem_CreateParticles(system, x, y, type, 1);
}

void LifePass(int32_t system, CParticleSystem* s)
{
    // Spawning can append to this same vector, so the loop uses an index and reads the size again
    // each time. Particles added on the way are reached by this pass too.
    for (size_t i = 0; i < s->particles.size(); ++i) {
        CParticle& p = s->particles[i];
        if (p.age < INT32_MAX)
            ++p.age;
        // Copied out because an append may move the vector's storage and leave p dangling; p must
        // not be used after Spawn.
        float x = p.x, y = p.y;
        int32_t own = p.type;
        const CParticleType* t = ParticleType_Get(own);
        if (p.age >= p.life) {
            // Only marked here; erasing inside the loop would shift the particles still to be
            // visited.
            p.alive = false;
            if (t != nullptr)
                Spawn(system, x, y, t->deathNumber, t->deathType);
            continue;
        }
        if (t == nullptr || t->stepNumber == 0)
            continue;
        if (t->stepType == own) {
            Error_Report("Error: a particle cannot spawn another of the same type", false);
            continue;
        }
        Spawn(system, x, y, t->stepNumber, t->stepType);
    }
    auto dead = std::remove_if(s->particles.begin(), s->particles.end(), [](const CParticle& p) { return !p.alive; });
    // The count has to be taken before the erase, which invalidates the iterator. remove_if keeps
    // the survivors in their order.
    ParticleSystem_Removed(static_cast<size_t>(s->particles.end() - dead));
    s->particles.erase(dead, s->particles.end());
}

void MotionPass(CParticleSystem* s)
{
    for (CParticle& p : s->particles) {
        const CParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr)
            continue;
        p.xprevious = p.x;
        p.yprevious = p.y;
        p.speed += t->speedIncrement;
        if (p.speed < 0)
            p.speed = 0;
        p.direction += t->directionIncrement;
        p.orientation += t->orientationIncrement;
        // Adds the gravity vector to the velocity and turns the sum back into direction and speed.
        // The sines are negated because y grows downwards: direction 90 at speed 2 gives dy = -2.
        if (t->gravity != 0) {
            float d = Particle_Radians(p.direction), g = Particle_Radians(t->gravityDirection);
            float dx = p.speed * Particle_Cos(d) + t->gravity * Particle_Cos(g);
            float dy = -p.speed * Particle_Sin(d) + -t->gravity * Particle_Sin(g);
            Particle_VectorToDirection(dx, dy, &p.direction, &p.speed);
        }
        // Widened to 64 bits so that the multiplied seed plus a large age cannot overflow.
        int64_t age = p.age, seed = p.seed;
        // The seed shifts each particle's phase so that they do not wiggle in unison. Direction
        // repeats every 24 steps and speed every 20. Age 10 with seed 2 gives 16 / 6 = 2.67, which
        // folds to 0.33.
        float pd = static_cast<float>((age + 3 * seed) % 24) / 6.0f;
        float ps = static_cast<float>((age + 4 * seed) % 20) / 5.0f;
        // The wiggle bends only this step's movement; the stored direction and speed stay free of
        // it, so it does not build up.
        float d = Particle_Radians(p.direction + t->directionWiggle * Particle_Wiggle(pd));
        float v = p.speed + t->speedWiggle * Particle_Wiggle(ps);
        p.x += Particle_Cos(d) * v;
        p.y += -Particle_Sin(d) * v;
    }
}

void AgeingPass(CParticleSystem* s)
{
    for (CParticle& p : s->particles) {
        const CParticleType* t = ParticleType_Get(p.type);
        if (t == nullptr)
            continue;
        p.size += t->sizeIncrement;
        if (p.size < 0)
            p.size = 0;
        Particle_UpdateColour(&p);
        // Runs from 0 at birth through 1 at half life to 2 at the end. With life 60, age 15 gives
        // 0.5, halfway between start and middle alpha, and age 45 gives 1.5, halfway between
        // middle and end. A life below 1 would divide by zero or less, so it takes the middle
        // alpha.
        float at = p.life >= 1 ? 2.0f * static_cast<float>(p.age) / static_cast<float>(p.life) : 1.0f;
        if (at < 1)
            p.alpha = (1 - at) * t->alphaStart + at * t->alphaMiddle;
        else
            p.alpha = (2 - at) * t->alphaMiddle + (at - 1) * t->alphaEnd;
    }
}

// Truncates rather than rounds: bounds 10 and 20 with a unit draw of 0.55 give 15.5 and so 15.
uint8_t ChannelDraw(int32_t min, int32_t max)
{
    int32_t v = TruncInt(Particle_RandomInRange(static_cast<float>(min), static_cast<float>(max), 0));
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

float Particle_Radians(float degrees) { return degrees * 3.1415927f / 180.0f; }

float Particle_Cos(float radians) { return static_cast<float>(std::cos(static_cast<double>(radians))); }
float Particle_Sin(float radians) { return static_cast<float>(std::sin(static_cast<double>(radians))); }

// Rises from -1 at phase 0 to 1 at phase 2 and falls back to -1 at phase 4; phase 3 gives 0.
float Particle_Wiggle(float phase) { return (phase > 2 ? 4 - phase : phase) - 1; }

float Particle_RandomInRange(float min, float max, int32_t distribution)
{
    float range = max - min;
    // Written as a negation so that a NaN range also returns min. This exit uses no random draw,
    // so giving a type a real range where it had a fixed value shifts all later draws.
    if (!(range > 0))
        return min;
    // Maps -3..3 onto the range, crowding values around the middle: for 10 to 20, a draw of 0
    // gives 15 and 1.5 gives 17.5.
    if (distribution == 1)
        return min + (GaussianDraw() + 3.0f) / 6.0f * range;
    // Moves the negative half up by 6, which crowds values at both ends: for 10 to 20, a draw of
    // 0.6 gives 11 and -0.6 becomes 5.4 and gives 19.
    if (distribution == 2) {
        float x = GaussianDraw();
        if (x < 0)
            x += 6.0f;
        return min + x / 6.0f * range;
    }
    return min + RandomUnit() * range;
}

void Particle_Setup(float x, float y, int32_t type, CParticle* p)
{
    const CParticleType* t = ParticleType_Get(type);
    if (t == nullptr)
        return;
    p->alive = true;
    p->type = type;
    p->x = p->xprevious = x;
    p->y = p->yprevious = y;
    // The order of the draws from here to the seed is part of a seeded replay, so these lines
    // cannot be swapped freely.
    p->speed = Particle_RandomInRange(t->speedMin, t->speedMax, 0);
    p->direction = Particle_RandomInRange(t->directionMin, t->directionMax, 0);
    p->orientation = Particle_RandomInRange(t->orientationMin, t->orientationMax, 0);
    p->life = TruncInt(Particle_RandomInRange(static_cast<float>(t->lifeMin), static_cast<float>(t->lifeMax), 0));
    p->age = 0;
    // Reads type, life and age, so those must be set first; age 0 selects the starting colour.
    Particle_UpdateColour(p);
    p->alpha = t->alphaStart;
    p->size = Particle_RandomInRange(t->sizeMin, t->sizeMax, 0);
    p->startFrame = t->randomStart ? static_cast<int32_t>(Random_Int(10000)) : 0;
    p->seed = static_cast<int32_t>(Random_Int(100000));
}

void Particle_UpdateColour(CParticle* p)
{
    const CParticleType* t = ParticleType_Get(p->type);
    if (t == nullptr)
        return;
    const int32_t* c = t->colour;
    // After birth only modes 1 and 2 change the colour; the others return with the one chosen at
    // age 0, so random colours are not drawn again each step.
    if (p->age > 0 && p->life > 0) {
        if (t->colourMode == 1) {
            float m = std::min(static_cast<float>(p->age) / static_cast<float>(p->life), 1.0f);
            p->colour = static_cast<int32_t>(Colour_Merge(c[0], c[1], m));
        } else if (t->colourMode == 2) {
            // With life 60, age 15 gives 0.5, halfway from the first colour to the second, and age
            // 45 gives 1.5, halfway from the second to the third.
            float m = 2.0f * static_cast<float>(p->age) / static_cast<float>(p->life);
            if (m > 2)
                p->colour = static_cast<int32_t>(Colour_Merge(c[1], c[2], 1));
            else if (m >= 1)
                p->colour = static_cast<int32_t>(Colour_Merge(c[1], c[2], m - 1));
            else
                p->colour = static_cast<int32_t>(Colour_Merge(c[0], c[1], m));
        }
        return;
    }
    switch (t->colourMode) {
    case 3: {
        // Declarators are evaluated left to right, which fixes the draw order as red, green, blue.
        // Red goes into the lowest byte: 255, 128, 0 packs to 33023.
        uint8_t r = ChannelDraw(c[0], c[1]), g = ChannelDraw(c[2], c[3]), b = ChannelDraw(c[4], c[5]);
        p->colour = r | (g << 8) | (b << 16);
        break;
    }
    case 4: {
        uint8_t hsv[3];
        hsv[0] = ChannelDraw(c[0], c[1]);
        hsv[1] = ChannelDraw(c[2], c[3]);
        hsv[2] = ChannelDraw(c[4], c[5]);
        p->colour = static_cast<int32_t>(Colour_HSVToInt(hsv));
        break;
    }
    case 5:
        p->colour = static_cast<int32_t>(Colour_Merge(c[0], c[1], RandomUnit()));
        break;
    default:
        p->colour = c[0];
        break;
    }
}

void Particle_VectorToDirection(float dx, float dy, float* direction, float* length)
{
    if (dx == 0 && dy == 0) {
        *length = 0;
        return;
    }
    float d;
    if (dx != 0) {
        float a = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) * 180.0f / 3.1415927f;
        // atan2 works with y downwards, so its angle is mirrored: (1, 1) gives 45 and becomes 315,
        // (1, -1) gives -45 and becomes 45.
        d = a <= 0 ? -a : 360.0f - a;
    } else {
        d = dy > 0 ? 270.0f : 90.0f;
    }
    // A tiny positive angle makes 360 - a round to exactly 360; this wraps it to 0.
    d = d - std::floor(d / 360.0f) * 360.0f;
    *direction = d;
    *length = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

void ParticleSystem_Update(int32_t system)
{
    CParticleSystem* s = ParticleSystem_Get(system);
    if (s == nullptr)
        return;
    s->updating = true;
    s->spawnedThisUpdate = 0;
    // Dead particles leave first, so the later passes handle survivors only, and motion runs
    // before size, colour and alpha.
    LifePass(system, s);
    MotionPass(s);
    AgeingPass(s);
    s->updating = false;
    // Streams run after the passes, so what they add is first aged and moved by the next update.
    // The index doubles as the emitter id.
    for (size_t i = 0; i < s->emitters.size(); ++i) {
        const CParticleEmitter& e = s->emitters[i];
        if (e.inUse && e.streamNumber != 0)
            ParticleEmitter_Burst(system, static_cast<int32_t>(i), e.streamType, e.streamNumber);
    }
}
