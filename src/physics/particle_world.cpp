// The world's particle operations: the units of the built-ins (pixels,
// degrees) converted with the world's scale, the pending group definition,
// and the group slots' operations.
#include <cmath>

#include "core/ibuffer.h"
#include "physics/fluid/fluid_shapes.h"
#include "physics/fluid/fluid_system.h"
#include "physics/physics_world.h"

namespace {

// Translates particle requests in pixels and degrees into the fluid system's metres and radians,
// and turns results back on the way out. Single particles and shape deletions go straight to the
// particle system. A group is instead collected in one pending definition shared by the calls:
// begin it, choose a shape, add points if it is a polygon, then end it to create the group. Later
// calls name a group by its slot, and an empty slot makes them do nothing or return zero. Particle
// data is exported to a buffer as selected fields, one particle after another.
constexpr double kDegToRad = PHYSICS_PI / 180.0;
constexpr double kRadToDeg = 180.0 / PHYSICS_PI;

bool Finite(std::initializer_list<float> values)
{
    for (float v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

int32_t CPhysicsWorld::CreateParticle(uint32_t flags, float x, float y, float vx, float vy, int32_t colour, double alpha,
                                      int32_t category)
{
    return m_particles->CreateParticle(flags, b2Vec2(x * scale, y * scale), b2Vec2(vx * scale, vy * scale),
                                       Particle_ColourBytes(colour, alpha), category);
}

void CPhysicsWorld::DeleteParticle(int32_t index) { m_particles->DestroyParticle(index); }

int32_t CPhysicsWorld::DeleteParticlesInCircle(float x, float y, float radius)
{
    // The negated comparison turns away zero and negative radii, and the finite check stops
    // infinities, which would pass the comparison. The result 0 then means that no particle was
    // deleted.
    if (!Finite({x, y, radius}) || !(radius > 0.0f))
        return 0;
    b2CircleShape circle;
    circle.m_radius = radius * scale;
    b2Transform xf(b2Vec2(x * scale, y * scale), b2Rot(0.0f));
    return m_particles->DestroyParticlesInShape(circle, xf);
}

int32_t CPhysicsWorld::DeleteParticlesInBox(float x, float y, float halfWidth, float halfHeight)
{
    if (!Finite({x, y, halfWidth, halfHeight}) || !(halfWidth > 0.0f) || !(halfHeight > 0.0f))
        return 0;
    // SetAsBox takes half extents, so a half width of 20 pixels at scale 0.1 covers 4 metres in
    // all.
    b2PolygonShape box;
    box.SetAsBox(halfWidth * scale, halfHeight * scale);
    b2Transform xf(b2Vec2(x * scale, y * scale), b2Rot(0.0f));
    return m_particles->DestroyParticlesInShape(box, xf);
}

int32_t CPhysicsWorld::DeleteParticlesInPolygon(const std::vector<b2Vec2>& points)
{
    std::vector<b2Vec2> metres;
    for (b2Vec2 p : points)
        metres.emplace_back(p.x * scale, p.y * scale);
    b2PolygonShape polygon;
    // Points that can't form a hull delete nothing.
    if (!Particle_BuildHull(metres, &polygon))
        return 0;
    // The points are already world positions, so the shape needs no further move or turn; the
    // circle and box are built around the origin and placed by their transform instead.
    b2Transform identity;
    identity.SetIdentity();
    return m_particles->DestroyParticlesInShape(polygon, identity);
}

void CPhysicsWorld::SetParticleFlags(int32_t index, uint32_t flags)
{
    // An index outside the live particles is ignored, which keeps the write inside the flags
    // array.
    if (index >= 0 && index < m_particles->Count())
        m_particles->flags[index] = flags;
}

void CPhysicsWorld::SetParticleCategoryFlags(int32_t category, uint32_t flags)
{
    CFluidSystem& s = *m_particles;
    // Category 0 acts as a wildcard and matches every particle, whatever its own category; the
    // flags are replaced, not merged.
    for (int32_t i = 0; i < s.Count(); ++i)
        if (category == 0 || s.userData[i] == category)
            s.flags[i] = flags;
}

void CPhysicsWorld::BeginParticleGroup(uint32_t flags, uint32_t groupFlags, float x, float y, float angle, float vx,
                                       float vy, float angularVelocity, int32_t colour, double alpha, float strength,
                                       int32_t category)
{
    // The shape is left untouched here, so one set earlier stays in the definition until a shape
    // setter replaces it.
    ParticleGroupDef& d = m_pendingGroup;
    d.flags = flags;
    d.groupFlags = groupFlags;
    d.position.Set(x * scale, y * scale);
    d.angle = static_cast<float>(-angle * kDegToRad);
    d.linearVelocity.Set(vx * scale, vy * scale);
    d.angularVelocity = static_cast<float>(angularVelocity * kDegToRad);
    d.colour = Particle_ColourBytes(colour, alpha);
    d.strength = strength;
    d.destroyAutomatically = true;
    d.userData = category;
}

void CPhysicsWorld::SetParticleGroupCircle(float radius)
{
    // Starting from a fresh shape drops the points and sizes of a previous one.
    m_pendingGroup.shape = ParticleGroupShape();
    m_pendingGroup.shape.kind = ParticleGroupShape::eCircle;
    // A negative radius counts as its positive size.
    m_pendingGroup.shape.radius = std::fabs(radius * scale);
}

void CPhysicsWorld::SetParticleGroupBox(float halfWidth, float halfHeight)
{
    m_pendingGroup.shape = ParticleGroupShape();
    m_pendingGroup.shape.kind = ParticleGroupShape::eBox;
    // A zero half size becomes one pixel, so the box keeps some extent: at scale 0.1 that is 0.1
    // metres. Negative values pass through with their sign.
    m_pendingGroup.shape.halfWidth = (halfWidth == 0.0f ? 1.0f : halfWidth) * scale;
    m_pendingGroup.shape.halfHeight = (halfHeight == 0.0f ? 1.0f : halfHeight) * scale;
}

void CPhysicsWorld::SetParticleGroupPolygon()
{
    m_pendingGroup.shape = ParticleGroupShape();
    m_pendingGroup.shape.kind = ParticleGroupShape::ePolygon;
}

void CPhysicsWorld::AddParticleGroupPoint(float x, float y)
{
    ParticleGroupShape& shape = m_pendingGroup.shape;
    // Points count only after the polygon shape was chosen. With another shape, or once the
    // maximum is reached, they are dropped without a report.
    if (shape.kind == ParticleGroupShape::ePolygon && shape.points.size() < PARTICLE_POLYGON_POINTS_MAX)
        shape.points.emplace_back(x * scale, y * scale);
}

int32_t CPhysicsWorld::EndParticleGroup()
{
    CParticleGroup* group = m_particles->CreateGroup(m_pendingGroup);
    return group != nullptr ? group->slot : -1;
}

void CPhysicsWorld::JoinParticleGroups(int32_t a, int32_t b)
{
    CParticleGroup* to = m_particles->Slot(a);
    CParticleGroup* from = m_particles->Slot(b);
    // Joining a group to itself is skipped, as the same group would be both the target and the
    // source; otherwise b is merged into a.
    if (to != nullptr && from != nullptr && to != from)
        m_particles->JoinGroups(to, from);
}

void CPhysicsWorld::DeleteParticleGroup(int32_t index)
{
    if (CParticleGroup* group = m_particles->Slot(index))
        m_particles->DestroyGroup(group);
}

void CPhysicsWorld::SetParticleGroupFlags(int32_t index, uint32_t flags)
{
    if (CParticleGroup* group = m_particles->Slot(index))
        group->groupFlags = flags;
}

uint32_t CPhysicsWorld::GetParticleGroupFlags(int32_t index) const
{
    const CParticleGroup* group = m_particles->Slot(index);
    // A result of 0 can mean either an empty slot or a group without flags.
    return group != nullptr ? group->groupFlags : 0;
}

float CPhysicsWorld::GetParticleGroupValue(int32_t index, GroupQuery what) const
{
    const CParticleGroup* group = m_particles->Slot(index);
    if (group == nullptr)
        return 0.0f;
    // At scale 0.1 the inverse is 10, so a position of 3.2 metres reads as 32 pixels.
    const double inverse = 1.0f / scale;
    // These values are read directly from the group, so they return before the statistics below
    // are computed.
    switch (what) {
    case GroupQuery::Count:
        return static_cast<float>(group->Count());
    case GroupQuery::X:
        return static_cast<float>(group->transform.p.x * inverse);
    case GroupQuery::Y:
        return static_cast<float>(group->transform.p.y * inverse);
    case GroupQuery::Angle:
        return static_cast<float>(group->transform.q.GetAngle() * kRadToDeg);
    default:
        break;
    }
    ParticleGroupStats st = m_particles->GroupStats(*group);
    // Mass and inertia are returned in the simulation's units; only positions, velocities and
    // angles are converted.
    switch (what) {
    case GroupQuery::Mass:
        return st.mass;
    case GroupQuery::Inertia:
        return st.inertia;
    case GroupQuery::CentreX:
        return static_cast<float>(st.centre.x * inverse);
    case GroupQuery::CentreY:
        return static_cast<float>(st.centre.y * inverse);
    case GroupQuery::VelX:
        return static_cast<float>(st.linearVelocity.x * inverse);
    case GroupQuery::VelY:
        return static_cast<float>(st.linearVelocity.y * inverse);
    case GroupQuery::AngVel:
        return static_cast<float>(st.angularVelocity * kRadToDeg);
    default:
        return 0.0f;
    }
}

void CPhysicsWorld::WriteParticleData(IBuffer* buffer, uint32_t flags, int32_t first, int32_t end) const
{
    const CFluidSystem& s = *m_particles;
    const int32_t n = s.Count();
    // The range is half open: first 2 and end 5 write particles 2, 3 and 4. An end equal to first
    // is accepted and writes nothing, but first must name an existing particle, so an empty system
    // always returns here.
    if (buffer == nullptr || first < 0 || first >= n || end < first || end > n)
        return;
    const int32_t start = buffer->Position();
    const double inverse = 1.0f / scale;
    auto put = [buffer](int32_t type, double value) {
        RValue v = RValue_Real(value);
        return buffer->Write(type, &v) == eBufferIo_Done;
    };
    for (int32_t i = first; i < end; ++i) {
        bool ok = true;
        // The bits choose the fields, and their order is fixed. Flags 19 (1 + 2 + 16) write the
        // particle flags, x, y and the category for each particle. Once one write fails, the
        // short-circuiting skips the rest, so the last record can be partial.
        if (flags & 1)
            ok = ok && put(eBuffer_U32, s.flags[i]);
        if (flags & 2)
            ok = ok && put(eBuffer_F32, s.positions[i].x * inverse) && put(eBuffer_F32, s.positions[i].y * inverse);
        if (flags & 4)
            ok = ok && put(eBuffer_F32, s.velocities[i].x * inverse) && put(eBuffer_F32, s.velocities[i].y * inverse);
        if (flags & 8) {
            const ParticleColour& c = s.colours[i];
            // Alpha 255, red 16, green 32 and blue 48 pack to 0xFF102030. The casts come before
            // the shifts so that a high alpha doesn't shift into the sign bit of an int.
            uint32_t argb = static_cast<uint32_t>(c.a) << 24 | static_cast<uint32_t>(c.r) << 16 |
                            static_cast<uint32_t>(c.g) << 8 | c.b;
            ok = ok && put(eBuffer_U32, argb);
        }
        if (flags & 16)
            ok = ok && put(eBuffer_S32, s.userData[i]);
        // A full fixed buffer takes no more: what fitted stays written.
        if (!ok)
            break;
    }
    // The position returns to where writing began, also after a partial write, so the caller can
    // read the data at once but can't tell from the position how much was written.
    buffer->Seek(eBufferSeek_Start, start);
}

void CPhysicsWorld::GetParticleGroupData(int32_t group, IBuffer* buffer, uint32_t flags) const
{
    // A group's particles are contiguous, so its first index and count give the whole range.
    if (const CParticleGroup* g = m_particles->Slot(group))
        WriteParticleData(buffer, flags, g->first, g->first + g->Count());
}
