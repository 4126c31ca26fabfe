// The particle built-ins: thin adapters that convert their arguments and call
// one particle, emitter or effect operation.
#include "resources/particles/builtins/particle_builtins.h"

#include "resources/particles/effect.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

// The particle built-ins read numbers loosely: ids and counts rounded,
// reals in single precision, flags from 0.5; other kinds are 0.
template <int N>
using Particles = BuiltinReader<N>;

// Connects script function names to the particle, emitter and effect operations. The table at the
// end pairs each name with a handler, and Function_Particle_Init registers that table. A handler
// wraps its arguments in a reader, converts each by position and makes one call; it keeps no state
// of its own. Handlers that create, test or count something write their answer through SetReal,
// and the others leave the result untouched.
void SetReal(RValue* result, double v) { *result = RValue_Real(v); }

// The new type's id goes back as a real; the other type handlers take it as argument 0 and round
// it to an integer again.
BUILTIN(F_PartTypeCreate) { SetReal(result, ParticleType_Create()); }
BUILTIN(F_PartTypeDestroy)
{
    // The reader's size equals the argument count in this function's table row; change both
    // together.
    Particles<1> a(argc, args);
    ParticleType_Destroy(a.LooseRounded(0));
}
BUILTIN(F_PartTypeExists)
{
    Particles<1> a(argc, args);
    // The answer is a real 1 or 0 rather than a boolean value.
    SetReal(result, ParticleType_Exists(a.LooseRounded(0)) ? 1 : 0);
}
BUILTIN(F_PartTypeClear)
{
    Particles<1> a(argc, args);
    ParticleType_Clear(a.LooseRounded(0));
}
BUILTIN(F_PartTypeShape)
{
    Particles<2> a(argc, args);
    ParticleType_Shape(a.LooseRounded(0), a.LooseRounded(1));
}
// The last three arguments are flags that switch on from 0.5, so 0.4 and -1 both count as off.
BUILTIN(F_PartTypeSprite)
{
    Particles<5> a(argc, args);
    ParticleType_Sprite(a.LooseRounded(0), a.LooseRounded(1), a.LooseFlag(2), a.LooseFlag(3), a.LooseFlag(4));
}
// Only the type id is rounded; the other four stay in single precision, so a small step such as
// 0.01 is not lost to rounding.
BUILTIN(F_PartTypeSize)
{
    Particles<5> a(argc, args);
    ParticleType_Size(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}
BUILTIN(F_PartTypeScale)
{
    Particles<3> a(argc, args);
    ParticleType_Scale(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2));
}
// Both values after the id are whole numbers by the time they arrive: 10.2 and 19.8 are passed on
// as 10 and 20.
BUILTIN(F_PartTypeLife)
{
    Particles<3> a(argc, args);
    ParticleType_Life(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2));
}
// Shares its argument layout with the death handler below, so calling the wrong one of the two
// operations would still compile.
BUILTIN(F_PartTypeStep)
{
    Particles<3> a(argc, args);
    ParticleType_Step(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2));
}
BUILTIN(F_PartTypeDeath)
{
    Particles<3> a(argc, args);
    ParticleType_Death(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2));
}
// Unlike the life values these keep their fractions: 0.25 arrives as 0.25, where rounding would
// turn it into 0.
BUILTIN(F_PartTypeSpeed)
{
    Particles<5> a(argc, args);
    ParticleType_Speed(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}
BUILTIN(F_PartTypeDirection)
{
    Particles<5> a(argc, args);
    ParticleType_Direction(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4));
}
// Takes the same four floats as the direction handler plus a closing flag, hence six arguments
// instead of five.
BUILTIN(F_PartTypeOrientation)
{
    Particles<6> a(argc, args);
    ParticleType_Orientation(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4), a.LooseFlag(5));
}
BUILTIN(F_PartTypeGravity)
{
    Particles<3> a(argc, args);
    ParticleType_Gravity(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2));
}
// One handler serves both the color and the colour spelling; the table lists it under each name.
BUILTIN(F_PartTypeColorMix)
{
    Particles<3> a(argc, args);
    ParticleType_ColourMix(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2));
}
// The six numbers after the id are rounded but not limited here: 300 is handed on as 300.
BUILTIN(F_PartTypeColorRgb)
{
    Particles<7> a(argc, args);
    ParticleType_ColourRGB(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2), a.LooseRounded(3), a.LooseRounded(4), a.LooseRounded(5), a.LooseRounded(6));
}
// Has the same argument types as the RGB handler, so the compiler would not notice if the two
// calls were exchanged.
BUILTIN(F_PartTypeColorHsv)
{
    Particles<7> a(argc, args);
    ParticleType_ColourHSV(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2), a.LooseRounded(3), a.LooseRounded(4), a.LooseRounded(5), a.LooseRounded(6));
}
BUILTIN(F_PartTypeColor1)
{
    Particles<2> a(argc, args);
    ParticleType_Colour1(a.LooseRounded(0), a.LooseRounded(1));
}
BUILTIN(F_PartTypeColor2)
{
    Particles<3> a(argc, args);
    ParticleType_Colour2(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2));
}
// Also stands behind the plain part_type_color and part_type_colour names, which therefore take
// three colours after the id.
BUILTIN(F_PartTypeColor3)
{
    Particles<4> a(argc, args);
    ParticleType_Colour3(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2), a.LooseRounded(3));
}
// Alpha has to be read as a float: rounding would leave just whole steps and turn 0.4 into 0.
BUILTIN(F_PartTypeAlpha1)
{
    Particles<2> a(argc, args);
    ParticleType_Alpha1(a.LooseRounded(0), a.LooseFloat(1));
}
BUILTIN(F_PartTypeAlpha2)
{
    Particles<3> a(argc, args);
    ParticleType_Alpha2(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2));
}
// Also registered as plain part_type_alpha, which therefore expects three alpha values after the
// id.
BUILTIN(F_PartTypeAlpha3)
{
    Particles<4> a(argc, args);
    ParticleType_Alpha3(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseFloat(3));
}
BUILTIN(F_PartTypeBlend)
{
    Particles<2> a(argc, args);
    ParticleType_Blend(a.LooseRounded(0), a.LooseFlag(1));
}

// The returned id is what the system, particle and emitter handlers below take as argument 0.
BUILTIN(F_PartSystemCreate) { SetReal(result, ParticleSystem_Create()); }
BUILTIN(F_PartSystemDestroy)
{
    Particles<1> a(argc, args);
    ParticleSystem_Destroy(a.LooseRounded(0));
}
BUILTIN(F_PartSystemExists)
{
    Particles<1> a(argc, args);
    SetReal(result, ParticleSystem_Exists(a.LooseRounded(0)) ? 1 : 0);
}
BUILTIN(F_PartSystemClear)
{
    Particles<1> a(argc, args);
    ParticleSystem_Clear(a.LooseRounded(0));
}
// The order is a flag, not a number: 1 and 2 select the same order, and values below 0.5 the
// other.
BUILTIN(F_PartSystemDrawOrder)
{
    Particles<2> a(argc, args);
    ParticleSystem_DrawOrder(a.LooseRounded(0), a.LooseFlag(1));
}
// Depth keeps its fraction but is single precision, so whole numbers beyond 16777216 may not be
// exact: 16777217 becomes 16777216.
BUILTIN(F_PartSystemDepth)
{
    Particles<2> a(argc, args);
    ParticleSystem_Depth(a.LooseRounded(0), a.LooseFloat(1));
}
BUILTIN(F_PartSystemPosition)
{
    Particles<3> a(argc, args);
    ParticleSystem_Position(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2));
}
// Updating and drawing have separate switches, so a script can turn one off and leave the other as
// it is.
BUILTIN(F_PartSystemAutomaticUpdate)
{
    Particles<2> a(argc, args);
    ParticleSystem_AutomaticUpdate(a.LooseRounded(0), a.LooseFlag(1));
}
BUILTIN(F_PartSystemAutomaticDraw)
{
    Particles<2> a(argc, args);
    ParticleSystem_AutomaticDraw(a.LooseRounded(0), a.LooseFlag(1));
}
// Passes the request straight on; the automatic update switch is not consulted at this level.
BUILTIN(F_PartSystemUpdate)
{
    Particles<1> a(argc, args);
    ParticleSystem_Update(a.LooseRounded(0));
}
BUILTIN(F_PartSystemDrawit)
{
    Particles<1> a(argc, args);
    ParticleSystem_Draw(a.LooseRounded(0));
}

// The two floats sit between rounded values: argument 0 comes before them, arguments 3 and 4
// after. A reader of the wrong kind would still compile, since ints and floats convert silently.
BUILTIN(F_PartParticlesCreate)
{
    Particles<5> a(argc, args);
    ParticleSystem_CreateParticles(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseRounded(3), a.LooseRounded(4));
}
// The first five arguments match the handler above; the colour is added as a sixth, rounded one.
BUILTIN(F_PartParticlesCreateColor)
{
    Particles<6> a(argc, args);
    ParticleSystem_CreateParticlesColour(a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseRounded(3), a.LooseRounded(4), a.LooseRounded(5));
}
BUILTIN(F_PartParticlesClear)
{
    Particles<1> a(argc, args);
    ParticleSystem_ClearParticles(a.LooseRounded(0));
}
BUILTIN(F_PartParticlesCount)
{
    Particles<1> a(argc, args);
    SetReal(result, ParticleSystem_Count(a.LooseRounded(0)));
}
// Unlike types and systems, an emitter is created inside a system, so the system id is needed
// here.
BUILTIN(F_PartEmitterCreate)
{
    Particles<1> a(argc, args);
    SetReal(result, ParticleEmitter_Create(a.LooseRounded(0)));
}
// An emitter is addressed by two ids, the system first and the emitter second; the handlers below
// that act on one emitter keep this order.
BUILTIN(F_PartEmitterDestroy)
{
    Particles<2> a(argc, args);
    ParticleEmitter_Destroy(a.LooseRounded(0), a.LooseRounded(1));
}
// Needs the system id alone, as it does not single out an emitter.
BUILTIN(F_PartEmitterDestroyAll)
{
    Particles<1> a(argc, args);
    ParticleEmitter_DestroyAll(a.LooseRounded(0));
}
BUILTIN(F_PartEmitterExists)
{
    Particles<2> a(argc, args);
    SetReal(result, ParticleEmitter_Exists(a.LooseRounded(0), a.LooseRounded(1)) ? 1 : 0);
}
BUILTIN(F_PartEmitterClear)
{
    Particles<2> a(argc, args);
    ParticleEmitter_Clear(a.LooseRounded(0), a.LooseRounded(1));
}
// Arguments 2 to 5 are floats and keep fractions, while 6 and 7 are rounded to integers.
BUILTIN(F_PartEmitterRegion)
{
    Particles<8> a(argc, args);
    ParticleEmitter_Region(a.LooseRounded(0), a.LooseRounded(1), a.LooseFloat(2), a.LooseFloat(3), a.LooseFloat(4), a.LooseFloat(5), a.LooseRounded(6), a.LooseRounded(7));
}
// Burst and stream read their four arguments identically; only the operation called tells them
// apart.
BUILTIN(F_PartEmitterBurst)
{
    Particles<4> a(argc, args);
    ParticleEmitter_Burst(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2), a.LooseRounded(3));
}
BUILTIN(F_PartEmitterStream)
{
    Particles<4> a(argc, args);
    ParticleEmitter_Stream(a.LooseRounded(0), a.LooseRounded(1), a.LooseRounded(2), a.LooseRounded(3));
}

// The leading true is the only difference from the handler below. It shifts the parameters by one:
// script argument 0 becomes the second parameter of Effect_Create.
BUILTIN(F_EffectCreateBelow)
{
    Particles<5> a(argc, args);
    Effect_Create(true, a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseRounded(3), a.LooseRounded(4));
}
BUILTIN(F_EffectCreateAbove)
{
    Particles<5> a(argc, args);
    Effect_Create(false, a.LooseRounded(0), a.LooseFloat(1), a.LooseFloat(2), a.LooseRounded(3), a.LooseRounded(4));
}
// Needs no reader because it takes no arguments, which matches the 0 in its table row.
BUILTIN(F_EffectClear) { Effect_Clear(); }

// Each row's first number equals the size of the reader in its handler, or 0 where the handler has
// none. Several names may share a handler, as the two spellings of colour do, so a change to such
// a handler or its argument count must be carried to each of its rows.
const BuiltinRegistration kParticleFunctions[] = {
    {"part_type_create", F_PartTypeCreate, 0, 1},
    {"part_type_destroy", F_PartTypeDestroy, 1, 1},
    {"part_type_exists", F_PartTypeExists, 1, 1},
    {"part_type_clear", F_PartTypeClear, 1, 1},
    {"part_type_shape", F_PartTypeShape, 2, 1},
    {"part_type_sprite", F_PartTypeSprite, 5, 1},
    {"part_type_size", F_PartTypeSize, 5, 1},
    {"part_type_scale", F_PartTypeScale, 3, 1},
    {"part_type_life", F_PartTypeLife, 3, 1},
    {"part_type_step", F_PartTypeStep, 3, 1},
    {"part_type_death", F_PartTypeDeath, 3, 1},
    {"part_type_speed", F_PartTypeSpeed, 5, 1},
    {"part_type_direction", F_PartTypeDirection, 5, 1},
    {"part_type_orientation", F_PartTypeOrientation, 6, 1},
    {"part_type_gravity", F_PartTypeGravity, 3, 1},
    {"part_type_color_mix", F_PartTypeColorMix, 3, 1},
    {"part_type_color_rgb", F_PartTypeColorRgb, 7, 1},
    {"part_type_color_hsv", F_PartTypeColorHsv, 7, 1},
    {"part_type_color1", F_PartTypeColor1, 2, 1},
    {"part_type_color2", F_PartTypeColor2, 3, 1},
    {"part_type_color3", F_PartTypeColor3, 4, 1},
    {"part_type_color", F_PartTypeColor3, 4, 1},
    {"part_type_colour_mix", F_PartTypeColorMix, 3, 1},
    {"part_type_colour_rgb", F_PartTypeColorRgb, 7, 1},
    {"part_type_colour_hsv", F_PartTypeColorHsv, 7, 1},
    {"part_type_colour1", F_PartTypeColor1, 2, 1},
    {"part_type_colour2", F_PartTypeColor2, 3, 1},
    {"part_type_colour3", F_PartTypeColor3, 4, 1},
    {"part_type_colour", F_PartTypeColor3, 4, 1},
    {"part_type_alpha1", F_PartTypeAlpha1, 2, 1},
    {"part_type_alpha2", F_PartTypeAlpha2, 3, 1},
    {"part_type_alpha3", F_PartTypeAlpha3, 4, 1},
    {"part_type_alpha", F_PartTypeAlpha3, 4, 1},
    {"part_type_blend", F_PartTypeBlend, 2, 1},
    {"part_system_create", F_PartSystemCreate, 0, 1},
    {"part_system_destroy", F_PartSystemDestroy, 1, 1},
    {"part_system_exists", F_PartSystemExists, 1, 1},
    {"part_system_clear", F_PartSystemClear, 1, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2, 1},
    {"part_system_depth", F_PartSystemDepth, 2, 1},
    {"part_system_position", F_PartSystemPosition, 3, 1},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2, 1},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2, 1},
    {"part_system_update", F_PartSystemUpdate, 1, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1, 1},
    {"part_particles_create", F_PartParticlesCreate, 5, 1},
    {"part_particles_create_color", F_PartParticlesCreateColor, 6, 1},
    {"part_particles_create_colour", F_PartParticlesCreateColor, 6, 1},
    {"part_particles_clear", F_PartParticlesClear, 1, 1},
    {"part_particles_count", F_PartParticlesCount, 1, 1},
    {"part_emitter_create", F_PartEmitterCreate, 1, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2, 1},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2, 1},
    {"part_emitter_clear", F_PartEmitterClear, 2, 1},
    {"part_emitter_region", F_PartEmitterRegion, 8, 1},
    {"part_emitter_burst", F_PartEmitterBurst, 4, 1},
    {"part_emitter_stream", F_PartEmitterStream, 4, 1},
    {"effect_create_below", F_EffectCreateBelow, 5, 1},
    {"effect_create_above", F_EffectCreateAbove, 5, 1},
    {"effect_clear", F_EffectClear, 0, 1},
};

}  // namespace

// The array is passed whole, so a new row needs no count changed here, though the header's stated
// total of 61 has to follow.
void Function_Particle_Init() { Function_AddTable(kParticleFunctions); }
