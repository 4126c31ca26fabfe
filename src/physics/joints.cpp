// Joint records over Box2D joints: ids, selector values and the creators of every kind.
#include "physics/joints.h"

#include <cfloat>
#include <map>
#include <memory>
#include <vector>

#include "physics/physics_hooks.h"
#include "physics/physics_world.h"

namespace {

// Owns the joint records of every physics world in one map, keyed by id. Pointers handed out to a
// record stay valid until that id is erased, because the map holds each one through a unique_ptr
// and inserting others does not move it.
std::map<int32_t, std::unique_ptr<CPhysicsJoint>> s_joints;
// Raised before use, so the first id is 1. Deleting a joint does not give its id back, so an old
// id finds nothing instead of a newer joint.
int32_t s_lastId = 0;

void WakeBodies(b2Joint* joint)
{
    joint->GetBodyA()->SetAwake(true);
    joint->GetBodyB()->SetAwake(true);
}

// Box2D does not wake bodies when a joint is created between them, so the creators call this
// first. Otherwise two sleeping bodies would ignore the new joint until something else woke them.
void WakeBodies(b2Body* a, b2Body* b)
{
    a->SetAwake(true);
    b->SetAwake(true);
}

// Angle limits and the weld reference angle come in as degrees, while Box2D works in radians.
float Radians(float degrees) { return static_cast<float>(degrees * PHYSICS_PI / 180.0); }
float Degrees(float radians) { return static_cast<float>(radians * 180.0 / PHYSICS_PI); }

// Keeps a distance joint rigid at its length, or springy around it when it
// has a frequency (Box2D 2.4 springs only between a minimum and a maximum).
void SetDistanceLength(b2DistanceJoint* j, float length, bool spring)
{
    // The spring's rest length, used when stiffness is above zero. The minimum and maximum set
    // below decide whether the joint may leave it.
    j->SetLength(length);
    if (spring) {
        j->SetMinLength(0.0f);
        j->SetMaxLength(FLT_MAX);
    } else if (length > j->GetMaxLength()) {
        // Box2D clamps a new minimum to the current maximum and a new maximum to the current
        // minimum, so the bound that makes room must move first. Going from 2 to 5, setting the
        // minimum first would leave it at 2, so the maximum is raised before it.
        j->SetMaxLength(length);
        j->SetMinLength(length);
    } else {
        // The shrinking case needs the other order. Going from 2 to 1, a maximum set first would
        // be held at the old minimum of 2. This branch also turns a spring rigid again, since its
        // maximum of FLT_MAX is above the length.
        j->SetMinLength(length);
        j->SetMaxLength(length);
    }
}

// Common end of every creator but the gear one. Frequency and damping ratio are kept on the record
// and turned into Box2D stiffness by ApplySpring, which needs the finished joint because it reads
// the bodies from it.
int32_t Make(CPhysicsWorld* w, const b2JointDef& def, PhysicsJointKind kind, float frequency = 0, float damping = 0)
{
    CPhysicsJoint* record = PhysicsJoint_Create(w, def, kind);
    record->frequency = frequency;
    record->dampingRatio = damping;
    record->ApplySpring();
    return record->id;
}

}  // namespace

// Makes the Box2D joint and the record that tracks it together. The definition is only read during
// the call, so the creators can build it on the stack. The map keeps ownership; the returned
// pointer is for filling in further fields.
CPhysicsJoint* PhysicsJoint_Create(CPhysicsWorld* world, const b2JointDef& def, PhysicsJointKind kind)
{
    auto record = std::make_unique<CPhysicsJoint>();
    record->world = world;
    record->joint = world->World()->CreateJoint(&def);
    record->kind = kind;
    record->id = ++s_lastId;
    CPhysicsJoint* raw = record.get();
    s_joints[raw->id] = std::move(record);
    return raw;
}

CPhysicsJoint* PhysicsJoint_Find(int32_t id)
{
    auto it = s_joints.find(id);
    return it != s_joints.end() ? it->second.get() : nullptr;
}

// A linear search over the joints of all worlds, returning null for a joint that has no record.
CPhysicsJoint* PhysicsJoint_FindByB2Joint(const b2Joint* joint)
{
    for (auto& [id, record] : s_joints)
        if (record->joint == joint)
            return record.get();
    return nullptr;
}

// Returns false for an unknown id, which lets callers pass ids that an earlier deletion already
// took along. The world used is the one stored in the record, not the argument.
bool PhysicsJoint_Delete(CPhysicsWorld* world, int32_t id)
{
    auto it = s_joints.find(id);
    if (it == s_joints.end())
        return false;
    // A gear joint keeps pointers to the joints it couples: it goes first.
    std::vector<int32_t> gears;
    // Ids are gathered first because the recursive calls erase from the map this loop walks. The
    // recursion goes one level deep: gears couple only revolute and prismatic joints, so no gear
    // depends on another gear.
    for (auto& [gid, record] : s_joints)
        if (record->kind == PhysicsJointKind::Gear && (record->gearJoint1 == id || record->gearJoint2 == id))
            gears.push_back(gid);
    for (int32_t gid : gears)
        PhysicsJoint_Delete(world, gid);
    it = s_joints.find(id);
    // The record leaves the map before the Box2D joint is destroyed, so the id can no longer be
    // found from then on. The local pointer keeps the record alive until the function returns.
    std::unique_ptr<CPhysicsJoint> record = std::move(it->second);
    s_joints.erase(it);
    // A joint always lives in the world that made it.
    record->world->World()->DestroyJoint(record->joint);
    (void)world;
    return true;
}

void CPhysicsWorld::DeleteJoint(int32_t id) { PhysicsJoint_Delete(this, id); }

void CPhysicsWorld::DeleteAllJoints()
{
    // The ids are copied because deleting changes the map. Some may be gone when their turn comes:
    // with joints 1 and 2 coupled by gear 3, deleting 1 removes 3 first, and the later call for 3
    // just returns false.
    std::vector<int32_t> ids;
    for (auto& [id, record] : s_joints)
        if (record->world == this)
            ids.push_back(id);
    for (int32_t id : ids)
        PhysicsJoint_Delete(this, id);
}

void CPhysicsWorld::DeleteBodyJoints(b2Body* body)
{
    // Destroying a joint unlinks its edge from the body's list, so the list is read to its end
    // before anything is deleted.
    std::vector<int32_t> ids;
    for (b2JointEdge* e = body->GetJointList(); e != nullptr; e = e->next)
        if (CPhysicsJoint* record = PhysicsJoint_FindByB2Joint(e->joint))
            ids.push_back(record->id);
    // Gear joints that couple a joint of this body without being attached
    // to the body itself go with that joint (PhysicsJoint_Delete).
    for (int32_t id : ids)
        PhysicsJoint_Delete(this, id);
}

// Turns the record's frequency and damping ratio into the stiffness and damping Box2D 2.4 takes.
// The result depends on the masses of the two bodies at the time of the call, and later mass
// changes do not update it. Kinds without a spring are left alone.
void CPhysicsJoint::ApplySpring()
{
    float stiffness = 0, damping = 0;
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    switch (kind) {
    case PhysicsJointKind::Distance: {
        auto* j = static_cast<b2DistanceJoint*>(joint);
        // With a frequency of 0 both values stay 0. For two 2 kg bodies the reduced mass is 1 kg,
        // so 1 Hz with a ratio of 0.5 gives a stiffness of about 39.5 and a damping of about 6.28.
        if (frequency > 0.0f)
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        // Passes the current length back in so that only the bounds change: a frequency above 0
        // opens them, and 0 closes them on the length.
        SetDistanceLength(j, j->GetLength(), frequency > 0.0f);
        j->SetStiffness(stiffness);
        j->SetDamping(damping);
        break;
    }
    case PhysicsJointKind::Wheel:
        if (frequency > 0.0f)
            b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WheelJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WheelJoint*>(joint)->SetDamping(damping);
        break;
    case PhysicsJointKind::Weld:
        // A weld springs in rotation, so its stiffness comes from the bodies' rotational inertia
        // instead of their masses.
        if (frequency > 0.0f)
            b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        static_cast<b2WeldJoint*>(joint)->SetStiffness(stiffness);
        static_cast<b2WeldJoint*>(joint)->SetDamping(damping);
        break;
    default:
        break;
    }
}

// Reads one quantity chosen by selector. A selector the joint's kind does not have, or an unknown
// one, gives 0, so 0 can also mean "not applicable".
float CPhysicsJoint::GetValue(int32_t selector) const
{
    CPhysicsWorld* current = Physics_CurrentWorld();
    // Lengths and reactions are converted with the current world's settings, falling back to the
    // joint's own world when none is current. Motor torque and force use the joint's own world.
    const CPhysicsWorld* room = current != nullptr ? current : world;
    float inverse = 1.0f / room->scale;
    float roomStep = 1.0f / static_cast<float>(room->updateSpeed);
    float ownStep = 1.0f / static_cast<float>(world->updateSpeed);
    // Each pointer is null unless the kind matches, which makes the static_cast valid and lets the
    // cases below test the pointer alone.
    auto* revolute = kind == PhysicsJointKind::Revolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == PhysicsJointKind::Prismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == PhysicsJointKind::Wheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    // Ropes are Box2D distance joints too, so this pointer is set for both kinds. The cases that
    // use it must test the kind to tell them apart.
    auto* distance = kind == PhysicsJointKind::Distance || kind == PhysicsJointKind::Rope
                         ? static_cast<b2DistanceJoint*>(joint)
                         : nullptr;
    switch (selector) {
    case 0: return joint->GetAnchorA().x * inverse;
    case 1: return joint->GetAnchorA().y * inverse;
    case 2: return joint->GetAnchorB().x * inverse;
    case 3: return joint->GetAnchorB().y * inverse;
    case 4: return joint->GetReactionForce(roomStep).x;
    case 5: return joint->GetReactionForce(roomStep).y;
    case 6: return joint->GetReactionTorque(roomStep);
    case 7:
        if (revolute) return revolute->GetMotorSpeed();
        if (prismatic) return prismatic->GetMotorSpeed();
        if (wheel) return wheel->GetMotorSpeed();
        return 0;
    case 8:
        // This angle is in radians, while the limits under selectors 19 and 20 are returned in
        // degrees.
        if (revolute) return revolute->GetJointAngle();
        if (kind == PhysicsJointKind::Weld) return static_cast<b2WeldJoint*>(joint)->GetReferenceAngle();
        return 0;
    case 9:
        if (revolute) return revolute->GetMotorTorque(ownStep);
        if (wheel) return wheel->GetMotorTorque(ownStep);
        return 0;
    case 10:
        if (revolute) return revolute->GetMaxMotorTorque();
        if (wheel) return wheel->GetMaxMotorTorque();
        return 0;
    case 11:
        if (prismatic) return prismatic->GetJointTranslation() * inverse;
        if (wheel) return wheel->GetJointTranslation() * inverse;
        return 0;
    case 12:
        if (prismatic) return prismatic->GetJointSpeed();
        if (wheel) return wheel->GetJointLinearSpeed();
        return 0;
    case 13: return prismatic ? prismatic->GetMotorForce(ownStep) : 0;
    case 14: return prismatic ? prismatic->GetMaxMotorForce() : 0;
    case 15:
        if (kind == PhysicsJointKind::Distance) return distance->GetLength() * inverse;
        if (kind == PhysicsJointKind::Pulley) return static_cast<b2PulleyJoint*>(joint)->GetLengthA() * inverse;
        return 0;
    case 16: return kind == PhysicsJointKind::Pulley ? static_cast<b2PulleyJoint*>(joint)->GetLengthB() * inverse : 0;
    case 17:
    case 18:
        // Answered from the record, because the Box2D joint holds only the derived stiffness and
        // damping.
        if (kind == PhysicsJointKind::Distance || wheel || kind == PhysicsJointKind::Weld)
            return selector == 17 ? dampingRatio : frequency;
        return 0;
    case 19: return revolute ? Degrees(revolute->GetLowerLimit()) : 0;
    case 20: return revolute ? Degrees(revolute->GetUpperLimit()) : 0;
    case 21: return revolute ? (revolute->IsLimitEnabled() ? 1.0f : 0.0f) : 0;
    case 22: return kind == PhysicsJointKind::Rope ? distance->GetMaxLength() * inverse : 0;
    case 23: return kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint)->GetMaxTorque() : 0;
    case 24: return kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint)->GetMaxForce() : 0;
    default: return 0;
    }
}

// Writes the selectors that can be changed; the others, such as anchors and reactions, are ignored
// without an error, as is a selector that does not fit the kind.
void CPhysicsJoint::SetValue(int32_t selector, float value)
{
    auto* revolute = kind == PhysicsJointKind::Revolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* prismatic = kind == PhysicsJointKind::Prismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* wheel = kind == PhysicsJointKind::Wheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    switch (selector) {
    case 7:
        if (revolute || prismatic || wheel)
            WakeBodies(joint);
        if (revolute) revolute->SetMotorSpeed(value);
        if (prismatic) prismatic->SetMotorSpeed(value);
        if (wheel) wheel->SetMotorSpeed(value);
        break;
    case 10:
        if (revolute) revolute->SetMaxMotorTorque(value);
        if (wheel) wheel->SetMaxMotorTorque(value);
        break;
    case 14:
        if (prismatic) prismatic->SetMaxMotorForce(value);
        break;
    case 15:
        if (kind == PhysicsJointKind::Distance)
            SetDistanceLength(static_cast<b2DistanceJoint*>(joint), value, frequency > 0.0f);
        break;
    case 17:
    case 18:
        if (kind == PhysicsJointKind::Distance || wheel || kind == PhysicsJointKind::Weld) {
            (selector == 17 ? dampingRatio : frequency) = value;
            // Both Box2D values are recomputed, since damping depends on frequency as well as
            // ratio. A ratio set while the frequency is 0 is stored and takes effect once a
            // frequency is set.
            ApplySpring();
        }
        break;
    case 19:
        // Box2D stops on a lower limit above the upper one: the pair is kept ordered.
        if (revolute) {
            float lower = Radians(value), upper = revolute->GetUpperLimit();
            // Crossing the other limit swaps the two roles. With an upper limit of 30 degrees,
            // setting the lower to 45 gives the range 30 to 45, and selector 19 then reads 30.
            revolute->SetLimits(b2Min(lower, upper), b2Max(lower, upper));
        }
        break;
    case 20:
        if (revolute) {
            float lower = revolute->GetLowerLimit(), upper = Radians(value);
            revolute->SetLimits(b2Min(lower, upper), b2Max(lower, upper));
        }
        break;
    case 21:
        if (revolute) revolute->EnableLimit(value > 0.5f);
        break;
    case 22:
        if (kind == PhysicsJointKind::Rope) {
            auto* j = static_cast<b2DistanceJoint*>(joint);
            j->SetMaxLength(value);
            // Reads the maximum back because Box2D may have raised it to the minimum length, so
            // the rest length matches the value really in force.
            j->SetLength(j->GetMaxLength());
        }
        break;
    case 23:
        // Box2D stops on a negative limit, so a negative value is dropped and the old one stays.
        // The creator raises it to 0 instead.
        if (kind == PhysicsJointKind::Friction && value >= 0.0f) static_cast<b2FrictionJoint*>(joint)->SetMaxTorque(value);
        break;
    case 24:
        if (kind == PhysicsJointKind::Friction && value >= 0.0f) static_cast<b2FrictionJoint*>(joint)->SetMaxForce(value);
        break;
    default:
        break;
    }
}

void CPhysicsJoint::EnableMotor(bool on)
{
    // Both bodies are woken before the switch is changed, so a resting pair responds to the motor
    // at once. Kinds without a motor ignore the call.
    switch (kind) {
    case PhysicsJointKind::Revolute:
        WakeBodies(joint);
        static_cast<b2RevoluteJoint*>(joint)->EnableMotor(on);
        break;
    case PhysicsJointKind::Prismatic:
        WakeBodies(joint);
        static_cast<b2PrismaticJoint*>(joint)->EnableMotor(on);
        break;
    case PhysicsJointKind::Wheel:
        WakeBodies(joint);
        static_cast<b2WheelJoint*>(joint)->EnableMotor(on);
        break;
    default:
        break;
    }
}

// ---- Creators ----------------------------------------------------------------------

int32_t PhysicsJoint_CreateDistance(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors p, bool collide)
{
    WakeBodies(a, b);
    b2DistanceJointDef def;
    // Initialize takes world points in metres and makes their present distance the joint's length.
    // No frequency is passed on, so the joint starts rigid and becomes springy only through
    // SetValue.
    def.Initialize(a, b, b2Vec2(p.x1 * w->scale, p.y1 * w->scale), b2Vec2(p.x2 * w->scale, p.y2 * w->scale));
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Distance);
}

int32_t PhysicsJoint_CreateRope(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors p, float maxLength, bool collide)
{
    // A rope: a distance joint without a spring that only stops the bodies
    // from moving further apart than its maximum length.
    WakeBodies(a, b);
    b2DistanceJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    b2Vec2 anchorA(p.x1 * w->scale, p.y1 * w->scale), anchorB(p.x2 * w->scale, p.y2 * w->scale);
    // Undoes the body's position and rotation to get an anchor in its own frame. For a body at (2,
    // 0) turned 90 degrees, the world point (2, 1) becomes (1, 0).
    def.localAnchorA = b2MulT(b2Rot(a->GetAngle()), anchorA - a->GetPosition());
    def.localAnchorB = b2MulT(b2Rot(b->GetAngle()), anchorB - b->GetPosition());
    def.maxLength = maxLength * w->scale;
    def.minLength = 0.0f;
    // The length comes from the argument, not from the present distance between the anchors. With
    // zero stiffness and a minimum below the maximum, only the maximum acts on the bodies.
    def.length = def.maxLength;
    def.stiffness = 0.0f;
    def.damping = 0.0f;
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Rope);
}

int32_t PhysicsJoint_CreateRevolute(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float lower, float upper,
                                    bool limit, float maxTorque, float speed, bool motor, bool collide)
{
    WakeBodies(a, b);
    b2RevoluteJointDef def;
    // Also records the bodies' present relative angle as the joint's zero, so the limits below are
    // measured from the pose at creation.
    def.Initialize(a, b, b2Vec2(x * w->scale, y * w->scale));
    // Box2D stops on a lower limit above the upper one.
    float lo = Radians(lower), hi = Radians(upper);
    def.lowerAngle = b2Min(lo, hi);
    def.upperAngle = b2Max(lo, hi);
    def.enableLimit = limit;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Revolute);
}

int32_t PhysicsJoint_CreatePrismatic(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float ax, float ay,
                                     float lower, float upper, bool limit, float maxForce, float speed, bool motor,
                                     bool collide)
{
    WakeBodies(a, b);
    b2PrismaticJointDef def;
    b2Vec2 axis(ax, ay);
    // Box2D normalises the axis and stops on a zero one.
    if (axis.LengthSquared() <= b2_epsilon * b2_epsilon)
        axis.Set(1.0f, 0.0f);
    def.Initialize(a, b, b2Vec2(x * w->scale, y * w->scale), axis);
    // Scaled before ordering, so limits of 50 and -50 at a scale of 0.1 become -5 to 5 metres.
    // Force and speed are passed on unscaled.
    float lo = lower * w->scale, hi = upper * w->scale;
    def.lowerTranslation = b2Min(lo, hi);
    def.upperTranslation = b2Max(lo, hi);
    def.enableLimit = limit;
    def.maxMotorForce = maxForce;
    def.motorSpeed = speed;
    def.enableMotor = motor;
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Prismatic);
}

int32_t PhysicsJoint_CreatePulley(CPhysicsWorld* w, b2Body* a, b2Body* b, JointAnchors ground, JointAnchors local,
                                  float ratio, bool collide)
{
    WakeBodies(a, b);
    b2PulleyJointDef def;
    b2Vec2 groundA(ground.x1 * w->scale, ground.y1 * w->scale), groundB(ground.x2 * w->scale, ground.y2 * w->scale);
    // Ground anchors are world points, but these are given in each body's own frame. Initialize
    // expects world points, so each goes through its body's transform, without the scale factor.
    b2Vec2 anchorA = b2Mul(a->GetTransform(), b2Vec2(local.x1, local.y1));
    b2Vec2 anchorB = b2Mul(b->GetTransform(), b2Vec2(local.x2, local.y2));
    // Box2D stops on a ratio that is not positive.
    def.Initialize(a, b, groundA, groundB, anchorA, anchorB, ratio > b2_epsilon ? ratio : 1.0f);
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Pulley);
}

int32_t PhysicsJoint_CreateWheel(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float ax, float ay,
                                 bool motor, float maxTorque, float speed, float frequency, float damping, bool collide)
{
    WakeBodies(a, b);
    b2WheelJointDef def;
    b2Vec2 axis(ax, ay);
    // A direction too short to normalise is replaced by the y axis here, where the prismatic
    // creator uses the x axis.
    if (axis.LengthSquared() <= b2_epsilon * b2_epsilon)
        axis.Set(0.0f, 1.0f);
    def.Initialize(a, b, b2Vec2(x * w->scale, y * w->scale), axis);
    def.enableMotor = motor;
    def.maxMotorTorque = maxTorque;
    def.motorSpeed = speed;
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Wheel, frequency, damping);
}

int32_t PhysicsJoint_CreateGear(CPhysicsWorld* w, b2Body* a, b2Body* b, CPhysicsJoint* j1, CPhysicsJoint* j2,
                                float ratio)
{
    // Box2D gear joints couple exactly two revolute or prismatic joints, and
    // Box2D stops on anything else.
    auto fits = [](const CPhysicsJoint* j) {
        return j->kind == PhysicsJointKind::Revolute || j->kind == PhysicsJointKind::Prismatic;
    };
    // Both records must be non-null, as they are read at once. A refusal returns -1 before any
    // body is woken or joint made. Joints of another world are refused because the gear would keep
    // pointers into a world it does not belong to.
    if (!fits(j1) || !fits(j2) || j1 == j2 || j1->world != w || j2->world != w)
        return -1;
    WakeBodies(a, b);
    b2GearJointDef def;
    def.bodyA = a;
    def.bodyB = b;
    def.joint1 = j1->joint;
    def.joint2 = j2->joint;
    def.ratio = ratio;
    def.collideConnected = false;
    // Bypasses Make because the record is needed to store the two coupled ids. PhysicsJoint_Delete
    // looks for them, and without them the gear would outlive a joint it points to.
    CPhysicsJoint* record = PhysicsJoint_Create(w, def, PhysicsJointKind::Gear);
    record->gearJoint1 = j1->id;
    record->gearJoint2 = j2->id;
    return record->id;
}

int32_t PhysicsJoint_CreateWeld(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float referenceDegrees,
                                float frequency, float damping, bool collide)
{
    WakeBodies(a, b);
    b2WeldJointDef def;
    def.Initialize(a, b, b2Vec2(x * w->scale, y * w->scale));
    // Must follow Initialize, which sets the reference angle from the present pose. The sign is
    // flipped: 90 degrees is stored as about -1.571 radians.
    def.referenceAngle = -Radians(referenceDegrees);
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Weld, frequency, damping);
}

int32_t PhysicsJoint_CreateFriction(CPhysicsWorld* w, b2Body* a, b2Body* b, float x, float y, float maxForce,
                                    float maxTorque, bool collide)
{
    WakeBodies(a, b);
    b2FrictionJointDef def;
    def.Initialize(a, b, b2Vec2(x * w->scale, y * w->scale));
    // Box2D stops on negative limits.
    def.maxForce = b2Max(maxForce, 0.0f);
    // A torque limit of 0 is valid and leaves rotation free of friction.
    def.maxTorque = b2Max(maxTorque, 0.0f);
    def.collideConnected = collide;
    return Make(w, def, PhysicsJointKind::Friction);
}
