// tilemap_draw and draw_tile on the GL device against numpy references:
// tilemap_draw puts the map's top-left cell at the given point, whatever the
// map's own position and its layer's scroll; draw_tile takes a frame modulo
// the set's frames per tile through the set's frame table.
#include <string>
#include <vector>

#include "graphics/gl_fixture.h"
#include "graphics/python_image.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "resources/background.h"
#include "script/builtin_variables.h"
#include "world/draw/texel_background.h"
#include "world/layers/builtins/layer_builtins.h"
#include "world/layers/layer.h"
#include "world/layers/room_layers.h"
#include "world/room.h"
#include "world/room_state.h"

namespace {

// Four 4 x 4 tiles side by side: white, red, green, blue.
const uint32_t kTileColours[4] = {0xFFFFFFFFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};

class TilemapDrawing : public GLFixture {
protected:
    void SetUp() override
    {
        GLFixture::SetUp();
        if (s_device == nullptr)
            return;
        Layers_SetOn(true);
        uint32_t texels[64];
        for (int i = 0; i < 64; ++i)
            texels[i] = kTileColours[(i % 16) / 4];
        set = TexelBackground_Make(texels, 16, 4, page, &texture);
        CBackground* b = Background_Get(set);
        b->tileWidth = b->tileHeight = 4;
        b->columns = 4;
        b->tileCount = 4;
        b->framesPerTile = 2;
        for (uint32_t t = 0; t < 4; ++t) {  // frame 1 shows the next tile
            frames[2 * t] = t;
            frames[2 * t + 1] = (t + 1) % 4;
        }
        b->frameTable = frames;
        Run_SetCurrentRoom(&room, 0);
        GR_SetViewport(0, 0, kWidth, kHeight);
        GR_SetViewProjection(0, 0, kWidth, kHeight, 0);
    }
    void TearDown() override
    {
        if (s_device != nullptr) {
            Run_SetCurrentRoom(nullptr, -1);
            Room_ClearLayers(&room);
            Background_Free();
            TextureTable_FreeAll();
            Layers_SetOn(false);
        }
        GLFixture::TearDown();
    }
    double Call(TBuiltinFunction f, std::vector<double> values)
    {
        std::vector<RValue> args;
        for (double v : values)
            args.push_back(RValue_Real(v));
        RValue result = RValue_Real(0);
        f(&result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        return result.val;
    }

    int texture = -1;
    TexturePageEntry page{};
    uint32_t frames[8] = {};
    int32_t set = -1;
    CRoom room;
};

TEST_F(TilemapDrawing, MapAtTheGivenPointAndTilesByFrame)
{
    if (s_device == nullptr)
        GTEST_SKIP();
    double layer = Call(F_LayerCreate, {0});
    Call(F_LayerX, {layer, 20});
    Call(F_LayerY, {layer, 10});
    double map = Call(F_LayerTilemapCreate, {layer, 50, 40, static_cast<double>(set), 3, 2});
    ASSERT_GE(map, 0);
    Call(F_TilemapSet, {map, 1, 0, 0});
    Call(F_TilemapSet, {map, 2, 1, 0});
    Call(F_TilemapSet, {map, 0x10000003, 2, 1});  // mirrored blue
    GR_Clear(0xFF000000u);
    Call(F_TilemapDraw, {map, 8, 8});
    Call(F_DrawTile, {static_cast<double>(set), 1, 1, 40, 20});  // frame 1 of red: green
    Call(F_DrawTile, {static_cast<double>(set), 2, 5, 60, 20});  // frame 5 = 1 of green: blue
    Call(F_DrawTile, {static_cast<double>(set), 3, 2, 80, 20});  // frame 2 = 0: blue itself
    ExpectMatchesImage(Pixels(),
                       "import numpy as np\n"
                       "img = np.zeros((64, 96, 3))\n"
                       "R, G, B = [1, 0, 0], [0, 1, 0], [0, 0, 1]\n"
                       "def square(x, y, c): img[y:y + 4, x:x + 4] = c\n"
                       "square(8, 8, R); square(12, 8, G); square(16, 12, B)\n"
                       "square(40, 20, G); square(60, 20, B); square(80, 20, B)\n",
                       kWidth, kHeight);
}

}  // namespace
