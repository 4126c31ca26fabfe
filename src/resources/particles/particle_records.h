// Particle types, particles, emitters and systems, and the two registries
// that address types and systems by integer id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

/// Shapes drawn when a type has no sprite.
constexpr int32_t PARTICLE_SHAPE_COUNT = 14;
/// Particles all systems of the game hold together at most; creations
/// beyond are dropped.
constexpr int32_t PARTICLE_GAME_MAX_PARTICLES = 1000000;
/// Particles one update may spawn at most (types spawning each other).
constexpr int32_t PARTICLE_UPDATE_MAX_SPAWNS = 1000000;

struct CParticleType {
    int32_t sprite = -1;
    bool animate = true;
    bool stretch = false;
    bool randomStart = false;
    int32_t shape = 0;
    float sizeMin = 1, sizeMax = 1, sizeIncrement = 0, sizeWiggle = 0;
    float xscale = 1, yscale = 1;
    int32_t lifeMin = 100, lifeMax = 100;
    int32_t deathType = 0, deathNumber = 0;
    int32_t stepType = 0, stepNumber = 0;
    float speedMin = 0, speedMax = 0, speedIncrement = 0, speedWiggle = 0;
    float directionMin = 0, directionMax = 0, directionIncrement = 0, directionWiggle = 0;
    float gravity = 0, gravityDirection = 270;
    float orientationMin = 0, orientationMax = 0, orientationIncrement = 0, orientationWiggle = 0;
    bool orientationRelative = false;
    int32_t colourMode = 0;
    int32_t colour[6] = {0, 0, 0, 0, 0, 0};
    float alphaStart = 1, alphaMiddle = 1, alphaEnd = 1;
    bool additive = false;
};

struct CParticle {
    bool alive = false;
    int32_t type = 0;
    int32_t age = 0;
    int32_t life = 0;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    float speed = 0;
    float direction = 0;
    float orientation = 0;
    int32_t colour = 0;
    float alpha = 0;
    float size = 0;
    int32_t startFrame = 0;
    int32_t seed = 0;
};

struct CParticleEmitter {
    bool inUse = false;
    int32_t streamNumber = 0;
    float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    int32_t distribution = 0;
    int32_t shape = 0;
    int32_t streamType = 0;
};

struct CParticleSystem {
    std::vector<CParticle> particles;
    std::vector<CParticleEmitter> emitters;
    bool oldestFirst = true;
    float depth = 0;
    float x = 0, y = 0;
    bool automaticUpdate = true;
    bool automaticDraw = true;
    /// Set once the cap has been reported for this system.
    bool capReported = false;
    /// Particles spawned by the update running now.
    int32_t spawnedThisUpdate = 0;
    bool updating = false;
};

/// A registry of records by id: the lowest free slot is reused, ids are never
/// compacted.
template <typename T>
class ParticleTable {
public:
    int32_t Create()
    {
        for (size_t i = 0; i < m_slots.size(); ++i)
            if (m_slots[i] == nullptr) {
                m_slots[i] = std::make_unique<T>();
                return static_cast<int32_t>(i);
            }
        m_slots.push_back(std::make_unique<T>());
        return static_cast<int32_t>(m_slots.size() - 1);
    }
    T* Get(int32_t id) const
    {
        return id >= 0 && static_cast<size_t>(id) < m_slots.size() ? m_slots[static_cast<size_t>(id)].get() : nullptr;
    }
    void Destroy(int32_t id)
    {
        if (Get(id) != nullptr)
            m_slots[static_cast<size_t>(id)].reset();
    }
    void Clear() { m_slots.clear(); m_slots.shrink_to_fit(); }
    int32_t Count() const { return static_cast<int32_t>(m_slots.size()); }

private:
    std::vector<std::unique_ptr<T>> m_slots;
};

ParticleTable<CParticleType>& ParticleType_Table();
ParticleTable<CParticleSystem>& ParticleSystem_Table();

/// The type or system of an id; null when the id is not valid.
CParticleType* ParticleType_Get(int32_t type);
CParticleSystem* ParticleSystem_Get(int32_t system);
