// The effect-particle module: start-up and shutdown steps, the particle phase, its built-ins.
#include "resources/particles/particle_module.h"

#include "resources/particles/builtins/particle_builtins.h"
#include "resources/particles/effect.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "base/frame_phases.h"
#include "script/startup_registry.h"

namespace {

// Ties deletion of all particle types to Effect_ForgetTypes; without it the effects would go on
// using ids of types that are gone. Also puts the update of all systems into the frame.
void InstallHooks()
{
    Hooks_Set(g_ParticleTypeHooks, &ParticleTypeHooks::deleteAll, Effect_ForgetTypes, "particles");
    Hooks_Fill(Run_FramePhases(), "particles", "frame phase: particles").updateParticles = ParticleSystem_UpdateAll;
}

// Particle_Init empties the registries without touching textures, which have a step of their own.
const ModuleStep kSteps[] = {
    {StartupStep::Particle_Init, AlwaysStep<Particle_Init>},
    {StartupStep::Particle_CreateTextures, AlwaysStep<Particle_CreateTextures>},
    {StartupStep::Particle_Free, AlwaysStep<Particle_Free>},
    {StartupStep::Effect_Clear, AlwaysStep<Effect_Clear>},
};

}  // namespace

const KinetModule g_ParticleModule = MakeModule("particles", InstallHooks, kSteps);
