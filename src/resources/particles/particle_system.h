// Particle systems and their emitters; every operation ignores an id that is
// not valid unless it says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

struct CParticle;

int32_t ParticleSystem_Create();
void ParticleSystem_Destroy(int32_t system);
bool ParticleSystem_Exists(int32_t system);
void ParticleSystem_DeleteAll();
/// Frees particles and emitters and restores the defaults.
void ParticleSystem_Clear(int32_t system);
void ParticleSystem_DrawOrder(int32_t system, bool oldestFirst);
void ParticleSystem_Depth(int32_t system, float depth);
void ParticleSystem_Position(int32_t system, float x, float y);
void ParticleSystem_AutomaticUpdate(int32_t system, bool on);
void ParticleSystem_AutomaticDraw(int32_t system, bool on);
/// Appends n particles of the type at (x, y); n <= 0 makes none. Bad ids are
/// written to the debug console; particles past the game's cap (all systems
/// together) are dropped (reported once per system).
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t n);
/// The same, each new particle then given the colour.
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, int32_t colour, int32_t n);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_Count(int32_t system);
/// Particles all systems hold together.
int64_t ParticleSystem_TotalCount();
/// Takes n particles that an update removed off the game's count.
void ParticleSystem_Removed(size_t n);
/// One step: life pass with spawning, motion, ageing, then the streams.
void ParticleSystem_Update(int32_t system);
/// Every system with automatic update on, in id order (the frame's phase).
void ParticleSystem_UpdateAll();

/// -1 when the system is not valid.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax, int32_t shape,
                            int32_t distribution);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t n);

/// Early init: empties both registries.
void Particle_Init();
/// Game end: every system, every type and the shape textures.
void Particle_Free();

/// A value in [min, max) by distribution (0 linear, 1 gaussian, 2 inverse
/// gaussian); min when max - min <= 0.
float Particle_RandomInRange(float min, float max, int32_t distribution);
/// A new particle of the type at (x, y); nothing for an invalid type.
void Particle_Setup(float x, float y, int32_t type, CParticle* particle);
void Particle_UpdateColour(CParticle* particle);
/// Direction (0 <= d < 360) and length of a vector; the zero vector gives
/// length 0 and leaves the direction as it was.
void Particle_VectorToDirection(float dx, float dy, float* direction, float* length);
/// Degrees to radians in single precision.
float Particle_Radians(float degrees);
/// Cosine and sine evaluated in double precision, narrowed.
float Particle_Cos(float radians);
float Particle_Sin(float radians);
/// The wiggle fold of a phase 0..4 into -1..1.
float Particle_Wiggle(float phase);
