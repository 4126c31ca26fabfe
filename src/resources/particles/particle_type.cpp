// The particle type registry and the setters of a type's fields.
#include "resources/particles/particle_type.h"

#include <algorithm>
#include <initializer_list>

#include "resources/particles/particle_records.h"

// The default row's deleteAll is an empty function, so ParticleType_DeleteAll can call it without
// a null check.
ParticleTypeHooks g_ParticleTypeHooks;

namespace {

// Brings a channel bound into one byte: -20 becomes 0, 300 becomes 255 and 128 stays.
int32_t ChannelByte(int32_t v) { return std::clamp(v, 0, 255); }

// Stores the mode that Particle_UpdateColour switches on and fills the colour slots from index 0.
// Slots past the given values keep what an earlier call left there, so a mode may read only the
// slots its own setter writes.
void SetColours(int32_t type, int32_t mode, std::initializer_list<int32_t> values)
{
    CParticleType* t = ParticleType_Get(type);
    if (t == nullptr)
        return;
    t->colourMode = mode;
    int i = 0;
    for (int32_t v : values)
        t->colour[i++] = v;
}
// Writes the values into the named fields of a valid type.
void SetFloats(int32_t type, std::initializer_list<float CParticleType::*> fields, std::initializer_list<float> values)
{
    CParticleType* t = ParticleType_Get(type);
    if (t == nullptr)
        return;
    const float* v = values.begin();
    // Fields and values are paired by position and the lengths are not compared, so every caller
    // must pass as many values as fields, in the same order.
    for (float CParticleType::*field : fields)
        t->*field = *v++;
}
}  // namespace

// The table is built on the first call, so it is ready even for code that runs during static
// initialisation.
ParticleTable<CParticleType>& ParticleType_Table()
{
    static ParticleTable<CParticleType> table;
    return table;
}

CParticleType* ParticleType_Get(int32_t type) { return ParticleType_Table().Get(type); }

// The clear gives the new record its white colours; the additive flag and colour slots 3 to 5 stay
// as the table created them.
int32_t ParticleType_Create()
{
    int32_t id = ParticleType_Table().Create();
    ParticleType_Clear(id);
    return id;
}

// Living particles keep the id. While it is not valid they still age and die in the life pass, but
// the motion and ageing passes skip them and they spawn nothing.
void ParticleType_Destroy(int32_t type) { ParticleType_Table().Destroy(type); }

bool ParticleType_Exists(int32_t type) { return ParticleType_Get(type) != nullptr; }

// Builds a default record, carries over what must survive and only then overwrites the type. After
// ParticleType_ColourRGB with 0, 255, 10, 20, 30, 40, slots 3 to 5 still hold 20, 30, 40 while
// slots 0 to 2 turn white.
void ParticleType_Clear(int32_t type)
{
    CParticleType* t = ParticleType_Get(type);
    if (t == nullptr)
        return;
    CParticleType cleared;
    cleared.additive = t->additive;
    for (int i = 3; i < 6; ++i)
        cleared.colour[i] = t->colour[i];
    cleared.colour[0] = cleared.colour[1] = cleared.colour[2] = 0xFFFFFF;
    *t = cleared;
}

void ParticleType_DeleteAll()
{
    ParticleType_Table().Clear();
    g_ParticleTypeHooks.deleteAll();
}

void ParticleType_Shape(int32_t type, int32_t shape)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        // A shape displaces any sprite set before; ParticleType_Sprite, in contrast, leaves the
        // shape field alone.
        t->shape = shape;
        t->sprite = -1;
    }
}

void ParticleType_Sprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->sprite = sprite;
        t->animate = animate;
        t->stretch = stretch;
        t->randomStart = random;
    }
}

void ParticleType_Size(int32_t type, float min, float max, float increment, float wiggle)
{
    SetFloats(type, {&CParticleType::sizeMin, &CParticleType::sizeMax, &CParticleType::sizeIncrement, &CParticleType::sizeWiggle},
              {min, max, increment, wiggle});
}

void ParticleType_Scale(int32_t type, float xscale, float yscale)
{
    SetFloats(type, {&CParticleType::xscale, &CParticleType::yscale}, {xscale, yscale});
}

// Counted in updates. The life pass raises the age before comparing, so a life of 1 or less ends
// in the first pass that reaches the particle.
void ParticleType_Life(int32_t type, int32_t min, int32_t max)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->lifeMin = min;
        t->lifeMax = max;
    }
}

// A positive number spawns that many particles each step, a negative one gives a chance: -4 spawns
// one particle in about a quarter of the steps. A step type equal to the type itself is reported
// and spawns nothing.
void ParticleType_Step(int32_t type, int32_t number, int32_t stepType)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->stepNumber = number;
        t->stepType = stepType;
    }
}

// The number works as in ParticleType_Step, but a type may name itself here.
void ParticleType_Death(int32_t type, int32_t number, int32_t deathType)
{
    if (CParticleType* t = ParticleType_Get(type)) {
        t->deathNumber = number;
        t->deathType = deathType;
    }
}

void ParticleType_Speed(int32_t type, float min, float max, float increment, float wiggle)
{
    SetFloats(type, {&CParticleType::speedMin, &CParticleType::speedMax, &CParticleType::speedIncrement, &CParticleType::speedWiggle},
              {min, max, increment, wiggle});
}

void ParticleType_Direction(int32_t type, float min, float max, float increment, float wiggle)
{
    SetFloats(type, {&CParticleType::directionMin, &CParticleType::directionMax, &CParticleType::directionIncrement, &CParticleType::directionWiggle},
              {min, max, increment, wiggle});
}

void ParticleType_Orientation(int32_t type, float min, float max, float increment, float wiggle, bool relative)
{
    SetFloats(type, {&CParticleType::orientationMin, &CParticleType::orientationMax, &CParticleType::orientationIncrement,
                     &CParticleType::orientationWiggle},
              {min, max, increment, wiggle});
    // SetFloats handles float members only, so the flag needs its own lookup.
    if (CParticleType* t = ParticleType_Get(type))
        t->orientationRelative = relative;
}

void ParticleType_Gravity(int32_t type, float amount, float direction)
{
    SetFloats(type, {&CParticleType::gravity, &CParticleType::gravityDirection}, {amount, direction});
}

void ParticleType_Colour1(int32_t type, int32_t colour) { SetColours(type, 0, {colour}); }
void ParticleType_Colour2(int32_t type, int32_t c1, int32_t c2) { SetColours(type, 1, {c1, c2}); }
void ParticleType_Colour3(int32_t type, int32_t c1, int32_t c2, int32_t c3) { SetColours(type, 2, {c1, c2, c3}); }

void ParticleType_ColourRGB(int32_t type, int32_t rmin, int32_t rmax, int32_t gmin, int32_t gmax, int32_t bmin, int32_t bmax)
{
    SetColours(type, 3, {ChannelByte(rmin), ChannelByte(rmax), ChannelByte(gmin), ChannelByte(gmax), ChannelByte(bmin), ChannelByte(bmax)});
}

// Hue shares the 0..255 scale of the other channels, so a hue of 360 is clamped to 255.
void ParticleType_ColourHSV(int32_t type, int32_t hmin, int32_t hmax, int32_t smin, int32_t smax, int32_t vmin, int32_t vmax)
{
    SetColours(type, 4, {ChannelByte(hmin), ChannelByte(hmax), ChannelByte(smin), ChannelByte(smax), ChannelByte(vmin), ChannelByte(vmax)});
}

void ParticleType_ColourMix(int32_t type, int32_t c1, int32_t c2) { SetColours(type, 5, {c1, c2}); }

void ParticleType_Alpha1(int32_t type, float alpha) { ParticleType_Alpha3(type, alpha, alpha, alpha); }
// The middle value is the mean, which makes the two halves of the fade one straight line: 1 to 0
// passes through 0.5 at half life.
void ParticleType_Alpha2(int32_t type, float start, float end) { ParticleType_Alpha3(type, start, (start + end) / 2, end); }

void ParticleType_Alpha3(int32_t type, float start, float middle, float end)
{
    SetFloats(type, {&CParticleType::alphaStart, &CParticleType::alphaMiddle, &CParticleType::alphaEnd},
              {start, middle, end});
}

void ParticleType_Blend(int32_t type, bool additive)
{
    if (CParticleType* t = ParticleType_Get(type))
        t->additive = additive;
}
