// Skeleton states over a test double kit: frame advance, times, animation
// and skin changes, slot drawing, bounds and the rectangle test.
#include <gtest/gtest.h>

#include <memory>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/rvalue.h"

#include "resources/skeleton/skeleton_bones.h"
#include "resources/skeleton/skeleton_draw.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "skeleton_test_kit.h"

namespace {

class SkeletonInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { SkeletonKit_Set(&kit); }
    void TearDown() override
    {
        state.reset();
        EXPECT_EQ(kit.live, 0);
        SkeletonKit_Set(nullptr);
        SkeletonInstance_SetPoseEventHook(nullptr);
    }
    CSkeletonInstance& Make()
    {
        state = std::make_unique<CSkeletonInstance>(kit.Data());
        return *state;
    }
    TestSkeletonKit kit;
    std::unique_ptr<CSkeletonInstance> state;
};

std::vector<CInstance*> s_skelPosed;
void SkelRecordPose(CInstance* instance) { s_skelPosed.push_back(instance); }

}  // namespace

TEST_F(SkeletonInstanceTest, BindPlaysTheFirstAnimationWithTheDefaultSkin)
{
    CSkeletonInstance& s = Make();
    ASSERT_TRUE(s.IsBound());
    EXPECT_EQ(s.GetAnimation(0), "walk");
    EXPECT_EQ(s.GetAnimation(5), "");
    EXPECT_EQ(s.GetSkin(), "default");
    EXPECT_EQ(s.GetAttachment("body"), "torso");
    EXPECT_EQ(s.LastFrame(), 0);
}

TEST_F(SkeletonInstanceTest, FrameAdvanceWrapsOncePerLoop)
{
    // Room speed 30, a 2 s animation: 60 frames per loop.
    struct Case {
        int32_t from, to;
        float seconds;  // -1: no update
    };
    const Case cases[] = {
        {59, 61, 2.0f / 60.0f * 2.0f},
        {61, 59, 58.0f / 60.0f * 2.0f},
        {10, 10, -1},
        {0x7FFFFFF0, 0x7FFFFFFF, 15.0f / 60.0f * 2.0f},
        {-0x7FFFFFFF - 1, 0x7FFFFFFF, 15.0f / 60.0f * 2.0f},
    };
    for (const Case& c : cases) {
        CSkeletonInstance& s = Make();
        s.SetFrame(c.from, 5, 6, 1, 1, 0, nullptr);
        kit.updates.clear();
        s.SetFrame(c.to, 5, 6, 1, 1, 0, nullptr);
        if (c.seconds < 0) {
            EXPECT_TRUE(kit.updates.empty()) << c.from << " -> " << c.to;
        } else {
            ASSERT_EQ(kit.updates.size(), 1u) << c.from << " -> " << c.to;
            EXPECT_NEAR(kit.updates[0], c.seconds, 1e-5f) << c.from << " -> " << c.to;
        }
        EXPECT_EQ(s.LastFrame(), c.to);
    }
}

TEST_F(SkeletonInstanceTest, ZeroDurationNeverAdvancesButPlaces)
{
    CSkeletonInstance& s = Make();
    s.SetAnimation("still");
    for (int32_t f : {1, 2, 40})
        s.SetFrame(f, 12, 34, 1, 1, 0, nullptr);
    EXPECT_TRUE(kit.updates.empty());
    EXPECT_EQ(s.Skeleton()->x, 12);
    EXPECT_EQ(s.Skeleton()->y, 34);
    EXPECT_EQ(s.LastFrame(), 40);
}

TEST_F(SkeletonInstanceTest, NegativeScaleFlipsAndRootTakesAbsoluteScale)
{
    CSkeletonInstance& s = Make();
    s.SetFrame(0, 0, 0, -2, 3, 45, nullptr);
    EXPECT_TRUE(s.Skeleton()->flipX);
    EXPECT_FALSE(s.Skeleton()->flipY);
    EXPECT_EQ(s.Skeleton()->root->scaleX, 2);
    EXPECT_EQ(s.Skeleton()->root->scaleY, 3);
    EXPECT_EQ(s.Skeleton()->root->rotation, 45);
}

TEST_F(SkeletonInstanceTest, SetTimeConvertsSecondsToFrames)
{
    CSkeletonInstance& s = Make();
    s.SetTime(1.0f, 0, 0, 1, 1, 0);
    EXPECT_EQ(s.LastFrame(), 30);
    ASSERT_EQ(kit.updates.size(), 1u);
    EXPECT_NEAR(kit.updates[0], 1.0f, 1e-5f);
    s.SetAnimation("still");
    s.SetTime(5.0f, 0, 0, 1, 1, 0);
    EXPECT_EQ(s.LastFrame(), 0);
}

TEST_F(SkeletonInstanceTest, PoseEventFiresOnlyWithAnInstance)
{
    SkeletonInstance_SetPoseEventHook(SkelRecordPose);
    s_skelPosed.clear();
    CSkeletonInstance& s = Make();
    auto* who = reinterpret_cast<CInstance*>(&s);
    s.SetFrame(3, 0, 0, 1, 1, 0, nullptr);
    const int worldBefore = kit.worldUpdates;
    s.SetFrame(3, 0, 0, 1, 1, 0, nullptr);  // unchanged, no instance: nothing
    EXPECT_EQ(kit.worldUpdates, worldBefore);
    s.SetFrame(3, 0, 0, 1, 1, 0, who);  // unchanged but with an instance: event then world
    EXPECT_EQ(s_skelPosed, std::vector<CInstance*>{who});
    EXPECT_EQ(kit.worldUpdates, worldBefore + 1);
}

TEST_F(SkeletonInstanceTest, TracksAndSkins)
{
    CSkeletonInstance& s = Make();
    s.SetAnimationTrack(nullptr, 1);
    EXPECT_EQ(s.GetAnimation(1), "");
    s.SetAnimationTrack("still", 1);
    EXPECT_EQ(s.GetAnimation(1), "still");
    s.ClearTrack(1);
    s.ClearTrack(9);
    EXPECT_EQ(s.GetAnimation(1), "");
    s.SetAnimation("missing");
    EXPECT_EQ(s.GetAnimation(0), "walk");
    EXPECT_EQ(s.GetAnimationDuration("walk"), 2.0f);
    EXPECT_EQ(s.GetAnimationDuration("missing"), 0.0f);
    s.SetSkin("red");
    EXPECT_EQ(s.GetSkin(), "red");
    s.SetSkin(nullptr);
    EXPECT_EQ(s.GetSkin(), "default");
    s.SetAttachment("body", nullptr);
    EXPECT_EQ(s.GetAttachment("body"), "");
    s.SetAttachment("body", "torso");
    EXPECT_EQ(s.GetAttachment("body"), "torso");
    s.SetAttachment("body", "nothing");
    EXPECT_EQ(s.GetAttachment("body"), "torso");
}

TEST_F(SkeletonInstanceTest, SlotColourAndVertexOrder)
{
    CSkeletonInstance& s = Make();
    s.SetFrame(1, 100, 50, 1, 1, 0, nullptr);
    SkeletonKitSlot* slot = s.Skeleton()->drawOrder[0];
    slot->r = 0.5f;
    slot->a = 0.5f;
    s.Skeleton()->g = 0.5f;
    const auto batches = SkeletonDraw_Build(s.Skeleton(), 0x804020, 1.0f, -3.0f);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture, 7);
    const uint32_t colour = (127u << 24) | (static_cast<uint32_t>(0.5f * 0x20) << 16) |
                            (static_cast<uint32_t>(0.5f * 0x40) << 8) | 0x80u;
    // Corners c1..c4 = (100,50) (104,50) (104,52) (100,52): c2 c3 c4, c4 c1 c2.
    const float expect[6][4] = {{104, 50, 2, 3}, {104, 52, 4, 5}, {100, 52, 6, 7},
                                {100, 52, 6, 7}, {100, 50, 0, 1}, {104, 50, 2, 3}};
    ASSERT_EQ(batches[0].vertices.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        const VertexPosColourUV& v = batches[0].vertices[static_cast<size_t>(i)];
        EXPECT_EQ(v.x, expect[i][0]) << i;
        EXPECT_EQ(v.y, expect[i][1]) << i;
        EXPECT_EQ(v.z, -3.0f);
        EXPECT_EQ(v.colour, colour) << std::hex << v.colour;
        EXPECT_EQ(v.u, expect[i][2] / 8.0f) << i;
        EXPECT_EQ(v.v, expect[i][3] / 8.0f) << i;
    }
    slot->attachment = nullptr;
    EXPECT_TRUE(SkeletonDraw_Build(s.Skeleton(), 0xFFFFFF, 1.0f, 0).empty());
}

TEST_F(SkeletonInstanceTest, BoundsShowFromTheFollowingCall)
{
    CSkeletonInstance& s = Make();
    int32_t box[4] = {};
    // No polygon before the first pose: false, and the call does not pose.
    EXPECT_FALSE(s.GetBounds(box, 0, 20, 30, 1, 1, 0));
    s.SetFrame(1, 20, 30, 1, 1, 0, nullptr);
    ASSERT_TRUE(s.GetBounds(box, 1, 20.4f, 30, 1, 1, 0));
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 20);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 40);
    EXPECT_TRUE(s.CollidePoint(1, 20, 30, 1, 1, 0, 25, 35));
    EXPECT_FALSE(s.CollidePoint(1, 20, 30, 1, 1, 0, 31, 35));
}

TEST_F(SkeletonInstanceTest, RectangleTriesDiagonalThenSidesInOrder)
{
    CSkeletonInstance& s = Make();
    EXPECT_FALSE(s.CollideRectangle(0, 0, 0, 1, 1, 0, 1, 2, 3, 4));
    const std::vector<std::vector<float>> order = {{1, 2, 3, 4}, {1, 2, 3, 2}, {3, 2, 3, 4}, {3, 4, 1, 4}, {1, 4, 1, 2}};
    EXPECT_EQ(kit.segmentsAsked, order);
    kit.segmentsAsked.clear();
    const float hit[4] = {3, 2, 3, 4};
    std::copy(hit, hit + 4, kit.crossOnly);
    EXPECT_TRUE(s.CollideRectangle(0, 0, 0, 1, 1, 0, 1, 2, 3, 4));
    EXPECT_EQ(kit.segmentsAsked.size(), 3u);
}

TEST_F(SkeletonInstanceTest, DrawSetsAnimationAndSkinOnlyWhenTheyDiffer)
{
    CSkeletonInstance& s = Make();
    CSkeletonSprite sprite;  // not loaded: only the state passed is drawn on
    kit.setAnimations.clear();
    kit.setSkins.clear();
    sprite.Draw("walk", "default", 1, 0, 0, 1, 1, 0, 0xFFFFFF, 1, &s);
    EXPECT_TRUE(kit.setAnimations.empty());
    EXPECT_TRUE(kit.setSkins.empty());
    sprite.Draw("still", "red", 2, 0, 0, 1, 1, 0, 0xFFFFFF, 1, &s);
    EXPECT_EQ(kit.setAnimations, std::vector<std::string>{"0:still"});
    EXPECT_EQ(kit.setSkins, std::vector<std::string>{"red"});
    EXPECT_EQ(s.LastFrame(), 2);
    // Without names the first animation and the default skin are set again.
    sprite.Draw(nullptr, nullptr, 3, 0, 0, 1, 1, 0, 0xFFFFFF, 1, &s);
    EXPECT_EQ(kit.setAnimations.back(), "0:walk");
    EXPECT_EQ(kit.setSkins.back(), "default");
}

TEST(SkeletonNullKit, InvalidSpriteMakesNoState)
{
    CSkeletonSprite sprite;
    EXPECT_EQ(sprite.NewInstance(), nullptr);
    CSkeletonInstance unbound(nullptr);
    EXPECT_FALSE(unbound.IsBound());
    int32_t box[4];
    EXPECT_FALSE(unbound.GetBounds(box, 0, 0, 0, 1, 1, 0));
    EXPECT_EQ(unbound.GetAnimation(0), "");
}

TEST_F(SkeletonInstanceTest, AssignCopiesTracksSkinAttachmentAndPhase)
{
    CSkeletonInstance& source = Make();
    source.SetAnimationTrack("still", 1);
    source.SetSkin("red");
    source.SetDrawCollision(true);
    source.SetFrame(59, 7, 8, -1, 2, 30, nullptr);
    source.SetAttachment("body", nullptr);
    CSkeletonInstance copy(nullptr);
    kit.updates.clear();
    copy.Assign(source);
    EXPECT_EQ(copy.GetAnimation(0), "walk");
    EXPECT_EQ(copy.GetAnimation(1), "still");
    EXPECT_EQ(copy.GetSkin(), "red");
    EXPECT_EQ(copy.GetAttachment("body"), "torso");  // the emptied slot is not copied
    EXPECT_TRUE(copy.DrawCollision());
    EXPECT_EQ(copy.LastFrame(), 59);
    ASSERT_EQ(kit.updates.size(), 1u);
    EXPECT_NEAR(kit.updates[0], 59.0f / 60.0f * 2.0f, 1e-5f);
    EXPECT_EQ(copy.Skeleton()->x, 7);
    EXPECT_EQ(copy.Skeleton()->root->rotation, 30);
    copy.Free();
}

TEST_F(SkeletonInstanceTest, BoneMapsReadAndWrite)
{
    CSkeletonInstance& s = Make();
    s.SetFrame(1, 5, 6, 1, 1, 0, nullptr);
    const int32_t map = DsMap_Create();
    EXPECT_FALSE(s.GetBoneData("nobone", map));
    EXPECT_FALSE(s.GetBoneData("root", map + 1000));
    ASSERT_TRUE(s.GetBoneData("root", map));
    CDS_Map* m = DsMap_Get(map);
    float v = -1;
    EXPECT_TRUE(SkeletonBones_MapReal(m, "xscale", &v));
    EXPECT_EQ(v, 1.0f);
    EXPECT_FALSE(SkeletonBones_MapReal(m, "parent", &v));  // the root has no parent
    DsMap_Clear(map);
    ASSERT_TRUE(s.GetBoneState("root", map));
    EXPECT_TRUE(SkeletonBones_MapReal(m, "worldX", &v));
    EXPECT_EQ(v, 5.0f);
    DsMap_Clear(map);
    DsMap_AddReal(map, "x", 3);
    DsMap_AddReal(map, "angle", 90);
    ASSERT_TRUE(s.SetBoneState("root", map));
    EXPECT_EQ(s.Skeleton()->root->x, 3.0f);
    EXPECT_EQ(s.Skeleton()->root->rotation, 90.0f);
    EXPECT_EQ(s.Skeleton()->root->y, 0.0f);
    ASSERT_TRUE(s.SetBoneData("root", map));
    EXPECT_EQ(s.Skeleton()->root->data->x, 3.0f);
    DsMap_Destroy(map);
}
