// The particles of one physics world: particles of one radius kept in
// parallel arrays (flags, position, velocity, colour, user data, group), the
// groups they form, and the spring pairs and elastic triads made when a
// group is created. The solver (fluid_solver.cpp) steps them inside each
// world sub-step; positions and velocities are in metres.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/fluid/fluid_types.h"

/// A group: the particles [first, last) of the system, always contiguous.
struct CParticleGroup {
    int32_t first = 0;
    int32_t last = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;
    int32_t userData = 0;
    bool destroyAutomatically = true;
    b2Transform transform;  ///< moves only for rigid groups
    int32_t slot = -1;      ///< the world's slot holding it, -1 when none

    int32_t Count() const { return last - first; }
};

/// Statistics of a group computed from its particles.
struct ParticleGroupStats {
    float mass = 0.0f;
    float inertia = 0.0f;
    b2Vec2 centre{0.0f, 0.0f};
    b2Vec2 linearVelocity{0.0f, 0.0f};
    float angularVelocity = 0.0f;
};

struct ParticlePair {
    int32_t a, b;
    float strength;
    float distance;  ///< rest length
};

struct ParticleTriad {
    int32_t a, b, c;
    float strength;
    b2Vec2 pa, pb, pc;  ///< rest offsets from the triad's centre
};

/// A particle touching a fixture during one sub-step.
struct ParticleBodyContact {
    int32_t index;
    b2Body* body;
    b2Fixture* fixture;
    float weight;
    b2Vec2 normal;  ///< from the particle into the shape
    float mass;     ///< reduced mass of particle and body
};

/// Two particles closer than a diameter during one sub-step.
struct ParticleContact {
    int32_t a, b;
    float weight;
    b2Vec2 normal;  ///< from a to b
    uint32_t flags; ///< both particles' flags
};

/// The world's fluid and soft particles. Named apart from the effect
/// particle systems' CParticleSystem: two classes of one name let the linker
/// keep one's members for the other.
class CFluidSystem {
public:
    explicit CFluidSystem(b2World* world);
    ~CFluidSystem();
    CFluidSystem(const CFluidSystem&) = delete;
    CFluidSystem& operator=(const CFluidSystem&) = delete;

    int32_t Count() const { return static_cast<int32_t>(flags.size()); }
    /// The count new particles may reach (maximum count, else the cap).
    int32_t Capacity() const;
    /// The new particle's index, or -1 when the system is full.
    int32_t CreateParticle(uint32_t particleFlags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour,
                           int32_t userDataValue);
    /// Marks one particle as a zombie: it stays, with its index and in the
    /// count, until the next step removes it and later indices move down.
    void DestroyParticle(int32_t index);
    /// Removes every particle whose entry in `remove` is set, keeping the
    /// order of the rest; returns how many went.
    int32_t RemoveParticles(const std::vector<uint8_t>& remove);
    /// Marks the particles inside a shape placed with a transform as
    /// zombies (removed at the next step); returns how many are inside.
    int32_t DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf);

    /// A group filled with particles on a lattice inside the definition's
    /// shape, or null when the slot array is full.
    CParticleGroup* CreateGroup(const ParticleGroupDef& def);
    /// Moves b's particles into a; b is destroyed (its particles stay).
    void JoinGroups(CParticleGroup* a, CParticleGroup* b);
    /// Destroys the group's particles and the group at once.
    void DestroyGroupWithParticles(CParticleGroup* group);
    /// Empties the group's slot and marks its particles as zombies; the
    /// next step removes them and the group.
    void DestroyGroup(CParticleGroup* group);
    ParticleGroupStats GroupStats(const CParticleGroup& group) const;

    /// The world's group slots: a new group takes the first empty one, else
    /// the array grows from n to (3n + 3) / 2 slots.
    const std::vector<CParticleGroup*>& Slots() const { return m_slots; }
    CParticleGroup* Slot(int32_t index) const;

    /// One solver step of dt seconds (called once per world sub-step).
    void Step(float dt);

    float Diameter() const { return 2.0f * def.radius; }
    float Stride() const { return 0.75f * Diameter(); }
    float ParticleMass() const { return def.density * Stride() * Stride(); }

    ParticleSystemDef def;
    // Per-particle data, one entry per particle.
    std::vector<uint32_t> flags;
    std::vector<b2Vec2> positions;
    std::vector<b2Vec2> velocities;
    std::vector<ParticleColour> colours;
    std::vector<int32_t> userData;
    std::vector<CParticleGroup*> groupOf;
    std::vector<ParticlePair> pairs;
    std::vector<ParticleTriad> triads;

private:
    friend class CParticleSolver;
    int32_t TakeSlot(CParticleGroup* group);
    void ReleaseGroup(CParticleGroup* group);
    void FreeSlot(CParticleGroup* group);
    /// Rebuilds every group's range after the particles were reordered.
    void RecomputeRanges();
    /// Reorders the particles: new index i holds old index order[i].
    void Permute(const std::vector<int32_t>& order);
    /// Spring pairs and elastic triads between particles of [first, last)
    /// for which `accept` (two indices) holds; `frame` orients the lattice.
    template <typename Accept>
    void MakePairsAndTriads(const b2Transform& frame, int32_t first, int32_t last, float strength, Accept accept);
    /// Destroys empty groups that may not stay empty, and groups marked to
    /// be destroyed, with their particles.
    void SweepGroups();

    b2World* m_world;
    std::vector<std::unique_ptr<CParticleGroup>> m_groups;
    std::vector<CParticleGroup*> m_slots;
    size_t m_firstFree = 0;  ///< no empty slot below this one
};
