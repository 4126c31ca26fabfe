// A room copied from another takes a copy of the source's physics world:
// its scale, update speed, iterations and current gravity, none of its
// bodies.
#include <gtest/gtest.h>

#include "physics/physics_world.h"
#include "world/room.h"

namespace {

TEST(RoomPhysics, CopiedRoomGetsACopyOfTheSourceWorldWithoutItsBodies)
{
    CRoom source;
    source.speed = 30;
    source.physicsEnabled = true;
    source.pixelsToMetres = 0.1f;
    source.gravityY = 10;
    source.physicsWorld = new CPhysicsWorld(0.05f, 45);
    source.physicsWorld->iterations = 7;
    source.physicsWorld->SetGravity(3.5f, -4.0f);
    b2BodyDef body;
    body.type = b2_dynamicBody;
    source.physicsWorld->World()->CreateBody(&body);

    CRoom copy;
    copy.Assign(&source, false);
    ASSERT_NE(copy.physicsWorld, nullptr);
    EXPECT_NE(copy.physicsWorld, source.physicsWorld);
    EXPECT_EQ(copy.physicsWorld->scale, 0.05f);
    EXPECT_EQ(copy.physicsWorld->updateSpeed, 45);
    EXPECT_EQ(copy.physicsWorld->iterations, 7);
    EXPECT_EQ(copy.physicsWorld->World()->GetGravity().x, 3.5f);
    EXPECT_EQ(copy.physicsWorld->World()->GetGravity().y, -4.0f);
    EXPECT_EQ(copy.physicsWorld->World()->GetBodyCount(), 0);
    EXPECT_FALSE(copy.physicsWorld->paused);
    EXPECT_EQ(source.physicsWorld->World()->GetBodyCount(), 1);

    // Copying a room without a world over it leaves none behind.
    CRoom plain;
    copy.Assign(&plain, false);
    EXPECT_EQ(copy.physicsWorld, nullptr);
}

}  // namespace
