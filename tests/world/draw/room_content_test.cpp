// What a view shows of a room without layers, on the GL device: a background
// tiled over the view and moved by its scrolling speed, and old-style tiles
// cut from a background, ordered by depth, culled, hidden and blended; each
// against a numpy reference built from the same texels; particle systems
// merged between the tiles by depth.
#include <string>
#include <vector>

#include "graphics/gl_fixture.h"
#include "graphics/python_image.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "resources/particles/particle_draw.h"
#include "resources/particles/particle_system.h"
#include "resources/particles/particle_type.h"
#include "world/draw/room_draw.h"
#include "world/draw/texel_background.h"
#include "world/room.h"
#include "world/room_state.h"
#include "world/room_tiles.h"


namespace {

// An 8 x 4 page texel pattern: colour by column, brightness by row.
const char* const kTexels =
    "import numpy as np\n"
    "tex = np.zeros((4, 8, 3))\n"
    "for v in range(4):\n"
    "    for u in range(8):\n"
    "        tex[v, u] = [u * 32 / 255, (255 - v * 60) / 255, ((u * 7 + v * 50) % 256) / 255]\n"
    "W, H = 96, 64\n"
    "img = np.zeros((H, W, 3))\n";

class RoomContent : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (s_device == nullptr)
            return;
        uint32_t texels[32];
        for (int v = 0; v < 4; ++v)
            for (int u = 0; u < 8; ++u)
                texels[v * 8 + u] = 0xFF000000u | static_cast<uint32_t>(u * 32) << 16 |
                                    static_cast<uint32_t>(255 - v * 60) << 8 | static_cast<uint32_t>((u * 7 + v * 50) % 256);
        background = TexelBackground_Make(texels, 8, 4, entry);
        room.showColour = false;
        Run_SetCurrentRoom(&room, 0);
        GR_SetViewport(0, 0, kWidth, kHeight);
        GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        if (s_device != nullptr) {
            Run_SetCurrentRoom(nullptr, -1);
            Background_Free();
            TextureTable_FreeAll();
        }
        GLFixture::TearDown();
    }
    // Depth 10: part (2, 0, 4, 4) of the background at (10, 10), scale 2.
    RoomTile FarTile() const
    {
        RoomTile far;
        far.background = background;
        far.left = 2;
        far.width = 4;
        far.height = 4;
        far.x = 10;
        far.y = 10;
        far.xscale = far.yscale = 2;
        far.depth = 10;
        return far;
    }
    // Depth 5: the whole image at (14, 12).
    RoomTile NearTile() const
    {
        RoomTile near = FarTile();
        near.left = 0;
        near.width = 8;
        near.x = 14;
        near.y = 12;
        near.xscale = near.yscale = 1;
        near.depth = 5;
        return near;
    }
    void Compare(const std::string& reference)
    {
        Room_DrawContent(&room, ViewRect{0, 0, kWidth, kHeight});
        ExpectMatchesImage(Pixels(), std::string(kTexels) + reference, kWidth, kHeight);
    }

    TexturePageEntry entry{};
    int background = -1;
    CRoom room;
};

TEST_F(RoomContent, BackgroundTiledOverTheViewAndScrolled)
{
    RoomBackground& b = room.backgrounds[0];
    b.visible = true;
    b.index = background;
    b.x = 3;
    b.y = 2;
    b.hspeed = 2;
    b.vspeed = -1;
    Room_ScrollBackgrounds();
    EXPECT_EQ(b.x, 5);
    EXPECT_EQ(b.y, 1);
    Compare("for Y in range(H):\n"
            "    for X in range(W):\n"
            "        img[Y, X] = tex[(Y - 1) % 4, (X - 5) % 8]\n");
}

TEST_F(RoomContent, OldTilesByDepthCulledHiddenAndBlended)
{
    RoomTile far = FarTile();
    RoomTile near = NearTile();  // half transparent
    near.alpha = 0.5f;
    RoomTile hidden = far;
    hidden.x = 50;
    hidden.visible = false;
    RoomTile outside = far;  // lies past the view, culled
    outside.x = 200;
    // Added nearest first; drawing sorts them deepest first.
    Room_AddTile(&room, near);
    Room_AddTile(&room, far);
    Room_AddTile(&room, hidden);
    Room_AddTile(&room, outside);
    Room_SortTiles(&room);
    EXPECT_EQ(room.tiles[0].depth, 10);
    Compare("def part(left, top, w, h, x, y, s, a):\n"
            "    for Y in range(H):\n"
            "        for X in range(W):\n"
            "            u = (X + 0.5 - x) / s; v = (Y + 0.5 - y) / s\n"
            "            if 0 <= u < w and 0 <= v < h:\n"
            "                img[Y, X] = tex[top + int(v), left + int(u)] * a + img[Y, X] * (1 - a)\n"
            "part(2, 0, 4, 4, 10, 10, 2, 1)\n"
            "part(0, 0, 8, 4, 14, 12, 1, 0.5)\n");
}

TEST_F(RoomContent, TileOperationsKeepIdsAndOrder)
{
    RoomTile t;
    t.width = t.height = 10;
    t.depth = 10;
    int a = room.tiles[Room_AddTile(&room, t)].id;
    t.depth = 20;
    int b = room.tiles[Room_AddTile(&room, t)].id;
    t.depth = 10;
    t.x = 5;
    int c = room.tiles[Room_AddTile(&room, t)].id;
    EXPECT_EQ(b, a + 1);
    Room_SortTiles(&room);  // 20, 10, 10 with the two depth-10 tiles in order
    EXPECT_EQ(room.tiles[0].id, b);
    EXPECT_EQ(room.tiles[1].id, a);
    EXPECT_EQ(room.tiles[2].id, c);
    // Nearest centre wins; equal distances keep the earlier tile.
    EXPECT_EQ(room.tiles[Room_FindTileAt(&room, 10, 9, 5)].id, c);
    EXPECT_EQ(room.tiles[Room_FindTileAt(&room, 10, 7.5f, 5)].id, a);
    Room_DeleteTile(&room, Room_FindTile(&room, b));
    EXPECT_EQ(Room_FindTile(&room, c), 1);
    // A negative scale contains no point.
    room.tiles[0].xscale = -1;
    EXPECT_EQ(Room_FindTileAt(&room, 10, 7, 2), 1);
    EXPECT_EQ(Room_FindTileAt(&room, 10, 2, 2), -1);
    Room_SetTileLayerDepth(&room, 10, 0.1f);
    Room_ShowTileLayer(&room, 0.1f, false);
    EXPECT_FALSE(room.tiles[1].visible);
    Room_DeleteTileLayer(&room, 0.1f);
    EXPECT_TRUE(room.tiles.empty());
    EXPECT_EQ(room.tiles.capacity(), 0u);
}

}  // namespace

namespace {

TEST_F(RoomContent, ParticleSystemsAreDrawnBetweenTilesByDepth)
{
    Particle_Init();
    Particle_CreateTextures();
    RoomTile far = FarTile();
    RoomTile near = NearTile();
    RoomTile level = near;  // depth 7, like the system: the system goes first
    level.x = 40;
    level.y = 40;
    level.depth = 7;
    Room_AddTile(&room, near);
    Room_AddTile(&room, far);
    Room_AddTile(&room, level);
    Room_SortTiles(&room);
    // Opaque white squares 16 x 16 (size 0.25) at depth 7, and one at -1e8
    // that is never drawn.
    int32_t t = ParticleType_Create();
    ParticleType_Shape(t, 2);
    ParticleType_Size(t, 0.25f, 0.25f, 0, 0);
    int32_t between = ParticleSystem_Create(), lowest = ParticleSystem_Create();
    ParticleSystem_Depth(between, 7);
    ParticleSystem_Depth(lowest, -1e8f);
    ParticleSystem_CreateParticles(between, 20, 16, t, 1);
    ParticleSystem_CreateParticles(between, 44, 42, t, 1);
    ParticleSystem_CreateParticles(lowest, 70, 40, t, 1);
    Compare("def part(left, top, w, h, x, y, s):\n"
            "    for Y in range(H):\n"
            "        for X in range(W):\n"
            "            u = (X + 0.5 - x) / s; v = (Y + 0.5 - y) / s\n"
            "            if 0 <= u < w and 0 <= v < h:\n"
            "                img[Y, X] = tex[top + int(v), left + int(u)]\n"
            "part(2, 0, 4, 4, 10, 10, 2)\n"
            "img[8:24, 12:28] = 1\n"
            "img[34:50, 36:52] = 1\n"
            "part(0, 0, 8, 4, 40, 40, 1)\n"
            "part(0, 0, 8, 4, 14, 12, 1)\n");
    Particle_Free();
}

}  // namespace
