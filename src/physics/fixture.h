// Fixture definitions: a shape with its material and flags, addressed by an
// id, bound to instances to give them bodies. Ids start at 1 and are never
// reused.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CInstanceBase;

enum class FixtureShape { None, Circle, Box, Edge, Polygon, Chain };

class CPhysicsFixture {
public:
    explicit CPhysicsFixture(int32_t fixtureId);

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool closedLoop);
    /// Adds a polygon or chain point (metres); false when refused.
    bool AddPoint(float x, float y);
    /// Polygon points strictly convex and clockwise on screen; reports not.
    bool CheckConvex();
    /// Builds the shape the bind hands to Box2D. False, with `error` set,
    /// when the points cannot make a shape Box2D accepts (too few points,
    /// points too close together, no area); `fatal` marks the reports that
    /// end the game.
    bool FinaliseShape(const CInstanceBase* instance, std::string* error, bool* fatal);
    /// The shape to bind (null without one).
    const b2Shape* Shape() const;
    FixtureShape Kind() const { return m_kind; }
    int32_t PointCount() const { return static_cast<int32_t>(m_points.size()); }

    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    bool closedLoop = false;
    int32_t id;
    b2FixtureDef def;

private:
    void ClearShape();

    FixtureShape m_kind = FixtureShape::None;
    std::vector<b2Vec2> m_points;
    b2CircleShape m_circle;
    b2PolygonShape m_polygon;
    b2EdgeShape m_edge;
    /// Rebuilt from the points at every bind: Box2D builds a chain only once.
    std::unique_ptr<b2ChainShape> m_chain;
    bool m_polygonReady = false;
};

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
/// Frees every definition (end of the run); ids keep counting.
void PhysicsFixture_DeleteAll();
