// A body made from an object's physics settings through a temporary fixture.
#include "physics/object_body.h"

#include <cmath>
#include <string>

#include "physics/fixture.h"
#include "physics/physics_world.h"
#include "script/error_report.h"
#include "script/object_base.h"

// Turns an object's physics settings into a body by filling a temporary fixture, binding it to the
// instance and deleting it. A null world or instance ends the call before the fixture exists, so
// nothing needs releasing on that path. Shape sizes are multiplied by both the image scale and the
// world's scale, while the circle's bind offsets stay in pixels. Bad circle data is reported but
// doesn't stop the bind, so the id returned is whatever BindFixture makes of the fixture.
int32_t Physics_CreateObjectBody(CPhysicsWorld* world, CInstanceBase* instance, const PhysicsBodySettings& settings)
{
    if (world == nullptr || instance == nullptr)
        return -1;
    float s = world->scale;
    float xscale = instance->imageXScale, yscale = instance->imageYScale;
    CPhysicsFixture* fixture = PhysicsFixture_Create();
    float offsetX = 0, offsetY = 0;
    const auto& p = settings.points;
    if (settings.shape == 0) {
        if (p.size() < 2) {
            Error_Show((std::string("Corrupt shape data for ") + settings.objectName + "\n").c_str(), false);
        } else {
            // The radius is the second point's x alone: with points (16,16) and (8,0), image scale
            // 2 and world scale 0.1, the offset is (-32,-32) and the radius 1.6.
            float k = xscale;
            if (!(std::fabs(xscale - yscale) < 0.0001f)) {
                Error_Show((std::string("Image scale for physics object using circle collision should not vary across axes: ") +
                            settings.objectName + "\n")
                               .c_str(),
                           false);
                // Axes that differ by 0.0001 or more make the circle use its unscaled size, so the
                // instance still gets a shape.
                k = 1.0f;
            }
            offsetX = -p[0].first * k;
            offsetY = -p[0].second * k;
            fixture->SetCircleShape(p[1].first * s * k);
        }
    } else if (settings.shape == 1 || settings.shape == 2) {
        fixture->SetPolygonShape();
        // A mirrored image keeps the winding by taking the points backwards.
        bool reverse = xscale * yscale < 0.0f;
        // Scales of -1 and 1 give a negative product and reverse the order; -1 and -1 amount to a
        // half turn, which keeps the winding as it is.
        for (size_t i = 0; i < p.size(); ++i) {
            const auto& point = reverse ? p[p.size() - 1 - i] : p[i];
            fixture->AddPoint(point.first * s * xscale, point.second * s * yscale);
        }
    }
    fixture->def.density = settings.density < 0.0f ? 0.0f : settings.density;
    fixture->def.restitution = settings.restitution;
    fixture->def.friction = settings.friction;
    fixture->def.filter.groupIndex = static_cast<int16_t>(settings.group);
    fixture->def.isSensor = settings.sensor;
    fixture->linearDamping = settings.linearDamping;
    fixture->angularDamping = settings.angularDamping;
    fixture->awake = settings.awake;
    if (settings.kinematic)
        fixture->kinematic = true;
    int32_t id = world->BindFixture(fixture, instance, offsetX, offsetY);
    // The fixture goes only after the bind has read it; the bound id was saved first because it is
    // a different number from the fixture's own id.
    PhysicsFixture_Delete(fixture->id);
    return id;
}
