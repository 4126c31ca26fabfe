// Drawing particle systems, their depths for the room's depth merge, and the
// shape textures.
#pragma once

#include <cstdint>

struct DeviceTexture;

/// Depth below which no system is drawn by the room.
constexpr float PARTICLE_NO_DEPTH = -1e9f;

/// Makes the 14 shape textures (needs the device; none without one).
void Particle_CreateTextures();
void Particle_FreeTextures();
/// The texture of a shape 0..13; null when it was not made.
DeviceTexture* Particle_ShapeTexture(int32_t shape);
/// The white-and-alpha pixels of a shape (64 x 64, bytes b, g, r, a).
void Particle_ShapePixels(int32_t shape, uint32_t* out);

/// Draws the system now (oldest first or newest first); always ends with
/// normal blending and the interpolation setting it found.
void ParticleSystem_Draw(int32_t system);
/// The highest depth of a system with automatic draw on; -1e9 when none.
float ParticleSystem_MaxDepth();
/// The highest such depth strictly below `depth`; -1e9 when none.
float ParticleSystem_NextDepthBelow(float depth);
/// Every automatic-draw system within 0.01 of the depth, in id order.
void ParticleSystem_DrawAtDepth(float depth);
/// The room's depth merge: from `*depth` (a depth of ParticleSystem_MaxDepth
/// or below) draws the systems deeper than the next item at `next` (an item
/// at a system's depth goes first, unless `systemsFirst`: then systems at
/// that depth are drawn too), each depth at the 2D depth min(d, 11000), and
/// leaves `*depth` at the first depth not drawn. Systems at -1e8 or below are
/// never drawn.
void ParticleSystem_DrawDeeperThan(float* depth, float next, bool systemsFirst = false);
