// The "Physics.." family through the registry: its order and counts, the
// no-world messages and a few built-ins called on an instance.
#include "physics/builtins/physics_builtins.h"
#include "physics_test_support.h"
#include "script/builtins_test_util.h"

using builtin_test::Num;
using physics_test::Scene;

namespace {

// Each test starts with a registry that SetUp empties and refills with the physics family alone,
// so the count of 98 and the lookups by name don't depend on what ran before.
class PhysicsBuiltins : public builtin_test::BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        // Clearing comes after the base SetUp and before the physics init, so entries registered
        // by either an earlier test or the base don't add to the family's count.
        Function_Clear();
        Function_Physics_Init();
    }
    // Calls a built-in with self as the calling instance.
    static double CallOn(CInstanceBase* self, const char* name, std::initializer_list<RValue> values)
    {
        builtin_test::Args args(values);
        int32_t index = -1;
        // This has to be an EXPECT, because gtest's ASSERT macros return without a value and so
        // can't be used in a function returning double.
        EXPECT_TRUE(Function_Find(name, &index)) << name;
        const BuiltinFunctionEntry* entry = Function_GetEntryRecord(index);
        RValue result = RValue_Real(0.0);
        // The entry's function is called directly, with a as self in the tests below. The result
        // slot starts as real 0, so a built-in that doesn't write it reads as 0 here.
        entry->function(&result, Instance_Of(self), nullptr, args.size(), args.data());
        return result.val;
    }
    static bool Reported(const char* text) { return TakeReport().find(text) != std::string::npos; }
};

// Order, counts and flags are checked with the other families
// (tests/run/registration_order_test.cpp); here: every one of the list is there.
TEST_F(PhysicsBuiltins, FamilyHoldsAllNinetyEight) { EXPECT_EQ(Function_GetCount(), 98); }

// One built-in called in two states of the same scene, first without a room and then in a room
// that has no world, with the message expected in each.
struct NoWorldCase {
    const char* name;
    std::vector<double> args;
    const char* noRoom;   // message without a current room
    const char* noWorld;  // message in a room without a world
    // Expected in both states. A -1 must have been written by the built-in, while a 0 equals the
    // slot's starting value and so can't tell a written 0 from an untouched slot.
    double result;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one that PhysicsBuiltins already has.
class PhysicsNoWorld : public PhysicsBuiltins, public ::testing::WithParamInterface<NoWorldCase> {};

TEST_P(PhysicsNoWorld, ReportsAndDoesNothing)
{
    const NoWorldCase& c = GetParam();
    // The false leaves the scene without a world of its own, which the no-world messages depend
    // on.
    Scene scene(0.1f, 30, false);
    for (bool room : {false, true}) {
        scene.hasRoom = room;
        builtin_test::Args args({});
        // The built-in gets a bare pointer into this vector, so it has to stay alive and unchanged
        // until the call returns.
        std::vector<RValue> values;
        for (double d : c.args)
            values.push_back(Num(d));
        // A fresh slot for each pass keeps the first pass's value from satisfying the check in the
        // second.
        RValue result = RValue_Real(0.0);
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index));
        // Both instance arguments are null, so the built-ins listed here must report the absent
        // world without needing a calling instance.
        Function_GetEntryRecord(index)->function(&result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        std::string report = TakeReport();
        const char* expected = room ? c.noWorld : c.noRoom;
        EXPECT_NE(report.find(expected), std::string::npos) << c.name << " room=" << room << ": " << report;
        EXPECT_EQ(result.val, c.result) << c.name;
    }
}

const char* kNoWorld = "The current room does not have a physics world representation";
const char* kNoRoom = "No room is available to create a physics world for";
// Where a row spells out a name, it pins the prefix the message really uses, which can differ from
// the registered one: physics_particle_draw reports as physics_particles_draw(), and
// physics_particle_get_max_count as physics_particle_max_count().
INSTANTIATE_TEST_SUITE_P(
    Messages, PhysicsNoWorld,
    ::testing::Values(
        NoWorldCase{"physics_world_create", {0.1}, kNoRoom, "", 0},
        NoWorldCase{"physics_world_gravity", {0, 10}, kNoRoom, kNoWorld, 0},
        NoWorldCase{"physics_world_update_speed", {60}, kNoRoom, kNoWorld, 0},
        NoWorldCase{"physics_world_update_iterations", {8}, kNoRoom, kNoWorld, 0},
        NoWorldCase{"physics_pause_enable", {1}, "physics_pause_enable() The current room does not have",
                    "physics_pause_enable() The current room does not have", 0},
        NoWorldCase{"physics_world_draw_debug", {1}, kNoWorld, kNoWorld, 0},
        NoWorldCase{"physics_joint_delete", {1}, kNoWorld, kNoWorld, 0},
        NoWorldCase{"physics_particle_count", {}, "physics_particle_count() The current room",
                    "physics_particle_count() The current room", -1},
        NoWorldCase{"physics_particle_group_end", {}, "physics_particle_group_end() The current room",
                    "physics_particle_group_end() The current room", -1},
        NoWorldCase{"physics_particle_draw", {0, 0, 0, 0}, "physics_particles_draw() The current room",
                    "physics_particles_draw() The current room", 0},
        NoWorldCase{"physics_particle_get_max_count", {}, "physics_particle_max_count() The current room",
                    "physics_particle_max_count() The current room", -1}),
    [](const ::testing::TestParamInfo<NoWorldCase>& info) { return std::string(info.param.name); });

TEST_F(PhysicsBuiltins, WorldCreateMakesTheRoomsWorldOrRetunesIt)
{
    Scene scene(0.1f, 30, false);
    // Set before the create call, since a new world takes its update speed from the room's fps: 45
    // is expected below, not the 30 given to the scene.
    scene.fps = 45;
    EXPECT_EQ(builtin_test::CallReal("physics_world_create", {Num(0.05)}), 0);
    ASSERT_NE(scene.world, nullptr);
    EXPECT_EQ(scene.world->updateSpeed, 45);
    EXPECT_EQ(scene.world->scale, 0.05f);
    // Kept to show that a second create changes scale and speed on the same world object instead
    // of replacing it, so pointers held to the world stay good.
    CPhysicsWorld* first = scene.world;
    scene.fps = 60;
    builtin_test::CallReal("physics_world_create", {Num(0.2)});
    EXPECT_EQ(scene.world, first);
    EXPECT_EQ(scene.world->scale, 0.2f);
    EXPECT_EQ(scene.world->updateSpeed, 60);
    EXPECT_EQ(TakeReport(), "");
}

// Both calls return -1, so only the report tells a wrong argument count from a bad buffer index.
TEST_F(PhysicsBuiltins, GetDataParticleChecksItsThreeArgumentsBeforeReading)
{
    Scene scene(0.1f, 30);
    EXPECT_EQ(builtin_test::CallReal("physics_particle_get_data_particle", {Num(0), Num(1)}), -1);
    EXPECT_TRUE(Reported("expects 3 arguments"));
    EXPECT_EQ(builtin_test::CallReal("physics_particle_get_data_particle", {Num(0), Num(1), Num(2)}), -1);
    EXPECT_TRUE(Reported("Illegal Buffer Index"));
}

TEST_F(PhysicsBuiltins, FixtureBindTargetsAndBodyChecks)
{
    Scene scene(0.1f, 30);
    CInstanceBase* a = scene.Add(3, 100, 100);
    scene.Add(3, 200, 100);
    double fixture = builtin_test::CallReal("physics_fixture_create", {});
    CallOn(a, "physics_fixture_set_box_shape", {Num(fixture), Num(8), Num(8)});
    CallOn(a, "physics_fixture_set_density", {Num(fixture), Num(1)});
    // The returned id counts the fixtures of a body from 0. The -3 target reached a as well, which
    // is why the next bind, to a itself through -1, gives 1.
    EXPECT_EQ(CallOn(a, "physics_fixture_bind", {Num(fixture), Num(-3)}), 0);
    EXPECT_EQ(CallOn(a, "physics_fixture_bind", {Num(fixture), Num(-1)}), 1);
    EXPECT_EQ(CallOn(a, "physics_fixture_bind", {Num(fixture), Num(123456)}), -1);
    EXPECT_TRUE(Reported("  is not valid."));
    EXPECT_EQ(CallOn(a, "physics_fixture_bind", {Num(fixture + 100), Num(-1)}), -1);
    EXPECT_TRUE(Reported("The physics fixture does not exist"));
    EXPECT_EQ(CallOn(a, "physics_get_density", {Num(1)}), 1);
    // An unknown bound id gives 0, while -1 is kept for an instance without a body, as the
    // stranger below shows.
    EXPECT_EQ(CallOn(a, "physics_get_density", {Num(7)}), 0);
    CInstanceBase stranger;
    EXPECT_EQ(CallOn(&stranger, "physics_get_density", {Num(0)}), -1);
    EXPECT_TRUE(Reported("The instance does not have an associated physics representation"));
    // Only bound id 1 goes. Id 0 stays on the body, so the overlap checks below still have a shape
    // to test.
    EXPECT_EQ(CallOn(a, "physics_remove_fixture", {Num(-1), Num(1)}), 1);
    EXPECT_EQ(CallOn(a, "physics_remove_fixture", {Num(-1), Num(1)}), 0);
    // Overlap with itself where it stands, and far away.
    EXPECT_EQ(CallOn(a, "physics_test_overlap", {Num(100), Num(100), Num(0), Num(-1)}), 1);
    EXPECT_EQ(CallOn(a, "physics_test_overlap", {Num(1000), Num(1000), Num(0), Num(3)}), 0);
    // This definition came from the built-in and not from scene.Box, so the test deletes it
    // itself.
    PhysicsFixture_Delete(static_cast<int32_t>(fixture));
}

TEST_F(PhysicsBuiltins, JointCreatorsCheckInstancesBodiesAndGearJoints)
{
    Scene scene(0.1f, 30);
    CInstanceBase* a = scene.Add(1, 100, 100);
    CInstanceBase* b = scene.Add(2, 200, 100);
    EXPECT_EQ(CallOn(a, "physics_joint_distance_create", {Num(-1), Num(999999), Num(0), Num(0), Num(0), Num(0), Num(0)}), -1);
    EXPECT_TRUE(Reported("Unable to find instance: 999999"));
    // Both instances exist by now, but a body comes only with the first bind, so the check for
    // bodies is the one that fails.
    EXPECT_EQ(CallOn(a, "physics_joint_rope_create", {Num(-1), Num(2), Num(0), Num(0), Num(0), Num(0), Num(10), Num(0)}), -1);
    EXPECT_TRUE(Reported("physics_rope_distance_create: An instance does not have an associated physics representation"));
    CPhysicsFixture* f = scene.Box(4, 4, 1);
    scene.world->BindFixture(f, a, 0, 0);
    scene.world->BindFixture(f, b, 0, 0);
    double r = CallOn(a, "physics_joint_revolute_create",
                      {Num(-1), Num(2), Num(150), Num(100), Num(-45), Num(45), Num(1), Num(0), Num(0), Num(0), Num(0)});
    // The steps below use r as a valid joint id, so the test stops here if the creator returned
    // -1.
    ASSERT_GT(r, 0);
    // The lower limit reads back as the -45 given above. Box2D holds joint angles as float
    // radians, hence the tolerance.
    EXPECT_NEAR(CallOn(a, "physics_joint_get_value", {Num(r), Num(19)}), -45, 1e-4);
    EXPECT_EQ(CallOn(a, "physics_joint_gear_create", {Num(-1), Num(2), Num(r), Num(r + 50), Num(1)}), -1);
    EXPECT_TRUE(Reported("A joint does not exist"));
    // The caller is the instance of object 1, so -1 and 1 both lead to it.
    EXPECT_EQ(CallOn(a, "physics_joint_distance_create", {Num(-1), Num(1), Num(0), Num(0), Num(0), Num(0), Num(0)}), -1);
    EXPECT_TRUE(Reported("two different instances"));
    // Destroying one body makes the joint id unknown.
    Physics_DestroyInstanceBody(b);
    // Box2D destroys a body's joints along with the body, so r is gone although a still has its
    // own body. Only the report matters here, not the value.
    CallOn(a, "physics_joint_get_value", {Num(r), Num(0)});
    EXPECT_TRUE(Reported("A joint does not exist"));
}

}  // namespace
