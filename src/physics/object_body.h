// A body made from an object's physics settings: a temporary fixture built
// from the settings, bound to the instance and deleted again.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CInstanceBase;
class CPhysicsWorld;

struct PhysicsBodySettings {
    int32_t shape = 0;  ///< 0 circle (centre, then a point on the rim), 1 box, 2 polygon
    std::vector<std::pair<float, float>> points;  ///< pixels, in the object's order
    float density = 0, restitution = 0, friction = 0.2f;
    int32_t group = 0;
    bool sensor = false;
    float linearDamping = 0, angularDamping = 0;
    bool awake = true;
    bool kinematic = false;
    const char* objectName = "";
};

/// Gives the instance its body in `world` from the settings, scaled by the
/// instance's image scale; the bound-fixture id, or -1 when nothing was bound.
int32_t Physics_CreateObjectBody(CPhysicsWorld* world, CInstanceBase* instance, const PhysicsBodySettings& settings);
