// Particle and particle-group flags, the group definition a world fills
// before creating a group, and the tuning values of the particle solver.
// Flag values are those scripts pass; they reach the solver unchanged.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

enum ParticleFlag : uint32_t {
    eParticle_Water = 0,
    eParticle_Zombie = 1u << 1,  ///< removed at the next step
    eParticle_Wall = 1u << 2,    ///< never moves
    eParticle_Spring = 1u << 3,
    eParticle_Elastic = 1u << 4,
    eParticle_Viscous = 1u << 5,
    eParticle_Powder = 1u << 6,
    eParticle_Tensile = 1u << 7,
    eParticle_ColourMixing = 1u << 8,
    eParticle_DestructionListener = 1u << 9,
    eParticle_Barrier = 1u << 10,
    eParticle_StaticPressure = 1u << 11,
    eParticle_Reactive = 1u << 12,
    eParticle_Repulsive = 1u << 13,
};

enum ParticleGroupFlag : uint32_t {
    eGroup_Solid = 1u << 0,
    eGroup_Rigid = 1u << 1,
    eGroup_CanBeEmpty = 1u << 2,
    eGroup_WillBeDestroyed = 1u << 3,
    eGroup_NeedsUpdateDepth = 1u << 4,
    eGroup_InternalMask = eGroup_WillBeDestroyed | eGroup_NeedsUpdateDepth,
};

/// Most particles a world holds, whatever the maximum count says (0 there
/// means "no limit of its own").
constexpr int32_t PARTICLE_COUNT_CAP = 1000000;
/// Most particle-group slots a world holds; a group past them is refused.
constexpr int32_t PARTICLE_GROUP_SLOTS_CAP = 100000;
/// Most polygon points of a group shape or a region.
constexpr int32_t PARTICLE_POLYGON_POINTS_MAX = 8;

/// Colour of one particle, one byte per channel.
struct ParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

/// Colour bytes from a 0xBBGGRR script colour and an alpha of 0 to 1: the
/// alpha times 255, truncated, its low byte kept.
ParticleColour Particle_ColourBytes(int32_t colour, double alpha);

/// The shape of a pending group, in metres relative to the group position.
struct ParticleGroupShape {
    enum Kind { eNone, eCircle, eBox, ePolygon } kind = eNone;
    float radius = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    std::vector<b2Vec2> points;
};

/// What a new group is made from (kept between groups: the next one starts
/// from the same values).
struct ParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0.0f, 0.0f};
    float angle = 0.0f;
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
    ParticleColour colour;
    float strength = 1.0f;
    ParticleGroupShape shape;
    bool destroyAutomatically = true;
    int32_t userData = 0;
};

/// The solver's settings; scripts change the first five.
struct ParticleSystemDef {
    int32_t maxCount = 0;  ///< 0: up to PARTICLE_COUNT_CAP
    float radius = 1.0f;   ///< metres
    float density = 1.0f;
    float dampingStrength = 1.0f;
    float gravityScale = 1.0f;
    float pressureStrength = 0.05f;
    float viscousStrength = 0.25f;
    float springStrength = 0.25f;
    float elasticStrength = 0.25f;
    float powderStrength = 0.5f;
    float ejectionStrength = 0.5f;
    float repulsiveStrength = 1.0f;
    float colourMixingStrength = 0.5f;
    float surfaceTensionPressureStrength = 0.2f;
    float surfaceTensionNormalStrength = 0.2f;
    float staticPressureStrength = 0.2f;
    float staticPressureRelaxation = 0.2f;
    int32_t staticPressureIterations = 8;
};
