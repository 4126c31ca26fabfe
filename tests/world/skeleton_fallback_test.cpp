// Skeleton sprites cannot be posed in this build: an instance whose sprite
// is a skeleton sprite (no frames, no masks) collides by the sprite's
// bounding box, placed by its origin and the instance's scale, and never by
// anything finer, even when the sprite asks for precise collisions.
#include "motion_test_support.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"

namespace {

class SkeletonFallback : public motiontest::MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        World_InstallSpriteHooks();
        Sprite_Init();
        skeleton = Sprite_CreateNew();
        CSprite* s = Sprite_Get(skeleton);
        s->kind = SPRITE_SKELETON;
        s->frameCount = 0;
        s->width = 40;
        s->height = 30;
        s->bboxLeft = 4;
        s->bboxTop = 2;
        s->bboxRight = 23;
        s->bboxBottom = 11;
        s->xOrigin = 10;
        s->yOrigin = 5;
        s->precise = true;
    }
    void TearDown() override
    {
        Sprite_Free();
        MotionWorld::TearDown();
    }
    int32_t skeleton = -1;
};

TEST_F(SkeletonFallback, CollidesByTheSpritesBoundingBox)
{
    CInstance* a = Spawn(0, 100, 50, skeleton);
    a->ComputeBoundingBox();
    // Box (4..23, 2..11) moved by the origin (10, 5) to the instance.
    EXPECT_EQ(a->bboxLeft, 94);
    EXPECT_EQ(a->bboxTop, 47);
    EXPECT_EQ(a->bboxRight, 113);
    EXPECT_EQ(a->bboxBottom, 56);
    EXPECT_FALSE(a->i_precise);
    struct Case {
        float x, y;
        bool hit;
    } points[] = {{94, 47, true}, {113.5f, 56.5f, true}, {114, 50, false}, {100, 46.9f, false}, {104, 52, true}};
    for (const Case& c : points)
        EXPECT_EQ(a->CollisionPoint(c.x, c.y, true), c.hit) << c.x << "," << c.y;
    EXPECT_TRUE(a->CollisionRectangle(110, 55, 130, 70, true));
    EXPECT_FALSE(a->CollisionRectangle(114, 57, 130, 70, true));
    // Two such instances meet where their boxes overlap, scaled by the image scale.
    CInstance* b = Spawn(0, 130, 50, skeleton);
    EXPECT_FALSE(a->CollisionInstance(b, true));
    b->SetImageXScale(-1);
    b->ComputeBoundingBox();
    EXPECT_EQ(b->bboxLeft, 116);
    EXPECT_EQ(b->bboxRight, 135);
    EXPECT_FALSE(a->CollisionInstance(b, true));
    b->SetPosition(125, 50);
    EXPECT_TRUE(a->CollisionInstance(b, true));
}

}  // namespace
