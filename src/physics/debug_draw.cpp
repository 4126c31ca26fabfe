// Debug drawing of a physics world through the renderer's 2-D primitives.
#include "physics/debug_draw.h"

#include <cmath>

#include "physics/joints.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"

namespace {

// Turns Box2D's draw callbacks, and an outline of a single object, into line, ellipse and triangle
// calls on g_PhysicsHooks. Metres become pixels by multiplying with a factor k: the callbacks take
// 1 / scale from their world, while CPhysicsObject::DrawDebug gets k from its caller. The
// callbacks set the colour before they draw. CPhysicsObject::DrawDebug sets none, so its lines
// come out in whatever colour is current.
void Line(b2Vec2 a, b2Vec2 b, float k)
{
    g_PhysicsHooks.drawLine(a.x * k, a.y * k, b.x * k, b.y * k);
}

void Ellipse(b2Vec2 c, float r, float k, bool outline)
{
    g_PhysicsHooks.drawEllipse((c.x - r) * k, (c.y - r) * k, (c.x + r) * k, (c.y + r) * k, outline);
}

void Colour(const b2Color& colour)
{
    g_PhysicsHooks.setColour(Physics_DebugColour(colour));
}

}  // namespace

int32_t Physics_DebugColour(const b2Color& c)
{
    // For example 0.5 gives 128 and 0.9 gives 230 (230.4 cut down), so the colour (0.5, 0.9, 0.5)
    // packs to 0x80E680.
    auto byte = [](float v) { return static_cast<int32_t>(v * 256.0f) & 0xFF; };
    return byte(c.r) | (byte(c.g) << 8) | (byte(c.b) << 16);
}

uint32_t Physics_DebugFlags(int32_t flags)
{
    // Bits 16, 32 and 128 have no Box2D counterpart here and are dropped. For example 67 (64 + 2 +
    // 1) gives the pair, joint and shape bits.
    uint32_t f = static_cast<uint32_t>(flags) & 0xFF, out = 0;
    if (f & 1) out |= b2Draw::e_shapeBit;
    if (f & 2) out |= b2Draw::e_jointBit;
    if (f & 4) out |= b2Draw::e_centerOfMassBit;
    if (f & 8) out |= b2Draw::e_aabbBit;
    if (f & 64) out |= b2Draw::e_pairBit;
    return out;
}

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour)
{
    Colour(colour);
    float k = 1.0f / m_world->scale;
    // The modulo joins the last vertex back to the first, which closes the outline.
    for (int32 i = 0; i < count; ++i)
        Line(v[i], v[(i + 1) % count], k);
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour)
{
    Colour(colour);
    float k = 1.0f / m_world->scale;
    if (count < 3)
        return;
    // A fan around vertex 0, which covers the polygon because Box2D's polygons are convex. Five
    // vertices give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (int32 i = 1; i + 1 < count; ++i)
        g_PhysicsHooks.drawTriangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k, false);
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour)
{
    Colour(colour);
    Ellipse(centre, radius, 1.0f / m_world->scale, true);
}

void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour)
{
    // The axis argument is ignored, so a filled circle does not show how its body is turned.
    Colour(colour);
    Ellipse(centre, radius, 1.0f / m_world->scale, false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour)
{
    Colour(colour);
    Line(p1, p2, 1.0f / m_world->scale);
}

void CPhysicsDebugRender::DrawTransform(const b2Transform& xf)
{
    float k = 1.0f / m_world->scale;
    // Colours are 0xBBGGRR, so the x axis is red and the y axis blue, each 0.4 metres long.
    g_PhysicsHooks.setColour(0x0000FF);
    Line(xf.p, xf.p + 0.4f * xf.q.GetXAxis(), k);
    g_PhysicsHooks.setColour(0xFF0000);
    Line(xf.p, xf.p + 0.4f * xf.q.GetYAxis(), k);
}

void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour)
{
    // Box2D gives the size in pixels.
    Colour(colour);
    // Only the position is scaled. A size of 5 reaches 2.5 pixels to each side whatever the
    // world's scale.
    float k = 1.0f / m_world->scale;
    float half = size * 0.5f;
    g_PhysicsHooks.drawEllipse(p.x * k - half, p.y * k - half, p.x * k + half, p.y * k + half, false);
}

void CPhysicsWorld::DrawDebug(int32_t flags)
{
    // The flags must be set before DebugDraw, which reads them to choose what to draw. Clearing
    // them afterwards keeps the request from carrying over to a later call.
    m_debug->SetFlags(Physics_DebugFlags(flags));
    m_world->DebugDraw();
    m_debug->SetFlags(0);
}

void CPhysicsObject::DrawDebug(float k) const
{
    if (body == nullptr)
        return;
    const b2Vec2& p = body->GetPosition();
    // The sine and cosine are worked out once and serve every polygon vertex below.
    float a = body->GetAngle(), c = std::cos(a), s = std::sin(a);
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_circle) {
            // The circle is centred on the body's position and the shape's own offset is not
            // added. Circles from SetCircleShape have a zero offset.
            Ellipse(p, shape->m_radius, k, true);
        } else if (shape->GetType() == b2Shape::e_polygon) {
            const auto* poly = static_cast<const b2PolygonShape*>(shape);
            // Rotates a local vertex by the body's angle, then moves it to the body's position. At
            // a quarter turn the vertex (1, 0) lands at (p.x, p.y + 1).
            auto at = [&](int32_t i) {
                const b2Vec2& v = poly->m_vertices[i];
                return b2Vec2(v.x * c - v.y * s + p.x, v.y * c + v.x * s + p.y);
            };
            for (int32_t i = 0; i < poly->m_count; ++i)
                Line(at(i), at((i + 1) % poly->m_count), k);
        }
    }
    for (b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next) {
        b2Joint* j = e->joint;
        const CPhysicsJoint* record = PhysicsJoint_FindByB2Joint(j);
        // A joint without a record counts as Gear, which has no case below and so draws nothing.
        PhysicsJointKind kind = record != nullptr ? record->kind : PhysicsJointKind::Gear;
        b2Vec2 anchorA = j->GetAnchorA();
        switch (kind) {
        case PhysicsJointKind::Revolute: {
            // The anchor is scaled first and the arms of 2 are added in pixels, so the cross keeps
            // its size at any scale.
            b2Vec2 px = k * anchorA;
            g_PhysicsHooks.drawLine(px.x - 2, px.y - 2, px.x + 2, px.y + 2);
            g_PhysicsHooks.drawLine(px.x - 2, px.y + 2, px.x + 2, px.y - 2);
            break;
        }
        case PhysicsJointKind::Prismatic:
            Line(anchorA, p, k);
            break;
        case PhysicsJointKind::Distance:
            Line(anchorA, j->GetAnchorB(), k);
            break;
        case PhysicsJointKind::Pulley: {
            const auto* pulley = static_cast<const b2PulleyJoint*>(j);
            // A pulley is in the joint lists of both its bodies. Each body draws its own rope, and
            // the line between the ground anchors is drawn for either one.
            if (j->GetBodyA() == body)
                Line(anchorA, pulley->GetGroundAnchorA(), k);
            else
                Line(j->GetAnchorB(), pulley->GetGroundAnchorB(), k);
            Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), k);
            break;
        }
        default:
            break;
        }
    }
}
