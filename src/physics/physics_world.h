// The physics world of one room: a Box2D world stepped in fixed sub-steps
// once per frame, with body positions written back to their instances and
// the frame's contacts raised as collision events. Lengths cross from pixels
// to metres through the world's scale (metres = pixels * scale).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "physics/contact_list.h"
#include "physics/fluid/fluid_types.h"

class CInstanceBase;
class CPhysicsFixture;
class CPhysicsObject;
class CKinetContactListener;
class CKinetContactFilter;
class CPhysicsDebugRender;
class CFluidSystem;
class IBuffer;
struct CParticleGroup;

/// pi as the single-precision value, used in double-precision conversions.
constexpr double PHYSICS_PI = 3.1415927410125732;
/// Collision categories of a world.
constexpr int32_t PHYSICS_CATEGORY_COUNT = 32;
/// One of the 32 collision categories: the object owning it, its bit and
/// the bits of its partners' categories.
struct CollisionCategory {
    int32_t objectIndex = -1;
    uint32_t categoryBits = 0;
    uint32_t maskBits = 0;
};

/// Most sub-steps per second and solver iterations a game may set: larger
/// values would make one frame's step last for minutes.
constexpr int32_t PHYSICS_MAX_UPDATE_SPEED = 1000;
constexpr int32_t PHYSICS_MAX_ITERATIONS = 100;

class CPhysicsWorld {
public:
    CPhysicsWorld(float scale, int32_t updateSpeed);
    /// A world with another world's scale, update speed, iterations and
    /// current gravity, and nothing else.
    static CPhysicsWorld* CopyConstruct(const CPhysicsWorld& other);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    /// Metres per second squared, unscaled; a non-zero gravity wakes every
    /// sleeping dynamic body.
    void SetGravity(float x, float y);
    /// The per-frame step: paths, previous positions, sub-steps, write-back.
    /// The step's contacts are then on the contact list for NextCollision.
    void Update(int32_t frameRate, bool followPaths);
    void StorePreviousPositions();
    /// Runs the sub-step schedule (the contact list starts anew) and clears
    /// the forces once.
    void StepFrame(int32_t frameRate);
    void WriteBackTransforms();
    void FollowPaths();
    /// (x cos a - y sin a, x sin a + y cos a); a zero offset unchanged (the
    /// usual case, settled without a call in the write-back of every body).
    static b2Vec2 RotateOffset(float angle, b2Vec2 offset)
    {
        return offset.x == 0.0f && offset.y == 0.0f ? offset : RotateNonZeroOffset(angle, offset);
    }
    static b2Vec2 RotateNonZeroOffset(float angle, b2Vec2 offset);

    // ---- Contacts (contacts.cpp) ----
    /// The world model's pull after a step: takes the most recent contact
    /// off the list and gives its two instances (fixture A's first), and
    /// makes it the current contact for the collision queries until the
    /// next call; false, with no current contact, when none is left. A
    /// contact whose fixture was destroyed meanwhile, or whose bodies carry
    /// no instance, is passed over.
    bool NextCollision(CInstanceBase** a, CInstanceBase** b);
    /// Forgets every reference to a fixture about to be destroyed.
    void ClearContactFixture(const b2Fixture* fixture);
    const ContactRecord* GetCurrentContact(const CInstanceBase* instance) const;
    int32_t GetCollisionPointCount(const CInstanceBase* instance) const;
    bool GetCollisionPoint(const CInstanceBase* instance, int32_t n, float* x, float* y) const;
    bool GetCollisionNormal(const CInstanceBase* instance, int32_t n, float* x, float* y) const;
    int32_t ContactCount() const { return m_contacts.Count(); }
    const ContactRecord* ContactAt(int32_t index) const { return m_contacts.At(index); }

    // ---- Collision categories (categories.cpp) ----
    int32_t CategoryForObject(int32_t objectIndex);
    int32_t ResolveCategoryObject(int32_t objectIndex, int32_t partnerCount);
    int32_t AssignCategory(int32_t objectIndex);
    int32_t FindCategory(int32_t objectIndex) const;
    void ApplyCategoryFilters();
    const CollisionCategory& Category(int32_t i) const { return m_categories[i]; }

    // ---- Bodies (bodies.cpp) ----
    /// Binds a fixture definition to an instance; the bound-fixture id or -1.
    int32_t BindFixture(CPhysicsFixture* fixture, CInstanceBase* instance, float offsetX, float offsetY);
    /// Destroys the body with its fixtures and joints (records included).
    void DestroyBody(CPhysicsObject* object);
    /// Deletes the body of an instance and clears the instance's field.
    void Remove(CInstanceBase* instance);
    bool TestOverlap(CInstanceBase* a, CInstanceBase* b, float x, float y, float angle);

    // ---- Joints (joints.cpp) ----
    void DeleteJoint(int32_t id);
    void DeleteAllJoints();
    /// Deletes the joint records of every joint attached to a body.
    void DeleteBodyJoints(b2Body* body);

    // ---- Debug drawing (debug_draw.cpp) ----
    void DrawDebug(int32_t flags);

    // ---- Particles (particle_world.cpp): pixels and degrees in ----
    int32_t CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, double alpha,
                           int32_t category);
    void DeleteParticle(int32_t index);
    /// Region deletes; an invalid region (non-finite values, a radius or
    /// half size not above 0, fewer than 3 distinct points) deletes nothing.
    int32_t DeleteParticlesInCircle(float x, float y, float radius);
    int32_t DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight);
    int32_t DeleteParticlesInPolygon(const std::vector<b2Vec2>& points);
    void SetParticleFlags(int32_t index, uint32_t flags);
    void SetParticleCategoryFlags(int32_t category, uint32_t flags);
    void BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx, float vy,
                            float angularVelocity, int32_t colour, double alpha, float strength, int32_t category);
    void SetParticleGroupCircle(float radius);
    void SetParticleGroupBox(float halfWidth, float halfHeight);
    void SetParticleGroupPolygon();
    void AddParticleGroupPoint(float x, float y);
    /// The new group's slot; -1 when every slot up to the cap is taken.
    int32_t EndParticleGroup();
    void JoinParticleGroups(int32_t a, int32_t b);
    void DeleteParticleGroup(int32_t index);
    void SetParticleGroupFlags(int32_t index, uint32_t flags);
    uint32_t GetParticleGroupFlags(int32_t index) const;
    /// Group queries by name: "count", "mass", "inertia", "centre_x", ...
    enum class GroupQuery { Count, Mass, Inertia, CentreX, CentreY, VelX, VelY, AngVel, X, Y, Angle };
    float GetParticleGroupValue(int32_t index, GroupQuery what) const;
    /// Writes particles [first, end) at the buffer's position as the flag
    /// bits ask, then seeks back; stops at the first write the buffer refuses.
    void WriteParticleData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) const;
    void GetParticleGroupData(int32_t group, IBuffer* buffer, uint32_t flags) const;
    /// Particles drawn with a sprite frame, each in its own colour.
    void DrawParticles(uint32_t typeFlags, int32_t category, int32_t sprite, int32_t frame) const;
    /// The same with scales, an angle in radians and one colour and alpha.
    void DrawParticlesExt(uint32_t typeFlags, int32_t category, int32_t sprite, int32_t frame, float xscale,
                          float yscale, float angle, int32_t colour, float alpha) const;
    CFluidSystem& Particles() { return *m_particles; }
    const CFluidSystem& Particles() const { return *m_particles; }
    const ParticleGroupDef& PendingGroup() const { return m_pendingGroup; }

    b2World* World() { return m_world.get(); }
    const b2World* World() const { return m_world.get(); }
    float scale;
    int32_t updateSpeed;
    int32_t iterations = 10;
    bool paused = false;

private:
    CPhysicsWorld(float scale, int32_t updateSpeed, int32_t iterations, b2Vec2 gravity);
    void Init();

    CContactList m_contacts;
    ContactRecord m_current;
    bool m_hasCurrent = false;
    std::unique_ptr<b2World> m_world;
    std::unique_ptr<CKinetContactListener> m_listener;
    std::unique_ptr<CKinetContactFilter> m_filter;
    std::unique_ptr<CPhysicsDebugRender> m_debug;
    std::unique_ptr<CFluidSystem> m_particles;
    ParticleGroupDef m_pendingGroup;
    CollisionCategory m_categories[PHYSICS_CATEGORY_COUNT];
};

/// The instance a body carries, or null.
inline CInstanceBase* Physics_BodyInstance(b2Body* body)
{
    return body != nullptr ? reinterpret_cast<CInstanceBase*>(body->GetUserData().pointer) : nullptr;
}

/// Our 32-bit category and mask of a fixture, kept in its user data (Box2D's
/// own filter bits are 16-bit; its group index stays in the filter).
inline uintptr_t Physics_PackFilter(uint32_t category, uint32_t mask)
{
    return (static_cast<uintptr_t>(mask) << 32) | category;
}
inline uint32_t Physics_FilterCategory(uintptr_t packed) { return static_cast<uint32_t>(packed & 0xFFFFFFFFu); }
inline uint32_t Physics_FilterMask(uintptr_t packed) { return static_cast<uint32_t>(packed >> 32); }
