// The phy_* variables: units (pixels, degrees, pixels per step), the reads
// that fail without a body or a world, and the flags compared with 0.5.
#include <cmath>
#include <cstring>

#include "physics/physics_variables.h"
#include "physics_test_support.h"

using physics_test::Scene;

namespace {

// Finds a variable's table entry by exact name. An unknown name fails the test but still returns
// entry 0, so callers get a valid reference and the test runs on.
const BuiltinAccessor& Accessor(const char* name)
{
    for (const BuiltinAccessor& a : Physics_BuiltinVariables())
        if (std::strcmp(a.name, name) == 0)
            return a;
    ADD_FAILURE() << name;
    return Physics_BuiltinVariables()[0];
}

bool Read(CInstanceBase* self, const char* name, double* value, int32_t index = 0)
{
    RValue out = RValue_Real(0);
    // The result is the getter's own verdict. The value is copied out even when it fails, so check
    // the result first.
    bool ok = Accessor(name).getter(Instance_Of(self), index, &out);
    *value = out.val;
    return ok;
}

bool Write(CInstanceBase* self, const char* name, double value)
{
    RValue v = RValue_Real(value);
    return Accessor(name).setter(Instance_Of(self), 0, &v);
}

// A box of half-size 4 pixels at scale 0.1 is 0.8 m square, so density 1 gives the 0.64 kg that
// phy_mass reads.
struct Body {
    Scene scene{0.1f, 30};
    CInstanceBase* instance;
    b2Body* body;
    Body()
    {
        instance = scene.Add(0, 32, 10);
        scene.world->BindFixture(scene.Box(4, 4, 1), instance, 0, 0);
        body = Physics_ObjectOf(instance)->body;
    }
};

TEST(PhysicsVariables, PositionsVelocitiesAndAnglesInScriptUnits)
{
    Body b;
    double v = 0;
    ASSERT_TRUE(Read(b.instance, "phy_position_x", &v));
    EXPECT_NEAR(v, 32, 1e-4);
    ASSERT_TRUE(Write(b.instance, "phy_position_x", 50));
    // 50 pixels times 0.1 is 5 m.
    EXPECT_NEAR(b.body->GetPosition().x, 5.0f, 1e-6);
    b.body->SetAngularVelocity(static_cast<float>(PHYSICS_PI));
    ASSERT_TRUE(Read(b.instance, "phy_angular_velocity", &v));
    EXPECT_NEAR(v, 180, 1e-4);
    b.body->SetLinearVelocity(b2Vec2(6, 0));
    ASSERT_TRUE(Read(b.instance, "phy_speed_x", &v));
    // 6 m/s is 60 pixels a second, or 2 pixels per step at 30 steps a second. The write below runs
    // the other way: 1 pixel per step is 30 pixels a second, or 3 m/s.
    EXPECT_NEAR(v, 2, 1e-5);
    ASSERT_TRUE(Read(b.instance, "phy_linear_velocity_x", &v));
    EXPECT_NEAR(v, 60, 1e-4);
    ASSERT_TRUE(Write(b.instance, "phy_speed_y", 1));
    EXPECT_NEAR(b.body->GetLinearVelocity().y, 3.0f, 1e-5);
    ASSERT_TRUE(Read(b.instance, "phy_dynamic", &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(Read(b.instance, "phy_mass", &v));
    EXPECT_NEAR(v, 0.64, 1e-5);
}

TEST(PhysicsVariables, FlagsAreComparedWithOneHalf)
{
    Body b;
    ASSERT_TRUE(Write(b.instance, "phy_bullet", 0.51));
    EXPECT_TRUE(b.body->IsBullet());
    // The comparison is strict: exactly 0.5 counts as false and clears the flag set above.
    ASSERT_TRUE(Write(b.instance, "phy_bullet", 0.5));
    EXPECT_FALSE(b.body->IsBullet());
    ASSERT_TRUE(Write(b.instance, "phy_fixed_rotation", 1));
    EXPECT_TRUE(b.body->IsFixedRotation());
}

TEST(PhysicsVariables, ReadsFailWithoutABodyOrAWorld)
{
    Body b;
    CInstanceBase stranger;
    double v = 0;
    EXPECT_FALSE(Read(&stranger, "phy_mass", &v));
    EXPECT_FALSE(Write(&stranger, "phy_rotation", 3));
    // Outside a collision event there are no contact points and no point 0.
    ASSERT_TRUE(Read(b.instance, "phy_collision_points", &v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(Read(b.instance, "phy_collision_x", &v, 0));
    // Makes the scene's hook report no current world while the body lives on. Mass needs only the
    // body and still reads; position and contact points need the world and fail.
    b.scene.hasRoom = false;
    EXPECT_TRUE(Read(b.instance, "phy_mass", &v));
    EXPECT_FALSE(Read(b.instance, "phy_position_x", &v));
    EXPECT_FALSE(Read(b.instance, "phy_collision_points", &v));
}

}  // namespace
