// Instances of skeleton sprites with the test double kit installed: the
// collision tests take the posed skeleton's box and polygons, instance
// against instance uses the skeleton tests, and the built-ins work on the
// instance's own skeleton state.
#include <string>
#include <vector>

#include "base/game_header.h"
#include "base/game_timing.h"
#include "core/clock.h"
#include "core/ds/ds_engine.h"
#include "core/ds/ds_list.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/hook_table.h"
#include "core/rvalue.h"
#include "motion_test_support.h"
#include "resources/skeleton/skeleton_hooks.h"
#include "resources/skeleton/skeleton_instance.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/skeleton/skeleton_test_kit.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "script/function_registry.h"
#include "world/builtins/skeleton_builtins.h"
#include "world/collision_queries.h"
#include "world/room_physics.h"
#include "world/skeleton_links.h"

namespace {

// Checks how instances with a skeleton sprite collide, are found by place tests, count their
// frames and answer the skeleton built-ins, with a test kit standing in for real skeleton data.
// SetUp installs the kit and then loads the sprite; TearDown frees instances and sprites before it
// looks at the kit's count of live objects. The collision tests use SpawnPosed, whose shape is a
// square reaching 10 to each side of its position, and small bitmap sprites from BoxSprite.
// SkelCall and SkelText carry script calls and their text arguments to the built-ins.
class SkeletonWorld : public motiontest::MotionWorld {
protected:
    void SetUp() override
    {
        MotionWorld::SetUp();
        // The kit and its two switches are set before the sprite is loaded further down, so the
        // load finds them in place. The kit is a member of the fixture, and it stays registered
        // until TearDown passes null.
        SkeletonKit_Set(&kit);
        kit.loadable = true;
        kit.geometric = true;
        World_InstallSpriteHooks();
        Sprite_Init();
        skeleton = Sprite_CreateNew();
        CSprite* s = Sprite_Get(skeleton);
        s->skeleton = std::make_unique<CSkeletonSprite>();
        // A fatal failure here leaves SetUp at once; GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(s->skeleton->LoadFromFile("hero.json"));
        s->kind = SPRITE_SKELETON;
        s->frameCount = kSkeletonFrameCount;
        // The sprite's own box is 4 pixels wide against the 20 of the posed square, so a result
        // shows which of the two boxes was used.
        s->bboxRight = 3;
        s->bboxBottom = 3;
    }
    void TearDown() override
    {
        MotionWorld::TearDown();  // frees the instances and their skeleton states
        Sprite_Free();
        // The count can reach zero only when both the instances' states and the sprite's data are
        // gone, so it is read after both frees. The kit is unregistered last.
        EXPECT_EQ(kit.live, 0);
        SkeletonKit_Set(nullptr);
    }
    // An instance of the skeleton sprite, posed once at its place so that
    // its bounds hold the polygon from the first test on.
    CInstance* SpawnPosed(float x, float y)
    {
        CInstance* inst = Spawn(0, x, y, skeleton);
        CSkeletonInstance* state = inst->GetSkeletonInstance();
        // ASSERT_NE cannot be used in a function that returns a value, so a missing state is
        // reported here and the null check below keeps SetFrame from being called on it.
        EXPECT_NE(state, nullptr);
        if (state != nullptr)
            state->SetFrame(0, x, y, 1, 1, 0, nullptr);
        return inst;
    }
    // A bitmap sprite of one 4 x 4 frame, its box the whole frame.
    static int32_t BoxSprite()
    {
        const int32_t index = Sprite_CreateNew();
        CSprite* s = Sprite_Get(index);
        s->width = 4;
        s->height = 4;
        s->frameCount = 1;
        // Box edges are inclusive: 4 pixels run from 0 to 3.
        s->bboxRight = 3;
        s->bboxBottom = 3;
        return index;
    }
    TestSkeletonKit kit;
    int32_t skeleton = -1;
};

TEST_F(SkeletonWorld, ShapeTestsUseThePosedSkeleton)
{
    CInstance* a = SpawnPosed(100, 50);  // square 90..110 x 40..60
    // For points x2 and y2 are unused. The point at 110.5 passes the box yet lies beyond the
    // polygon's edge at 110. The tall rectangle encloses the square but must miss, because its
    // diagonal is what counts: from (89, 39) to (111, 10000) it has moved only about 0.05 to the
    // right by y = 60, so it passes left of the edge at 90. The line from (100, 50) to (105, 52)
    // lies wholly inside and crosses no edge, so it misses too.
    struct Case {
        const char* what;
        char shape;  // p point, r rectangle, l line, e ellipse
        float x1, y1, x2, y2;
        bool hit;
    } cases[] = {
        {"point inside", 'p', 95, 45, 0, 0, true},
        {"point in the box, outside the polygon", 'p', 110.5f, 50, 0, 0, false},
        {"rectangle over an edge", 'r', 105, 55, 120, 70, true},
        {"rectangle round the square, diagonal outside it", 'r', 89, 39, 111, 10000, false},
        {"line clipped to the box, crossing the right edge", 'l', 0, 50, 200, 50, true},
        {"line ending inside", 'l', 100, 50, 105, 52, false},
        {"ellipse inside", 'e', 95, 45, 105, 55, true},
        {"ellipse beyond the box", 'e', 200, 200, 220, 220, false},
    };
    for (const Case& c : cases) {
        bool hit = false;
        switch (c.shape) {
        case 'p': hit = a->CollisionPoint(c.x1, c.y1, true); break;
        case 'r': hit = a->CollisionRectangle(c.x1, c.y1, c.x2, c.y2, true); break;
        case 'l': hit = a->CollisionLine(c.x1, c.y1, c.x2, c.y2, true); break;
        default: hit = a->CollisionEllipse(c.x1, c.y1, c.x2, c.y2, true); break;
        }
        EXPECT_EQ(hit, c.hit) << c.what;
        // Hit or miss, the test has to leave the skeleton's box in the instance's fields: 100 - 10
        // = 90 on the left, 50 + 10 = 60 at the bottom.
        EXPECT_EQ(a->bboxLeft, 90) << c.what;
        EXPECT_EQ(a->bboxBottom, 60) << c.what;
        EXPECT_TRUE(a->i_precise) << c.what;
    }
    // Without precision the skeleton's box answers.
    EXPECT_TRUE(a->CollisionPoint(110.5f, 50, false));
}

// The squares are 90..110 x 40..60 and 105..125 x 45..65, which overlap. Both directions are
// asked, since the answer must not depend on which instance is the caller.
TEST_F(SkeletonWorld, InstancesCollideBySkeletonsAndMasks)
{
    CInstance* a = SpawnPosed(100, 50);
    CInstance* b = SpawnPosed(115, 55);
    EXPECT_TRUE(a->CollisionInstance(b, true));
    EXPECT_TRUE(b->CollisionInstance(a, true));
    // The square should now be 120..140, clear of 110. No SetFrame follows, so a collision test
    // that relied on the pose left at (115, 55) would still report a hit.
    b->SetPosition(130, 50);
    EXPECT_FALSE(a->CollisionInstance(b, true));

    // A bitmap sprite of one 4 x 4 frame, solid only at its last pixel.
    const int32_t bitmap = BoxSprite();
    CSprite* s = Sprite_Get(bitmap);
    // The mask is written by hand, one byte per pixel: 4 x 4 = 16 bytes, with byte 15 = 3 * 4 + 3
    // being the pixel at (3, 3).
    s->precise = true;
    s->masks.resize(1);
    s->masks[0].bytes.assign(16, 0);
    s->masks[0].bytes[15] = 1;
    s->masksBuilt = true;
    // The solid pixel sits 3 right and 3 down of the position. At (105, 55) it is at (108, 58),
    // inside the square; at (108, 58) it is at (111, 61), outside although the boxes overlap. At
    // (87, 37) it touches the corner (90, 40), and one step further out it is at (89, 39) and
    // misses.
    struct Case {
        float x, y;
        bool hit;
    } cases[] = {{105, 55, true}, {108, 58, false}, {87, 37, true}, {86, 36, false}};
    for (const Case& c : cases) {
        CInstance* m = Spawn(0, c.x, c.y, bitmap);
        EXPECT_EQ(a->CollisionInstance(m, true), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(m->CollisionInstance(a, true), c.hit) << c.x << "," << c.y;
        m->markedForDestruction = true;
    }
}

// The place tests' list walk passes over candidates by box first: for an
// instance with a skeleton that is the posed skeleton's box, not the mask's
// box its fields may still hold.
TEST_F(SkeletonWorld, PlaceTestsTakeTheSkeletonsBox)
{
    CInstance* a = SpawnPosed(100, 50);
    CInstance* m = Spawn(0, 300, 300, BoxSprite());
    // At (105, 55) the bitmap's box is 105..108, inside the skeleton's 90..110 but beyond the
    // mask's 100..103, so finding a proves that the skeleton's box was taken. At 140 it clears
    // both. In the last row a asks at its own place, where it must not find itself, and m is far
    // off at 300.
    struct Case {
        CInstance* caller;
        float x, y;
        CInstance* want;
    } cases[] = {{m, 105, 55, a}, {m, 140, 55, nullptr}, {a, 100, 50, nullptr}};
    for (const Case& c : cases) {
        // Repeated in each round so that none starts with a box refreshed by an earlier query.
        a->ComputeBoundingBox();  // the mask's box: 100 .. 103
        EXPECT_EQ(Command_InstancePlace(c.caller, c.x, c.y, TARGET_ALL), c.want) << c.x << "," << c.y;
        EXPECT_EQ(Command_PlaceEmpty(c.caller, c.x, c.y), c.want == nullptr) << c.x << "," << c.y;
    }
    // Now the caller is the one with the outdated box: 100..103 would miss m at 105..108, while
    // the skeleton's box reaches it.
    m->SetPosition(105, 55);
    a->ComputeBoundingBox();
    EXPECT_EQ(Command_InstancePlace(a, 100, 50, TARGET_ALL), m);
}

// Frames count in the room speed, or in the game speed for packages timed by it.
TEST_F(SkeletonWorld, FramesCountInTheGameStepRate)
{
    // The hooks needed here are global, so the test resets them, the header flag and the target
    // rate before it ends.
    World_InstallSkeletonLinks();
    CInstance* a = SpawnPosed(0, 0);
    struct Case {
        bool gameSpeedTiming;
        int32_t roomSpeed;
        int expected;
    } cases[] = {{false, 40, 40}, {true, 40, 60}};
    Game_Timing().SetTargetFps(60);
    for (const Case& c : cases) {
        // The header's layers flag is what selects game speed timing: with it set, the target of
        // 60 wins over the room's 40.
        Game_Header().layers = c.gameSpeedTiming;
        room->speed = c.roomSpeed;
        EXPECT_EQ(SkeletonFrameRate(), c.expected);
        // The same instance is asked in both rounds, so its frame count has to follow the rate: 2
        // s give 80 frames, then 120.
        EXPECT_EQ(a->GetImageNumber(), 2.0 * c.expected);  // "walk" lasts 2 s
    }
    Game_Header().layers = false;
    Game_Timing().SetTargetFps(0);
    Hooks_Reset(g_SkeletonHooks);
}

// Calls a registered built-in with the instance as self and other.
RValue SkelCall(const char* fname, CInstance* self, std::vector<RValue> args)
{
    int32_t index = -1;
    EXPECT_TRUE(Function_Find(fname, &index)) << fname;
    const char* name = nullptr;
    TBuiltinFunction fn = nullptr;
    int32_t count = 0;
    uint8_t flag = 0;
    Function_GetEntry(index, &name, &fn, &count, &flag);
    // Starts as real 0, which is what the caller sees if the built-in leaves the result alone.
    RValue result = RValue_Real(0);
    // The arguments belong to this call and are freed after it, so callers can build them inline.
    // The result passes to the caller, who frees it when it may hold a string.
    fn(&result, self, self, static_cast<int>(args.size()), args.data());
    for (RValue& a : args)
        RValue_Free(&a);
    return result;
}

// Starts from undefined so that RValue_SetString works on an initialised value. The text is
// released by RValue_Free, which SkelCall does for its arguments.
RValue SkelText(const char* text)
{
    RValue v = RValue_Undefined();
    RValue_SetString(&v, text);
    return v;
}

TEST_F(SkeletonWorld, BuiltinsWorkOnTheInstanceState)
{
    Function_Clear();
    Skeleton_RegisterFunctions();
    CInstance* a = SpawnPosed(10, 10);
    // A nonzero start makes the reset to 0 visible after the table has run.
    a->imageIndex = 4;
    const int32_t map = DsMap_Create();
    struct Case {
        const char* name;
        std::vector<RValue> args;
        double real;       // expected real result
        const char* text;  // or expected string (when not null)
    };
    // The rows run in order on one instance and build on each other, so moving one changes what
    // later rows should expect.
    std::vector<Case> cases;
    auto add = [&](const char* name, std::vector<RValue> args, double real, const char* text = nullptr) {
        cases.push_back({name, std::move(args), real, text});
    };
    add("skeleton_animation_get", {}, 0, "walk");
    add("skeleton_animation_set", {SkelText("still")}, 1);
    add("skeleton_animation_get_ext", {RValue_Real(0)}, 0, "still");
    // Nothing has been set on track 5, so its name is empty.
    add("skeleton_animation_get_ext", {RValue_Real(5)}, 0, "");
    add("skeleton_animation_set_ext", {SkelText("walk"), RValue_Real(1)}, 1);
    add("skeleton_animation_get_ext", {RValue_Real(1)}, 0, "walk");
    // An unknown animation still returns 1 but leaves the track as it was, as the next row shows.
    add("skeleton_animation_set_ext", {SkelText("missing"), RValue_Real(1)}, 1);
    add("skeleton_animation_get_ext", {RValue_Real(1)}, 0, "walk");
    add("skeleton_animation_clear", {RValue_Real(1)}, 0);
    add("skeleton_animation_get_ext", {RValue_Real(1)}, 0, "");
    add("skeleton_animation_get_duration", {SkelText("walk")}, 2);
    add("skeleton_animation_get_duration", {SkelText("missing")}, 0);
    add("skeleton_animation_mix", {SkelText("walk"), SkelText("still"), RValue_Real(0.5)}, 1);
    add("skeleton_skin_set", {SkelText("red")}, 1);
    add("skeleton_skin_get", {}, 0, "red");
    add("skeleton_attachment_set", {SkelText("body"), RValue_Real(999)}, 1);  // no such sprite: emptied
    add("skeleton_attachment_get", {SkelText("body")}, 0, "");
    add("skeleton_attachment_set", {SkelText("body"), SkelText("torso")}, 1);
    add("skeleton_attachment_get", {SkelText("body")}, 0, "torso");
    add("skeleton_attachment_create",
        {SkelText("cap"), RValue_Real(999), RValue_Real(0), RValue_Real(0), RValue_Real(0), RValue_Real(1),
         RValue_Real(1), RValue_Real(0)},
        -1);
    // This sprite exists, but the argument after it is -1; the expected answer is -1 again.
    add("skeleton_attachment_create",
        {SkelText("cap"), RValue_Real(skeleton), RValue_Real(-1), RValue_Real(0), RValue_Real(0), RValue_Real(1),
         RValue_Real(1), RValue_Real(0)},
        -1);
    add("skeleton_collision_draw_set", {RValue_Real(1)}, 1);
    add("skeleton_bone_data_get", {SkelText("root"), RValue_Real(map)}, 1);
    add("skeleton_bone_data_get", {SkelText("nobone"), RValue_Real(map)}, 0);
    // No map has this number, so the call reports 0.
    add("skeleton_bone_state_get", {SkelText("root"), RValue_Real(map + 100)}, 0);
    add("skeleton_bone_state_set", {SkelText("root"), RValue_Real(map)}, 1);
    for (Case& c : cases) {
        RValue result = SkelCall(c.name, a, std::move(c.args));
        if (c.text != nullptr) {
            // Fatal, because reading the text below needs a string value.
            ASSERT_EQ(result.kind, VALUE_STRING) << c.name;
            EXPECT_STREQ(RValue_GetString(&result), c.text) << c.name;
        } else {
            EXPECT_EQ(result.val, c.real) << c.name;
        }
        RValue_Free(&result);
    }
    EXPECT_EQ(a->imageIndex, 0.0f);  // skeleton_animation_set restarts the image
    // One entry in the list also shows that the mix was recorded once.
    EXPECT_EQ(kit.mixes, std::vector<std::string>{"walk>still:" + std::to_string(0.5f)});
    EXPECT_TRUE(a->GetSkeletonInstance()->DrawCollision());
    DsMap_Destroy(map);

    // draw_skeleton on the caller's own state keeps its changes.
    RValue drawn = SkelCall("draw_skeleton",
                            a, {RValue_Real(skeleton), SkelText("walk"), SkelText("default"), RValue_Real(12),
                                RValue_Real(0), RValue_Real(0), RValue_Real(1), RValue_Real(1), RValue_Real(0),
                                RValue_Real(0xFFFFFF), RValue_Real(1)});
    EXPECT_EQ(drawn.val, -1);
    // Before the call the state held "still" and "red", so these values can only come from
    // draw_skeleton.
    EXPECT_EQ(a->GetSkeletonInstance()->GetAnimation(0), "walk");
    EXPECT_EQ(a->GetSkeletonInstance()->GetSkin(), "default");
    EXPECT_EQ(a->GetSkeletonInstance()->LastFrame(), 12);

    // The list built-ins append the data's names in order.
    struct ListCase {
        const char* name;
        std::vector<std::string> names;
    } lists[] = {{"skeleton_animation_list", {"walk", "still"}}, {"skeleton_skin_list", {"default", "red"}}};
    for (const ListCase& c : lists) {
        const int32_t list = DsList_Create();
        RValue r = SkelCall(c.name, a, {RValue_Real(skeleton), RValue_Real(list)});
        EXPECT_EQ(r.val, -1);
        CDS_List* l = DsList_Get(list);
        // Fatal on a mismatch, since the loop indexes the expected names by the list's own count.
        ASSERT_EQ(l->Count(), static_cast<int32_t>(c.names.size())) << c.name;
        for (int32_t i = 0; i < l->Count(); ++i)
            EXPECT_STREQ(RValue_GetString(l->GetItem(i)), c.names[static_cast<size_t>(i)].c_str()) << c.name;
        DsList_DestroyId(list);
    }
}

}  // namespace
