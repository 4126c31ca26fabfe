// The phy_* built-in variables: an instance's body in pixels, degrees and
// pixels per step, and the contact of the collision event being handled.
#include "physics/physics_variables.h"

#include <cmath>

#include "base/game_timing.h"
#include "physics/physics_hooks.h"
#include "physics/physics_object.h"
#include "physics/physics_world.h"
#include "script/builtin_variables.h"
#include "script/object_base.h"

namespace {

// Serves script reads and writes of the phy_* variables by turning each into a query on a Box2D
// body or a change to it. The table near the end pairs each name with a getter and, where writing
// is supported, a setter; Physics_BuiltinVariables hands it out. Getters look up the body, plus
// the current world where lengths are involved, and convert metres to pixels and radians to
// degrees. Accessors return false when the object, body or world they need is missing, and a
// getter then leaves its output unwritten.
b2Body* Body(CInstance* self)
{
    CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self));
    return object != nullptr ? object->body : nullptr;
}

// The body and the current room's world, for the variables that need both.
bool BodyAndWorld(CInstance* self, b2Body** body, CPhysicsWorld** world)
{
    *body = Body(self);
    *world = Physics_CurrentWorld();
    // Both outputs are written even when the result is false, so either may be null and callers
    // must test the result before using them.
    return *body != nullptr && *world != nullptr;
}

// Returning true lets a getter be a single && chain: a failed check on the left keeps the write
// from running and becomes the getter's result.
bool Real(RValue* out, double value)
{
    BuiltinVar_SetReal(out, value);
    return true;
}

// The arithmetic runs in double and is narrowed at the end. PHYSICS_PI is the float value of pi
// widened to double, so a body angle of float pi comes out as exactly 180.
float Degrees(float radians) { return static_cast<float>(radians * 180.0 / PHYSICS_PI); }
// Speeds per step divide by the steps a second with their fraction.
float StepsPerSecond() { return static_cast<float>(Game_StepRate()); }
float Value(RValue* value) { return static_cast<float>(BuiltinVar_ToDouble(value)); }

// A read of one number of the body alone.
template <double (*Read)(const b2Body*)>
bool GetBody(CInstance* self, int32_t, RValue* out)
{
    b2Body* body = Body(self);
    return body != nullptr && Real(out, Read(body));
}

// A read of one number that needs the world's scale.
template <double (*Read)(const b2Body*, const CPhysicsWorld*)>
bool GetScaled(CInstance* self, int32_t, RValue* out)
{
    // Left unset here because BodyAndWorld fills both before the && lets Read use them.
    b2Body* body;
    CPhysicsWorld* world;
    return BodyAndWorld(self, &body, &world) && Real(out, Read(body, world));
}

double Mass(const b2Body* b) { return b->GetMass(); }
double Inertia(const b2Body* b) { return b->GetInertia(); }
double Rotation(const b2Body* b) { return Degrees(b->GetAngle()); }
double AngularVelocity(const b2Body* b) { return Degrees(b->GetAngularVelocity()); }
double AngularDamping(const b2Body* b) { return b->GetAngularDamping(); }
double LinearDamping(const b2Body* b) { return b->GetLinearDamping(); }
// Flags are reported as the numbers 1 and 0. A static body gives 0 for both phy_dynamic and
// phy_kinematic.
double Dynamic(const b2Body* b) { return b->GetType() == b2_dynamicBody ? 1 : 0; }
double Kinematic(const b2Body* b) { return b->GetType() == b2_kinematicBody ? 1 : 0; }
double Bullet(const b2Body* b) { return b->IsBullet() ? 1 : 0; }
double Sleeping(const b2Body* b) { return b->IsAwake() ? 0 : 1; }
double FixedRotation(const b2Body* b) { return b->IsFixedRotation() ? 1 : 0; }
double Active(const b2Body* b) { return b->IsEnabled() ? 1 : 0; }

// The scale is metres per pixel, so reads divide by it: at a scale of 0.1, a body at 5 m reads as
// 50 pixels.
double PositionX(const b2Body* b, const CPhysicsWorld* w) { return b->GetPosition().x / w->scale; }
double PositionY(const b2Body* b, const CPhysicsWorld* w) { return b->GetPosition().y / w->scale; }
double VelocityX(const b2Body* b, const CPhysicsWorld* w) { return b->GetLinearVelocity().x / w->scale; }
double VelocityY(const b2Body* b, const CPhysicsWorld* w) { return b->GetLinearVelocity().y / w->scale; }
// Box2D keeps metres per second. At a scale of 0.1 and 60 steps a second, 3 m/s is 30 pixels a
// second, or 0.5 pixels per step.
float SpeedXf(const b2Body* b, const CPhysicsWorld* w) { return b->GetLinearVelocity().x / w->scale / StepsPerSecond(); }
float SpeedYf(const b2Body* b, const CPhysicsWorld* w) { return b->GetLinearVelocity().y / w->scale / StepsPerSecond(); }
double SpeedX(const b2Body* b, const CPhysicsWorld* w) { return SpeedXf(b, w); }
double SpeedY(const b2Body* b, const CPhysicsWorld* w) { return SpeedYf(b, w); }
double Speed(const b2Body* b, const CPhysicsWorld* w)
{
    // Built from the same per-step floats that phy_speed_x and phy_speed_y report, so 3 and 4
    // there give 5 here.
    float x = SpeedXf(b, w), y = SpeedYf(b, w);
    float sum = x * x + y * y;
    return std::sqrt(sum);
}
// This is the centre of mass in world coordinates, which differs from the origin given by
// phy_position_x when the mass is not centred on that origin.
double ComX(const b2Body* b, const CPhysicsWorld* w) { return b->GetWorldCenter().x / w->scale; }
double ComY(const b2Body* b, const CPhysicsWorld* w) { return b->GetWorldCenter().y / w->scale; }

// Reads the position that StorePreviousPositions saved before the last sub-steps, still in metres.
// A paused world saves nothing new, so the value then stays as it was.
bool PreviousX(CInstance* self, int32_t, RValue* out)
{
    CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self));
    CPhysicsWorld* world = Physics_CurrentWorld();
    return object != nullptr && world != nullptr && Real(out, object->previousX / world->scale);
}

bool PreviousY(CInstance* self, int32_t, RValue* out)
{
    CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self));
    CPhysicsWorld* world = Physics_CurrentWorld();
    return object != nullptr && world != nullptr && Real(out, object->previousY / world->scale);
}

bool CollisionPoints(CInstance* self, int32_t, RValue* out)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    return world != nullptr && Real(out, world->GetCollisionPointCount(Instance_IfInstance(self)));
}

// Normal picks the contact's normal over its point, and Axis picks x (0) or y. The script's array
// index selects the entry; when the world finds none, the read fails. Values go out as the world
// gives them, with no scaling here.
template <bool Normal, int Axis>
bool CollisionValue(CInstance* self, int32_t index, RValue* out)
{
    CPhysicsWorld* world = Physics_CurrentWorld();
    float x = 0, y = 0;
    if (world == nullptr)
        return false;
    bool found = Normal ? world->GetCollisionNormal(Instance_IfInstance(self), index, &x, &y)
                        : world->GetCollisionPoint(Instance_IfInstance(self), index, &x, &y);
    return found && Real(out, Axis == 0 ? x : y);
}

// Setters use this instead of Body because they need the object too. A non-null result guarantees
// a body, so they dereference o->body without another test.
CPhysicsObject* Object(CInstance* self)
{
    CPhysicsObject* object = Physics_ObjectOf(Instance_IfInstance(self));
    return object != nullptr && object->body != nullptr ? object : nullptr;
}

bool SetRotation(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* o = Object(self);
    // The comma operator runs the call and then yields true; the && skips it for a null object.
    // The script's number is passed on without conversion here.
    return o != nullptr && (o->SetRotation(Value(value)), true);
}

bool SetAngularVelocity(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* o = Object(self);
    return o != nullptr && (o->SetAngularVelocity(Value(value)), true);
}

// Setters that need the world: position, velocity (per second or per step).
template <int Axis, int Kind>
bool SetScaled(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* o = Object(self);
    CPhysicsWorld* w = Physics_CurrentWorld();
    if (o == nullptr || w == nullptr)
        return false;
    // Inverse of the getters: for Kind 2, a value of 0.5 at a scale of 0.1 and 60 steps a second
    // becomes 0.05, then 3 m/s.
    float v = Value(value) * w->scale;
    if (Kind == 2)
        v = v * StepsPerSecond();
    // Kind 0 is position, 1 velocity per second and 2 velocity per step. The object's setters take
    // both coordinates, so the axis not being written is read back from the body and passed
    // through unchanged.
    if (Kind == 0) {
        b2Vec2 p = o->body->GetPosition();
        o->SetPosition(Axis == 0 ? v : p.x, Axis == 0 ? p.y : v);
    } else {
        b2Vec2 lv = o->body->GetLinearVelocity();
        o->SetLinearVelocity(Axis == 0 ? v : lv.x, Axis == 0 ? lv.y : v);
    }
    return true;
}

// The Box2D setter is a template argument, so each instantiation is a plain function that fits the
// table. The value goes straight to the body, without scaling.
template <void (b2Body::*Set)(float)>
bool SetBodyReal(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* o = Object(self);
    return o != nullptr && ((o->body->*Set)(Value(value)), true);
}

template <void (b2Body::*Set)(bool)>
bool SetBodyFlag(CInstance* self, int32_t, RValue* value)
{
    CPhysicsObject* o = Object(self);
    // Script numbers count as true only above 0.5, so 0.5 itself and negative values clear the
    // flag.
    return o != nullptr && ((o->body->*Set)(BuiltinVar_ToDouble(value) > 0.5), true);
}

// Each row holds the name, the getter and the setter, with nullptr where there is no setter.
// SetScaled's arguments are axis, then kind, and must match the getter beside them, or a value
// written would not read back in the same unit.
const BuiltinAccessor kPhysicsVariables[] = {
    {"phy_rotation", GetBody<Rotation>, SetRotation},
    {"phy_position_x", GetScaled<PositionX>, SetScaled<0, 0>},
    {"phy_position_y", GetScaled<PositionY>, SetScaled<1, 0>},
    {"phy_angular_velocity", GetBody<AngularVelocity>, SetAngularVelocity},
    {"phy_linear_velocity_x", GetScaled<VelocityX>, SetScaled<0, 1>},
    {"phy_linear_velocity_y", GetScaled<VelocityY>, SetScaled<1, 1>},
    {"phy_speed_x", GetScaled<SpeedX>, SetScaled<0, 2>},
    {"phy_speed_y", GetScaled<SpeedY>, SetScaled<1, 2>},
    {"phy_angular_damping", GetBody<AngularDamping>, SetBodyReal<&b2Body::SetAngularDamping>},
    {"phy_linear_damping", GetBody<LinearDamping>, SetBodyReal<&b2Body::SetLinearDamping>},
    {"phy_bullet", GetBody<Bullet>, SetBodyFlag<&b2Body::SetBullet>},
    {"phy_fixed_rotation", GetBody<FixedRotation>, SetBodyFlag<&b2Body::SetFixedRotation>},
    {"phy_active", GetBody<Active>, SetBodyFlag<&b2Body::SetEnabled>},
    {"phy_mass", GetBody<Mass>, nullptr},
    {"phy_inertia", GetBody<Inertia>, nullptr},
    {"phy_com_x", GetScaled<ComX>, nullptr},
    {"phy_com_y", GetScaled<ComY>, nullptr},
    {"phy_speed", GetScaled<Speed>, nullptr},
    {"phy_dynamic", GetBody<Dynamic>, nullptr},
    {"phy_kinematic", GetBody<Kinematic>, nullptr},
    {"phy_sleeping", GetBody<Sleeping>, nullptr},
    {"phy_position_xprevious", PreviousX, nullptr},
    {"phy_position_yprevious", PreviousY, nullptr},
    {"phy_collision_points", CollisionPoints, nullptr},
    {"phy_collision_x", CollisionValue<false, 0>, nullptr},
    {"phy_collision_y", CollisionValue<false, 1>, nullptr},
    {"phy_col_normal_x", CollisionValue<true, 0>, nullptr},
    {"phy_col_normal_y", CollisionValue<true, 1>, nullptr},
};

}  // namespace

// The span views the static table, so it stays valid for the whole run and the caller owns
// nothing.
std::span<const BuiltinAccessor> Physics_BuiltinVariables() { return kPhysicsVariables; }
