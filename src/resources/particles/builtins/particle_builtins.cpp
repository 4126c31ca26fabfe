// The particle built-ins: thin adapters that convert their arguments and call
// one particle, emitter or effect operation.
#include "resources/particles/builtins/particle_builtins.h"

#include "resources/particles/builtins/particle_args.h"
#include "resources/particles/effect.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "script/function_registry.h"

namespace {

#define PA_I(i) ParticleArg_Int(args, argc, i)
#define PA_F(i) ParticleArg_Float(args, argc, i)
#define PA_B(i) ParticleArg_Bool(args, argc, i)

void SetReal(RValue* result, double v) { *result = RValue_Real(v); }

BUILTIN(F_PartTypeCreate) { SetReal(result, ParticleType_Create()); }
BUILTIN(F_PartTypeDestroy) { ParticleType_Destroy(PA_I(0)); }
BUILTIN(F_PartTypeExists) { SetReal(result, ParticleType_Exists(PA_I(0)) ? 1 : 0); }
BUILTIN(F_PartTypeClear) { ParticleType_Clear(PA_I(0)); }
BUILTIN(F_PartTypeShape) { ParticleType_Shape(PA_I(0), PA_I(1)); }
BUILTIN(F_PartTypeSprite) { ParticleType_Sprite(PA_I(0), PA_I(1), PA_B(2), PA_B(3), PA_B(4)); }
BUILTIN(F_PartTypeSize) { ParticleType_Size(PA_I(0), PA_F(1), PA_F(2), PA_F(3), PA_F(4)); }
BUILTIN(F_PartTypeScale) { ParticleType_Scale(PA_I(0), PA_F(1), PA_F(2)); }
BUILTIN(F_PartTypeLife) { ParticleType_Life(PA_I(0), PA_I(1), PA_I(2)); }
BUILTIN(F_PartTypeStep) { ParticleType_Step(PA_I(0), PA_I(1), PA_I(2)); }
BUILTIN(F_PartTypeDeath) { ParticleType_Death(PA_I(0), PA_I(1), PA_I(2)); }
BUILTIN(F_PartTypeSpeed) { ParticleType_Speed(PA_I(0), PA_F(1), PA_F(2), PA_F(3), PA_F(4)); }
BUILTIN(F_PartTypeDirection) { ParticleType_Direction(PA_I(0), PA_F(1), PA_F(2), PA_F(3), PA_F(4)); }
BUILTIN(F_PartTypeOrientation) { ParticleType_Orientation(PA_I(0), PA_F(1), PA_F(2), PA_F(3), PA_F(4), PA_B(5)); }
BUILTIN(F_PartTypeGravity) { ParticleType_Gravity(PA_I(0), PA_F(1), PA_F(2)); }
BUILTIN(F_PartTypeColorMix) { ParticleType_ColourMix(PA_I(0), PA_I(1), PA_I(2)); }
BUILTIN(F_PartTypeColorRgb) { ParticleType_ColourRGB(PA_I(0), PA_I(1), PA_I(2), PA_I(3), PA_I(4), PA_I(5), PA_I(6)); }
BUILTIN(F_PartTypeColorHsv) { ParticleType_ColourHSV(PA_I(0), PA_I(1), PA_I(2), PA_I(3), PA_I(4), PA_I(5), PA_I(6)); }
BUILTIN(F_PartTypeColor1) { ParticleType_Colour1(PA_I(0), PA_I(1)); }
BUILTIN(F_PartTypeColor2) { ParticleType_Colour2(PA_I(0), PA_I(1), PA_I(2)); }
BUILTIN(F_PartTypeColor3) { ParticleType_Colour3(PA_I(0), PA_I(1), PA_I(2), PA_I(3)); }
BUILTIN(F_PartTypeAlpha1) { ParticleType_Alpha1(PA_I(0), PA_F(1)); }
BUILTIN(F_PartTypeAlpha2) { ParticleType_Alpha2(PA_I(0), PA_F(1), PA_F(2)); }
BUILTIN(F_PartTypeAlpha3) { ParticleType_Alpha3(PA_I(0), PA_F(1), PA_F(2), PA_F(3)); }
BUILTIN(F_PartTypeBlend) { ParticleType_Blend(PA_I(0), PA_B(1)); }

BUILTIN(F_PartSystemCreate) { SetReal(result, ParticleSystem_Create()); }
BUILTIN(F_PartSystemDestroy) { ParticleSystem_Destroy(PA_I(0)); }
BUILTIN(F_PartSystemExists) { SetReal(result, ParticleSystem_Exists(PA_I(0)) ? 1 : 0); }
BUILTIN(F_PartSystemClear) { ParticleSystem_Clear(PA_I(0)); }
BUILTIN(F_PartSystemDrawOrder) { ParticleSystem_DrawOrder(PA_I(0), PA_B(1)); }
BUILTIN(F_PartSystemDepth) { ParticleSystem_Depth(PA_I(0), PA_F(1)); }
BUILTIN(F_PartSystemPosition) { ParticleSystem_Position(PA_I(0), PA_F(1), PA_F(2)); }
BUILTIN(F_PartSystemAutomaticUpdate) { ParticleSystem_AutomaticUpdate(PA_I(0), PA_B(1)); }
BUILTIN(F_PartSystemAutomaticDraw) { ParticleSystem_AutomaticDraw(PA_I(0), PA_B(1)); }
BUILTIN(F_PartSystemUpdate) { ParticleSystem_Update(PA_I(0)); }
BUILTIN(F_PartSystemDrawit) { ParticleSystem_Draw(PA_I(0)); }

BUILTIN(F_PartParticlesCreate) { ParticleSystem_CreateParticles(PA_I(0), PA_F(1), PA_F(2), PA_I(3), PA_I(4)); }
BUILTIN(F_PartParticlesCreateColor)
{
    ParticleSystem_CreateParticlesColour(PA_I(0), PA_F(1), PA_F(2), PA_I(3), PA_I(4), PA_I(5));
}
BUILTIN(F_PartParticlesClear) { ParticleSystem_ClearParticles(PA_I(0)); }
BUILTIN(F_PartParticlesCount) { SetReal(result, ParticleSystem_Count(PA_I(0))); }
BUILTIN(F_PartEmitterCreate) { SetReal(result, ParticleEmitter_Create(PA_I(0))); }
BUILTIN(F_PartEmitterDestroy) { ParticleEmitter_Destroy(PA_I(0), PA_I(1)); }
BUILTIN(F_PartEmitterDestroyAll) { ParticleEmitter_DestroyAll(PA_I(0)); }
BUILTIN(F_PartEmitterExists) { SetReal(result, ParticleEmitter_Exists(PA_I(0), PA_I(1)) ? 1 : 0); }
BUILTIN(F_PartEmitterClear) { ParticleEmitter_Clear(PA_I(0), PA_I(1)); }
BUILTIN(F_PartEmitterRegion)
{
    ParticleEmitter_Region(PA_I(0), PA_I(1), PA_F(2), PA_F(3), PA_F(4), PA_F(5), PA_I(6), PA_I(7));
}
BUILTIN(F_PartEmitterBurst) { ParticleEmitter_Burst(PA_I(0), PA_I(1), PA_I(2), PA_I(3)); }
BUILTIN(F_PartEmitterStream) { ParticleEmitter_Stream(PA_I(0), PA_I(1), PA_I(2), PA_I(3)); }

BUILTIN(F_EffectCreateBelow) { Effect_Create(true, PA_I(0), PA_F(1), PA_F(2), PA_I(3), PA_I(4)); }
BUILTIN(F_EffectCreateAbove) { Effect_Create(false, PA_I(0), PA_F(1), PA_F(2), PA_I(3), PA_I(4)); }
BUILTIN(F_EffectClear) { Effect_Clear(); }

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

void Function_Particle_Init() { Function_AddTable(kParticleFunctions); }
