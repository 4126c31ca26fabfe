// Joints: selector round trips for every kind, the rope built from a
// distance joint, springs through Box2D's stiffness helper, and the inputs
// Box2D would stop on (gear joints over the wrong kinds or deleted joints).
#include <cmath>

#include "physics/joints.h"
#include "physics_test_support.h"

using physics_test::Scene;

namespace {

// Two boxes 100 pixels apart, which is 10 m at the scene's scale of 0.1. Each is 1 m by 1 m at
// density 1, so 1 kg. The scene is declared first because the constructor builds both instances
// through it.
struct Pair {
    Scene scene{0.1f, 30};
    CInstanceBase* a;
    CInstanceBase* b;
    b2Body* ba;
    b2Body* bb;
    Pair()
    {
        a = scene.Add(0, 100, 100);
        b = scene.Add(1, 200, 100);
        scene.world->BindFixture(scene.Box(5, 5, 1), a, 0, 0);
        scene.world->BindFixture(scene.Box(5, 5, 1), b, 0, 0);
        ba = Physics_ObjectOf(a)->body;
        bb = Physics_ObjectOf(b)->body;
    }
    CPhysicsWorld* w() { return scene.world; }
};

// One case of the table: make builds a joint on a fresh Pair and returns its id, then the selector
// is written, unless the case is read only, and read back.
struct Trip {
    const char* name;
    int32_t (*make)(Pair&);
    int32_t selector;
    float write;   // value written (NAN: read only)
    float expect;  // value read back
};

int32_t Distance(Pair& p) { return PhysicsJoint_CreateDistance(p.w(), p.ba, p.bb, {100, 100, 200, 100}, false); }
int32_t Rope(Pair& p) { return PhysicsJoint_CreateRope(p.w(), p.ba, p.bb, {100, 100, 200, 100}, 150, false); }
int32_t Revolute(Pair& p)
{
    return PhysicsJoint_CreateRevolute(p.w(), p.ba, p.bb, 150, 100, -45, 45, true, 10, 2, true, false);
}
int32_t Prismatic(Pair& p)
{
    return PhysicsJoint_CreatePrismatic(p.w(), p.ba, p.bb, 150, 100, 1, 0, -10, 10, true, 5, 1, false, false);
}
int32_t Pulley(Pair& p) { return PhysicsJoint_CreatePulley(p.w(), p.ba, p.bb, {100, 50, 200, 50}, {0, 0, 0, 0}, 1, false); }
int32_t Wheel(Pair& p) { return PhysicsJoint_CreateWheel(p.w(), p.ba, p.bb, 150, 100, 0, 1, true, 7, 3, 2, 0.5f, false); }
int32_t Weld(Pair& p) { return PhysicsJoint_CreateWeld(p.w(), p.ba, p.bb, 150, 100, 90, 4, 0.3f, false); }
int32_t Friction(Pair& p) { return PhysicsJoint_CreateFriction(p.w(), p.ba, p.bb, 150, 100, 6, 8, false); }

class JointSelectors : public ::testing::TestWithParam<Trip> {};

TEST_P(JointSelectors, ReadBackWhatWasSetOrMade)
{
    const Trip& t = GetParam();
    Pair p;
    CPhysicsJoint* joint = PhysicsJoint_Find(t.make(p));
    ASSERT_NE(joint, nullptr);
    // NAN is unequal even to itself, so comparing with kNone would not pick out the read-only
    // cases.
    if (!std::isnan(t.write))
        joint->SetValue(t.selector, t.write);
    // No step runs before this read, so the revolute angle and the prismatic translation are still
    // 0.
    EXPECT_NEAR(joint->GetValue(t.selector), t.expect, 1e-3f) << t.name;
}

const float kNone = NAN;
// Lengths are written in metres but read in pixels: 2 m at scale 0.1 comes back as 20. Revolute
// limits are degrees both ways, while the weld's 90 degrees reads back as minus pi/2 radians. A
// selector the joint kind does not have reads 0, even after a write. The names become test names,
// so they must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, JointSelectors,
    ::testing::Values(
        Trip{"distance_anchor_1_x", Distance, 0, kNone, 100}, Trip{"distance_anchor_2_x", Distance, 2, kNone, 200},
        Trip{"distance_length", Distance, 15, kNone, 100}, Trip{"distance_length_set_metres", Distance, 15, 2, 20},
        Trip{"distance_frequency", Distance, 18, 3, 3}, Trip{"distance_damping", Distance, 17, 0.4f, 0.4f},
        Trip{"rope_max_length", Rope, 22, kNone, 150}, Trip{"rope_max_length_set_metres", Rope, 22, 5, 50},
        Trip{"rope_not_a_distance_length", Rope, 15, kNone, 0}, Trip{"revolute_lower", Revolute, 19, kNone, -45},
        Trip{"revolute_upper", Revolute, 20, kNone, 45}, Trip{"revolute_lower_set", Revolute, 19, -30, -30},
        Trip{"revolute_limit", Revolute, 21, kNone, 1}, Trip{"revolute_limit_off", Revolute, 21, 0, 0},
        Trip{"revolute_motor_speed", Revolute, 7, 4, 4}, Trip{"revolute_max_torque", Revolute, 10, 12, 12},
        Trip{"revolute_angle", Revolute, 8, kNone, 0}, Trip{"revolute_no_damping", Revolute, 17, 1, 0},
        Trip{"prismatic_max_force", Prismatic, 14, 9, 9}, Trip{"prismatic_speed_set", Prismatic, 7, 2, 2},
        Trip{"prismatic_translation", Prismatic, 11, kNone, 0}, Trip{"pulley_length_a", Pulley, 15, kNone, 50},
        Trip{"pulley_length_b", Pulley, 16, kNone, 50}, Trip{"wheel_frequency", Wheel, 18, kNone, 2},
        Trip{"wheel_damping", Wheel, 17, kNone, 0.5f}, Trip{"wheel_max_torque", Wheel, 10, kNone, 7},
        Trip{"wheel_motor_speed", Wheel, 7, kNone, 3}, Trip{"weld_reference", Weld, 8, kNone, -1.5707964f},
        Trip{"weld_frequency_set", Weld, 18, 5, 5}, Trip{"friction_torque", Friction, 23, kNone, 8},
        Trip{"friction_force_set", Friction, 24, 2, 2}, Trip{"unknown_selector", Friction, 99, 1, 0}),
    [](const ::testing::TestParamInfo<Trip>& info) { return std::string(info.param.name); });

TEST(Joints, SpringsGoThroughBox2DsStiffnessHelper)
{
    Pair p;
    CPhysicsJoint* wheel = PhysicsJoint_Find(Wheel(p));
    float stiffness, damping;
    // The helper works from both bodies' masses. Two 1 kg boxes have an effective mass of 0.5 kg,
    // so 2 Hz gives 0.5 * (2 pi * 2)^2, about 79 N/m. The comparison is exact because the same
    // inputs through the same helper give the same floats.
    b2LinearStiffness(stiffness, damping, 2, 0.5f, p.ba, p.bb);
    EXPECT_EQ(static_cast<b2WheelJoint*>(wheel->joint)->GetStiffness(), stiffness);
    EXPECT_EQ(static_cast<b2WheelJoint*>(wheel->joint)->GetDamping(), damping);
    CPhysicsJoint* weld = PhysicsJoint_Find(Weld(p));
    b2AngularStiffness(stiffness, damping, 4, 0.3f, p.ba, p.bb);
    EXPECT_EQ(static_cast<b2WeldJoint*>(weld->joint)->GetStiffness(), stiffness);
    // A distance joint without a frequency is rigid; with one it springs.
    CPhysicsJoint* distance = PhysicsJoint_Find(Distance(p));
    auto* d = static_cast<b2DistanceJoint*>(distance->joint);
    EXPECT_EQ(d->GetMinLength(), d->GetMaxLength());
    // Box2D's distance joint springs only while its minimum length is below its maximum, so
    // setting a frequency must open that range as well as set a stiffness.
    distance->SetValue(18, 3);
    EXPECT_LT(d->GetMinLength(), d->GetMaxLength());
    EXPECT_GT(d->GetStiffness(), 0.0f);
}

TEST(Joints, RopeLetsBodiesCloseInButNotPartFurther)
{
    Pair p;
    p.scene.world->SetGravity(0, 0);
    Rope(p);
    // Unroped, 20 m/s over 60 updates at 30 a second would carry the box 40 m. The rope's 150
    // pixels are 15 m, and the extra 0.1 m allows for solver error.
    p.bb->SetLinearVelocity(b2Vec2(20, 0));
    for (int i = 0; i < 60; ++i)
        p.scene.world->Update(30, false);
    EXPECT_LT(b2Distance(p.ba->GetPosition(), p.bb->GetPosition()), 15.0f + 0.1f);
    // One update at 5 m/s closes the gap by 5/30, about 0.17 m, enough to bring 15 m below 14.9.
    // The rope has dragged the other box along, so its velocity is cleared too.
    p.bb->SetLinearVelocity(b2Vec2(-5, 0));
    p.ba->SetLinearVelocity(b2Vec2(0, 0));
    p.scene.world->Update(30, false);
    EXPECT_LT(b2Distance(p.ba->GetPosition(), p.bb->GetPosition()), 14.9f);
}

TEST(Joints, IdsCountFromOneAndAreNotReused)
{
    Pair p;
    int32_t first = Distance(p);
    EXPECT_TRUE(PhysicsJoint_Delete(p.w(), first));
    int32_t second = Distance(p);
    // Compared with first, not with a fixed number, so joints made by earlier tests do not matter.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(PhysicsJoint_Find(first), nullptr);
    EXPECT_FALSE(PhysicsJoint_Delete(p.w(), first));
}

// A ground and two wheels, each wheel on a revolute joint to the ground.
struct GearRig {
    Scene scene{0.1f, 30};
    CInstanceBase* ground;
    b2Body *g, *b1, *b2;
    CPhysicsJoint *r1, *r2;
    GearRig()
    {
        ground = scene.Add(0, 0, 300);
        CInstanceBase* w1 = scene.Add(1, 100, 100);
        CInstanceBase* w2 = scene.Add(1, 200, 100);
        scene.world->BindFixture(scene.Box(5, 5, 0), ground, 0, 0);
        scene.world->BindFixture(scene.Box(5, 5, 1), w1, 0, 0);
        scene.world->BindFixture(scene.Box(5, 5, 1), w2, 0, 0);
        g = Physics_ObjectOf(ground)->body;
        b1 = Physics_ObjectOf(w1)->body;
        b2 = Physics_ObjectOf(w2)->body;
        // Both joints name the ground first and the wheel second, pivot at the wheel's centre and
        // have no limit or motor, so the wheels turn freely until a gear couples them.
        r1 = PhysicsJoint_Find(PhysicsJoint_CreateRevolute(w(), g, b1, 100, 100, 0, 0, false, 0, 0, false, false));
        r2 = PhysicsJoint_Find(PhysicsJoint_CreateRevolute(w(), g, b2, 200, 100, 0, 0, false, 0, 0, false, false));
    }
    CPhysicsWorld* w() { return scene.world; }
};

TEST(Joints, GearJointNeedsTwoRevoluteOrPrismaticJoints)
{
    GearRig rig;
    CPhysicsWorld* w = rig.w();
    CPhysicsJoint* d = PhysicsJoint_Find(PhysicsJoint_CreateDistance(w, rig.g, rig.b2, {0, 300, 200, 100}, false));
    // One kind wrong, both wrong, the same joint twice: refused before Box2D.
    EXPECT_EQ(PhysicsJoint_CreateGear(w, rig.b1, rig.b2, rig.r1, d, 1), -1);
    EXPECT_EQ(PhysicsJoint_CreateGear(w, rig.b1, rig.b2, d, d, 1), -1);
    EXPECT_EQ(PhysicsJoint_CreateGear(w, rig.b1, rig.b2, rig.r1, rig.r1, 1), -1);
    int32_t gear = PhysicsJoint_CreateGear(w, rig.b1, rig.b2, rig.r1, rig.r2, 2);
    ASSERT_GT(gear, 0);
    // Deleting a joint the gear uses deletes the gear first.
    EXPECT_TRUE(PhysicsJoint_Delete(w, rig.r1->id));
    // A Box2D gear keeps pointers to the two joints it couples, so it must not outlive either of
    // them.
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // Of r1, r2, d and the gear, only r2 and d are left; the count also shows that the refused
    // calls added nothing to the world.
    EXPECT_EQ(w->World()->GetJointCount(), 2);
    // Destroying the ground's body removes every joint record on it.
    int32_t r2id = rig.r2->id, did = d->id;
    // The ids were copied out first because the records behind r2 and d are gone after this call.
    Physics_DestroyInstanceBody(rig.ground);
    EXPECT_EQ(PhysicsJoint_Find(r2id), nullptr);
    EXPECT_EQ(PhysicsJoint_Find(did), nullptr);
    EXPECT_EQ(w->World()->GetJointCount(), 0);
    for (int i = 0; i < 3; ++i)
        w->Update(30, false);
}

TEST(Joints, GearOutlivesNothingWhenTheGroundOfItsJointGoes)
{
    GearRig rig;
    int32_t gear = PhysicsJoint_CreateGear(rig.w(), rig.b1, rig.b2, rig.r1, rig.r2, 1);
    ASSERT_GT(gear, 0);
    // The gear is attached to the wheels, not to the ground: it still goes.
    Physics_DestroyInstanceBody(rig.ground);
    EXPECT_EQ(PhysicsJoint_Find(gear), nullptr);
    // All three joints go: the two revolutes on the ground, and the gear that depended on them.
    EXPECT_EQ(rig.w()->World()->GetJointCount(), 0);
    rig.w()->Update(30, false);
}

}  // namespace
