// One step of the particle fluid: neighbour contacts from the grid, contacts
// with the world's fixtures from Box2D's AABB queries, then velocities from
// gravity, pressure (weighted neighbour counts), damping and the per-flag
// forces, springs and elastic triads, rigid groups moved as one body, swept
// collisions with fixtures, and finally positions.
#include <algorithm>
#include <cmath>

#include "physics/fluid/fluid_grid.h"
#include "physics/fluid/fluid_shapes.h"
#include "physics/fluid/fluid_system.h"

namespace {

constexpr float kMinWeight = 1.0f;  // weight of a particle at rest among neighbours
constexpr float kMaxWeight = 5.0f;  // weight above which pressure stops growing
// Upper bound on the sub-steps Step makes in one call, so strong gravity or a tiny radius cannot
// raise the cost without limit.
constexpr int32_t kMaxIterations = 8;
constexpr float kPowderFriction = 2.0f;  // friction coefficient between grains
// Friction passes per step: one pass only halves the sliding of each pair,
// so a heap would creep flat; a few let the floor hold the grains above it.
constexpr int32_t kPowderFrictionPasses = 4;

}  // namespace

// Solves a single sub-step and is then thrown away, so its contacts, weights and pressures
// describe the positions at the start of that sub-step. The passes in Run talk to one another
// through the velocities of the system and through these scratch arrays. Positions stay put until
// the last loop of Run, which is what keeps the grid and the contact lists valid for the passes in
// between.
class CParticleSolver {
public:
    // Precondition: dt is above zero, because its inverse is taken here; Step returns early
    // otherwise. The particle count is copied once, so no pass may add or remove particles.
    CParticleSolver(CFluidSystem& s, b2World* world, float dt)
        : m_s(s), m_world(world), m_dt(dt), m_invDt(1.0f / dt), m_n(s.Count())
    {
    }

    // The order matters. Contacts come first, since weights are summed from them and the force
    // passes read both. Static pressure has to exist before SolvePressure adds it in, and powder
    // friction reads the pressures SolvePressure leaves behind. The speed limit precedes the
    // collision sweep so that no ray is longer than a diameter, and walls are stopped last so that
    // nothing earlier can move them.
    void Run()
    {
        UpdateContacts();
        UpdateBodyContacts();
        ComputeWeights();
        // The OR of the flags lets a pass be skipped when no particle asks for it; the passes
        // still test the flags of the particles they touch.
        m_allFlags = 0;
        for (uint32_t f : m_s.flags)
            m_allFlags |= f;
        uint32_t groupFlags = 0;
        for (auto& g : m_s.m_groups)
            groupFlags |= g->groupFlags;
        if (m_allFlags & eParticle_Viscous)
            SolveViscous();
        if (m_allFlags & eParticle_Repulsive)
            SolveRepulsive();
        if (m_allFlags & eParticle_Powder)
            SolvePowder();
        if (m_allFlags & eParticle_Tensile)
            SolveTensile();
        if (groupFlags & eGroup_Solid)
            SolveSolid();
        if (m_allFlags & eParticle_ColourMixing)
            SolveColourMixing();
        SolveGravity();
        if (m_allFlags & eParticle_StaticPressure)
            SolveStaticPressure();
        SolvePressure();
        // Runs after SolvePressure because the friction limit depends on m_pressure. Later passes
        // see the velocities already changed by earlier ones, which is how the grip spreads
        // through a heap.
        if (m_allFlags & eParticle_Powder)
            for (int32_t pass = 0; pass < kPowderFrictionPasses; ++pass)
                SolvePowderFriction();
        SolveDamping();
        if (m_allFlags & eParticle_Elastic)
            SolveElastic();
        if (m_allFlags & eParticle_Spring)
            SolveSpring();
        LimitVelocity();
        SolveCollision();
        // Comes after the collisions, so the group's mean motion already contains what its members
        // lost against fixtures.
        if (groupFlags & eGroup_Rigid)
            SolveRigid();
        if (m_allFlags & eParticle_Wall)
            SolveWall();
        for (int32_t i = 0; i < m_n; ++i)
            m_s.positions[i] += m_dt * m_s.velocities[i];
    }

private:
    // The speed that covers one diameter in a sub-step. It is both the speed limit and the unit
    // for the strengths, so those stay dimensionless: with a diameter of 0.1 and a sub-step of
    // 0.01 it is 10.
    float CriticalVelocity() const { return m_s.Diameter() * m_invDt; }
    float CriticalPressure() const { return m_s.def.density * CriticalVelocity() * CriticalVelocity(); }
    // Zero stands for infinite mass, so a wall particle adds nothing to the effective mass of a
    // body contact.
    float InvMass(int32_t i) const
    {
        return (m_s.flags[i] & eParticle_Wall) != 0 ? 0.0f : 1.0f / m_s.ParticleMass();
    }

    // Lists pairs closer than a diameter. The weight falls linearly from 1 at the same spot to 0
    // at a diameter: particles 0.75 diameters apart get 0.25. The normal points from a to b, and
    // the passes rely on that sign when they subtract from a and add to b.
    void UpdateContacts()
    {
        m_contacts.clear();
        m_grid.Build(m_s.positions.data(), 0, m_n, m_s.Diameter());
        const float invDiameter = 1.0f / m_s.Diameter();
        m_grid.ForEachPair(m_s.positions.data(), m_s.Diameter(), [&](int32_t a, int32_t b, float d) {
            b2Vec2 n = m_s.positions[b] - m_s.positions[a];
            // Two particles on the same spot have no direction between them; a fixed upward normal
            // avoids a division by zero and still lets pressure part them.
            n = d > 0.0f ? (1.0f / d) * n : b2Vec2(0.0f, 1.0f);
            // The flags of both ends are merged, so a test on the contact's flags means that at
            // least one of the two has the flag.
            m_contacts.push_back(ParticleContact{a, b, 1.0f - d * invDiameter, n, m_s.flags[a] | m_s.flags[b]});
        });
    }

    // Collects the fixture children near the particles, then makes a contact for each particle
    // less than a diameter from one. The list in m_fixtures is kept for SolveCollision, which has
    // no query of its own.
    void UpdateBodyContacts()
    {
        m_bodyContacts.clear();
        m_fixtures.clear();
        if (m_n == 0 || m_world == nullptr)
            return;
        // Particles at non-finite positions meet nothing and do not spoil
        // the box the others are looked up in.
        b2AABB all;
        // An inverted box, so the first finite point sets both corners. If no point is finite it
        // stays inverted, and the check after the loop ends the pass.
        all.lowerBound.Set(b2_maxFloat, b2_maxFloat);
        all.upperBound.Set(-b2_maxFloat, -b2_maxFloat);
        for (int32_t i = 0; i < m_n; ++i) {
            const b2Vec2& p = m_s.positions[i];
            if (std::isfinite(p.x) && std::isfinite(p.y)) {
                all.lowerBound = b2Min(all.lowerBound, p);
                all.upperBound = b2Max(all.upperBound, p);
            }
        }
        if (all.lowerBound.x > all.upperBound.x)
            return;
        // Room for the contact reach and one step of travel at the speed limit.
        b2Vec2 margin(2.0f * m_s.Diameter(), 2.0f * m_s.Diameter());
        all.lowerBound -= margin;
        all.upperBound += margin;
        struct Query : b2QueryCallback {
            std::vector<std::pair<b2Fixture*, int32>>* out;
            bool ReportFixture(b2Fixture* fixture) override
            {
                if (!fixture->IsSensor())
                    for (int32 c = 0; c < fixture->GetShape()->GetChildCount(); ++c)
                        out->emplace_back(fixture, c);
                return true;
            }
        } query;
        query.out = &m_fixtures;
        m_world->QueryAABB(&query, all);
        // Box2D reports a fixture once per overlapping proxy, and a chain has a proxy per child,
        // while the callback adds all children on each report. Duplicates would count a contact
        // several times in the weights and impulses. Sorting brings equal entries together, as
        // std::unique drops neighbours only.
        std::sort(m_fixtures.begin(), m_fixtures.end());
        m_fixtures.erase(std::unique(m_fixtures.begin(), m_fixtures.end()), m_fixtures.end());
        const float diameter = m_s.Diameter();
        for (const auto& entry : m_fixtures) {
            // Plain variables: C++20 lets lambdas capture structured bindings,
            // but not every compiler we build with does yet.
            b2Fixture* const fixture = entry.first;
            const int32 child = entry.second;
            b2AABB box = fixture->GetAABB(child);
            b2Body* body = fixture->GetBody();
            b2Vec2 bp = body->GetWorldCenter();
            float invBm = body->GetMass() > 0.0f ? 1.0f / body->GetMass() : 0.0f;
            float invBI = body->GetInertia() > 0.0f ? 1.0f / body->GetInertia() : 0.0f;
            // Static and kinematic bodies count as infinitely heavy: impulses against them are
            // sized by the particle's mass alone.
            if (body->GetType() != b2_dynamicBody)
                invBm = invBI = 0.0f;
            m_grid.ForEachInBox(box.lowerBound - b2Vec2(diameter, diameter), box.upperBound + b2Vec2(diameter, diameter),
                                [&](int32_t a) {
                                    float d;
                                    b2Vec2 n;
                                    b2Vec2 p = m_s.positions[a];
                                    // The box lookup is coarse; this is the real distance test.
                                    // Inside a polygon the distance is negative, so the weight may
                                    // exceed 1: half a diameter deep gives 1.5.
                                    if (!Particle_FixtureDistance(fixture, child, p, &d, &n) || d >= diameter)
                                        return;
                                    float rpn = b2Cross(p - bp, n);
                                    float invM = InvMass(a) + invBm + invBI * rpn * rpn;
                                    // The normal is turned round to point from the particle into
                                    // the body, matching the a-to-b sense of particle contacts.
                                    // The stored mass is the effective mass of the pair along the
                                    // normal; it becomes 0 when neither side can move, such as a
                                    // wall particle on a static body, and such a contact then
                                    // yields no impulse.
                                    m_bodyContacts.push_back(ParticleBodyContact{
                                        a, body, fixture, 1.0f - d / diameter, -n, invM > 0.0f ? 1.0f / invM : 0.0f});
                                });
        }
    }

    // The weight is the local measure of density. Bodies count like neighbours, so particles
    // against a floor build up pressure too.
    void ComputeWeights()
    {
        m_weight.assign(m_n, 0.0f);
        for (const ParticleContact& c : m_contacts) {
            m_weight[c.a] += c.weight;
            m_weight[c.b] += c.weight;
        }
        for (const ParticleBodyContact& c : m_bodyContacts)
            m_weight[c.index] += c.weight;
    }

    void SolveGravity()
    {
        b2Vec2 g = m_dt * m_s.def.gravityScale * m_world->GetGravity();
        for (b2Vec2& v : m_s.velocities)
            v += g;
    }

    // Estimates by repeated relaxation the pressure that particles pass on to one another. Each
    // round reads the neighbours' values from the round before, starting from zero. With weight 3,
    // relaxation 0.2, a strength of 0.2 and neighbours still at zero, the first round gives 0.2 *
    // 2 / 3.2 = 0.125 critical pressures.
    void SolveStaticPressure()
    {
        m_static.assign(m_n, 0.0f);
        const float perWeight = m_s.def.staticPressureStrength * CriticalPressure();
        const float maxPressure = kMaxWeight * CriticalPressure();
        std::vector<float> acc(m_n);
        for (int32_t t = 0; t < m_s.def.staticPressureIterations; ++t) {
            // Sums are gathered for the whole system before m_static is written, so the result of
            // a round does not depend on the order of the particles.
            std::fill(acc.begin(), acc.end(), 0.0f);
            for (const ParticleContact& c : m_contacts) {
                if (c.flags & eParticle_StaticPressure) {
                    acc[c.a] += c.weight * m_static[c.b];
                    acc[c.b] += c.weight * m_static[c.a];
                }
            }
            for (int32_t i = 0; i < m_n; ++i) {
                float w = m_weight[i];
                if ((m_s.flags[i] & eParticle_StaticPressure) != 0) {
                    float h = (acc[i] + perWeight * (w - kMinWeight)) / (w + m_s.def.staticPressureRelaxation);
                    // The lower clamp keeps particles with few neighbours from getting a negative
                    // pressure, which would pull instead of push.
                    m_static[i] = std::clamp(h, 0.0f, maxPressure);
                }
            }
        }
    }

    // Turns weights into pressures and pressures into velocity changes. Up to a weight of 1 there
    // is no pressure; above it the pressure grows in proportion: strength 0.05 at weight 3 gives
    // 0.1 critical pressures.
    void SolvePressure()
    {
        const float critical = CriticalPressure();
        const float perWeight = m_s.def.pressureStrength * critical;
        // The cap is five critical pressures and does not scale with the strength: at strength 0.5
        // it is met at weight 11, where 0.5 * 10 = 5. The static part is added after the cap.
        const float maxPressure = kMaxWeight * critical;
        m_pressure.assign(m_n, 0.0f);
        for (int32_t i = 0; i < m_n; ++i) {
            float h = perWeight * std::max(0.0f, m_weight[i] - kMinWeight);
            m_pressure[i] = std::min(h, maxPressure);
        }
        // m_static is filled by SolveStaticPressure alone, and the solver is new for each
        // sub-step, so an empty array means that pass did not run.
        if (!m_static.empty())
            for (int32_t i = 0; i < m_n; ++i)
                m_pressure[i] += m_static[i];
        // Tensile particles get their push from the surface tension instead.
        if (m_allFlags & eParticle_Tensile)
            for (int32_t i = 0; i < m_n; ++i)
                if (m_s.flags[i] & eParticle_Tensile)
                    m_pressure[i] = 0.0f;
        const float velocityPerPressure = m_dt / (m_s.def.density * m_s.Diameter());
        const float invMass = 1.0f / m_s.ParticleMass();
        for (const ParticleBodyContact& c : m_bodyContacts) {
            // The contact's own weight adds to the particle's pressure, so a lone particle whose
            // total weight is below 1 is still pushed off a body.
            float h = m_pressure[c.index] + perWeight * c.weight;
            // For bodies f is an impulse, hence the effective mass here and the inverse mass on
            // the particle's side. Between two particles, further down, f is a velocity change:
            // their masses are equal, so opposite changes conserve momentum.
            b2Vec2 f = velocityPerPressure * c.weight * c.mass * h * c.normal;
            if ((m_s.flags[c.index] & eParticle_Wall) == 0)
                m_s.velocities[c.index] -= invMass * f;
            if (c.body->GetType() == b2_dynamicBody)
                c.body->ApplyLinearImpulse(f, m_s.positions[c.index], true);
        }
        for (const ParticleContact& c : m_contacts) {
            float h = m_pressure[c.a] + m_pressure[c.b];
            b2Vec2 f = velocityPerPressure * c.weight * h * c.normal;
            m_s.velocities[c.a] -= f;
            m_s.velocities[c.b] += f;
        }
    }

    // Takes away part of the speed at which two sides approach; separating pairs are left alone.
    // The linear share suits slow contacts, while the quadratic one grows with the closing speed
    // up to a half.
    void SolveDamping()
    {
        const float linear = m_s.def.dampingStrength;
        const float quadratic = 1.0f / CriticalVelocity();
        const float invMass = 1.0f / m_s.ParticleMass();
        for (const ParticleBodyContact& c : m_bodyContacts) {
            b2Vec2 p = m_s.positions[c.index];
            b2Vec2 v = c.body->GetLinearVelocityFromWorldPoint(p) - m_s.velocities[c.index];
            float vn = b2Dot(v, c.normal);
            if (vn < 0.0f) {
                // Example: closing at 0.3 critical speeds with weight 0.2 and linear strength 1
                // gives max(0.2, 0.3) = 0.3, so 30 percent of the closing speed is removed.
                float damping = std::max(linear * c.weight, std::min(-quadratic * vn, 0.5f));
                b2Vec2 f = damping * c.mass * vn * c.normal;
                if ((m_s.flags[c.index] & eParticle_Wall) == 0)
                    m_s.velocities[c.index] += invMass * f;
                if (c.body->GetType() == b2_dynamicBody)
                    c.body->ApplyLinearImpulse(-f, p, true);
            }
        }
        for (const ParticleContact& c : m_contacts) {
            b2Vec2 v = m_s.velocities[c.b] - m_s.velocities[c.a];
            float vn = b2Dot(v, c.normal);
            if (vn < 0.0f) {
                float damping = std::max(linear * c.weight, std::min(-quadratic * vn, 0.5f));
                // The factor of a half splits the change between both particles; together they
                // lose the full damped share.
                b2Vec2 f = 0.5f * damping * vn * c.normal;
                m_s.velocities[c.a] += f;
                m_s.velocities[c.b] -= f;
            }
        }
    }

    // Draws velocities together in every direction, sliding included, whereas SolveDamping acts
    // along the normal. With strength 1 and weight 0.4 a pair loses 40 percent of its relative
    // velocity. One viscous particle is enough to make a particle contact viscous.
    void SolveViscous()
    {
        const float strength = m_s.def.viscousStrength;
        const float invMass = 1.0f / m_s.ParticleMass();
        for (const ParticleBodyContact& c : m_bodyContacts) {
            if ((m_s.flags[c.index] & eParticle_Viscous) == 0)
                continue;
            b2Vec2 p = m_s.positions[c.index];
            b2Vec2 f = strength * c.weight * c.mass *
                       (c.body->GetLinearVelocityFromWorldPoint(p) - m_s.velocities[c.index]);
            m_s.velocities[c.index] += invMass * f;
            if (c.body->GetType() == b2_dynamicBody)
                c.body->ApplyLinearImpulse(-f, p, true);
        }
        for (const ParticleContact& c : m_contacts) {
            if ((c.flags & eParticle_Viscous) == 0)
                continue;
            b2Vec2 f = 0.5f * strength * c.weight * (m_s.velocities[c.b] - m_s.velocities[c.a]);
            m_s.velocities[c.a] += f;
            m_s.velocities[c.b] -= f;
        }
    }

    void SolveRepulsive()
    {
        const float strength = m_s.def.repulsiveStrength * CriticalVelocity();
        for (const ParticleContact& c : m_contacts) {
            // Two particles without a group compare equal here, as both pointers are null, so they
            // do not repel each other.
            if ((c.flags & eParticle_Repulsive) == 0 || m_s.groupOf[c.a] == m_s.groupOf[c.b])
                continue;
            b2Vec2 f = strength * c.weight * c.normal;
            m_s.velocities[c.a] -= f;
            m_s.velocities[c.b] += f;
        }
    }

    // Powder: a push apart where particles are packed tighter than the fill
    // lattice; never a pull.
    void SolvePowder()
    {
        const float strength = m_s.def.powderStrength * CriticalVelocity();
        // Evaluates to 0.25, the weight of two particles 0.75 diameters apart. Grains at lattice
        // spacing or wider therefore get no push.
        const float minWeight = 1.0f - 0.75f;  // one minus the lattice stride in diameters
        for (const ParticleContact& c : m_contacts) {
            if ((c.flags & eParticle_Powder) == 0 || c.weight <= minWeight)
                continue;
            b2Vec2 f = m_dt * strength * (c.weight - minWeight) * c.normal;
            m_s.velocities[c.a] -= f;
            m_s.velocities[c.b] += f;
        }
    }

    // Friction against bodies: grains stop sliding along what they rest on.
    // Friction between grains: the sliding speed of two touching powder
    // particles is taken away up to the friction coefficient times the
    // weight each contact carries at rest (the pressure between them, or a
    // grain's own weight where that is larger), so a heap holds its slope.
    void SolvePowderFriction()
    {
        // Removes the tangential part of the velocity relative to the body. From a weight of 0.5
        // upwards, half a diameter from the surface, the factor reaches 1 and the sliding stops
        // entirely.
        for (const ParticleBodyContact& c : m_bodyContacts) {
            if ((m_s.flags[c.index] & eParticle_Powder) == 0)
                continue;
            b2Vec2& v = m_s.velocities[c.index];
            b2Vec2 relative = v - c.body->GetLinearVelocityFromWorldPoint(m_s.positions[c.index]);
            b2Vec2 tangent = relative - b2Dot(relative, c.normal) * c.normal;
            v -= std::min(1.0f, 2.0f * c.weight) * tangent;
        }
        const float velocityPerPressure = m_dt / (m_s.def.density * m_s.Diameter());
        const float grainWeight = m_dt * (m_s.def.gravityScale * m_world->GetGravity()).Length();
        for (const ParticleContact& c : m_contacts) {
            if ((c.flags & eParticle_Powder) == 0)
                continue;
            b2Vec2& va = m_s.velocities[c.a];
            b2Vec2& vb = m_s.velocities[c.b];
            b2Vec2 relative = vb - va;
            b2Vec2 tangent = relative - b2Dot(relative, c.normal) * c.normal;
            float sliding = tangent.Length();
            // Written as a negation so that NaN is skipped along with zero; the division by the
            // sliding speed below needs it.
            if (!(sliding > 0.0f))
                continue;
            // The same expression SolvePressure applied to this contact, so the limit follows the
            // push the two grains really got.
            float pressure = velocityPerPressure * c.weight * (m_pressure[c.a] + m_pressure[c.b]);
            // At lattice spacing the weight is 0.25, so the second term equals exactly the speed
            // gravity adds in one sub-step.
            float normal = std::max(pressure, 4.0f * c.weight * grainWeight);
            // Half the sliding speed from each grain stops the pair, so more would reverse it.
            // Example: sliding 1.0 with a normal part of 0.2 takes min(0.5, 0.4) = 0.4 from each
            // and leaves 0.2.
            float take = std::min(0.5f * sliding, kPowderFriction * normal);
            b2Vec2 dv = (take / sliding) * tangent;
            va += dv;
            vb -= dv;
        }
    }

    // Surface tension: particles at a surface (unbalanced neighbour normals)
    // are pulled together.
    void SolveTensile()
    {
        // Each sum points away from the particle's neighbours. Deep inside they cancel; at a
        // surface they add up to an outward vector. This needs its own loop, since the forces
        // below read the finished sums of both ends.
        std::vector<b2Vec2> normals(m_n, b2Vec2(0.0f, 0.0f));
        for (const ParticleContact& c : m_contacts) {
            if ((c.flags & eParticle_Tensile) == 0)
                continue;
            b2Vec2 w = c.weight * c.normal;
            normals[c.a] -= w;
            normals[c.b] += w;
        }
        const float criticalVelocity = CriticalVelocity();
        const float pressureStrength = m_s.def.surfaceTensionPressureStrength * criticalVelocity;
        const float normalStrength = m_s.def.surfaceTensionNormalStrength * criticalVelocity;
        const float maxVelocityVariation = 0.1f * criticalVelocity;  // cap per contact and step
        for (const ParticleContact& c : m_contacts) {
            if ((c.flags & eParticle_Tensile) == 0)
                continue;
            float h = m_weight[c.a] + m_weight[c.b];
            b2Vec2 s = normals[c.b] - normals[c.a];
            // Negative values attract and positive ones repel. The first term attracts when the
            // two weights sum to less than 2, and the second repels when the outward vectors
            // diverge. The cap limits repulsion. For a lone pair at weight 0.4 with both strengths
            // 0.2: 0.2 * (0.8 - 2) + 0.2 * 0.8 = -0.08 critical speeds, then times 0.4.
            float fn = std::min(pressureStrength * (h - 2.0f) + normalStrength * b2Dot(s, c.normal), maxVelocityVariation) *
                       c.weight;
            b2Vec2 f = fn * c.normal;
            m_s.velocities[c.a] -= f;
            m_s.velocities[c.b] += f;
        }
    }

    // Particles of different groups, one of them solid, push apart so that
    // solid groups do not mix.
    void SolveSolid()
    {
        // Half a diameter of separation per step at full weight, scaled by
        // the ejection strength.
        const float strength = 0.5f * m_s.def.ejectionStrength * m_s.Diameter() * m_invDt;
        for (const ParticleContact& c : m_contacts) {
            CParticleGroup* ga = m_s.groupOf[c.a];
            CParticleGroup* gb = m_s.groupOf[c.b];
            // A particle without a group differs from one in a solid group, so loose fluid is
            // ejected as well.
            if (ga == gb)
                continue;
            bool solid = (ga != nullptr && (ga->groupFlags & eGroup_Solid)) || (gb != nullptr && (gb->groupFlags & eGroup_Solid));
            if (!solid)
                continue;
            b2Vec2 f = strength * c.weight * c.normal;
            m_s.velocities[c.a] -= f;
            m_s.velocities[c.b] += f;
        }
    }

    void SolveColourMixing()
    {
        const int32_t strength = static_cast<int32_t>(256.0f * m_s.def.colourMixingStrength);
        for (const ParticleContact& c : m_contacts) {
            if ((m_s.flags[c.a] & m_s.flags[c.b] & eParticle_ColourMixing) == 0)
                continue;
            ParticleColour& a = m_s.colours[c.a];
            ParticleColour& b = m_s.colours[c.b];
            auto mix = [strength](uint8_t& x, uint8_t& y) {
                // The shift by 9 divides by 512, which halves the strength scaled by 256, so at
                // strength 1 both channels meet in the middle. At strength 0.5, values 100 and 200
                // give 128 * 100 >> 9 = 25 and become 125 and 175. The sum of the two is
                // unchanged.
                int32_t d = (strength * (static_cast<int32_t>(y) - static_cast<int32_t>(x))) >> 9;
                x = static_cast<uint8_t>(x + d);
                y = static_cast<uint8_t>(y - d);
            };
            mix(a.r, b.r);
            mix(a.g, b.g);
            mix(a.b, b.b);
            mix(a.a, b.a);
        }
    }

    // Pulls three particles back to their rest triangle, wherever it has moved or turned. It
    // compares the positions they would reach by the end of the sub-step with the rest offsets,
    // turned by the rotation that fits best.
    void SolveElastic()
    {
        const float strengthBase = m_invDt * m_s.def.elasticStrength;
        for (const ParticleTriad& t : m_s.triads) {
            if (((m_s.flags[t.a] | m_s.flags[t.b] | m_s.flags[t.c]) & eParticle_Elastic) == 0)
                continue;
            b2Vec2& va = m_s.velocities[t.a];
            b2Vec2& vb = m_s.velocities[t.b];
            b2Vec2& vc = m_s.velocities[t.c];
            b2Vec2 pa = m_s.positions[t.a] + m_dt * va;
            b2Vec2 pb = m_s.positions[t.b] + m_dt * vb;
            b2Vec2 pc = m_s.positions[t.c] + m_dt * vc;
            b2Vec2 mid = (1.0f / 3.0f) * (pa + pb + pc);
            // Centring on the midpoint removes the shared movement. The rest offsets are centred
            // too, so the three corrections sum to zero and leave the triad's momentum alone.
            pa -= mid;
            pb -= mid;
            pc -= mid;
            b2Rot r;
            // Summed cross and dot products are the sine and cosine of the best-fit angle, up to a
            // common scale that the division by the length removes.
            r.s = b2Cross(t.pa, pa) + b2Cross(t.pb, pb) + b2Cross(t.pc, pc);
            r.c = b2Dot(t.pa, pa) + b2Dot(t.pb, pb) + b2Dot(t.pc, pc);
            float len2 = r.s * r.s + r.c * r.c;
            // No rotation can be read from a zero or non-finite sum, as when the three points
            // coincide; the triad is left as it is for this sub-step.
            if (!(len2 > 0.0f) || !std::isfinite(len2))
                continue;
            float inv = 1.0f / std::sqrt(len2);
            r.s *= inv;
            r.c *= inv;
            float strength = strengthBase * t.strength;
            va += strength * (b2Mul(r, t.pa) - pa);
            vb += strength * (b2Mul(r, t.pb) - pb);
            vc += strength * (b2Mul(r, t.pc) - pc);
        }
    }

    void SolveSpring()
    {
        const float strengthBase = m_invDt * m_s.def.springStrength;
        for (const ParticlePair& p : m_s.pairs) {
            if (((m_s.flags[p.a] | m_s.flags[p.b]) & eParticle_Spring) == 0)
                continue;
            b2Vec2& va = m_s.velocities[p.a];
            b2Vec2& vb = m_s.velocities[p.b];
            b2Vec2 d = (m_s.positions[p.b] + m_dt * vb) - (m_s.positions[p.a] + m_dt * va);
            float r1 = d.Length();
            if (!(r1 > 0.0f))
                continue;
            float strength = strengthBase * p.strength;
            // Both ends get the full correction in opposite directions. With a combined strength
            // of 0.25, a rest length of 1.0 and a predicted length of 1.2, each end moves 0.05
            // inwards and the length becomes 1.1.
            b2Vec2 f = strength * (p.distance - r1) / r1 * d;
            va -= f;
            vb += f;
        }
    }

    // Holds the travel per sub-step to one diameter. The margins in UpdateBodyContacts and
    // SolveCollision depend on this bound.
    void LimitVelocity()
    {
        const float limit2 = CriticalVelocity() * CriticalVelocity();
        for (b2Vec2& v : m_s.velocities) {
            // A NaN speed fails the comparison below and reaches the second branch, which stops
            // the particle.
            float v2 = b2Dot(v, v);
            if (v2 > limit2)
                v *= std::sqrt(limit2 / v2);
            else if (!std::isfinite(v2))
                v.SetZero();
        }
    }

    // A particle whose step would cross a fixture's surface stops just
    // outside it; the body takes the momentum the particle lost.
    void SolveCollision()
    {
        const float mass = m_s.ParticleMass();
        for (const auto& entry : m_fixtures) {
            b2Fixture* const fixture = entry.first;
            const int32 child = entry.second;
            b2AABB box = fixture->GetAABB(child);
            b2Body* body = fixture->GetBody();
            const float reach = 2.0f * m_s.Diameter();
            // The reach of two diameters covers a full sub-step of travel, so a particle still
            // away from the fixture but heading for it gets its ray tested.
            m_grid.ForEachInBox(box.lowerBound - b2Vec2(reach, reach), box.upperBound + b2Vec2(reach, reach),
                                [&](int32_t a) {
                                    if (m_s.flags[a] & eParticle_Wall)
                                        return;
                                    b2RayCastInput input;
                                    input.p1 = m_s.positions[a];
                                    input.p2 = m_s.positions[a] + m_dt * m_s.velocities[a];
                                    input.maxFraction = 1.0f;
                                    b2RayCastOutput output;
                                    // A particle at rest gives a ray without a direction, so it is
                                    // skipped before the cast.
                                    if (input.p1 == input.p2 || !fixture->RayCast(&output, input, child))
                                        return;
                                    b2Vec2 p = (1.0f - output.fraction) * input.p1 + output.fraction * input.p2 +
                                               b2_linearSlop * output.normal;
                                    // Not the physical speed after the hit but the one that makes
                                    // the final position update land exactly on p. A fixture
                                    // handled later casts its ray with this shortened velocity.
                                    b2Vec2 v = m_invDt * (p - input.p1);
                                    b2Vec2 impulse = mass * (m_s.velocities[a] - v);
                                    m_s.velocities[a] = v;
                                    if (body->GetType() == b2_dynamicBody)
                                        body->ApplyLinearImpulse(impulse, p, true);
                                });
        }
    }

    // Replaces the members' own velocities with those of one rigid motion, built from the group's
    // mean velocity and spin. This cancels the differences that the contact passes made between
    // members, so the group keeps its shape.
    void SolveRigid()
    {
        for (auto& g : m_s.m_groups) {
            if ((g->groupFlags & eGroup_Rigid) == 0 || g->Count() == 0)
                continue;
            ParticleGroupStats st = m_s.GroupStats(*g);
            b2Rot rotation(m_dt * st.angularVelocity);
            b2Vec2 centre = st.centre;
            // Rotation about the centre written as a transform: x goes to R(x - centre) + centre +
            // dt * v, with the constant parts collected in the translation.
            b2Transform step(centre + m_dt * st.linearVelocity - b2Mul(rotation, centre), rotation);
            g->transform = b2Mul(step, g->transform);
            b2Transform velocity;
            velocity.p = m_invDt * step.p;
            velocity.q.s = m_invDt * step.q.s;
            // Subtracting 1 from the cosine forms (R - I) / dt, so this is no longer a rotation.
            // Applied to x it gives (step(x) - x) / dt, and the position update then lands on the
            // turned place itself instead of drifting outwards along the tangent.
            velocity.q.c = m_invDt * (step.q.c - 1.0f);
            for (int32_t i = g->first; i < g->last; ++i)
                m_s.velocities[i] = b2Mul(velocity, m_s.positions[i]);
        }
    }

    void SolveWall()
    {
        for (int32_t i = 0; i < m_n; ++i)
            if (m_s.flags[i] & eParticle_Wall)
                m_s.velocities[i].SetZero();
    }

    CFluidSystem& m_s;
    b2World* m_world;
    float m_dt, m_invDt;
    int32_t m_n;
    uint32_t m_allFlags = 0;
    // Built once in UpdateContacts from the starting positions and used again by
    // UpdateBodyContacts and SolveCollision.
    ParticleGrid m_grid;
    std::vector<ParticleContact> m_contacts;
    std::vector<ParticleBodyContact> m_bodyContacts;
    std::vector<std::pair<b2Fixture*, int32>> m_fixtures;
    std::vector<float> m_weight, m_pressure, m_static;
};

void CFluidSystem::Step(float dt)
{
    // Zombie particles and groups marked for destruction go first.
    if (std::any_of(flags.begin(), flags.end(), [](uint32_t f) { return (f & eParticle_Zombie) != 0; })) {
        // Removal happens before the checks on dt, so a call with a zero step still clears marked
        // particles and groups. It must precede SweepGroups, which looks for groups that have
        // become empty.
        std::vector<uint8_t> remove(flags.size());
        for (size_t i = 0; i < flags.size(); ++i)
            remove[i] = (flags[i] & eParticle_Zombie) != 0;
        RemoveParticles(remove);
    }
    SweepGroups();
    if (!(dt > 0.0f) || Count() == 0 || !(def.radius > 0.0f) || !std::isfinite(def.radius))
        return;
    // Enough iterations that a particle falls less than a hundredth of its
    // radius per iteration, as the published method recommends.
    float gravity = m_world != nullptr ? (def.gravityScale * m_world->GetGravity()).Length() : 0.0f;
    // With gravity 10 and radius 0.1 the root is sqrt(10 / 0.001) = 100; a step of 1/60 gives
    // 1.67, rounded up to 2 iterations of 1/120.
    int32_t iterations = 1;
    if (std::isfinite(gravity) && gravity > 0.0f)
        iterations = std::clamp(static_cast<int32_t>(std::ceil(std::sqrt(gravity / (0.01f * def.radius)) * dt)), 1,
                                kMaxIterations);
    float sub = dt / static_cast<float>(iterations);
    // Each iteration gets a new solver, because the contacts are out of date once the positions
    // have moved.
    for (int32_t i = 0; i < iterations; ++i)
        CParticleSolver(*this, m_world, sub).Run();
}
