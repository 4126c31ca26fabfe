// Debug drawing through the renderer's primitives: the flag table, the
// colour conversion and an instance's own shapes and joints.
#include <string>

#include "core/hook_table.h"
#include "physics/debug_draw.h"
#include "physics/joints.h"
#include "physics_test_support.h"

using physics_test::Scene;

namespace {

// Static storage, because the hooks below are lambdas without captures and have no other way to
// reach a test's data.
std::vector<std::string> s_drawn;

// Installs hooks that record just the name of each primitive, so tests compare kinds and order and
// not coordinates. Call it before anything is drawn.
void Capture()
{
    s_drawn.clear();
    PhysicsHooks hooks;
    hooks.drawLine = [](float, float, float, float) { s_drawn.push_back("line"); };
    hooks.drawTriangle = [](float, float, float, float, float, float, bool) { s_drawn.push_back("triangle"); };
    hooks.drawEllipse = [](float, float, float, float, bool outline) { s_drawn.push_back(outline ? "ellipse" : "disc"); };
    hooks.setColour = [](int32_t) {};
    Hooks_Install(g_PhysicsHooks, hooks, "world");
}

TEST(DebugDraw, FlagsMapToBox2DsAndUnknownBitsDrawNothing)
{
    EXPECT_EQ(Physics_DebugFlags(16), 0u);
    EXPECT_EQ(Physics_DebugFlags(32), 0u);
    EXPECT_EQ(Physics_DebugFlags(1 | 64), b2Draw::e_shapeBit | b2Draw::e_pairBit);
    EXPECT_EQ(Physics_DebugFlags(4 | 8), b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit);
    // 0x100 is outside the flag table and is dropped, while the 2 beside it still maps to the
    // joint bit.
    EXPECT_EQ(Physics_DebugFlags(0x100 | 2), b2Draw::e_jointBit);
}

TEST(DebugDraw, ColourComponentsTimes256KeepTheirLowByte)
{
    EXPECT_EQ(Physics_DebugColour(b2Color(0.5f, 0, 0)), 128);
    // Green 0.5 gives 128 in the second byte. Blue 1.0 gives 256, or 0x100, whose low byte is 0,
    // so full blue adds nothing.
    EXPECT_EQ(Physics_DebugColour(b2Color(0, 0.5f, 1.0f)), 128 << 8);
}

TEST(DebugDraw, WorldDrawsItsShapesAndObbDrawsNothing)
{
    Scene scene;
    Capture();
    CInstanceBase* a = scene.Add(0, 10, 10);
    scene.world->BindFixture(scene.Box(4, 4, 1), a, 0, 0);
    scene.world->DrawDebug(16);
    EXPECT_TRUE(s_drawn.empty());
    scene.world->DrawDebug(1);
    // A box has four corners and is filled as two triangles.
    EXPECT_EQ(s_drawn, (std::vector<std::string>{"triangle", "triangle"}));
}

TEST(DebugDraw, InstanceDrawsItsPolygonCircleAndJointButNoEdge)
{
    Scene scene;
    Capture();
    CInstanceBase* a = scene.Add(0, 10, 10);
    CInstanceBase* b = scene.Add(0, 50, 10);
    scene.world->BindFixture(scene.Box(4, 4, 1), a, 0, 0);
    CPhysicsFixture* circle = PhysicsFixture_Create();
    circle->SetCircleShape(0.2f);
    scene.world->BindFixture(circle, a, 0, 0);
    CPhysicsFixture* edge = PhysicsFixture_Create();
    edge->SetEdgeShape(0, 0, 1, 0);
    scene.world->BindFixture(edge, a, 0, 0);
    scene.world->BindFixture(scene.Box(4, 4, 1), b, 0, 0);
    PhysicsJoint_CreateRevolute(scene.world, Physics_ObjectOf(a)->body, Physics_ObjectOf(b)->body, 30, 10, 0, 0, false, 0,
                                0, false, false);
    // Leaves only what the next call draws in the list.
    s_drawn.clear();
    // Six lines are expected after the ellipse: four for the sides of the box and two for the
    // strokes of the joint's X.
    Physics_ObjectOf(a)->DrawDebug(10.0f);
    // Box2D keeps the newest fixture first: edge (nothing), circle, box; then
    // the revolute joint's X.
    EXPECT_EQ(s_drawn, (std::vector<std::string>{"ellipse", "line", "line", "line", "line", "line", "line"}));
    PhysicsFixture_Delete(circle->id);
    PhysicsFixture_Delete(edge->id);
}

}  // namespace
