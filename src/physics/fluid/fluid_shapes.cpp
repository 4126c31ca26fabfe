// Hulls, pending group shapes and particle-to-fixture distances for the particle system.
#include "physics/fluid/fluid_shapes.h"

#include <algorithm>
#include <cmath>

namespace {

// Builds Box2D shapes for particle groups and measures how far a point lies from a fixture.
// Particle_GroupShape checks a pending shape and fills the caller's circle or polygon, using
// Particle_BuildHull for free points. Particle_FixtureDistance picks the calculation by shape type
// and returns a distance with a normal in world space. The distance is negative inside circles and
// polygons, but edges and chain segments have no inside, so theirs is zero or more.
float HullCross(b2Vec2 o, b2Vec2 a, b2Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Closest point to p on the segment [a, b].
b2Vec2 SegmentClosest(b2Vec2 p, b2Vec2 a, b2Vec2 b)
{
    b2Vec2 e = b - a;
    float len2 = b2Dot(e, e);
    // Clamping keeps the result between the end points; a segment without length yields a.
    float t = len2 > 0.0f ? std::clamp(b2Dot(p - a, e) / len2, 0.0f, 1.0f) : 0.0f;
    return a + t * e;
}

bool SegmentDistance(b2Vec2 p, b2Vec2 a, b2Vec2 b, float* distance, b2Vec2* normal)
{
    b2Vec2 c = SegmentClosest(p, a, b);
    b2Vec2 d = p - c;
    float len = d.Length();
    if (len > 0.0f) {
        *normal = (1.0f / len) * d;
    } else {
        // A point exactly on the segment gives no direction, so the segment's own normal is used:
        // from (0,0) to (2,0) it is (0, -1).
        b2Vec2 e = b - a;
        e.Normalize();
        *normal = b2Vec2(e.y, -e.x);
    }
    *distance = len;
    return true;
}

bool PolygonDistance(const b2PolygonShape& poly, const b2Transform& xf, b2Vec2 p, float* distance, b2Vec2* normal)
{
    // Works in the body's frame, where the vertices and normals are stored. Lengths are the same
    // there; only the normal has to be rotated back.
    b2Vec2 local = b2MulT(xf, p);
    float maxSeparation = -b2_maxFloat;
    int32_t best = 0;
    for (int32_t i = 0; i < poly.m_count; ++i) {
        // Signed distance to the line through each side; the largest belongs to the nearest side
        // when the point is inside. In a box with half sizes of 1, (0.5, 0) gives -0.5 from the
        // right side.
        float s = b2Dot(poly.m_normals[i], local - poly.m_vertices[i]);
        if (s > maxSeparation) {
            maxSeparation = s;
            best = i;
        }
    }
    if (maxSeparation <= 0.0f) {
        *distance = maxSeparation;
        *normal = b2Mul(xf.q, poly.m_normals[best]);
        return true;
    }
    // Outside, the side lines are not enough near a corner. For the same box, (4, 5) is 4 from the
    // top line but 5 from the corner (1, 1), so the segments themselves are measured.
    float bestDistance = b2_maxFloat;
    b2Vec2 bestNormal(0.0f, 0.0f);
    for (int32_t i = 0; i < poly.m_count; ++i) {
        float d;
        b2Vec2 n;
        SegmentDistance(local, poly.m_vertices[i], poly.m_vertices[(i + 1) % poly.m_count], &d, &n);
        if (d < bestDistance) {
            bestDistance = d;
            bestNormal = n;
        }
    }
    *distance = bestDistance;
    *normal = b2Mul(xf.q, bestNormal);
    return true;
}

}  // namespace

bool Particle_BuildHull(const std::vector<b2Vec2>& points, b2PolygonShape* out)
{
    std::vector<b2Vec2> unique;
    // The distance within which Box2D's own polygon builder merges points, so it finds no further
    // ones to merge.
    const float weld = 0.5f * b2_linearSlop;
    // Points past the limit are ignored. The limit must not exceed b2_maxPolygonVertices, the most
    // that Set accepts.
    size_t n = std::min<size_t>(points.size(), PARTICLE_POLYGON_POINTS_MAX);
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 p = points[i];
        // One invalid coordinate refuses the whole hull; a NaN would also break the ordering that
        // the sort relies on.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return false;
        bool seen = std::any_of(unique.begin(), unique.end(),
                                [&](b2Vec2 q) { return b2DistanceSquared(p, q) < weld * weld; });
        if (!seen)
            unique.push_back(p);
    }
    if (unique.size() < 3)
        return false;
    // Monotone chain, counter-clockwise, collinear points dropped.
    std::sort(unique.begin(), unique.end(), [](b2Vec2 a, b2Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    std::vector<b2Vec2> hull(2 * unique.size());
    size_t k = 0;
    for (size_t i = 0; i < unique.size(); ++i) {
        while (k >= 2 && HullCross(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f)
            --k;
        hull[k++] = unique[i];
    }
    // Starts at the last point but one, as the last is already on the hull. The lower bound
    // protects the half built above.
    for (size_t i = unique.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && HullCross(hull[k - 2], hull[k - 1], unique[i]) <= 0.0f)
            --k;
        hull[k++] = unique[i];
    }
    // The second half ends on the starting point again, so that repeat is cut off.
    hull.resize(k - 1);
    if (hull.size() < 3)
        return false;
    float area = 0.0f;
    for (size_t i = 0; i < hull.size(); ++i)
        area += b2Cross(hull[i], hull[(i + 1) % hull.size()]);
    // Written as a negated test so that a NaN area is refused too.
    if (!(area > b2_epsilon))
        return false;
    out->Set(hull.data(), static_cast<int32>(hull.size()));
    return true;
}

// The result points to the caller's circle or polygon and lives as long as that does; null means
// the shape cannot be used.
const b2Shape* Particle_GroupShape(const ParticleGroupShape& shape, b2CircleShape* circle, b2PolygonShape* polygon)
{
    switch (shape.kind) {
    case ParticleGroupShape::eCircle:
        // A radius of zero is accepted, whereas a box needs both half sizes above zero.
        if (!std::isfinite(shape.radius) || shape.radius < 0.0f)
            return nullptr;
        circle->m_p.SetZero();
        circle->m_radius = shape.radius;
        return circle;
    case ParticleGroupShape::eBox:
        if (!(std::isfinite(shape.halfWidth) && std::isfinite(shape.halfHeight) && shape.halfWidth > 0.0f &&
              shape.halfHeight > 0.0f))
            return nullptr;
        polygon->SetAsBox(shape.halfWidth, shape.halfHeight);
        return polygon;
    case ParticleGroupShape::ePolygon:
        return Particle_BuildHull(shape.points, polygon) ? polygon : nullptr;
    case ParticleGroupShape::eNone:
        break;
    }
    return nullptr;
}

bool Particle_FixtureDistance(const b2Fixture* fixture, int32_t child, b2Vec2 p, float* distance, b2Vec2* normal)
{
    const b2Transform& xf = fixture->GetBody()->GetTransform();
    const b2Shape* shape = fixture->GetShape();
    switch (shape->GetType()) {
    case b2Shape::e_circle: {
        const auto* c = static_cast<const b2CircleShape*>(shape);
        b2Vec2 centre = b2Mul(xf, c->m_p);
        b2Vec2 d = p - centre;
        // With radius 2, a point 5 from the centre gives 3 and one at 1 gives -1. At the centre
        // itself there is no direction, so (0, -1) stands in.
        float len = d.Length();
        *normal = len > 0.0f ? (1.0f / len) * d : b2Vec2(0.0f, -1.0f);
        *distance = len - c->m_radius;
        return true;
    }
    case b2Shape::e_polygon:
        return PolygonDistance(*static_cast<const b2PolygonShape*>(shape), xf, p, distance, normal);
    case b2Shape::e_edge: {
        const auto* e = static_cast<const b2EdgeShape*>(shape);
        return SegmentDistance(p, b2Mul(xf, e->m_vertex1), b2Mul(xf, e->m_vertex2), distance, normal);
    }
    case b2Shape::e_chain: {
        b2EdgeShape edge;
        // child picks the segment of the chain; the other shape types ignore it.
        static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, child);
        return SegmentDistance(p, b2Mul(xf, edge.m_vertex1), b2Mul(xf, edge.m_vertex2), distance, normal);
    }
    default:
        // distance and normal are left unset here, so callers must check the result first.
        return false;
    }
}
