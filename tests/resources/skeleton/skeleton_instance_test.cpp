// Skeleton states over a test double kit: frame advance, times, animation
// and skin changes, slot drawing, bounds and the rectangle test.
#include <gtest/gtest.h>

#include <memory>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/hook_table.h"
#include "core/rvalue.h"

#include "graphics/graphics_fixture.h"
#include "graphics/texture_table.h"
#include "resources/skeleton/skeleton_bones.h"
#include "resources/skeleton/skeleton_draw.h"
#include "resources/skeleton/skeleton_hooks.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"
#include "skeleton_test_kit.h"

namespace {

// Runs the skeleton code on a test kit that records the calls it gets and counts its live objects.
// Each test ends with a leak check on that count.
class SkeletonInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { SkeletonKit_Set(&kit); }
    void TearDown() override
    {
        // The state goes first so that the live count covers all it held, and the kit is unset
        // only after that. The hooks are reset because some tests install their own.
        state.reset();
        EXPECT_EQ(kit.live, 0);
        SkeletonKit_Set(nullptr);
        Hooks_Reset(g_SkeletonHooks);
    }
    CSkeletonInstance& Make()
    {
        // A second call frees the earlier state, so a reference returned before must not be used
        // after it.
        state = std::make_unique<CSkeletonInstance>(kit.Data());
        return *state;
    }
    // Declared before the state, so the kit outlives it when the fixture is destroyed.
    TestSkeletonKit kit;
    std::unique_ptr<CSkeletonInstance> state;
};

// Instances the pose event was called for, in order. It is shared by all tests, so each one that
// reads it clears it first.
std::vector<CInstance*> s_skelPosed;
void SkelRecordPose(CInstance* instance) { s_skelPosed.push_back(instance); }

}  // namespace

TEST_F(SkeletonInstanceTest, BindPlaysTheFirstAnimationWithTheDefaultSkin)
{
    CSkeletonInstance& s = Make();
    ASSERT_TRUE(s.IsBound());
    EXPECT_EQ(s.GetAnimation(0), "walk");
    // A track with nothing on it answers with an empty string.
    EXPECT_EQ(s.GetAnimation(5), "");
    EXPECT_EQ(s.GetSkin(), "default");
    EXPECT_EQ(s.GetAttachment("body"), "torso");
    EXPECT_EQ(s.LastFrame(), 0);
}

TEST_F(SkeletonInstanceTest, FrameAdvanceWrapsOncePerLoop)
{
    // Room speed 30, a 2 s animation: 60 frames per loop.
    struct Case {
        // The step is the frame difference wrapped into one loop of 60. From 61 back to 59 is -2,
        // which becomes 58 frames forward. From the lowest to the highest int32 the difference is
        // 4294967295, too big for 32 bits, and it wraps to 15.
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
        // Brings the state to the starting frame; the update this causes is cleared so that only
        // the second step is measured.
        s.SetFrame(c.from, 5, 6, 1, 1, 0, nullptr);
        kit.updates.clear();
        s.SetFrame(c.to, 5, 6, 1, 1, 0, nullptr);
        if (c.seconds < 0) {
            EXPECT_TRUE(kit.updates.empty()) << c.from << " -> " << c.to;
        } else {
            ASSERT_EQ(kit.updates.size(), 1u) << c.from << " -> " << c.to;
            EXPECT_NEAR(kit.updates[0], c.seconds, 1e-5f) << c.from << " -> " << c.to;
        }
        // The last frame is kept as it was passed, not wrapped to the loop.
        EXPECT_EQ(s.LastFrame(), c.to);
    }
}

TEST_F(SkeletonInstanceTest, ZeroDurationNeverAdvancesButPlaces)
{
    CSkeletonInstance& s = Make();
    // This animation lasts 0 seconds, so there is no loop length to wrap by. The position and the
    // last frame must still be taken over.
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
    // The sign of a scale becomes the flip flag and its size goes to the root bone: -2 gives flipX
    // and scale 2, while 3 gives no flip.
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
    // One second at the room speed of 30 is frame 30, which advances the 2 second animation by 1
    // second.
    EXPECT_EQ(s.LastFrame(), 30);
    ASSERT_EQ(kit.updates.size(), 1u);
    EXPECT_NEAR(kit.updates[0], 1.0f, 1e-5f);
    s.SetAnimation("still");
    s.SetTime(5.0f, 0, 0, 1, 1, 0);
    // With a zero duration the seconds are not converted: 5 seconds would be frame 150, but the
    // frame stays 0.
    EXPECT_EQ(s.LastFrame(), 0);
}

TEST_F(SkeletonInstanceTest, PoseEventFiresOnlyWithAnInstance)
{
    Hooks_Set(g_SkeletonHooks, &SkeletonHooks::poseEvent, SkelRecordPose, "world");
    s_skelPosed.clear();
    CSkeletonInstance& s = Make();
    // Only an address to recognise later. The recording hook stores it and does not look inside.
    auto* who = reinterpret_cast<CInstance*>(&s);
    s.SetFrame(3, 0, 0, 1, 1, 0, nullptr);
    // The world update count is taken after the first pose, so the checks see only what the two
    // repeated calls add.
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
    // A null name puts nothing on the track.
    s.SetAnimationTrack(nullptr, 1);
    EXPECT_EQ(s.GetAnimation(1), "");
    s.SetAnimationTrack("still", 1);
    EXPECT_EQ(s.GetAnimation(1), "still");
    s.ClearTrack(1);
    // Clearing a track that was not used is allowed and changes nothing.
    s.ClearTrack(9);
    EXPECT_EQ(s.GetAnimation(1), "");
    // An unknown animation name leaves the current one playing, and its duration below reads as 0.
    s.SetAnimation("missing");
    EXPECT_EQ(s.GetAnimation(0), "walk");
    EXPECT_EQ(s.GetAnimationDuration("walk"), 2.0f);
    EXPECT_EQ(s.GetAnimationDuration("missing"), 0.0f);
    s.SetSkin("red");
    EXPECT_EQ(s.GetSkin(), "red");
    // A null skin name goes back to the default skin.
    s.SetSkin(nullptr);
    EXPECT_EQ(s.GetSkin(), "default");
    // Null empties the slot, while an unknown attachment name further down leaves the slot as it
    // is.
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
    // Slot and skeleton colours both multiply the draw colour. Setting different channels on each
    // shows that neither is dropped or mixed up.
    slot->r = 0.5f;
    slot->a = 0.5f;
    s.Skeleton()->g = 0.5f;
    const auto batches = SkeletonDraw_Build(s.Skeleton(), 0x804020, 1.0f, -3.0f);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].texture, 7);
    // The draw colour has red in its low byte and the vertex has it in bits 16 to 23. Red 0x20 and
    // green 0x40 are halved, blue 0x80 stays and alpha 127.5 is cut to 127, giving 0x7F102080.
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
    // An empty slot yields no batch at all, not an empty one.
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
    // The box is left, top, right, bottom: a half side of 10 about (20, 30) gives 10, 20, 30, 40.
    EXPECT_EQ(box[0], 10);
    EXPECT_EQ(box[1], 20);
    EXPECT_EQ(box[2], 30);
    EXPECT_EQ(box[3], 40);
    EXPECT_TRUE(s.CollidePoint(1, 20, 30, 1, 1, 0, 25, 35));
    // x 31 is one past the right edge at 30.
    EXPECT_FALSE(s.CollidePoint(1, 20, 30, 1, 1, 0, 31, 35));
    // Bounds of a huge pose stay in the 32-bit range.
    kit.boxHalf = 1e12f;
    s.SetFrame(2, 20, 30, 1, 1, 0, nullptr);
    ASSERT_TRUE(s.GetBounds(box, 2, 20, 30, 1, 1, 0));
    // Converting a float beyond the int32 range is undefined in C++, so the edges at about -1e12
    // and 1e12 have to be clamped before the conversion.
    EXPECT_EQ(box[0], INT32_MIN);
    EXPECT_EQ(box[3], INT32_MAX);
}

TEST_F(SkeletonInstanceTest, RectangleTriesDiagonalThenSidesInOrder)
{
    CSkeletonInstance& s = Make();
    EXPECT_FALSE(s.CollideRectangle(0, 0, 0, 1, 1, 0, 1, 2, 3, 4));
    // For corners (1, 2) and (3, 4) the segments are the diagonal, then the top, right, bottom and
    // left sides. All five are asked when none hits.
    const std::vector<std::vector<float>> order = {{1, 2, 3, 4}, {1, 2, 3, 2}, {3, 2, 3, 4}, {3, 4, 1, 4}, {1, 4, 1, 2}};
    EXPECT_EQ(kit.segmentsAsked, order);
    kit.segmentsAsked.clear();
    // Only the right side is allowed to hit. It is third in the order, and the search must stop
    // there.
    const float hit[4] = {3, 2, 3, 4};
    std::copy(hit, hit + 4, kit.crossOnly);
    EXPECT_TRUE(s.CollideRectangle(0, 0, 0, 1, 1, 0, 1, 2, 3, 4));
    EXPECT_EQ(kit.segmentsAsked.size(), 3u);
}

TEST_F(SkeletonInstanceTest, DrawSetsAnimationAndSkinOnlyWhenTheyDiffer)
{
    CSkeletonInstance& s = Make();
    CSkeletonSprite sprite;  // not loaded: only the state passed is drawn on
    // Binding has already set an animation and a skin, so those records are dropped before
    // counting.
    kit.setAnimations.clear();
    kit.setSkins.clear();
    // Both names match what is already set. Setting them again would restart the animation, so the
    // kit must not be called.
    sprite.Draw("walk", "default", 1, 0, 0, 1, 1, 0, 0xFFFFFF, 1, &s);
    EXPECT_TRUE(kit.setAnimations.empty());
    EXPECT_TRUE(kit.setSkins.empty());
    sprite.Draw("still", "red", 2, 0, 0, 1, 1, 0, 0xFFFFFF, 1, &s);
    // The kit records the track number before the name.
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
    // A state without skeleton data must answer each query with false or an empty string. The box
    // is left unset here because a false result means it is not to be read.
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
    // Emptied after the pose, so the source differs from its skin in this slot when it is copied.
    source.SetAttachment("body", nullptr);
    CSkeletonInstance copy(nullptr);
    // Drops the source's own updates, leaving only the one Assign makes on the copy.
    kit.updates.clear();
    copy.Assign(source);
    EXPECT_EQ(copy.GetAnimation(0), "walk");
    EXPECT_EQ(copy.GetAnimation(1), "still");
    EXPECT_EQ(copy.GetSkin(), "red");
    EXPECT_EQ(copy.GetAttachment("body"), "torso");  // the emptied slot is not copied
    EXPECT_TRUE(copy.DrawCollision());
    EXPECT_EQ(copy.LastFrame(), 59);
    ASSERT_EQ(kit.updates.size(), 1u);
    // The copy starts at time 0 and is moved to the source's phase in one step: 59 of 60 frames of
    // a 2 second loop, about 1.967 seconds.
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
    // An id that belongs to no map makes the call fail, just as an unknown bone name does.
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
    // The world position of the root is where the skeleton was placed, x 5.
    EXPECT_EQ(v, 5.0f);
    DsMap_Clear(map);
    // Only these two keys are given. A key missing from the map leaves its field alone, which is
    // why y is still 0 below.
    DsMap_AddReal(map, "x", 3);
    DsMap_AddReal(map, "angle", 90);
    ASSERT_TRUE(s.SetBoneState("root", map));
    EXPECT_EQ(s.Skeleton()->root->x, 3.0f);
    EXPECT_EQ(s.Skeleton()->root->rotation, 90.0f);
    EXPECT_EQ(s.Skeleton()->root->y, 0.0f);
    // SetBoneState changes the bone itself, while SetBoneData changes the data record the bone
    // points to.
    ASSERT_TRUE(s.SetBoneData("root", map));
    EXPECT_EQ(s.Skeleton()->root->data->x, 3.0f);
    DsMap_Destroy(map);
}

namespace {

// A skeleton whose square (half side 10) stands around (0, 0).
SkeletonPose SkelAtOrigin() { return SkeletonPose{1, 0, 0, 1, 1, 0}; }

}  // namespace

TEST_F(SkeletonInstanceTest, EllipseScansOnlyPointsInsideBothShapes)
{
    struct Case {
        // The square covers -10 to 10, which is 21 * 21 = 441 whole points. The first ellipse
        // overlaps it from 5 to 10, at most 6 * 6 = 36 points. In the third case even the nearest
        // corner (10, 10) is outside: with centre 24 and radius 16, 2 * (14 / 16)^2 is about 1.53,
        // above 1.
        float x1, y1, x2, y2;
        bool hit;
        int maxTests;  // point tests allowed: the overlap with the box at most
    } cases[] = {
        {5, 5, 25, 25, true, 36},            // (8, 8) lies in the ellipse and the square
        {11, 11, 30, 30, false, 0},          // beyond the square: nothing scanned
        {8, 8, 40, 40, false, 0},            // the overlap lies outside the ellipse
        {-1e9f, -1e9f, 1e9f, 1e9f, true, 441},  // a huge ellipse scans the square only
    };
    for (const Case& c : cases) {
        CSkeletonInstance& s = Make();
        // Counted afresh per case, as the kit is shared by the whole loop.
        kit.pointTests = 0;
        EXPECT_EQ(s.CollideEllipse(SkelAtOrigin(), c.x1, c.y1, c.x2, c.y2), c.hit) << c.x1 << "," << c.y1;
        EXPECT_LE(kit.pointTests, c.maxTests) << c.x1 << "," << c.y1;
    }
}

TEST_F(SkeletonInstanceTest, SpriteMaskScanIsBoundedByBothBoxes)
{
    CSprite sprite;
    sprite.width = 4;
    sprite.height = 4;
    sprite.frameCount = 1;
    sprite.xOrigin = 0;
    sprite.yOrigin = 0;
    sprite.masks.resize(1);
    // One byte per pixel, row by row, in a 4 x 4 image.
    sprite.masks[0].bytes.assign(16, 0);
    sprite.masks[0].bytes[3] = 1;  // only pixel (3, 0) is solid
    sprite.masksBuilt = true;
    struct Case {
        const char* what;
        // Solid pixel (3, 0) lands at x 3 for a sprite at 0 and at x 11 for one at 8, just past
        // the edge at 10. Turned by 180 degrees about its origin at 8 it lands near x 5, back
        // inside the square.
        float x, y, scale, angle;
        int32_t box[4];
        bool hit;
    } cases[] = {
        {"solid pixel inside the square", 0, 0, 1, 0, {0, 0, 3, 3}, true},
        {"sprite beyond the square", 20, 0, 1, 0, {20, 0, 23, 3}, false},
        {"solid pixel just past the square", 8, 0, 1, 0, {8, 0, 11, 3}, false},
        {"turned half round", 8, 0, 1, 180, {5, -3, 8, 0}, true},
        {"huge scale and box", 0, 0, 1e6f, 0, {-2000000000, -2000000000, 2000000000, 2000000000}, false},
    };
    for (const Case& c : cases) {
        CSkeletonInstance& s = Make();
        kit.pointTests = 0;
        EXPECT_EQ(s.CollideSprite(SkelAtOrigin(), &sprite, c.box, 0, c.x, c.y, c.scale, c.scale, c.angle), c.hit)
            << c.what;
        // However large the sprite box is, no more points are tested than the 441 of the
        // skeleton's own box.
        EXPECT_LE(kit.pointTests, 441) << c.what;
    }
    // Without masks every pixel of the image counts; negative frames wrap.
    sprite.masks.clear();
    sprite.masksBuilt = false;
    const int32_t box[4] = {0, 0, 3, 3};
    // Frame -5 of a one-frame sprite wraps to frame 0.
    EXPECT_TRUE(Make().CollideSprite(SkelAtOrigin(), &sprite, box, -5, 0, 0, 1, 1, 0));
    EXPECT_FALSE(Make().CollideSprite(SkelAtOrigin(), nullptr, box, 0, 0, 0, 1, 1, 0));
    // A skeleton box of a huge scale against a huge box is sampled, not
    // scanned point by point.
    kit.boxHalf = 1e8f;
    // The sprite lies near (1e9, 1e9), far outside a square of half side 1e8, so the answer is no
    // hit. What matters is that it comes quickly: the shared area holds far too many points to
    // visit one by one.
    const int32_t all[4] = {-2000000000, -2000000000, 2000000000, 2000000000};
    EXPECT_FALSE(Make().CollideSprite(SkelAtOrigin(), &sprite, all, 0, 1e9f, 1e9f, 1, 1, 0));
}

TEST_F(SkeletonInstanceTest, SkeletonsCollideWhenTheirEdgesCross)
{
    kit.geometric = true;
    struct Case {
        // Two squares of half side 10 meet while their centres are less than 20 apart on both
        // axes, so (19, 19) hits and (21, 0) misses.
        float otherX, otherY;
        bool hit;
    } cases[] = {{15, 5, true}, {5, 15, true}, {30, 0, false}, {19, 19, true}, {21, 0, false}};
    for (const Case& c : cases) {
        CSkeletonInstance a(kit.Data()), b(kit.Data());
        const SkeletonPose there{1, c.otherX, c.otherY, 1, 1, 0};
        EXPECT_EQ(a.CollideSkeleton(SkelAtOrigin(), b, there), c.hit) << c.otherX << "," << c.otherY;
        // Asked the other way round with the poses swapped, the answer must be the same.
        EXPECT_EQ(b.CollideSkeleton(there, a, SkelAtOrigin()), c.hit) << c.otherX << "," << c.otherY;
    }
}

TEST_F(SkeletonInstanceTest, AttachmentsFromSpritesAndMixesAreCopied)
{
    const int texture = TextureTable_CreateFromPixels(64, 32, nullptr);
    ASSERT_GE(texture, 0);
    TexturePageEntry entry{};
    entry.sourceX = 16;
    entry.sourceY = 8;
    entry.sourceWidth = 16;
    entry.sourceHeight = 8;
    entry.texturePage = static_cast<int16_t>(texture);
    CSprite hat;
    hat.name = "hat";
    hat.width = 16;
    hat.height = 8;
    hat.frameCount = 1;
    // The sprite holds only a pointer to the local entry, and the list is emptied again at the end
    // of the test.
    hat.entries = {&entry};

    CSkeletonInstance& source = Make();
    source.SetMix("walk", "still", 0.25f);
    // A second mix for the same pair replaces the first, so the copy below receives a single mix
    // of 0.5.
    source.SetMix("walk", "still", 0.5f);
    // Frame 3 of a one-frame sprite still finds the single entry, as the texture coordinates below
    // show.
    ASSERT_TRUE(source.CreateAttachmentFromSprite("cap", &hat, 3, 1, 2, 3, 4, 5));
    EXPECT_EQ(source.GetAttachment("body"), "torso");  // made, not yet in a slot
    source.SetAttachment("body", "cap");
    ASSERT_EQ(source.GetAttachment("body"), "cap");
    auto* cap = static_cast<SkeletonKitRegionAttachment*>(source.Skeleton()->slots[0]->attachment);
    // Corners run top-left, top-right, bottom-right, bottom-left. On the 64 x 32 texture u goes
    // from 16 / 64 = 0.25 to 32 / 64 = 0.5 and v from 8 / 32 = 0.25 to 16 / 32 = 0.5.
    const float expectUv[8] = {0.25f, 0.25f, 0.5f, 0.25f, 0.5f, 0.5f, 0.25f, 0.5f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cap->uvs[i], expectUv[i]) << i;
    EXPECT_EQ(cap->region->page->rendererObject, texture);
    EXPECT_EQ(cap->region->page->name, "hat");
    // The page has the size of the whole texture, while the attachment has the size of the sprite.
    EXPECT_EQ(cap->region->page->width, 64);
    EXPECT_EQ(cap->width, 16);
    EXPECT_EQ(cap->height, 8);
    const float transform[5] = {cap->x, cap->y, cap->scaleX, cap->scaleY, cap->rotation};
    const float expectTransform[5] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(transform[i], expectTransform[i]) << i;

    kit.mixes.clear();
    {
        CSkeletonInstance copy(nullptr);
        copy.Assign(source);
        EXPECT_EQ(copy.GetAttachment("body"), "cap");
        // The copy gets an attachment of its own, so either state can be freed without leaving the
        // other with a dangling pointer.
        EXPECT_NE(copy.Skeleton()->slots[0]->attachment, source.Skeleton()->slots[0]->attachment);
        EXPECT_EQ(kit.mixes, std::vector<std::string>{"walk>still:" + std::to_string(0.5f)});
    }
    // A sprite without texture-page frames makes nothing.
    CSprite bare;
    bare.frameCount = 1;
    // A refused attachment must not leave half-made kit objects behind, so the live count may not
    // change.
    const int before = kit.live;
    EXPECT_FALSE(source.CreateAttachmentFromSprite("none", &bare, 0, 0, 0, 1, 1, 0));
    EXPECT_FALSE(source.CreateAttachmentFromSprite("none", nullptr, 0, 0, 0, 1, 1, 0));
    EXPECT_EQ(kit.live, before);
    hat.entries.clear();
    TextureTable_Free(texture);
}

namespace {

// The state the test hook reports as the one being drawn; null stands for no instance being drawn.
CSkeletonInstance* s_skelDrawnState = nullptr;
SkeletonDrawnInstance SkelDrawnForTest()
{
    SkeletonDrawnInstance drawn;
    drawn.state = s_skelDrawnState;
    // The state's address doubles as the instance, which is enough because it is only compared.
    drawn.instance = s_skelDrawnState != nullptr ? reinterpret_cast<CInstance*>(s_skelDrawnState) : nullptr;
    return drawn;
}

}  // namespace

TEST_F(SkeletonInstanceTest, SpriteDrawingPosesTheDrawnInstance)
{
    kit.loadable = true;
    CSkeletonSprite sprite;
    ASSERT_TRUE(sprite.LoadFromFile("hero.json"));
    CSkeletonInstance& own = Make();
    SkeletonHooks hooks;
    hooks.poseEvent = SkelRecordPose;
    hooks.drawnInstance = SkelDrawnForTest;
    Hooks_Install(g_SkeletonHooks, hooks, "world");
    s_skelPosed.clear();
    s_skelDrawnState = &own;
    // No state is passed in; the sprite asks the drawnInstance hook for it and then poses that
    // one, firing the pose event with its instance.
    sprite.DrawFrame(7, 10, 20, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(own.LastFrame(), 7);
    EXPECT_EQ(s_skelPosed, std::vector<CInstance*>{reinterpret_cast<CInstance*>(&own)});
    // Sprite drawing of a skeleton sprite comes here, with the frame unwrapped.
    CSprite asSprite;
    asSprite.kind = SPRITE_SKELETON;
    asSprite.frameCount = kSkeletonFrameCount;
    asSprite.skeleton = std::make_unique<CSkeletonSprite>();
    ASSERT_TRUE(asSprite.skeleton->LoadFromFile("hero.json"));
    // Wrapping -8 by the frame count first would lose how far the state has to move, so it must
    // arrive as given.
    asSprite.DrawExt(-8, 10, 20, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(own.LastFrame(), -8);
    // No instance being drawn: a temporary state, freed after the draw.
    s_skelDrawnState = nullptr;
    const int live = kit.live;
    kit.updates.clear();
    sprite.DrawFrame(9, 10, 20, 1, 1, 0, 0xFFFFFF, 1);
    // The temporary state starts at frame 0, so drawing frame 9 takes one update on it and none on
    // the instance's own state.
    EXPECT_EQ(kit.updates.size(), 1u);
    EXPECT_EQ(kit.live, live);
    EXPECT_EQ(own.LastFrame(), -8);
    sprite.DrawCollision("still", 3, 0, 0, 1, 1, 0);
    EXPECT_EQ(kit.live, live);
}

TEST_F(SkeletonInstanceTest, FileLoadSplitsThePathIntoFolderAndName)
{
    struct Case {
        // The name starts after the last slash or backslash, and only a dot in the name ends it.
        // The dot in folder "v1.2" is therefore kept, and "v1.2/hero" without an extension still
        // gives hero.atlas and hero.json.
        const char* path;
        const char* atlas;
        const char* json;
    } cases[] = {
        {"hero.json", "hero.atlas", "hero.json"},
        {"art/sub/hero.json", "art/sub/hero.atlas", "art/sub/hero.json"},
        {"art\\v1.2\\hero.json", "art\\v1.2\\hero.atlas", "art\\v1.2\\hero.json"},
        {"v1.2/hero", "v1.2/hero.atlas", "v1.2/hero.json"},
    };
    kit.loadable = true;
    for (const Case& c : cases) {
        kit.filesAsked.clear();
        CSkeletonSprite sprite;
        EXPECT_TRUE(sprite.LoadFromFile(c.path)) << c.path;
        // The atlas is asked for before the json.
        EXPECT_EQ(kit.filesAsked, (std::vector<std::string>{c.atlas, c.json})) << c.path;
    }
    kit.loadable = false;
    kit.filesAsked.clear();
    CSkeletonSprite missing;
    EXPECT_FALSE(missing.LoadFromFile("gone.json"));
    EXPECT_FALSE(missing.IsValid());
    // When the atlas fails the load stops there, so the json is not asked for.
    EXPECT_EQ(kit.filesAsked, std::vector<std::string>{"gone.atlas"});
}

// draw_sprite draws a skeleton sprite at full alpha whatever the draw alpha;
// draw_sprite_ext uses the alpha it is given.
TEST_F(SkeletonInstanceTest, PlainSpriteDrawIgnoresTheDrawAlpha)
{
    kit.loadable = true;
    RecordingDevice device;
    GR_SetDevice(&device);
    GR_ResetDrawState();
    GR_Display().frameDepth = 1;
    // Anything still waiting in the batch is pushed out and forgotten, so the first reading holds
    // only this test's vertices.
    FlushBatch();
    device.draws.clear();
    CSprite sprite;
    sprite.kind = SPRITE_SKELETON;
    sprite.frameCount = kSkeletonFrameCount;
    sprite.skeleton = std::make_unique<CSkeletonSprite>();
    ASSERT_TRUE(sprite.skeleton->LoadFromFile("hero.json"));
    // If the plain draw used this, its vertices would have alpha 63 instead of 255.
    GR_SetAlpha(0.25f);
    // Flushes, collects the top byte of each vertex colour and then clears the draws, so that each
    // call reports only what was drawn since the last one.
    auto alphas = [&] {
        FlushBatch();
        std::vector<uint32_t> out;
        for (size_t d = 0; d < device.draws.size(); ++d)
            for (int i = 0; i < device.draws[d].count; ++i)
                out.push_back(device.Vertices<VertexPosColourUV>(d)[i].colour >> 24);
        device.draws.clear();
        return out;
    };
    sprite.Draw(1, 100, 50);
    EXPECT_EQ(alphas(), std::vector<uint32_t>(6, 255u));
    sprite.DrawExt(1, 100, 50, 1, 1, 0, 0xFFFFFF, 0.5f);
    // The given 0.5 becomes 127.5, cut to 127, on all six vertices of the one quad.
    EXPECT_EQ(alphas(), std::vector<uint32_t>(6, 127u));
    // Puts the draw alpha and the frame depth back, and unsets the device before the local object
    // it points to is gone.
    GR_ResetDrawState();
    ResetBatchesForFrame();
    GR_Display().frameDepth = 0;
    GR_SetDevice(nullptr);
}
