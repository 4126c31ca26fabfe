// Shapes the particle system works with: the hull of up to eight points,
// the shape of a pending group, and the distance from a particle to a
// fixture's child shape.
#pragma once

#include <box2d/box2d.h>

#include <vector>

#include "physics/fluid/fluid_types.h"

/// The convex hull of the first eight points (points closer than Box2D's
/// weld distance count once). False, with `out` untouched, when a point is
/// not finite or fewer than 3 distinct points enclose an area.
bool Particle_BuildHull(const std::vector<b2Vec2>& points, b2PolygonShape* out);

/// The shape of a group definition centred on the origin; null when it has
/// none (no shape, an invalid radius or size, a polygon without a hull).
const b2Shape* Particle_GroupShape(const ParticleGroupShape& shape, b2CircleShape* circle, b2PolygonShape* polygon);

/// Distance from `p` to a fixture's child shape (negative inside a polygon,
/// 0 inside a circle) and the unit normal pointing away from the shape.
/// False for shapes without a surface to meet (none here, but kept total).
bool Particle_FixtureDistance(const b2Fixture* fixture, int32_t child, b2Vec2 p, float* distance, b2Vec2* normal);
