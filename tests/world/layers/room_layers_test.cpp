// Room layers over a room's life: reading a layer list, binding at room
// start, releasing at room end, copying the template into the live room
// (same ids), and tilemap cells that stay the package's own until changed.
#include <gtest/gtest.h>

#include "layer_image.h"
#include "world/instance.h"
#include "world/instance_registry.h"
#include "world/layers/layer.h"
#include "world/layers/layer_order.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

using layertest::TestLayer;

// Takes layers from a package image into a template room, from there into live rooms, and through
// binding and release. Load writes the test layers into the image, registers its bytes as the
// package and reads the list into templ; the tests then copy templ, start rooms and end them.
// Tilemap cells can point straight into the image, so its bytes must stay in place while rooms use
// them. The last test skips Load and hands a damaged list straight to the checker and the loader.
class RoomLayerLife : public ::testing::Test {
protected:
    void SetUp() override { Layers_SetOn(true); }
    void TearDown() override
    {
        Package_SetRange(nullptr, 0);
        Layers_SetOn(false);
    }
    // Loads the layers into the template, with the image as the package.
    void Load(const std::vector<TestLayer>& layers)
    {
        // The image is written in full before its address is taken, since bytes added later could
        // move the buffer and leave the range and the cell pointers behind.
        list = layertest::WriteLayerList(image, layers);
        Package_SetRange(image.bytes.data(), image.bytes.size());
        ASSERT_TRUE(Room_LoadLayers(&templ, ByteView{image.bytes.data(), image.bytes.size()}, list));
    }
    static std::vector<int32_t> Kinds(CLayer* l)
    {
        std::vector<int32_t> k;
        for (CLayerElement* e = l->elements.first; e != nullptr; e = e->next)
            k.push_back(e->kind);
        return k;
    }
    // Declared before templ and therefore destroyed after it, because cells of the template can
    // point into these bytes.
    roomtest::RoomImage image;
    uint32_t list = 0;
    CRoom templ;
};

TEST_F(RoomLayerLife, AnAssetLayerGivesItsTilesFirstThenItsSpritesAndBindsTilesInNodes)
{
    TestLayer assets;
    assets.name = "Assets";
    assets.id = 40;
    assets.type = 3;
    // One tile more than a node of 32 holds. Each has its own y and id, so the tile that lands in
    // the second node can be recognised.
    for (int i = 0; i < 33; ++i)
        assets.tiles.push_back({i, 2 * i, 0, 0, 0, 4, 4, 7, 10000000 + i});
    assets.sprites = {5, 6};
    TestLayer unknown;
    unknown.id = 41;
    // No element kind belongs to this type; the layer itself is still created and stays empty.
    unknown.type = 9;
    Load({assets, unknown});
    CLayer* l = Room_GetLayer(&templ, 40);
    ASSERT_NE(l, nullptr);
    EXPECT_STREQ(l->name, "Assets");
    // The 33 tiles share one element, while each sprite gets an element of its own.
    EXPECT_EQ(Kinds(l), (std::vector<int32_t>{LAYER_ELEMENT_OLDTILES, LAYER_ELEMENT_SPRITE, LAYER_ELEMENT_SPRITE}));
    EXPECT_EQ(Room_GetLayer(&templ, 41)->elements.count, 0);
    // Two steps past the tile element is the second sprite, the one given as 6.
    auto* sprite = static_cast<CLayerSpriteElement*>(l->elements.first->next->next);
    EXPECT_EQ(sprite->sprite, 6);
    EXPECT_EQ(sprite->x, 10);
    EXPECT_STREQ(sprite->name, "spr1");
    EXPECT_EQ(sprite->blend, 0xFFFFFFu);
    EXPECT_EQ(sprite->id, l->elements.first->next->id + 1);
    auto* tiles = static_cast<CLayerOldTileElement*>(l->elements.first);
    // Loading alone does not bind the tiles; they are spread over nodes when the room starts.
    EXPECT_FALSE(tiles->bound);
    Room_InitLayers(&templ);
    ASSERT_TRUE(tiles->bound);
    EXPECT_EQ(tiles->tileCount, 33);
    EXPECT_EQ(tiles->nodes.count, 2);
    EXPECT_EQ(tiles->nodes.first->used, 32);
    EXPECT_EQ(tiles->nodes.last->used, 1);
    // This is tile 32, the thirty-third: its y is 2 * 32 = 64 and its id 10000000 + 32.
    EXPECT_EQ(tiles->nodes.last->tiles[0].y, 64);
    EXPECT_EQ(tiles->nodes.last->tiles[0].id, 10000032);
    // Release gives back the nodes but keeps the element, so it can still be read here.
    Room_ReleaseLayerElements(&templ);
    EXPECT_FALSE(tiles->bound);
    EXPECT_EQ(tiles->nodes.count, 0);
}

TEST_F(RoomLayerLife, ACopyKeepsIdsAndSharesPackageCellsUntilTheyChange)
{
    TestLayer map;
    map.name = "Tiles";
    map.id = 3;
    map.type = 4;
    map.depth = 100;
    map.width = 3;
    map.height = 2;
    map.cells = {1, 2, 3, 4, 5, 6};
    TestLayer back;
    back.name = "Back";
    back.id = 1;
    back.type = 1;
    back.depth = 200;
    // The top byte is the alpha and the lower three the blend colour: 0x80 gives 128 / 255, and
    // 0x123456 is left.
    back.colour = 0x80123456;
    Load({map, back});
    EXPECT_EQ(templ.layers.first->id, 3);  // depth order
    EXPECT_GE(Layer_HighestPackageId(), 3);
    auto* source = static_cast<CLayerTilemapElement*>(Room_GetLayer(&templ, 3)->elements.first);
    // A full copy of the image, so that a write through a shared cell pointer would show up in the
    // comparison below.
    const std::vector<uint8_t> before = image.bytes;

    // first visit: the live room is a copy with the template's ids
    auto live = std::make_unique<CRoom>();
    Room_CopyLayers(live.get(), &templ);
    auto* tm = static_cast<CLayerTilemapElement*>(Layer_FindElement(live.get(), source->id, nullptr));
    ASSERT_NE(tm, nullptr);
    // The very same address: copying a room does not duplicate cells that belong to the package.
    EXPECT_EQ(tm->cells, source->cells);
    auto* bg = static_cast<CLayerBackgroundElement*>(Room_GetLayer(live.get(), 1)->elements.first);
    ASSERT_NE(bg->data, nullptr);
    EXPECT_EQ(bg->data->blend, 0x123456);
    EXPECT_NEAR(bg->data->alpha, 128 / 255.0, 1e-6);
    EXPECT_STREQ(bg->name, "Back");

    // a run-time edit gives the live tilemap cells of its own
    EXPECT_EQ(Tilemap_SetCell(tm, 2, 1, 0x10000009), TileResult::Ok);
    // The edit before has already given the map its own cells, so the clear and the next edit have
    // to go on with those.
    EXPECT_EQ(Tilemap_Clear(tm, 7), TileResult::Ok);
    EXPECT_EQ(Tilemap_SetCell(tm, 0, 0, 0x20000001), TileResult::Ok);
    EXPECT_NE(tm->cells, source->cells);
    EXPECT_EQ(image.bytes, before);
    uint32_t v = 0;
    EXPECT_EQ(Tilemap_GetCell(tm, 0, 0, &v), TileResult::Ok);
    EXPECT_EQ(v, 0x20000001u);

    // a later fresh visit (and a game restart, which copies the same
    // template) sees the package's tiles
    live.reset();
    CRoom again;
    Room_CopyLayers(&again, &templ);
    auto* fresh = static_cast<CLayerTilemapElement*>(Layer_FindElement(&again, source->id, nullptr));
    for (int i = 0; i < 6; ++i) {
        // Cells lie row by row: i = 4 is column 1 of row 1 and holds 5.
        EXPECT_EQ(Tilemap_GetCell(fresh, i % 3, i / 3, &v), TileResult::Ok);
        EXPECT_EQ(v, static_cast<uint32_t>(i + 1));
    }
    // a tilemap with cells of its own is copied cell by cell
    Tilemap_SetCell(fresh, 1, 0, 9);
    CRoom copy;
    Room_CopyLayers(&copy, &again);
    auto* copied = static_cast<CLayerTilemapElement*>(Layer_FindElement(&copy, source->id, nullptr));
    // With a shared array, an edit in one room would change the other as well.
    EXPECT_NE(copied->cells, fresh->cells);
    EXPECT_EQ(Tilemap_GetCell(copied, 1, 0, &v), TileResult::Ok);
    EXPECT_EQ(v, 9u);
}

TEST_F(RoomLayerLife, InstancesAreBoundAtRoomStartAndReturnAfterRoomEnd)
{
    TestLayer first, second;
    first.name = "First";
    first.id = 11;
    first.depth = 10;
    first.instances = {700001, 700002};
    second.name = "Second";
    second.id = 12;
    second.depth = 20;
    second.instances = {700002, 123};  // 700002 twice; 123 has no instance
    Load({first, second});
    CRoom room;
    Room_CopyLayers(&room, &templ);
    auto* a = new CInstance(0, 0, 700001, -1, false);
    auto* b = new CInstance(0, 0, 700002, -1, false);
    auto* c = new CInstance(0, 0, 700003, -1, false);  // on no package layer
    // Cut to 5 when the managed layer is made for it, as checked below.
    c->depth = 5.5f;
    // Registered before the room starts, because binding finds the instances by the ids in the
    // layer list.
    for (CInstance* i : {a, b, c})
        InstanceMap_Add(i);
    Room_InitLayers(&room);
    EXPECT_EQ(a->layerId, 11);
    // the later-bound element wins; the earlier one is released
    EXPECT_EQ(b->layerId, 12);
    // Only the element of a is left on layer 11. Layer 12 keeps two, since the one for the absent
    // 123 stays in the list without an instance.
    EXPECT_EQ(Room_GetLayer(&room, 11)->elements.count, 1);
    EXPECT_EQ(Room_GetLayer(&room, 12)->elements.count, 2);
    EXPECT_TRUE(c->onLayer);
    CLayer* managed = Room_GetLayer(&room, c->layerId);
    ASSERT_NE(managed, nullptr);
    EXPECT_TRUE(managed->managed);
    EXPECT_EQ(managed->depth, 5);

    // The instances come off their layers but keep their layerId, and that is what leads them back
    // at the next start.
    Room_ReleaseLayerElements(&room);
    EXPECT_FALSE(a->onLayer);
    EXPECT_FALSE(c->onLayer);
    EXPECT_EQ(a->layerId, 11);
    Room_InitLayers(&room);
    EXPECT_TRUE(a->onLayer);
    EXPECT_EQ(a->layerId, 11);
    // The managed layer has outlived the release, so c returns to it and no second one is made.
    EXPECT_EQ(c->layerId, managed->id);

    // Each instance leaves its layer before it is deleted, so no element is left pointing at freed
    // memory.
    for (CInstance* i : {a, b, c}) {
        Layer_RemoveInstance(&room, i);
        InstanceMap_DeleteInstance(i);
        delete i;
    }
    Room_ClearLayers(&room);
    Room_ReleaseLayerElements(&room);
}

TEST_F(RoomLayerLife, AMalformedListIsRefusedWithoutReadingIt)
{
    TestLayer map;
    map.id = 1;
    map.type = 4;
    map.width = 2;
    map.height = 2;
    map.cells = {1, 2, 3, 4};
    list = layertest::WriteLayerList(image, {map});
    ByteView whole{image.bytes.data(), image.bytes.size()};
    std::string why;
    // The intact list has to pass first, so that the refusal below can come only from the patched
    // number.
    EXPECT_TRUE(Room_CheckLayerList(whole, list, &why)) << why;
    // the cells run past the end of a shorter image
    // the cells run past the end of the file
    image.Patch(whole.U32(list + 4) + 44, 100000);
    CRoom room;
    EXPECT_FALSE(Room_CheckLayerList(whole, list, &why));
    EXPECT_EQ(why, "the cells of tilemap layer 0 run past the end of the file");
    EXPECT_FALSE(Room_LoadLayers(&room, whole, list));
    // A refused list leaves the room without layers, not with some of them.
    EXPECT_EQ(room.layers.count, 0);
    // Here the list offset itself lies 100 bytes past the end.
    EXPECT_FALSE(Room_CheckLayerList(whole, static_cast<uint32_t>(image.bytes.size()) + 100, &why));
}

}  // namespace
