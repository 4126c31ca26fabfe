// One world's particles in parallel arrays, their groups, springs and triads.
#include "physics/fluid/fluid_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/fluid/fluid_grid.h"
#include "physics/fluid/fluid_shapes.h"

namespace {

// Most lattice points one group fill examines: a shape far larger than the
// particle cap allows ends its fill instead of walking for minutes.
constexpr double kMaxLatticePoints = 8.0 * PARTICLE_COUNT_CAP;

}  // namespace

// Red sits in the lowest byte, so 0x0000FF is pure red. Alpha is truncated and wraps at 256
// instead of being clamped: 0.5 gives 127 and 2.0 gives 510 & 255 = 254.
ParticleColour Particle_ColourBytes(int32_t colour, double alpha)
{
    ParticleColour c;
    c.r = static_cast<uint8_t>(colour & 0xFF);
    c.g = static_cast<uint8_t>((colour >> 8) & 0xFF);
    c.b = static_cast<uint8_t>((colour >> 16) & 0xFF);
    double a = alpha * 255.0;
    // The bound keeps the value within int64_t, since converting a larger double is undefined;
    // such values and non-finite ones give 0.
    c.a = std::isfinite(a) && std::fabs(a) < 9.2e18 ? static_cast<uint8_t>(static_cast<int64_t>(a) & 0xFF) : 0;
    return c;
}

CFluidSystem::CFluidSystem(b2World* world) : m_world(world) {}

CFluidSystem::~CFluidSystem() = default;

int32_t CFluidSystem::Capacity() const
{
    // A limit of zero or below means that none was set; a larger one cannot lift the fixed cap.
    return def.maxCount > 0 ? std::min(def.maxCount, PARTICLE_COUNT_CAP) : PARTICLE_COUNT_CAP;
}

// Appends to all the parallel arrays at once; they must keep the same length, as one index
// addresses them all. Returns -1 when full. The index holds until particles are removed or
// reordered.
int32_t CFluidSystem::CreateParticle(uint32_t particleFlags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour,
                                        int32_t userDataValue)
{
    if (Count() >= Capacity())
        return -1;
    flags.push_back(particleFlags);
    positions.push_back(position);
    velocities.push_back(velocity);
    colours.push_back(colour);
    userData.push_back(userDataValue);
    groupOf.push_back(nullptr);
    return Count() - 1;
}

// Marks the particle and leaves it in place, so indices stay valid for callers that are looping.
// Step takes it out later.
void CFluidSystem::DestroyParticle(int32_t index)
{
    if (index >= 0 && index < Count())
        flags[index] |= eParticle_Zombie;
}

// Compacts the arrays in place, keeping the order, and returns how many particles went. `remove`
// needs an entry per particle. Writing to `kept` while reading from `i` cannot overwrite unread
// data, because `kept` does not pass `i`.
int32_t CFluidSystem::RemoveParticles(const std::vector<uint8_t>& remove)
{
    const int32_t n = Count();
    std::vector<int32_t> newIndex(n, -1);
    int32_t kept = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (remove[i])
            continue;
        newIndex[i] = kept;
        flags[kept] = flags[i];
        positions[kept] = positions[i];
        velocities[kept] = velocities[i];
        colours[kept] = colours[i];
        userData[kept] = userData[i];
        groupOf[kept] = groupOf[i];
        ++kept;
    }
    if (kept == n)
        return 0;
    flags.resize(kept);
    positions.resize(kept);
    velocities.resize(kept);
    colours.resize(kept);
    userData.resize(kept);
    groupOf.resize(kept);
    // A spring with a lost end is dropped; the others take over the new indices of their ends.
    // Triads below follow the same rule.
    std::erase_if(pairs, [&](ParticlePair& p) {
        p.a = newIndex[p.a];
        p.b = newIndex[p.b];
        return p.a < 0 || p.b < 0;
    });
    std::erase_if(triads, [&](ParticleTriad& t) {
        t.a = newIndex[t.a];
        t.b = newIndex[t.b];
        t.c = newIndex[t.c];
        return t.a < 0 || t.b < 0 || t.c < 0;
    });
    // Groups are contiguous: a group starts where its first kept particle
    // lands, i.e. after every particle kept before its old start.
    std::vector<int32_t> keptBefore(n + 1, 0);
    for (int32_t i = 0; i < n; ++i)
        keptBefore[i + 1] = keptBefore[i] + (remove[i] ? 0 : 1);
    // Example: with particle 1 of 5 removed, keptBefore is 0, 1, 1, 2, 3, 4 and a group spanning 2
    // to 5 moves to 1 to 4. A group that lost its members ends up with equal bounds.
    for (auto& g : m_groups) {
        g->first = keptBefore[g->first];
        g->last = keptBefore[g->last];
    }
    return n - kept;
}

int32_t CFluidSystem::DestroyParticlesInShape(const b2Shape& shape, const b2Transform& xf)
{
    int32_t inside = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (shape.TestPoint(xf, positions[i])) {
            DestroyParticle(i);
            ++inside;
        }
    return inside;
}

CParticleGroup* CFluidSystem::Slot(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_slots.size()) ? m_slots[index] : nullptr;
}

// Finds the lowest free slot, searching from m_firstFree, below which no slot is empty. When the
// table is full it grows by about half, from 0 to 1, 3, 6 and 10 entries. Returns -1 at the cap.
int32_t CFluidSystem::TakeSlot(CParticleGroup* group)
{
    for (size_t i = m_firstFree; i < m_slots.size(); ++i) {
        if (m_slots[i] == nullptr) {
            m_slots[i] = group;
            m_firstFree = i + 1;
            return static_cast<int32_t>(i);
        }
    }
    int32_t n = static_cast<int32_t>(m_slots.size());
    if (n >= PARTICLE_GROUP_SLOTS_CAP)
        return -1;
    int32_t grown = std::min((3 * n + 3) / 2, PARTICLE_GROUP_SLOTS_CAP);
    m_slots.resize(grown, nullptr);
    m_slots[n] = group;
    m_firstFree = static_cast<size_t>(n) + 1;
    return n;
}

void CFluidSystem::FreeSlot(CParticleGroup* group)
{
    // The table may already hold another group under this number, so the entry is cleared only if
    // it still points to this one. Setting the slot to -1 makes a second call harmless.
    if (group->slot >= 0 && group->slot < static_cast<int32_t>(m_slots.size()) && m_slots[group->slot] == group) {
        m_slots[group->slot] = nullptr;
        m_firstFree = std::min(m_firstFree, static_cast<size_t>(group->slot));
    }
    group->slot = -1;
}

// Deletes the group object but leaves its particles in the world without a group. The caller's
// pointer is dangling afterwards.
void CFluidSystem::ReleaseGroup(CParticleGroup* group)
{
    FreeSlot(group);
    for (int32_t i = group->first; i < group->last; ++i)
        groupOf[i] = nullptr;
    std::erase_if(m_groups, [group](const std::unique_ptr<CParticleGroup>& g) { return g.get() == group; });
}

// Links the particles from `first` up to `last`. `accept` decides which links are new: CreateGroup
// takes them all, JoinGroups those that cross from one group to the other.
template <typename Accept>
void CFluidSystem::MakePairsAndTriads(const b2Transform& frame, int32_t first, int32_t last, float strength,
                                         Accept accept)
{
    // Springs join particles closer than a diameter. Triads cover the fill
    // lattice (seen in the group's own frame) with two triangles per square:
    // (p, p + x, p + y) and (p + x, p + x + y, p + y).
    const float diameter = Diameter();
    const float stride = Stride();
    ParticleGrid grid;
    grid.Build(positions.data(), first, last, diameter);
    std::vector<int32_t> right(last - first, -1), down(last - first, -1), diagonal(last - first, -1);
    auto place = [&](int32_t from, int32_t to) {
        // Turned back into the group's frame, lattice neighbours lie along the axes again, however
        // the group is rotated. An offset of 0.8 by 0.1 strides counts as right, since each part
        // may be off by a quarter stride.
        b2Vec2 d = b2MulT(frame.q, positions[to] - positions[from]);
        bool x = std::fabs(d.x - stride) < 0.25f * stride, y = std::fabs(d.y - stride) < 0.25f * stride;
        bool x0 = std::fabs(d.x) < 0.25f * stride, y0 = std::fabs(d.y) < 0.25f * stride;
        if (x && y0)
            right[from - first] = to;
        else if (x0 && y)
            down[from - first] = to;
        else if (x && y)
            diagonal[from - first] = to;
    };
    grid.ForEachPair(positions.data(), diameter, [&](int32_t a, int32_t b, float d) {
        if (!accept(a, b))
            return;
        if (((flags[a] | flags[b]) & eParticle_Spring) != 0)
            pairs.push_back(ParticlePair{a, b, strength, d});
    });
    bool elastic = false;
    for (int32_t i = first; i < last && !elastic; ++i)
        elastic = (flags[i] & eParticle_Elastic) != 0;
    if (!elastic)
        return;
    // One and a half strides take in the diagonal neighbour at about 1.41 strides and leave out
    // the next lattice point at 2.
    grid.ForEachPair(positions.data(), 1.5f * stride, [&](int32_t a, int32_t b, float) {
        place(a, b);
        // A pair arrives in one order only, while `place` recognises just positive offsets, so
        // both directions are tried.
        place(b, a);
    });
    auto triad = [&](int32_t a, int32_t b, int32_t c) {
        if (a < 0 || b < 0 || c < 0 || ((flags[a] | flags[b] | flags[c]) & eParticle_Elastic) == 0)
            return;
        // One accepted edge is enough. When groups are joined, triangles wholly inside an old
        // group are refused, as they exist already, and those across the seam are made.
        if (!accept(a, b) && !accept(b, c) && !accept(a, c))
            return;
        b2Vec2 mid = (1.0f / 3.0f) * (positions[a] + positions[b] + positions[c]);
        triads.push_back(ParticleTriad{a, b, c, strength, positions[a] - mid, positions[b] - mid, positions[c] - mid});
    };
    for (int32_t a = first; a < last; ++a) {
        int32_t x = right[a - first], y = down[a - first], xy = diagonal[a - first];
        triad(a, x, y);
        triad(x, xy, y);
    }
}

// Fills the shape with particles on a lattice and returns the group, or null when no slot is left.
// A missing shape gives an empty group, and reaching the capacity leaves a partly filled one. New
// particles go at the end of the arrays, which makes the group's range contiguous.
CParticleGroup* CFluidSystem::CreateGroup(const ParticleGroupDef& d)
{
    auto owned = std::make_unique<CParticleGroup>();
    CParticleGroup* group = owned.get();
    group->slot = TakeSlot(group);
    if (group->slot < 0)
        return nullptr;
    group->groupFlags = d.groupFlags;
    group->strength = d.strength;
    group->userData = d.userData;
    group->destroyAutomatically = d.destroyAutomatically;
    group->transform.Set(d.position, d.angle);
    group->first = group->last = Count();
    m_groups.push_back(std::move(owned));

    b2CircleShape circle;
    b2PolygonShape polygon;
    const b2Shape* shape = Particle_GroupShape(d.shape, &circle, &polygon);
    const float stride = Stride();
    if (shape != nullptr && stride > 0.0f && std::isfinite(stride)) {
        b2Transform identity;
        identity.SetIdentity();
        b2AABB box;
        shape->ComputeAABB(&box, identity, 0);
        // Counted in double and before the loops, so a huge shape is turned down without walking
        // its lattice or overflowing an integer.
        double columns = std::floor((static_cast<double>(box.upperBound.x) - box.lowerBound.x) / stride) + 2.0;
        double rows = std::floor((static_cast<double>(box.upperBound.y) - box.lowerBound.y) / stride) + 2.0;
        if (columns * rows <= kMaxLatticePoints) {
            // Snaps the lattice to multiples of the stride from the group's origin: a lower edge
            // of -1.0 with stride 0.75 starts at -1.5. Points outside the shape are dropped by the
            // test below.
            float y0 = std::floor(box.lowerBound.y / stride) * stride;
            float x0 = std::floor(box.lowerBound.x / stride) * stride;
            for (int32_t row = 0; y0 + row * stride < box.upperBound.y; ++row) {
                for (int32_t col = 0; x0 + col * stride < box.upperBound.x; ++col) {
                    b2Vec2 local(x0 + col * stride, y0 + row * stride);
                    if (!shape->TestPoint(identity, local))
                        continue;
                    b2Vec2 p = b2Mul(group->transform, local);
                    // Velocity of a rigid body at p: the linear part plus the spin about the
                    // group's position.
                    b2Vec2 v = d.linearVelocity + b2Cross(d.angularVelocity, p - d.position);
                    // Leaves the current row; the capacity check after it ends the remaining rows.
                    if (CreateParticle(d.flags, p, v, d.colour, d.userData) < 0)
                        break;
                    groupOf.back() = group;
                }
                if (Count() >= Capacity())
                    break;
            }
        }
    }
    group->last = Count();
    MakePairsAndTriads(group->transform, group->first, group->last, group->strength,
                       [](int32_t, int32_t) { return true; });
    return group;
}

// `order[i]` is the old index of the particle that moves to place i, and each index must occur
// once. Springs and triads need the inverse mapping. Group ranges are not touched here;
// RecomputeRanges has to follow if they change.
void CFluidSystem::Permute(const std::vector<int32_t>& order)
{
    const int32_t n = Count();
    std::vector<int32_t> newIndex(n);
    for (int32_t i = 0; i < n; ++i)
        newIndex[order[i]] = i;
    auto apply = [&](auto& v) {
        auto copy = v;
        for (int32_t i = 0; i < n; ++i)
            v[i] = copy[order[i]];
    };
    apply(flags);
    apply(positions);
    apply(velocities);
    apply(colours);
    apply(userData);
    apply(groupOf);
    for (ParticlePair& p : pairs) {
        p.a = newIndex[p.a];
        p.b = newIndex[p.b];
    }
    for (ParticleTriad& t : triads) {
        t.a = newIndex[t.a];
        t.b = newIndex[t.b];
        t.c = newIndex[t.c];
    }
}

// Rebuilds the ranges from groupOf. The bounds are the lowest and highest member, so this is right
// only while members lie side by side. Empty groups are parked at the end of the arrays.
void CFluidSystem::RecomputeRanges()
{
    for (auto& g : m_groups) {
        g->first = std::numeric_limits<int32_t>::max();
        g->last = -1;
    }
    for (int32_t i = 0; i < Count(); ++i) {
        if (CParticleGroup* g = groupOf[i]) {
            g->first = std::min(g->first, i);
            g->last = std::max(g->last, i + 1);
        }
    }
    for (auto& g : m_groups)
        if (g->last < 0)
            g->first = g->last = Count();
}

// Moves the members of b into a and deletes b, so pointers to b are invalid afterwards. Springs
// and triads inside both groups survive through the renumbering in Permute.
void CFluidSystem::JoinGroups(CParticleGroup* a, CParticleGroup* b)
{
    if (a == nullptr || b == nullptr || a == b)
        return;
    // a's particles, then b's, at a's place; everything else in order.
    std::vector<int32_t> order;
    order.reserve(flags.size());
    for (int32_t i = 0; i < Count(); ++i) {
        if (groupOf[i] == b)
            continue;
        order.push_back(i);
        if (i == a->last - 1)
            for (int32_t j = b->first; j < b->last; ++j)
                order.push_back(j);
    }
    if (a->Count() == 0) {
        // An empty a takes b's particles where they are.
        order.resize(flags.size());
        for (int32_t i = 0; i < Count(); ++i)
            order[i] = i;
    }
    Permute(order);
    // Copied after the reordering and before the change of owner, so it tells for the new indices
    // which group a particle came from.
    std::vector<CParticleGroup*> before(groupOf);
    for (int32_t i = 0; i < Count(); ++i)
        if (groupOf[i] == b)
            groupOf[i] = a;
    RecomputeRanges();
    MakePairsAndTriads(a->transform, a->first, a->last, a->strength,
                       [&](int32_t i, int32_t j) { return before[i] != before[j]; });
    a->groupFlags |= b->groupFlags;
    b->first = b->last = 0;
    ReleaseGroup(b);
}

void CFluidSystem::DestroyGroupWithParticles(CParticleGroup* group)
{
    if (group == nullptr)
        return;
    std::vector<uint8_t> remove(flags.size(), 0);
    for (int32_t i = group->first; i < group->last; ++i)
        remove[i] = 1;
    // RemoveParticles shrinks this group's range to nothing, so ReleaseGroup finds no members left
    // to detach.
    RemoveParticles(remove);
    ReleaseGroup(group);
}

// Deferred destruction: the slot is free at once, so a lookup by number no longer finds the group,
// while the object and its particles stay until the next Step sweeps them.
void CFluidSystem::DestroyGroup(CParticleGroup* group)
{
    if (group == nullptr)
        return;
    for (int32_t i = group->first; i < group->last; ++i)
        DestroyParticle(i);
    FreeSlot(group);
    group->groupFlags |= eGroup_WillBeDestroyed;
}

void CFluidSystem::SweepGroups()
{
    // Collected first because destroying a group erases it from m_groups, which would upset the
    // loop over it.
    std::vector<CParticleGroup*> doomed;
    for (auto& g : m_groups) {
        bool emptyGone = g->Count() == 0 && g->destroyAutomatically && (g->groupFlags & eGroup_CanBeEmpty) == 0;
        if (emptyGone || (g->groupFlags & eGroup_WillBeDestroyed) != 0)
            doomed.push_back(g.get());
    }
    for (CParticleGroup* g : doomed)
        DestroyGroupWithParticles(g);
}

// Works in two passes, as spin and inertia are measured about the centre and mean velocity found
// in the first. Two unit masses at x = 1 and x = -1 moving at 1 up and down give angular momentum
// 2, inertia 2 and a spin of 1.
ParticleGroupStats CFluidSystem::GroupStats(const CParticleGroup& group) const
{
    ParticleGroupStats s;
    const float m = ParticleMass();
    for (int32_t i = group.first; i < group.last; ++i) {
        s.mass += m;
        s.centre += m * positions[i];
        s.linearVelocity += m * velocities[i];
    }
    if (s.mass > 0.0f) {
        s.centre *= 1.0f / s.mass;
        s.linearVelocity *= 1.0f / s.mass;
    }
    float angular = 0.0f;
    for (int32_t i = group.first; i < group.last; ++i) {
        b2Vec2 p = positions[i] - s.centre;
        b2Vec2 v = velocities[i] - s.linearVelocity;
        s.inertia += m * b2Dot(p, p);
        angular += m * b2Cross(p, v);
    }
    // Inertia is zero for an empty group, a single particle or members on one spot; the spin then
    // keeps its initial value instead of dividing by zero.
    if (s.inertia > 0.0f)
        s.angularVelocity = angular / s.inertia;
    return s;
}
