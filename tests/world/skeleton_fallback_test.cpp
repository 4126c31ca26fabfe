// With the null kit skeleton sprites cannot be posed: an instance whose sprite
// is a skeleton sprite (no frames, no masks) collides by the sprite's
// bounding box, placed by its origin and the instance's scale, and never by
// anything finer, even when the sprite asks for precise collisions.
#include <string>
#include <tuple>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_registry.h"
#include "core/rvalue.h"
#include "motion_test_support.h"
#include "script/function_registry.h"
#include "world/builtins/skeleton_builtins.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"

namespace {

// Checks how instances of a skeleton sprite behave when there is no skeleton state behind them.
// The fixture adds one skeleton sprite to a fresh registry on top of MotionWorld, and the tests
// then probe its collisions, call the skeleton built-ins through the function registry, and read
// the errors of the list built-ins. The sprite and function registries are global, so sprites are
// freed before the base world is torn down, and the function table is cleared before the built-ins
// are registered.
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
        // Asks for precise collisions on purpose: the instance must still end up with i_precise
        // false, since there are no masks to test against.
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
    // An edge is position minus origin plus sprite box edge: left is 100 - 10 + 4 = 94 and bottom
    // is 50 - 5 + 11 = 56.
    a->ComputeBoundingBox();
    // Box (4..23, 2..11) moved by the origin (10, 5) to the instance.
    EXPECT_EQ(a->bboxLeft, 94);
    EXPECT_EQ(a->bboxTop, 47);
    EXPECT_EQ(a->bboxRight, 113);
    EXPECT_EQ(a->bboxBottom, 56);
    EXPECT_FALSE(a->i_precise);
    // Edges are whole pixels and the last one counts in full: x 113.5 still hits a box whose right
    // edge is 113, while 114 misses. On the top side 46.9 already lies outside 47.
    struct Case {
        float x, y;
        bool hit;
    } points[] = {{94, 47, true}, {113.5f, 56.5f, true}, {114, 50, false}, {100, 46.9f, false}, {104, 52, true}};
    for (const Case& c : points)
        EXPECT_EQ(a->CollisionPoint(c.x, c.y, true), c.hit) << c.x << "," << c.y;
    EXPECT_TRUE(a->CollisionRectangle(110, 55, 130, 70, true));
    // Starts one pixel beyond the right and bottom edges, 113 and 56, so touching boxes do not
    // count as a hit.
    EXPECT_FALSE(a->CollisionRectangle(114, 57, 130, 70, true));
    // Two such instances meet where their boxes overlap, scaled by the image scale.
    CInstance* b = Spawn(0, 130, 50, skeleton);
    // Unscaled, b covers x 124 to 143, clear of a's right edge at 113.
    EXPECT_FALSE(a->CollisionInstance(b, true));
    // Mirroring turns the box around the origin, not around its own middle: b now covers 116 to
    // 135, nearer to a but still three pixels short of it.
    b->SetImageXScale(-1);
    b->ComputeBoundingBox();
    EXPECT_EQ(b->bboxLeft, 116);
    EXPECT_EQ(b->bboxRight, 135);
    EXPECT_FALSE(a->CollisionInstance(b, true));
    // At x 125 the mirrored box covers 111 to 130 and shares 111 to 113 with a. There is no
    // ComputeBoundingBox call here, so the collision test has to work from the new position by
    // itself.
    b->SetPosition(125, 50);
    EXPECT_TRUE(a->CollisionInstance(b, true));
}

// With the null kit an instance of a skeleton sprite has no skeleton state,
// like an instance of a bitmap sprite: the built-ins answer as "none".
TEST_F(SkeletonFallback, BuiltinsAnswerForInstancesWithoutState)
{
    Function_Clear();
    Skeleton_RegisterFunctions();
    // An ordinary sprite with one frame, run through the same table to show that both kinds of
    // sprite give the same answers.
    const int32_t bitmap = Sprite_CreateNew();
    Sprite_Get(bitmap)->frameCount = 1;
    struct Case {
        const char* name;
        int argc;
        double real;         // expected real result
        const char* text;    // or expected string (when not null)
    } cases[] = {
        {"skeleton_animation_set", 1, 0, nullptr},         {"skeleton_animation_get", 0, 0, ""},
        {"skeleton_animation_get_ext", 1, 0, ""},          {"skeleton_animation_get_duration", 1, 0, nullptr},
        {"skeleton_animation_clear", 1, 0, nullptr},       {"skeleton_animation_mix", 3, -1, nullptr},
        {"skeleton_animation_set_ext", 2, -1, nullptr},    {"skeleton_attachment_set", 2, -1, nullptr},
        {"skeleton_attachment_get", 1, 0, ""},             {"skeleton_attachment_create", 8, -1, nullptr},
        {"skeleton_skin_set", 1, -1, nullptr},             {"skeleton_skin_get", 0, 0, ""},
        {"skeleton_collision_draw_set", 1, -1, nullptr},   {"skeleton_bone_data_get", 2, -1, nullptr},
        {"skeleton_bone_data_set", 2, -1, nullptr},        {"skeleton_bone_state_get", 2, -1, nullptr},
        {"skeleton_bone_state_set", 2, -1, nullptr},       {"draw_skeleton", 11, -1, nullptr},
        {"draw_skeleton_time", 11, -1, nullptr},           {"draw_skeleton_collision", 9, -1, nullptr},
    };
    for (int32_t sprite : {skeleton, bitmap}) {
        CInstance* inst = Spawn(0, 10, 10, sprite);
        // A frame other than the first, so that a built-in which resets the animation would show
        // up in the check after the loop.
        inst->imageIndex = 3;
        EXPECT_EQ(inst->GetSkeletonInstance(), nullptr);
        for (const Case& c : cases) {
            int32_t index = -1;
            ASSERT_TRUE(Function_Find(c.name, &index)) << c.name;
            const char* name = nullptr;
            TBuiltinFunction fn = nullptr;
            int32_t count = 0;
            uint8_t flag = 0;
            Function_GetEntry(index, &name, &fn, &count, &flag);
            // Eleven is the largest argument count in the table; slots beyond a row's own count
            // stay real 0.
            RValue args[11];
            for (RValue& a : args)
                a = RValue_Real(0);
            // rfind with position 0 can match only at the start, so this is a prefix test. The
            // draw functions take the sprite as their first argument; the others get a name there,
            // if they take arguments at all.
            if (std::string(c.name).rfind("draw_", 0) == 0)
                args[0] = RValue_Real(sprite);
            else if (c.argc > 0)
                RValue_SetString(&args[0], "walk");
            // Starts as real 0, so a row that expects -1 or a string passes only if the built-in
            // wrote its answer.
            RValue result = RValue_Real(0);
            fn(&result, inst, inst, c.argc, args);
            if (c.text != nullptr) {
                ASSERT_EQ(result.kind, VALUE_STRING) << c.name;
                EXPECT_STREQ(RValue_GetString(&result), c.text) << c.name;
            } else {
                EXPECT_EQ(result.val, c.real) << c.name << " sprite " << sprite;
            }
            // The result and the arguments may hold strings, so they are released on each pass,
            // after the text has been compared.
            RValue_Free(&result);
            for (RValue& a : args)
                RValue_Free(&a);
        }
        EXPECT_EQ(inst->imageIndex, 3.0f);
    }
}

// The list built-ins report a sprite that is not a skeleton and a missing
// list, and append nothing.
TEST_F(SkeletonFallback, ListBuiltinsReportTheirErrors)
{
    Function_Clear();
    Skeleton_RegisterFunctions();
    const int32_t list = DsList_Create();
    // The message is kept apart from the name because skeleton_slot_data reports itself as
    // skeleton_slot_map.
    struct Case {
        const char* name;
        const char* message;
    } cases[] = {{"skeleton_animation_list", "skeleton_animation_list: Sprite is not a Skeleton"},
                 {"skeleton_skin_list", "skeleton_skin_list: Sprite is not a Skeleton"},
                 {"skeleton_slot_data", "skeleton_slot_map: Sprite is not a Skeleton"}};
    for (const Case& c : cases) {
        int32_t index = -1;
        ASSERT_TRUE(Function_Find(c.name, &index));
        const char* name = nullptr;
        TBuiltinFunction fn = nullptr;
        int32_t count = 0;
        uint8_t flag = 0;
        Function_GetEntry(index, &name, &fn, &count, &flag);
        // Each function gets two bad calls with one fault apiece: sprite 99, which was never
        // created, with a real list, and then the skeleton sprite with a list id 50 past the real
        // one.
        for (auto [sprite, listId, message] :
             {std::tuple{99, list, c.message}, std::tuple{skeleton, list + 50, "Data structure with index does not exist."}}) {
            // Errors pile up in a shared list, so it is emptied first; otherwise text from an
            // earlier call could satisfy the search.
            worldtest::FatalErrors().clear();
            RValue args[2] = {RValue_Real(sprite), RValue_Real(listId)};
            RValue result = RValue_Real(0);
            // No instance is passed: these built-ins must find their sprite through the first
            // argument alone.
            fn(&result, nullptr, nullptr, 2, args);
            EXPECT_EQ(result.val, -1);
            std::string all;
            // The lines are joined because the expected text need only appear somewhere in what
            // was reported.
            for (const std::string& line : worldtest::FatalErrors())
                all += line;
            EXPECT_NE(all.find(message), std::string::npos) << c.name << ": " << all;
        }
    }
    DsList_DestroyId(list);
}

}  // namespace
