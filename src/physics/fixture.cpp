// Fixture definitions: shape, material and flags under never-reused ids, bound to instances.
#include "physics/fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "script/error_report.h"
#include "script/object_base.h"
#include "script/variable_access.h"

namespace {

// Keeps fixture definitions by id and turns setter calls and added points into shapes that can be
// bound. A Set...Shape call drops the earlier shape, AddPoint collects polygon or chain points,
// FinaliseShape checks them and builds, and Shape() hands out the result. Circles, boxes and edges
// are built in their setters, but polygons and chains exist only after FinaliseShape succeeds, so
// it must run before Shape(). The map owns the definitions: a pointer from PhysicsFixture_Create
// or PhysicsFixture_Find is valid until that definition is deleted.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>> s_fixtures;
// Incremented before use, so the first id is 1. Neither delete function resets it, so a stale id
// finds nothing rather than a newer definition.
int32_t s_lastId = 0;

// Twice the area of the convex hull of the points (monotone chain, collinear
// points dropped, as Box2D's own hull does); 0 when the hull has fewer than
// three corners.
float HullTwiceArea(std::vector<b2Vec2> p)
{
    // The chain needs the points ordered by x, then y. The vector is a copy, so the caller's point
    // order, which is the outline, stays intact. It must not be empty, or the --k below would wrap
    // around.
    std::sort(p.begin(), p.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * p.size());
    size_t k = 0;
    // The first pass walks left to right for one half of the hull, the second walks back for the
    // other.
    for (int pass = 0; pass < 2; ++pass) {
        size_t start = k;
        for (size_t i = 0; i < p.size(); ++i) {
            const b2Vec2& q = pass == 0 ? p[i] : p[p.size() - 1 - i];
            // Drops corners that do not turn left; the <= also drops collinear ones. Counting from
            // start keeps the second pass from removing corners of the first.
            while (k >= start + 2 && b2Cross(hull[k - 1] - hull[k - 2], q - hull[k - 2]) <= 0.0f)
                --k;
            hull[k++] = q;
        }
        --k;  // the last point starts the other half
    }
    if (k < 3)
        return 0.0f;
    float area = 0.0f;
    // Shoelace sum: a square with sides of 1 gives 2, twice its area.
    for (size_t i = 0; i < k; ++i)
        area += b2Cross(hull[i], hull[(i + 1) % k]);
    return area;
}

// Whether two points survive Box2D's welding of near points.
bool Distinct(const std::vector<b2Vec2>& p, float tolerance)
{
    // Compares every pair, not just neighbours. The cost stays small because AddPoint caps a
    // polygon at b2_maxPolygonVertices points.
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (b2DistanceSquared(p[i], p[j]) <= tolerance * tolerance)
                return false;
    return true;
}

}  // namespace

CPhysicsFixture::CPhysicsFixture(int32_t fixtureId) : id(fixtureId)
{
    def.friction = 0.2f;
    def.restitution = 0.0f;
    // With zero density Box2D takes no mass from the fixture.
    def.density = 0.0f;
    def.isSensor = false;
    def.filter.categoryBits = 1;
    def.filter.maskBits = 0xFFFF;
    // Group 0 leaves the decision to the category and mask bits.
    def.filter.groupIndex = 0;
    def.userData.pointer = 0;
}

void CPhysicsFixture::ClearShape()
{
    m_kind = FixtureShape::None;
    m_points.clear();
    // clear() alone keeps the storage, so this asks for it to be released too.
    m_points.shrink_to_fit();
    m_chain.reset();
    m_polygonReady = false;
}

void CPhysicsFixture::SetCircleShape(float radius)
{
    ClearShape();
    // A fresh circle also puts the centre back at the body's origin.
    m_circle = b2CircleShape();
    m_circle.m_radius = radius;
    m_kind = FixtureShape::Circle;
}

void CPhysicsFixture::SetBoxShape(float halfWidth, float halfHeight)
{
    ClearShape();
    // Negative sizes would wind the box the wrong way round for Box2D.
    m_polygon.SetAsBox(std::fabs(halfWidth), std::fabs(halfHeight));
    m_kind = FixtureShape::Box;
}

void CPhysicsFixture::SetEdgeShape(float x1, float y1, float x2, float y2)
{
    ClearShape();
    // A fresh two-sided edge: no ghost vertices from an earlier shape.
    m_edge.m_vertex0.SetZero();
    m_edge.m_vertex3.SetZero();
    m_edge.SetTwoSided(b2Vec2(x1, y1), b2Vec2(x2, y2));
    // The shape is already built; the points are kept for the length check in FinaliseShape.
    m_points = {b2Vec2(x1, y1), b2Vec2(x2, y2)};
    m_kind = FixtureShape::Edge;
}

void CPhysicsFixture::SetPolygonShape()
{
    ClearShape();
    // The polygon stays empty until FinaliseShape fills it from the points.
    m_polygon.m_count = 0;
    m_points.reserve(b2_maxPolygonVertices);
    m_kind = FixtureShape::Polygon;
}

void CPhysicsFixture::SetChainShape(bool loop)
{
    ClearShape();
    m_points.reserve(8);
    closedLoop = loop;
    m_kind = FixtureShape::Chain;
}

bool CPhysicsFixture::AddPoint(float x, float y)
{
    if (m_kind == FixtureShape::Polygon) {
        if (m_points.size() >= static_cast<size_t>(b2_maxPolygonVertices))
            return false;
        m_points.emplace_back(x, y);
        // A new point makes the built polygon stale, so the next FinaliseShape builds it again.
        m_polygonReady = false;
        // The point is already stored when the check runs; a failed check reports but does not
        // take it out.
        return CheckConvex();
    }
    if (m_kind == FixtureShape::Chain) {
        // Grows the storage by half: from 8 to 13, then to 20.
        if (m_points.size() == m_points.capacity())
            m_points.reserve(m_points.size() * 3 / 2 + 1);
        m_points.emplace_back(x, y);
        return true;
    }
    return false;
}

bool CPhysicsFixture::CheckConvex()
{
    size_t n = m_points.size();
    if (n <= 2)
        return true;
    for (size_t i = 0; i < n; ++i) {
        size_t k = (i + 1) % n;
        for (size_t j = 0; j < n; ++j) {
            if (j == i || j == k)
                continue;
            float djy = m_points[j].y - m_points[i].y, dkx = m_points[k].x - m_points[i].x;
            float djx = m_points[j].x - m_points[i].x, dky = m_points[k].y - m_points[i].y;
            // Tells on which side of the edge i-k the point j lies; it must be strictly positive.
            // For (0,0), (1,0), (1,1) the first edge gives 1 and passes, while the reverse order
            // gives -1. Zero is refused as well, which rules out collinear and repeated points.
            // The products are taken in double to keep their precision.
            float c = static_cast<float>(static_cast<double>(djy) * dkx - static_cast<double>(djx) * dky);
            if (c <= 0.0f) {
                char text[128];
                std::snprintf(text, sizeof text, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                              id);
                Error_Report(text, false);
                return false;
            }
        }
    }
    return true;
}

bool CPhysicsFixture::FinaliseShape(const CInstanceBase* instance, std::string* error, bool* fatal)
{
    *fatal = false;
    const char* name = World_ObjectGetName(instance != nullptr ? instance->objectIndex : -1);
    char text[256];
    if (m_kind == FixtureShape::Polygon) {
        // The only failure marked fatal; the others leave *fatal false.
        if (m_points.size() <= 2) {
            std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", name);
            *error = text;
            *fatal = true;
            return false;
        }
        // Box2D stops on a hull of fewer than three points or without area:
        // points that the convexity check let through but Box2D would weld
        // together are refused here.
        if (!Distinct(m_points, 0.5f * b2_linearSlop) || HullTwiceArea(m_points) <= 4.0f * b2_epsilon) {
            std::snprintf(text, sizeof text, "The polygon shape fixture for %s has points too close together", name);
            *error = text;
            return false;
        }
        // The built polygon is reused by later binds until a point is added or the shape is
        // replaced.
        if (!m_polygonReady) {
            m_polygon.Set(m_points.data(), static_cast<int32_t>(m_points.size()));
            m_polygonReady = true;
        }
        return true;
    }
    // Box2D works out mass only for a positive density, and that step needs a real area, so a flat
    // box without density passes.
    if (m_kind == FixtureShape::Box && def.density > 0.0f) {
        float area = 0.0f;
        for (int32_t i = 0; i < m_polygon.m_count; ++i)
            area += b2Cross(m_polygon.m_vertices[i], m_polygon.m_vertices[(i + 1) % m_polygon.m_count]);
        // The sum is twice the area, hence twice the epsilon.
        if (area <= 2.0f * b2_epsilon) {
            std::snprintf(text, sizeof text, "The box shape fixture for %s has no area", name);
            *error = text;
            return false;
        }
    }
    if (m_kind == FixtureShape::Chain) {
        size_t least = closedLoop ? 3 : 2;
        bool spaced = true;
        for (size_t i = 0; i + 1 < m_points.size(); ++i)
            spaced = spaced && b2DistanceSquared(m_points[i], m_points[i + 1]) > b2_linearSlop * b2_linearSlop;
        // A loop also has a closing segment from the last point to the first, which the loop above
        // does not cover.
        if (closedLoop && m_points.size() >= 2)
            spaced = spaced && b2DistanceSquared(m_points.back(), m_points.front()) > b2_linearSlop * b2_linearSlop;
        if (m_points.size() < least || !spaced) {
            std::snprintf(text, sizeof text, "The chain shape fixture for %s needs %zu or more points set apart", name,
                          least);
            *error = text;
            return false;
        }
        // Each bind gets a chain of its own from the stored points.
        m_chain = std::make_unique<b2ChainShape>();
        int32_t n = static_cast<int32_t>(m_points.size());
        if (closedLoop) {
            m_chain->CreateLoop(m_points.data(), n);
        } else {
            // The ghost points carry the end segments straight on: (0,0), (1,0) gets (-1,0) before
            // and (2,0) after. The count check above guarantees the two points read here.
            b2Vec2 before = 2.0f * m_points[0] - m_points[1];
            b2Vec2 after = 2.0f * m_points[n - 1] - m_points[n - 2];
            m_chain->CreateChain(m_points.data(), n, before, after);
        }
        return true;
    }
    if (m_kind == FixtureShape::Edge && b2DistanceSquared(m_points[0], m_points[1]) <= b2_epsilon * b2_epsilon) {
        std::snprintf(text, sizeof text, "The edge shape fixture for %s has no length", name);
        *error = text;
        return false;
    }
    // A definition without a shape also gets here and returns true, so callers must still test
    // Shape() for null.
    return true;
}

const b2Shape* CPhysicsFixture::Shape() const
{
    switch (m_kind) {
    case FixtureShape::Circle:
        return &m_circle;
    case FixtureShape::Box:
    case FixtureShape::Polygon:
        return &m_polygon;
    case FixtureShape::Edge:
        return &m_edge;
    case FixtureShape::Chain:
        // Null until FinaliseShape has built a chain, and replaced by each successful call.
        return m_chain.get();
    case FixtureShape::None:
        break;
    }
    return nullptr;
}

CPhysicsFixture* PhysicsFixture_Create()
{
    int32_t id = ++s_lastId;
    auto fixture = std::make_unique<CPhysicsFixture>(id);
    CPhysicsFixture* raw = fixture.get();
    s_fixtures[id] = std::move(fixture);
    return raw;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id)
{
    auto it = s_fixtures.find(id);
    return it != s_fixtures.end() ? it->second.get() : nullptr;
}

bool PhysicsFixture_Delete(int32_t id) { return s_fixtures.erase(id) != 0; }

void PhysicsFixture_DeleteAll() { s_fixtures.clear(); }
