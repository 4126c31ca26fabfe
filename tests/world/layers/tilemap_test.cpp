// Tile words and tilemap cells: the word operations and the cell under a
// room position against an independent Python model, the cell bounds and
// tile-count checks, and tilemaps of no or negative size.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cstdio>
#include <random>
#include <sstream>

#include "command_output.h"
#include "resources/background.h"
#include "world/layers/layer.h"
#include "world/layers/tilemap.h"

namespace {

// Holds the tile word and cell arithmetic against a separate Python model. A test writes commands
// as lines of text and collects its own answers in the same order; RunOracle passes the commands
// to the script through a temporary file and returns what it prints. The two texts are compared
// whole, so both sides must give the same lines in the same format. No output at all is taken to
// mean that python3 is absent, and the rest of that test is skipped. The Tilemaps fixture adds a
// small map and tile set for cases worked out by hand.
std::string RunOracle(const std::string& input)
{
    std::string in = ::testing::TempDir() + "kinet_tile_oracle_" + std::to_string(::getpid()) + ".txt";
    FILE* f = std::fopen(in.c_str(), "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    std::string out = CommandOutput(std::string("python3 ") + TestSourceDir() + "/tests/world/layers/tile_oracle.py < " + in);
    std::remove(in.c_str());
    return out;
}

// Words are compared as signed numbers, so 0x80000000 is printed as -2147483648.
int32_t Signed(uint32_t w) { return static_cast<int32_t>(w); }

TEST(TileWords, MatchThePythonModel)
{
    // The fixed seed gives the same words on each run, so a mismatch can be repeated.
    std::mt19937 rng(22);
    std::ostringstream cases, mine;
    const uint32_t words[] = {0, 5, 0x10000005, 0x7FFFF, 0x80000000, 0xFFFFFFFF, 0x40080001};
    auto each = [&](uint32_t w) {
        // An index takes the low 19 bits of a word, hence the mask.
        uint32_t index = rng() & 0x7FFFF;
        bool on = (rng() & 1) != 0;
        // Ten commands go out here and ten answers are written below in the same order; a new
        // command needs its answer at the same place.
        cases << "set_empty " << w << "\nset_index " << w << ' ' << index << "\nset_mirror " << w << ' ' << on
              << "\nset_flip " << w << ' ' << on << "\nset_rotate " << w << ' ' << on << "\nget_index " << w
              << "\nget_empty " << w << "\nget_mirror " << w << "\nget_flip " << w << "\nget_rotate " << w << '\n';
        mine << Signed(Tile_SetEmpty(w)) << '\n'
             << Signed(Tile_SetIndex(w, index)) << '\n'
             << Signed(Tile_SetBit(w, TILE_MIRROR, on)) << '\n'
             << Signed(Tile_SetBit(w, TILE_FLIP, on)) << '\n'
             << Signed(Tile_SetBit(w, TILE_ROTATE, on)) << '\n'
             << Tile_GetIndex(w) << '\n'
             << (Tile_IsEmpty(w) ? 1 : 0) << '\n'
             << Tile_GetMirror(w) << '\n'
             << Tile_GetFlip(w) << '\n'
             << Tile_GetRotate(w) << '\n';
    };
    for (uint32_t w : words)
        each(w);
    for (int i = 0; i < 40; ++i)
        each(static_cast<uint32_t>(rng()));
    std::string expected = RunOracle(cases.str());
    if (expected.empty())
        GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(mine.str(), expected);
    // a mirrored tile 5: index and emptiness read back
    uint32_t t = Tile_SetIndex(Tile_SetBit(0, TILE_MIRROR, true), 5);
    // The mirror bit 0x10000000 and the index 5 sit side by side, so setting the index leaves the
    // mirror in place.
    EXPECT_EQ(t, 0x10000005u);
    EXPECT_EQ(Tile_GetIndex(t), 5u);
    EXPECT_FALSE(Tile_IsEmpty(t));
}

class Tilemaps : public ::testing::Test {
protected:
    void SetUp() override
    {
        Background_Init();
        int32_t index = Background_AddNew();
        set = Background_Get(index);
        set->tileWidth = 16;
        set->tileHeight = 8;
        // Indices 0 to 9 are valid with this count.
        set->tileCount = 10;
        map.tileset = index;
        ASSERT_TRUE(Tilemap_AllocCells(&map, 5, 3));
        // Allocation takes the size as arguments; the fixture sets the fields of the map itself.
        map.width = 5;
        map.height = 3;
    }
    void TearDown() override
    {
        // The map is a plain member and not a pool record, so its cells are freed by hand.
        Tilemap_FreeCells(&map);
        Background_Free();
    }
    CBackground* set = nullptr;
    CLayerTilemapElement map;
};

TEST_F(Tilemaps, CellBoundsAndTheTileCountAreChecked)
{
    struct Case {
        int32_t x, y;
        uint32_t tile;
        TileResult result;
    };
    // Index 10 is the first one outside the set, while 0x80000009 passes: the check looks at index
    // 9 and ignores the high bit.
    const Case cases[] = {
        {-1, 0, 1, TileResult::XBelowZero},   {5, 0, 1, TileResult::XPastWidth},
        {0, -1, 1, TileResult::YBelowZero},   {0, 3, 1, TileResult::YPastHeight},
        {4, 2, 10, TileResult::IndexOutsideSet}, {4, 2, 0x80000009, TileResult::Ok},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tilemap_SetCell(&map, c.x, c.y, c.tile), c.result) << c.x << ',' << c.y;
    uint32_t v = 0;
    EXPECT_EQ(Tilemap_GetCell(&map, 4, 2, &v), TileResult::Ok);
    EXPECT_EQ(v, 0x80000009u);  // bit 31 kept
    EXPECT_EQ(Tilemap_GetCell(&map, 5, 2, &v), TileResult::XPastWidth);
    // without a tile set any index is written
    map.tileset = 99;
    // Tile set 99 does not exist, so there is no tile count to hold 70000 against.
    EXPECT_EQ(Tilemap_SetCell(&map, 0, 0, 70000), TileResult::Ok);
}

TEST_F(Tilemaps, TheCellUnderARoomPositionMatchesThePythonModel)
{
    map.x = 3.5f;
    map.y = -2;
    const float layerX = 10.25f, layerY = 4;
    // Map and layer offsets add up to an origin of (13.75, 2), and 5 by 3 cells of 16 by 8 reach
    // to (93.75, 26). The near edges belong to the map and the far ones do not: x 93.74 is still
    // in column 4, 93.75 is outside, and so is y 26.
    const float points[][2] = {{13.75f, 2},       {13.7f, 2},  {93.75f, 10}, {93.74f, 10}, {50.1f, 25.99f},
                               {50.1f, 26},       {77.3f, 17.5f}, {-5, 3},    {29.75f, 9.999f}, {1e9f, 5}};
    std::ostringstream cases, mine;
    for (const auto& p : points) {
        // The numbers repeat the map offset, layer offset, cell size and map size set above and in
        // the fixture, and must change with them.
        cases << "cell 3.5 -2 10.25 4 16 8 5 3 " << p[0] << ' ' << p[1] << '\n';
        int32_t c = 0, r = 0;
        if (Tilemap_CellAtPixel(&map, layerX, layerY, p[0], p[1], &c, &r) == TileResult::Ok)
            mine << c << ' ' << r << '\n';
        else
            mine << "outside\n";
    }
    std::string expected = RunOracle(cases.str());
    if (expected.empty())
        GTEST_SKIP() << "python3 not available";
    EXPECT_EQ(mine.str(), expected);
    // the right edge reads nothing, just inside reads the last column
    uint32_t v = 0;
    EXPECT_EQ(Tilemap_SetCell(&map, 4, 0, 3), TileResult::Ok);
    EXPECT_EQ(Tilemap_GetAtPixel(&map, layerX, layerY, 13.75f + 80, 2, &v), TileResult::Outside);
    EXPECT_EQ(Tilemap_GetAtPixel(&map, layerX, layerY, 13.75f + 79.99f, 2, &v), TileResult::Ok);
    EXPECT_EQ(v, 3u);
    // The point lies 0.25 and 1 pixel past the origin, so it falls in cell (0, 0). Index 10 is
    // refused there just as it is by Tilemap_SetCell.
    EXPECT_EQ(Tilemap_SetAtPixel(&map, layerX, layerY, 14, 3, 10), TileResult::IndexOutsideSet);
    EXPECT_EQ(Tilemap_SetAtPixel(&map, layerX, layerY, 14, 3, 9), TileResult::Ok);
    EXPECT_EQ(Tilemap_GetCell(&map, 0, 0, &v), TileResult::Ok);
    EXPECT_EQ(v, 9u);
}

TEST_F(Tilemaps, NoOrNegativeSizeLeavesNoCellsAndIsReportedNotCrashed)
{
    CLayerTilemapElement empty;
    // A size of zero counts as success without any memory, whereas a negative size is a failure.
    EXPECT_TRUE(Tilemap_AllocCells(&empty, 0, 4));
    EXPECT_EQ(empty.cells, nullptr);
    EXPECT_FALSE(Tilemap_AllocCells(&empty, -3, 4));
    // Ten thousand million cells do not fit in 32 bits, so a product taken in that width would
    // wrap to a wrong size.
    EXPECT_FALSE(Tilemap_AllocCells(&empty, 100000, 100000));
    EXPECT_EQ(empty.cells, nullptr);
    uint32_t v = 0;
    EXPECT_EQ(Tilemap_GetCell(&empty, 0, 0, &v), TileResult::NoCells);
    EXPECT_EQ(Tilemap_SetCell(&empty, 0, 0, 1), TileResult::NoCells);
    EXPECT_EQ(Tilemap_Clear(&empty, 1), TileResult::NoCells);
    EXPECT_EQ(Tilemap_GetAtPixel(&empty, 0, 0, 1, 1, &v), TileResult::NoCells);
    // With a valid tile set, the missing cells are the only reason left to refuse the write.
    empty.tileset = map.tileset;
    EXPECT_EQ(Tilemap_SetAtPixel(&empty, 0, 0, 1, 1, 1), TileResult::NoCells);
}

}  // namespace
