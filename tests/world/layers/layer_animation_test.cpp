// Per-frame layer animation: offsets move by their speeds, background and
// sprite elements advance by their image speed over the layer clock's
// rate, tilemaps take their frame from the clock and the set's frame time.
// And the pools fill themselves on first use.
#include <gtest/gtest.h>

#include "resources/background.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

TEST(LayerAnimation, OffsetsImagesAndTilemapFramesFollowTheLayerClock)
{
    Background_Init();
    int32_t set = Background_AddNew();
    Background_Get(set)->framesPerTile = 4;
    Background_Get(set)->frameLength = 100000;
    int32_t still = Background_AddNew();
    Background_Get(still)->framesPerTile = 4;  // frame time 0: keeps its frame

    CRoom room;
    CLayer* l = Layer_Alloc();
    l->id = 1;
    l->hspeed = 2;
    l->vspeed = -0.5f;
    Room_AddLayer(&room, l);
    l->timing.SetTargetFps(10);
    auto* spr = Layer_AllocSpriteElement();
    spr->imageSpeed = 2;
    Layer_AddElement(&room, l, spr, true);
    auto* bg = Layer_AllocBackgroundElement();
    bg->data = new LayerBackgroundData();
    bg->data->imageSpeed = 5;
    Layer_AddElement(&room, l, bg, true);
    auto* map = Layer_AllocTilemapElement();
    map->tileset = set;
    Layer_AddElement(&room, l, map, true);
    auto* frozen = Layer_AllocTilemapElement();
    frozen->tileset = still;
    frozen->frame = 3;
    Layer_AddElement(&room, l, frozen, true);

    int32_t previous = -1;
    for (int n = 1; n <= 6; ++n) {
        Room_AnimateLayers(&room);
        EXPECT_EQ(map->frame, static_cast<int32_t>((l->timing.GetAccumulated() / 100000) % 4));
        if (previous >= 0) {
            EXPECT_EQ(map->frame, (previous + 1) % 4);
        }
        previous = map->frame;
    }
    EXPECT_EQ(frozen->frame, 3);
    EXPECT_FLOAT_EQ(l->xoffset, 12);
    EXPECT_FLOAT_EQ(l->yoffset, -3);
    EXPECT_NEAR(spr->imageIndex, 6 * 0.2, 1e-5);
    EXPECT_NEAR(bg->data->imageIndex, 6 * 0.5, 1e-5);
    Room_ClearLayers(&room);
    Background_Free();
}

// A layer of instances only skips the element walk; a sprite element that
// arrives by a splice, or leaves by an unlink, is (or stops being) advanced.
TEST(LayerAnimation, SpritesAdvanceWhereverTheListOperationsPutThem)
{
    CRoom room;
    CLayer* a = Layer_Alloc();
    a->id = 1;
    Room_AddLayer(&room, a);
    a->timing.SetTargetFps(10);
    CLayer* b = Layer_Alloc();
    b->id = 2;
    b->depth = 10;
    Room_AddLayer(&room, b);
    Layer_AddElement(&room, a, Layer_AllocInstanceElement(), false);
    auto* spr = Layer_AllocSpriteElement();
    spr->imageSpeed = 1;
    Layer_AddElement(&room, b, spr, true);
    EXPECT_EQ(a->elements.animated, 0);
    EXPECT_EQ(b->elements.animated, 1);
    Layer_SpliceElements(a, b);
    EXPECT_EQ(a->elements.animated, 1);
    EXPECT_EQ(b->elements.animated, 0);
    Room_AnimateLayers(&room);  // advanced by a's clock
    EXPECT_NEAR(spr->imageIndex, 0.1, 1e-5);
    Layer_UnlinkElement(a, spr);
    EXPECT_EQ(a->elements.animated, 0);
    Room_AnimateLayers(&room);
    EXPECT_NEAR(spr->imageIndex, 0.1, 1e-5);
    room.elementMap.Remove(spr->id);
    Layer_ReleaseSpriteElement(spr);
    Room_ClearLayers(&room);
}

// Run alone (each test is its own process under ctest) the pools are still
// empty here: the first take fills every pool instead of failing.
TEST(LayerPoolsFirstUse, FillEveryPoolOnTheFirstTake)
{
    bool wasFilled = LayerPools_Filled();
    CLayerInstanceElement* e = Layer_AllocInstanceElement();
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(LayerPools_Filled());
    if (!wasFilled) {
        EXPECT_EQ(LayerPools_FreeCount(LAYER_ELEMENT_INSTANCE), 255);
        EXPECT_EQ(LayerPools_FreeCount(0), 32);
        EXPECT_EQ(LayerPools_FreeCount(LAYER_ELEMENT_SPRITE), 64);
        EXPECT_EQ(LayerPools_FreeCount(6), 32);
    }
    EXPECT_EQ(Tilemap_GetGlobalMask(), 0x7FFFFFFFu);
    Layer_ReleaseInstanceElement(e);
}

}  // namespace
