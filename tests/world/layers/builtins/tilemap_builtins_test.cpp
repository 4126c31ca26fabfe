// Tilemap built-ins: cells by index and by room position against an
// independent model in Python, the accessors, masks and frame, and the
// refusals: missing tilemaps and tile sets, maps without cells, negative
// sizes.
#include "layer_builtin_fixture.h"

#include <map>
#include <sstream>

#include "resources/background.h"
#include "world/room.h"

namespace {

using layertest::CallCase;

// Builds on LayerWorld with a tile set of ten 16 by 8 tiles and a layer moved by 3.5 and -2. The
// odd offsets make sure that pixel lookups add the layer's position to the tilemap's own. Tests
// change the set directly through Background_Get when they need a different one.
class TilemapBuiltins : public layertest::LayerWorld {
protected:
    void SetUp() override
    {
        LayerWorld::SetUp();
        Background_Init();
        Background_AddNew();  // index 0 stays an ordinary background
        // A second entry, so the set's index differs from 0 and a lookup that fell back to index 0
        // would find no tile set.
        set = Background_AddNew();
        CBackground* b = Background_Get(set);
        b->tileWidth = 16;
        b->tileHeight = 8;
        // Valid tile indexes are 0 to 9, which makes 10 the first one refused.
        b->tileCount = 10;
        b->framesPerTile = 4;
        b->frameLength = 100000;
        layer = Call(F_LayerCreate, {R(0)});
        CLayer* l = Room_GetLayer(room, static_cast<int32_t>(layer));
        // Both offsets are exact in a float, so the cell borders computed in the tests carry no
        // rounding error.
        l->xoffset = 3.5f;
        l->yoffset = -2;
    }
    // Setting up the background table again at the end keeps the tile set made here from carrying
    // over into the next test.
    void TearDown() override
    {
        LayerWorld::TearDown();
        Background_Init();
    }
    // The message of a cell operation as the model names it.
    std::string Code(const std::string& prefix)
    {
        // The keys begin right after the name of the built-in, so one table serves all the cell
        // operations. For example, "tilemap_set() - x coordinate smaller than 0" becomes xlow.
        static const std::map<std::string, std::string> codes = {
            {"() - x coordinate smaller than 0\n", "xlow"},
            {"() - x coordinate larger than tilemap width\n", "xhigh"},
            {"() - y coordinate smaller than 0\n", "ylow"},
            {"() - y coordinate larger than tilemap height\n", "yhigh"},
            {"() - tile index outside tile set count\n", "index"},
        };
        // Takes the text out as it reads it, so each operation is judged by its own message.
        std::string text = TakeConsole();
        if (text.empty())
            return "none";
        // Searching backwards from position 0 can match at the very start and nowhere else, which
        // makes this a starts-with test.
        if (text.rfind(prefix, 0) != 0)
            return "unexpected: " + text;
        // The rest must match a key in full. With the prefix "tilemap_get", a message from
        // "tilemap_get_at_pixel" passes the test above but leaves "_at_pixel()" in front, and so
        // is reported as unexpected.
        auto it = codes.find(text.substr(prefix.size()));
        return it != codes.end() ? it->second : "unexpected: " + text;
    }
    int32_t set = -1;
    double layer = -1;
};

// Plays the same list of operations to the built-ins and to the Python model, then compares
// answers, message codes and the final cells as one text.
TEST_F(TilemapBuiltins, CellsMatchTheModel)
{
    // The layer offset moves the origin to 10.25 + 3.5 = 13.75 and 4 - 2 = 2. Five columns of 16
    // and three rows of 8 then cover x from 13.75 up to 93.75 and y from 2 up to 26, with the
    // upper ends outside.
    double map = Call(F_LayerTilemapCreate, {R(layer), R(10.25), R(4), R(set), R(5), R(3)});
    ASSERT_GE(map, 0);
    // Each line holds an operation and its arguments after the map id; for set and setpx the tile
    // word comes first. Many pixels sit just beside a border: 13.74 is left of the map, 61.75
    // begins column 3 because 48 / 16 = 3, 61.74 is still column 2, and y 10 begins row 1. Order
    // matters, since the get lines read what the set lines wrote.
    const char* ops[] = {
        "set 5 0 0", "set 268435465 4 2", "set -1879048183 2 1", "set 2147483657 3 1",
        "set 10 1 1", "set 524298 1 1", "set 3 -1 0", "set 3 5 0", "set 3 0 -1", "set 3 0 3",
        "set 7 -0.5 0.9", "set 1 4.9 2.9",
        "get 0 0", "get 4 2", "get 2 1", "get 3 1", "get 1 1", "get -1 0", "get 0 3", "get 4.99 0",
        "getpx 13.75 2", "getpx 13.74 2", "getpx 93.74 25.9", "getpx 93.75 2", "getpx 93.7 2", "getpx 50 26",
        "cellx 13.75 2", "cellx 93.7 2", "cellx 61.75 2", "cellx 61.74 2", "celly 30 9.99", "celly 30 10",
        "celly 30 25.99", "cellx 13.7 2",
        "setpx 9 13.75 2", "setpx 10 20 20", "setpx 2 93.74 25.99", "setpx 4 1000 1000",
        "get 0 0", "get 4 2",
    };
    std::ostringstream input;
    // Tells the model the size in cells, the tile size, the tile count, the map position and the
    // layer offset. The values repeat those in SetUp and in the create call, so they have to be
    // changed together.
    input << "map 5 3 16 8 10 10.25 4 3.5 -2\n";
    std::ostringstream got;
    for (const char* op : ops) {
        input << op << "\n";
        std::istringstream words(op);
        std::string name;
        std::vector<double> a;
        words >> name;
        // Reads numbers until the line runs out, so operations may take two or three of them.
        for (double v; words >> v;)
            a.push_back(v);
        std::vector<RValue> args{R(map)};
        for (double v : a)
            args.push_back(R(v));
        // The chain ends in the celly function for any name it does not know, so a new operation
        // needs a branch both here and in the prefix chain below.
        TBuiltinFunction f = name == "set"     ? F_TilemapSet
                             : name == "get"   ? F_TilemapGet
                             : name == "getpx" ? F_TilemapGetAtPixel
                             : name == "setpx" ? F_TilemapSetAtPixel
                             : name == "cellx" ? F_TilemapGetCellXAtPixel
                                               : F_TilemapGetCellYAtPixel;
        // Given without the brackets, because the keys in Code start with them.
        const char* prefix = name == "set"     ? "tilemap_set"
                             : name == "get"   ? "tilemap_get"
                             : name == "getpx" ? "tilemap_get_at_pixel"
                             : name == "setpx" ? "tilemap_set_at_pixel"
                             : name == "cellx" ? "tilemap_get_cell_x_at_pixel"
                                               : "tilemap_get_cell_y_at_pixel";
        // Has to run before Code, which reads the message this call leaves.
        double r = Call(f, args);
        got << static_cast<long long>(r) << " " << Code(prefix) << "\n";
        // A coordinate or tile index out of range is reported on the console and raises no error.
        EXPECT_EQ(TakeError(), "") << op;
    }
    // Reads back all fifteen cells, so a write that landed in the wrong place is found even if no
    // get line looked there.
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x) {
            got << static_cast<long long>(Call(F_TilemapGet, {R(map), R(x), R(y)}));
            got << (x == 4 && y == 2 ? "\n" : " ");
        }
    // The model has to print the same closing line of cells for the texts to match.
    EXPECT_EQ(got.str(), layertest::RunOracle("tilemap_oracle.py", input.str()));
}

// One tilemap is read, moved, masked, cleared and finally destroyed. A sprite on the same layer
// stands in for an element of the wrong kind, which is treated differently from an id that does
// not exist.
TEST_F(TilemapBuiltins, AccessorsMasksAndLookups)
{
    // The size of 4 by 6 differs in its two parts, so swapped width and height would be noticed.
    double map = Call(F_LayerTilemapCreate, {R(layer), R(1.5), R(2), R(set), R(4), R(6)});
    CLayer* l = Room_GetLayer(room, static_cast<int32_t>(layer));
    l->name = "Tiles_Main";
    // The lookup by "TILES_MAIN" needs both names: the argument picks the layer, and the tilemap
    // is the element that carries the layer's name.
    Layer_FindElement(room, static_cast<int32_t>(map), nullptr)->name = "tiles_main";
    double sprite = Call(F_LayerSpriteCreate, {R(layer), R(0), R(0), R(1)});
    double none = 987654;
    // For the width and for clear, a sprite's id answers -1 silently, while get, set, mask and
    // frame report a missing map. Width and x report under layer_tilemap_ names, so their messages
    // differ from those of get. Clear is checked at cell 3, 5, the last of the 4 by 6. The word
    // -2147483647 has the bits 0x80000001, which read back unsigned as 2147483649.
    RunTable({
        {"tile set", F_TilemapGetTileset, {R(map)}, static_cast<double>(set)},
        {"tile width", F_TilemapGetTileWidth, {R(map)}, 16},
        {"tile height", F_TilemapGetTileHeight, {R(map)}, 8},
        {"width", F_TilemapGetWidth, {R(map)}, 4},
        {"height", F_TilemapGetHeight, {R(map)}, 6},
        {"x", F_TilemapGetX, {R(map)}, 1.5},
        {"y", F_TilemapGetY, {R(map)}, 2},
        {"move x", F_TilemapX, {R(map), R(-8)}, -1},
        {"move y", F_TilemapY, {R(map), R(9)}, -1},
        {"x moved", F_TilemapGetX, {R(map)}, -8},
        {"y moved", F_TilemapGetY, {R(map)}, 9},
        {"fresh mask", F_TilemapGetMask, {R(map)}, 0x7FFFFFFF},
        {"set mask", F_TilemapSetMask, {R(map), R(4294967295.0)}, -1},
        {"mask is unsigned", F_TilemapGetMask, {R(map)}, 4294967295.0},
        {"frame", F_TilemapGetFrame, {R(map)}, 0},
        {"id by the layer's name", F_LayerTilemapGetId, {S("TILES_MAIN")}, map},
        {"exists", F_LayerTilemapExists, {R(layer), R(map)}, 1},
        {"a sprite is no tilemap", F_LayerTilemapExists, {R(layer), R(sprite)}, 0},
        {"exists wants an id", F_LayerTilemapExists, {R(layer), S("1")}, 0,
         "layer_tilemap_exists() - second parameter must be a tilemap id"},
        {"exists on a missing layer", F_LayerTilemapExists, {R(layer + 100), R(map)}, 0, "",
         "layer_tilemap_exists() - specified tilemap not found\n"},
        {"id on a missing layer", F_LayerTilemapGetId, {R(layer + 100)}, -1, "",
         "layer_tilemap_get_id() - specified tilemap not found\n"},
        {"accessor of a sprite says nothing", F_TilemapGetWidth, {R(sprite)}, -1},
        {"accessor wants a real", F_TilemapGetWidth, {S("1")}, -1, "layer_tilemap_get_width() - parameter wrong type"},
        {"accessor counts", F_TilemapX, {R(map)}, -1, "layer_tilemap_x() - wrong number of arguments"},
        {"get of a missing map", F_TilemapGet, {R(none), R(0), R(0)}, -1, "",
         "tilemap_get() - couldn't find specified tilemap\n"},
        {"set of a missing map", F_TilemapSet, {R(none), R(1), R(0), R(0)}, -1, "",
         "tilemap_set() - couldn't find specified tilemap\n"},
        {"mask of a missing map", F_TilemapGetMask, {R(none)}, -1, "",
         "tilemap_get_mask() - couldn't find specified tilemap\n"},
        {"frame of a missing map", F_TilemapGetFrame, {R(none)}, -1, "",
         "tilemap_get_frame() - couldn't find specified tilemap\n"},
        {"get wants reals", F_TilemapGet, {R(map), S("0"), R(0)}, -1, "tilemap_get() - argument type invalid"},
        {"clear of a sprite says nothing", F_TilemapClear, {R(sprite), R(3)}, -1},
        {"clear", F_TilemapClear, {R(map), R(0x10000003)}, -1},
        {"cleared", F_TilemapGet, {R(map), R(3), R(5)}, 0x10000003},
        {"a signed word writes the same bits", F_TilemapSet, {R(map), R(-2147483647.0), R(0), R(0)}, -1},
        {"read unsigned", F_TilemapGet, {R(map), R(0), R(0)}, 2147483649.0},
        {"destroy", F_LayerTilemapDestroy, {R(map)}, -1},
        {"gone", F_LayerTilemapExists, {R(layer), R(map)}, 0},
    });
}

// A tilemap may name a tile set that does not exist. Its cells still work, but whatever needs the
// tile size is refused.
TEST_F(TilemapBuiltins, MissingTileSets)
{
    // No background has index 77, yet creation succeeds; the set is looked up when it is needed.
    double map = Call(F_LayerTilemapCreate, {R(layer), R(0), R(0), R(77), R(2), R(2)});
    ASSERT_GE(map, 0);
    // Without a set there is no tile count to check against, so 600000 is written and read back.
    // Index 10 is one past the last tile of the real set. The negative frame is reported in the
    // fifth field, the other draw_tile refusals in the sixth.
    RunTable({
        {"tile width", F_TilemapGetTileWidth, {R(map)}, -1, "tilemap_get_tile_width() - could not find tileset for this map"},
        {"tile height", F_TilemapGetTileHeight, {R(map)}, -1,
         "tilemap_get_tile_height() - could not find tileset for this map"},
        {"set writes without a set", F_TilemapSet, {R(map), R(600000), R(1), R(1)}, -1},
        {"written", F_TilemapGet, {R(map), R(1), R(1)}, 600000},
        {"at pixel", F_TilemapGetAtPixel, {R(map), R(1), R(1)}, -1,
         "tilemap_get_at_pixel() - could not find tileset for this map"},
        {"draw_tile of a missing set", F_DrawTile, {R(77), R(1), R(0), R(0), R(0)}, -1, "",
         "draw_tile() - couldn't find specified tilemap\n"},
        {"draw_tile index past the set", F_DrawTile, {R(set), R(10), R(0), R(0), R(0)}, -1, "",
         "draw_tile() - tile index outside tile set count\n"},
        {"draw_tile negative frame", F_DrawTile, {R(set), R(1), R(-1), R(0), R(0)}, -1,
         "draw_tile() - tile frame outside tile set frames"},
    });
}

// A size of zero is accepted and gives a map without cells, which every cell operation must then
// refuse. A negative or huge size is refused at creation.
TEST_F(TilemapBuiltins, MapsWithoutCellsAndBadSizes)
{
    // Zero columns by four rows makes zero cells, although the height is valid.
    double empty = Call(F_LayerTilemapCreate, {R(layer), R(0), R(0), R(set), R(0), R(4)});
    ASSERT_GE(empty, 0);
    // In the row for a size too large, each side of 2000000000 fits a signed 32-bit integer, but
    // their product of 4 x 10^18 does not, so checking the sides one by one would not catch it.
    RunTable({
        {"get", F_TilemapGet, {R(empty), R(0), R(0)}, -1, "tilemap_get() - tilemap element corrupted"},
        {"set", F_TilemapSet, {R(empty), R(1), R(0), R(0)}, -1, "tilemap_set() - tilemap element corrupted"},
        {"clear", F_TilemapClear, {R(empty), R(1)}, -1, "tilemap_clear() - tilemap element corrupted"},
        {"at pixel", F_TilemapGetAtPixel, {R(empty), R(0), R(0)}, -1, "tilemap_get_at_pixel() - tilemap element corrupted"},
        {"draw", F_TilemapDraw, {R(empty), R(0), R(0)}, -1, "tilemap_draw() - tilemap element corrupted"},
        {"negative width", F_LayerTilemapCreate, {R(layer), R(0), R(0), R(set), R(-3), R(4)}, -1,
         "layer_tilemap_create() - tilemap size is negative or too large"},
        {"negative height", F_LayerTilemapCreate, {R(layer), R(0), R(0), R(set), R(3), R(-4)}, -1,
         "layer_tilemap_create() - tilemap size is negative or too large"},
        {"too large", F_LayerTilemapCreate, {R(layer), R(0), R(0), R(set), R(2000000000), R(2000000000)}, -1,
         "layer_tilemap_create() - tilemap size is negative or too large"},
        {"wants reals", F_LayerTilemapCreate, {R(layer), R(0), R(0), S("0"), R(1), R(1)}, -1,
         "layer_tilemap_create() - argument type invalid"},
        {"missing layer", F_LayerTilemapCreate, {R(layer + 100), R(0), R(0), R(set), R(1), R(1)}, -1, "",
         "layer_tilemap_create() - could not find specified layer in current room\n"},
    });
    // refused sizes leave nothing behind on the layer
    EXPECT_EQ(Room_GetLayer(room, static_cast<int32_t>(layer))->elements.count, 1);
}

// Without a device or images the drawing built-ins draw nothing, and frames
// far past the set's count or a set without frames never index past its
// frame table.
TEST_F(TilemapBuiltins, DrawingBuiltinsWithoutImagesSayNothing)
{
    double map = Call(F_LayerTilemapCreate, {R(layer), R(0), R(0), R(set), R(2), R(2)});
    // Puts a tile into one cell, so that drawing the map meets something other than empty cells.
    Call(F_TilemapSet, {R(map), R(3), R(0), R(0)});
    // The set has 4 frames, so frame 2000000001 lies far past the end of its table and still has
    // to answer without a message. Wrong types, wrong counts and a missing map are reported even
    // though no drawing takes place.
    RunTable({
        {"tilemap_draw", F_TilemapDraw, {R(map), R(5), R(5)}, -1},
        {"draw_tile", F_DrawTile, {R(set), R(3), R(2), R(0), R(0)}, -1},
        {"draw_tile far frame", F_DrawTile, {R(set), R(3), R(2000000001), R(0), R(0)}, -1},
        {"tilemap_draw wants reals", F_TilemapDraw, {R(map), S("5"), R(5)}, -1,
         "tilemap_draw() - argument type invalid"},
        {"tilemap_draw of a missing map", F_TilemapDraw, {R(987654), R(0), R(0)}, -1, "",
         "tilemap_draw() - couldn't find specified tilemap\n"},
        {"draw_tile counts", F_DrawTile, {R(set), R(3)}, -1, "draw_tile() - wrong number of arguments"},
    });
    // Changed after the table above, whose rows need the 4 frames. With 0 frames, a remainder by
    // the frame count would divide by zero.
    Background_Get(set)->framesPerTile = 0;
    RunTable({{"draw_tile without frames", F_DrawTile, {R(set), R(3), R(7), R(0), R(0)}, -1}});
}

}  // namespace
