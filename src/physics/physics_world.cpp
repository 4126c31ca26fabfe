// A room's physics world stepped in fixed sub-steps, written back to instances.
#include "physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "core/stop_request.h"
#include "physics/contacts.h"
#include "physics/debug_draw.h"
#include "physics/fluid/fluid_system.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "script/object_base.h"
#include "script/variable_access.h"

// Advances a room's Box2D world one frame at a time and carries the results back to the instances.
// Update drives it: path followers move first, then, unless paused, positions are saved, the
// sub-steps run and the transforms are written back. Contacts from the sub-steps wait in
// m_contacts for NextCollision until the next StepFrame clears them. Bodies find their instances
// through Box2D's user data.
CPhysicsWorld::CPhysicsWorld(float s, int32_t speed) : CPhysicsWorld(s, speed, 10, b2Vec2(0.0f, 10.0f)) {}

// Both settings are capped: an update speed of 5000 becomes 1000, and 250 iterations become 100.
CPhysicsWorld::CPhysicsWorld(float s, int32_t speed, int32_t iters, b2Vec2 gravity)
    : scale(s), updateSpeed(std::min(speed, PHYSICS_MAX_UPDATE_SPEED)), iterations(std::min(iters, PHYSICS_MAX_ITERATIONS))
{
    m_world = std::make_unique<b2World>(gravity);
    m_particles = std::make_unique<CFluidSystem>(m_world.get());
    Init();
}

// The caller owns the result. Gravity is read from the live world, so a change made through
// SetGravity carries over.
CPhysicsWorld* CPhysicsWorld::CopyConstruct(const CPhysicsWorld& other)
{
    return new CPhysicsWorld(other.scale, other.updateSpeed, other.iterations, other.m_world->GetGravity());
}

void CPhysicsWorld::Init()
{
    paused = false;
    m_hasCurrent = false;
    m_listener = std::make_unique<CKinetContactListener>(&m_contacts);
    m_filter = std::make_unique<CKinetContactFilter>();
    m_debug = std::make_unique<CPhysicsDebugRender>(this);
    // Box2D keeps these as plain pointers without owning them, so the members must outlive
    // m_world; the destructor resets m_world before they go.
    m_world->SetContactListener(m_listener.get());
    m_world->SetContactFilter(m_filter.get());
    m_world->SetDebugDraw(m_debug.get());
    // Forces are cleared once per frame, after the last sub-step.
    m_world->SetAutoClearForces(false);
    for (CollisionCategory& c : m_categories)
        c = CollisionCategory();
}

CPhysicsWorld::~CPhysicsWorld()
{
    // Detached first, so no contact callback reaches the listener during the teardown below.
    m_world->SetContactListener(nullptr);
    // The fluid system was built on the raw b2World pointer, so it goes while that world still
    // exists.
    m_particles.reset();
    DeleteAllJoints();
    // Instances keep no pointer into a world that is gone.
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstanceBase* instance = Physics_BodyInstance(body);
        // The body comparison spares an object that now belongs to a different body.
        if (instance != nullptr && instance->physicsObject != nullptr &&
            static_cast<CPhysicsObject*>(instance->physicsObject)->body == body) {
            // The loop still calls GetNext on this body afterwards, so deleting the object must
            // not destroy the body.
            delete static_cast<CPhysicsObject*>(instance->physicsObject);
            instance->physicsObject = nullptr;
        }
    }
    m_world.reset();
}

void CPhysicsWorld::SetGravity(float x, float y)
{
    m_world->SetGravity(b2Vec2(x, y));
    // Without gravity there is no new pull to set resting bodies moving, so sleepers are left
    // asleep.
    if (x == 0.0f && y == 0.0f)
        return;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext())
        if (body->GetType() == b2_dynamicBody && !body->IsAwake())
            body->SetAwake(true);
}

b2Vec2 CPhysicsWorld::RotateNonZeroOffset(float angle, b2Vec2 offset)
{
    float c = std::cos(angle), s = std::sin(angle);
    return b2Vec2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
}

void CPhysicsWorld::Update(int32_t frameRate, bool followPaths)
{
    // The rate is a divisor in StepFrame. This test comes before the paths, so they stand still
    // too.
    if (frameRate <= 0)
        return;
    // Placed ahead of the pause test, so path followers keep moving while the physics is paused.
    if (followPaths)
        FollowPaths();
    if (paused)
        return;
    StorePreviousPositions();
    StepFrame(frameRate);
    WriteBackTransforms();
}

void CPhysicsWorld::StorePreviousPositions()
{
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CPhysicsObject* object = Physics_ObjectOf(Physics_BodyInstance(body));
        if (object != nullptr) {
            // Kept in metres; the phy_position_xprevious getter does the scaling.
            object->previousX = body->GetPosition().x;
            object->previousY = body->GetPosition().y;
        }
    }
}

void CPhysicsWorld::StepFrame(int32_t frameRate)
{
    m_hasCurrent = false;
    m_contacts.Clear();
    float dt = static_cast<float>(1.0 / static_cast<double>(static_cast<float>(updateSpeed)));
    // The number of sub-steps with its fraction: 100 updates at 30 frames a second give about
    // 3.33, run as three steps of 0.01 s and one of about 0.0033 s, together one frame.
    float n = static_cast<float>(static_cast<double>(static_cast<float>(updateSpeed)) /
                                 static_cast<double>(static_cast<float>(frameRate)));
    // A stop request (SIGTERM, SIGINT) ends the frame's step between sub-steps.
    while (n > 0.0f && !StopRequest_Pending()) {
        float step = n > 1.0f ? dt : n * dt;
        m_world->Step(step, iterations, iterations);
        m_particles->Step(step);
        n -= 1.0f;
    }
    m_world->ClearForces();
}

void CPhysicsWorld::WriteBackTransforms()
{
    const double inverse = 1.0f / scale;
    for (b2Body* body = m_world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CInstanceBase* instance = Physics_BodyInstance(body);
        CPhysicsObject* object = Physics_ObjectOf(instance);
        if (object == nullptr)
            continue;
        float a = body->GetAngle();
        // The offset is in pixels and turns with the body, so it is added after the position has
        // been scaled.
        b2Vec2 offset = RotateOffset(a, b2Vec2(object->offsetX, object->offsetY));
        const b2Vec2& p = body->GetPosition();
        instance->SettlePrevious();
        instance->x = static_cast<float>(p.x * inverse + offset.x);
        instance->y = static_cast<float>(p.y * inverse + offset.y);
        // The sign flips between the two: a body angle of pi/2 becomes an image angle of -90.
        instance->SetImageAngle(static_cast<float>(-a * 180.0 / PHYSICS_PI));
        instance->bboxDirty = true;
        g_PhysicsHooks.markMoved(instance);
    }
}

void CPhysicsWorld::FollowPaths()
{
    struct Walk {
        CPhysicsWorld* world;
    } walk{this};
    World_ForEachActive(
        [](CInstanceBase* instance, void* context) {
            auto* w = static_cast<Walk*>(context);
            if (instance->pathIndex < 0)
                return true;
            g_PhysicsHooks.followPath(instance);
            CPhysicsObject* object = Physics_ObjectOf(instance);
            // Static and kinematic bodies are moved to the path position. Dynamic ones stay under
            // the simulation, and the write-back then replaces the path's x and y.
            if (object != nullptr && object->body->GetType() != b2_dynamicBody)
                object->SetPosition(instance->x * w->world->scale, instance->y * w->world->scale);
            return true;
        },
        &walk);
}
