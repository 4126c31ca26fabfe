// A layer room drawn on the GL device against numpy references: a sprite
// background tiled from its layer's offset, a tilemap with mirrored,
// flipped and rotated tiles under the layer's scroll, and an asset layer
// with an old tile and a scaled sprite, deepest layer first; automatic
// particle systems placed between the layers by depth. And a room revisited
// after tile edits draws the package's tiles again.
#include <string>
#include <vector>

#include "core/hook_table.h"
#include "graphics/batch.h"
#include "graphics/gl_fixture.h"
#include "graphics/python_image.h"
#include "graphics/shader_hlsl.h"
#include "graphics/shader_program.h"
#include "graphics/shaders/shader_table.h"
#include "graphics/shdr_builder.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "layer_image.h"
#include "platform/hlsl/glslang/hlsl_translate.h"
#include "resources/background.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "world/draw/texel_background.h"
#include "world/layers/layer.h"
#include "world/layers/layer_draw.h"
#include "world/layers/room_layers.h"
#include "world/layers/tilemap.h"

namespace {

// A 16 x 8 texture: colour by column, brightness by row, all distinct.
const char* const kTexels =
    "import numpy as np\n"
    "tex = np.zeros((8, 16, 3))\n"
    "for v in range(8):\n"
    "    for u in range(16):\n"
    "        tex[v, u] = [u * 16 / 255, (255 - v * 30) / 255, ((u * 13 + v * 37) % 256) / 255]\n"
    "W, H = 96, 64\n"
    "img = np.zeros((H, W, 3))\n"
    "def tile(t, bits, x0, y0):\n"
    "    # tile t of 4 columns of 4 x 4 tiles, with mirror 1, flip 2, rotate 4\n"
    "    for Y in range(max(0, y0), min(H, y0 + 4)):\n"
    "        for X in range(max(0, x0), min(W, x0 + 4)):\n"
    "            s = (X + 0.5 - x0) / 4; t2 = (Y + 0.5 - y0) / 4\n"
    "            a, b = (t2, 1 - s) if bits & 4 else (s, t2)\n"
    "            if bits & 1: a = 1 - a\n"
    "            if bits & 2: b = 1 - b\n"
    "            img[Y, X] = tex[(t // 4) * 4 + int(b * 4), (t % 4) * 4 + int(a * 4)]\n";

// Fixture for the pixel tests. SetUp builds one small texture that serves both an eight-tile
// tileset and a 4 x 4 sprite, each test hangs layers and elements on the room, and Compare draws
// the room and checks it against a numpy image built from the same texel formula. Background,
// sprite and frame table point into members of the fixture, so TearDown has to free them before
// the fixture goes.
class LayerPixels : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        // Without a device nothing below is built; each test repeats this check and skips, and
        // TearDown leaves out the matching frees.
        if (s_device == nullptr)
            return;
        Layers_SetOn(true);
        uint32_t texels[128];
        // Must stay in step with the formula in kTexels. Texel (8, 4), the sprite's first, gets
        // red 8 * 16 = 128, green 255 - 4 * 30 = 135 and blue (104 + 148) % 256 = 252.
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 16; ++u)
                texels[v * 16 + u] = 0xFF000000u | static_cast<uint32_t>(u * 16) << 16 |
                                     static_cast<uint32_t>(255 - v * 30) << 8 | static_cast<uint32_t>((u * 13 + v * 37) % 256);
        tileset = TexelBackground_Make(texels, 16, 8, page, &texture);
        CBackground* b = Background_Get(tileset);
        b->tileWidth = b->tileHeight = 4;
        b->columns = 4;
        b->tileCount = 8;
        b->framesPerTile = 2;
        // frame 0 draws the tile itself, frame 1 the next one
        for (uint32_t t = 0; t < 8; ++t) {
            // The table holds framesPerTile entries per tile, tile after tile: tile 3 owns entries
            // 6 and 7, holding 3 and 4. Frame 1 of tile 7 wraps round to tile 0, which the frame
            // test counts as empty.
            frames[2 * t] = t;
            frames[2 * t + 1] = (t + 1) % 8;
        }
        b->frameTable = frames;
        // a 4 x 4 sprite: texels (8, 4) to (12, 8)
        spriteEntry = TexturePageEntry{8, 4, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(texture)};
        Sprite_Init();
        sprite = Sprite_CreateNew();
        CSprite* s = Sprite_Get(sprite);
        s->entries = {&spriteEntry};
        s->frameCount = 1;
        s->width = s->height = 4;
        room.showColour = false;
        GR_SetViewport(0, 0, kWidth, kHeight);
        // The projection has the size of the viewport, so one room unit is one pixel and the
        // references can use room coordinates directly.
        GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        Layers_SetOn(false);
        if (s_device != nullptr) {
            // The layers go first, as their elements refer to the sprite and tileset released
            // after them.
            Room_ClearLayers(&room);
            Sprite_Init();
            Background_Free();
            TextureTable_FreeAll();
        }
        GLFixture::TearDown();
    }
    // Takes the room as a parameter because the revisit test draws rooms of its own. The reference
    // is only the tail of a script: kTexels before it supplies tex, tile() and a black img, which
    // the opaque black clear matches.
    void Compare(CRoom& r, const std::string& reference)
    {
        GR_Clear(0xFF000000u);
        Room_DrawLayers(&r, ViewRect{0, 0, kWidth, kHeight});
        ExpectMatchesImage(Pixels(), std::string(kTexels) + reference, kWidth, kHeight);
    }
    // Fills in id, depth and offsets before Room_AddLayer, so the room receives the layer with its
    // final values. The pointer stays usable until Room_ClearLayers in TearDown.
    CLayer* NewLayer(int32_t id, int32_t depth, float xoffset, float yoffset)
    {
        CLayer* l = Layer_Alloc();
        l->id = id;
        l->depth = depth;
        l->xoffset = xoffset;
        l->yoffset = yoffset;
        Room_AddLayer(&room, l);
        return l;
    }

    int texture = -1;
    TexturePageEntry page{}, spriteEntry{};
    uint32_t frames[16] = {};
    int32_t tileset = -1, sprite = -1;
    CRoom room;
};

TEST_F(LayerPixels, BackgroundTilemapAndAssetLayersInDepthOrder)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    // deepest: the sprite tiled across the view from (3, 2)
    CLayer* back = NewLayer(1, 300, 3, 2);
    auto* bg = Layer_AllocBackgroundElement();
    // An element taken from the pool has no data of its own, and one without data is skipped when
    // drawing.
    bg->data = new LayerBackgroundData();
    bg->data->visible = true;
    bg->data->sprite = sprite;
    bg->data->htiled = bg->data->vtiled = true;
    // White blend and full alpha leave the texels unchanged, so the reference can copy them
    // straight from tex.
    bg->data->blend = 0xFFFFFF;
    bg->data->alpha = 1;
    Layer_AddElement(&room, back, bg, true);
    // a tilemap of 6 x 3 at (2, 0) on a layer scrolled by (20, 10)
    CLayer* tiles = NewLayer(2, 200, 20, 10);
    auto* map = Layer_AllocTilemapElement();
    map->tileset = tileset;
    // Map position and layer offset add up: 2 + 20 and 0 + 10 put the top-left cell at (22, 10),
    // the origin used in the reference.
    map->x = 2;
    ASSERT_TRUE(Tilemap_AllocCells(map, 6, 3));
    map->width = 6;
    map->height = 3;
    // The low 19 bits are the tile, bits 28 to 30 mirror, flip and rotate. 0x50000001 is tile 1
    // mirrored and rotated; 0x80000003 and 0x00080004 carry bits outside both fields and must draw
    // as plain tiles 3 and 4; 0x30000000 has transform bits but tile 0, so it stays empty.
    const uint32_t cells[18] = {1, 2,          3,          0x10000000 | 4, 0x20000005, 0x40000006,
                                7, 0x50000001, 0x70000002, 0,              0x80000003, 0x00080004,
                                0, 0x30000000, 5,          6,              7,          0x60000001};
    std::copy(cells, cells + 18, map->cells);
    Layer_AddElement(&room, tiles, map, true);
    // nearest: an old tile and a sprite scaled by 2
    CLayer* assets = NewLayer(3, 100, 0, 0);
    auto* old = Layer_AllocOldTileElement();
    old->tileList = new std::vector<RoomTileRecord>(1);
    RoomTileRecord& rec = (*old->tileList)[0];
    rec.background = tileset;
    rec.left = 4;
    rec.top = 0;
    rec.width = 8;
    rec.height = 4;
    rec.x = 70;
    rec.y = 50;
    Layer_AddElement(&room, assets, old, true);
    auto* spr = Layer_AllocSpriteElement();
    spr->sprite = sprite;
    spr->x = 60;
    spr->y = 12;
    // Each texel covers 2 x 2 pixels, so the sprite fills (60, 12) to (68, 20).
    spr->xscale = spr->yscale = 2;
    Layer_AddElement(&room, assets, spr, true);
    // an invisible layer draws nothing
    CLayer* hidden = NewLayer(4, 0, 0, 0);
    hidden->visible = false;
    auto* cover = Layer_AllocSpriteElement();
    cover->sprite = sprite;
    // At 30 times its size the sprite would cover 120 x 120 pixels, more than the whole view, and
    // this layer is the nearest: drawing it by mistake would spoil every pixel.
    cover->xscale = cover->yscale = 30;
    Layer_AddElement(&room, hidden, cover, true);

    // Python's % never goes negative here, so the tiling also reaches left of and above the
    // offset: X = 0 gives (0 - 3) % 4 = 1, texture column 9.
    Compare(room,
            "for Y in range(H):\n"
            "    for X in range(W):\n"
            "        img[Y, X] = tex[4 + (Y - 2) % 4, 8 + (X - 3) % 4]\n"
            "cells = [1, 2, 3, 0x10000004, 0x20000005, 0x40000006,\n"
            "         7, 0x50000001, 0x70000002, 0, 0x80000003, 0x00080004,\n"
            "         0, 0x30000000, 5, 6, 7, 0x60000001]\n"
            "for i, c in enumerate(cells):\n"
            "    c &= 0x7FFFFFFF\n"
            "    if c & 0x7FFFF:\n"
            "        tile(c & 0x7FFFF, (c >> 28) & 7, 22 + (i % 6) * 4, 10 + (i // 6) * 4)\n"
            "img[50:54, 70:78] = tex[0:4, 4:12]\n"
            "for Y in range(12, 20):\n"
            "    for X in range(60, 68):\n"
            "        img[Y, X] = tex[4 + (Y - 12) // 2, 8 + (X - 60) // 2]\n");
}

TEST_F(LayerPixels, OnlyVisibleTilesAreWrittenAndTheFrameSelectsTheTile)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    // Column c starts at -30 + 4c and row r at -6 + 4r, so columns 7 and 31 and rows 1 and 17 are
    // cut by the view's edges yet still have to be drawn.
    CLayer* tiles = NewLayer(2, 0, -30, -6);
    auto* map = Layer_AllocTilemapElement();
    map->tileset = tileset;
    ASSERT_TRUE(Tilemap_AllocCells(map, 40, 30));
    map->width = 40;
    map->height = 30;
    // The cells run through 1 to 7 and none is empty as stored. With frame 1 a cell of 7 turns
    // into tile 0, so emptiness has to be judged after the frame table is applied.
    for (int i = 0; i < 1200; ++i)
        map->cells[i] = 1 + i % 7;
    map->frame = 1;
    Layer_AddElement(&room, tiles, map, true);
    // the view shows columns 7 to 31 and rows 1 to 17; only those non-empty tiles reach the batch
    int visible = 0;
    // Of the 17 * 25 = 425 cells in view, 61 show tile 0 under frame 1, which leaves 364 tiles.
    for (int row = 1; row < 18; ++row)
        for (int col = 7; col < 32; ++col)
            visible += (row * 40 + col) % 7 != 6 ? 1 : 0;
    // Clears the triangle count, so the check below sees this one draw alone: two triangles a
    // tile, 728 in all.
    ResetBatchesForFrame();
    Room_DrawLayers(&room, ViewRect{0, 0, kWidth, kHeight});
    EXPECT_EQ(Batch_FrameTriangleCount(), 2 * visible);
    Compare(room,
            "for i in range(1200):\n"
            "    t = (2 + i % 7) % 8\n"
            "    if t:\n"
            "        tile(t, 0, -30 + (i % 40) * 4, -6 + (i // 40) * 4)\n");
}

TEST_F(LayerPixels, ABackgroundWithoutSpriteFillsTheViewAndAForegroundIsNotDrawn)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    // Leaves the sprite unset, which makes the element a plain colour fill.
    auto addBackground = [&](CLayer* l, int32_t blend, float alpha, bool foreground) {
        auto* bg = Layer_AllocBackgroundElement();
        bg->data = new LayerBackgroundData();
        bg->data->visible = true;
        bg->data->foreground = foreground;
        bg->data->blend = blend;
        bg->data->alpha = alpha;
        Layer_AddElement(&room, l, bg, true);
    };
    // Blend colours keep red in the low byte: 0x4080C0 is red 0xC0, green 0x80, blue 0x40. Half
    // alpha over black halves each, hence the division by 510 in the reference.
    addBackground(NewLayer(1, 10, 0, 0), 0x4080C0, 0.5f, false);
    // Opaque white on the nearest layer, so the picture would turn white if a foreground were
    // drawn.
    addBackground(NewLayer(2, 0, 0, 0), 0xFFFFFF, 1, true);
    auto* none = Layer_AllocBackgroundElement();  // no data: skipped
    Layer_AddElement(&room, Room_GetLayer(&room, 2), none, true);
    Compare(room, "img[:, :] = [0xC0 / 510, 0x80 / 510, 0x40 / 510]\n");
}

TEST_F(LayerPixels, LayerShaderDrawsItsLayerAndIsResetAfter)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    Hooks_Set(g_ShaderHooks, &ShaderHooks::translateAll, Hlsl_TranslateAll, "window");
    ShdrImage shaders = BuildShdr({Spec("invert", 2, shader_hlsl::kPassVertex, shader_hlsl::kInvert)});
    std::string error;
    ASSERT_TRUE(Shader_LoadChunk(shaders.Body(), shaders.length, shaders.bytes.data(), shaders.bytes.size(), &error));
    CLayer* layer = NewLayer(1, 10, 0, 0);
    // Index of the only shader in the chunk; -1, set further down, means none.
    layer->shader = 0;
    auto* bg = Layer_AllocBackgroundElement();
    bg->data = new LayerBackgroundData();
    bg->data->visible = true;
    bg->data->blend = 0x4080C0;
    bg->data->alpha = 1;
    Layer_AddElement(&room, layer, bg, true);
    // The fill samples the white texture under the shader, which inverts it.
    Compare(room, "img[:, :] = [0x3F / 255, 0x7F / 255, 0xBF / 255]\n");
    // The layer's shader must not stay bound for whatever is drawn next.
    EXPECT_EQ(Shader_Current(), nullptr);
    layer->shader = -1;
    Compare(room, "img[:, :] = [0xC0 / 255, 0x80 / 255, 0x40 / 255]\n");
    Shader_FreeAll();
}

TEST_F(LayerPixels, ParticleSystemsAreDrawnBetweenLayersByDepth)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    Particle_Init();
    Particle_CreateTextures();
    auto addSprite = [this](CLayer* layer, float x, float y, float scale) {
        auto* spr = Layer_AllocSpriteElement();
        spr->sprite = sprite;
        spr->x = x;
        spr->y = y;
        spr->xscale = spr->yscale = scale;
        Layer_AddElement(&room, layer, spr, true);
    };
    // A sprite of 24 x 24 at the origin; the particle square centred on (12, 12) lands at 4 to 20,
    // wholly inside it, so a wrong order would hide the square.
    addSprite(NewLayer(1, 10, 0, 0), 0, 0, 6);
    CLayer* front = NewLayer(2, 0, 0, 0);
    addSprite(front, 36, 16, 4);
    addSprite(front, 66, 36, 4);
    // opaque white squares of 16 x 16 (square shape, size 0.25)
    int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 2);
    ParticleType_Size(t, 0.25f, 0.25f, 0, 0);
    int32_t sameDepth = ParticleSystem_Create(), between = ParticleSystem_Create();
    int32_t nearest = ParticleSystem_Create(), never = ParticleSystem_Create();
    ParticleSystem_Depth(sameDepth, 10);  // after the layer at 10
    ParticleSystem_Depth(between, 5);     // under the layer at 0
    ParticleSystem_Depth(nearest, -20);   // over every layer
    // So far out that the system is not drawn at all: the reference leaves its place around (10,
    // 50) black.
    ParticleSystem_Depth(never, -1e8f);
    ParticleSystem_CreateParticles(sameDepth, 12, 12, t, 1);
    ParticleSystem_CreateParticles(between, 40, 20, t, 1);
    ParticleSystem_CreateParticles(nearest, 70, 40, t, 1);
    ParticleSystem_CreateParticles(never, 10, 50, t, 1);
    // The paint order in the reference is the expected depth order. The second square, at (32,
    // 12), is partly covered by the sprite at (36, 16), while the last one lies over the sprite at
    // (66, 36).
    Compare(room,
            "def spr(x, y, s):\n"
            "    for Y in range(y, y + 4 * s):\n"
            "        for X in range(x, x + 4 * s):\n"
            "            img[Y, X] = tex[4 + (Y - y) // s, 8 + (X - x) // s]\n"
            "spr(0, 0, 6)\n"
            "img[4:20, 4:20] = 1\n"
            "img[12:28, 32:48] = 1\n"
            "spr(36, 16, 4)\n"
            "spr(66, 36, 4)\n"
            "img[32:48, 62:78] = 1\n");
    // Has to come before TearDown frees the texture table.
    Particle_Free();
}

TEST_F(LayerPixels, ARoomRevisitedAfterTileEditsShowsThePackageTiles)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    layertest::TestLayer layer;
    layer.name = "Tiles";
    layer.id = 5;
    layer.type = 4;
    layer.tileset = tileset;
    layer.width = 4;
    layer.height = 2;
    layer.cells = {1, 2, 3, 4, 5, 6, 7, 1};
    roomtest::RoomImage image;
    uint32_t list = layertest::WriteLayerList(image, {layer});
    // The template is loaded from this local image, so the range is taken back at the end of the
    // test, before the bytes go.
    Package_SetRange(image.bytes.data(), image.bytes.size());
    CRoom templ;
    ASSERT_TRUE(Room_LoadLayers(&templ, ByteView{image.bytes.data(), image.bytes.size()}, list));
    const char* original =
        "for i, t in enumerate([1, 2, 3, 4, 5, 6, 7, 1]):\n"
        "    tile(t, 0, (i % 4) * 4, (i // 4) * 4)\n";
    {
        CRoom visit;
        Room_CopyLayers(&visit, &templ);
        // The cast is unchecked and relies on layer 5 being of type 4, with the tilemap as its
        // first element.
        auto* map = static_cast<CLayerTilemapElement*>(Room_GetLayer(&visit, 5)->elements.first);
        // Cell (1, 0) is index 1 and cell (3, 1) is index 3 + 1 * 4 = 7, the two entries that
        // differ in the reference below.
        ASSERT_EQ(Tilemap_SetCell(map, 1, 0, 0x10000007), TileResult::Ok);
        ASSERT_EQ(Tilemap_SetCell(map, 3, 1, 0), TileResult::Ok);
        Compare(visit,
                "for i, t in enumerate([1, 0x10000007, 3, 4, 5, 6, 7, 0]):\n"
                "    if t & 0x7FFFF:\n"
                "        tile(t & 0x7FFFF, t >> 28, (i % 4) * 4, (i // 4) * 4)\n");
    }
    // Copied from the same template once the edited visit is gone; an edit written through to the
    // template or the image bytes would show up here.
    CRoom revisit;
    Room_CopyLayers(&revisit, &templ);
    Compare(revisit, original);
    Package_SetRange(nullptr, 0);
}

}  // namespace
