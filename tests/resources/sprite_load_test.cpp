// sprite_add and its relatives from image files of the game folder and the
// save area, the image-loaded completion of URL downloads (through a test
// downloader standing in for the HTTP client), sprite_save, and ".qvs"
// vector files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>

#include "core/ds/ds_engine.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "core/file_test_support.h"
#include "core/hook_table.h"
#include "graphics/images/image_write.h"
#include "resources/sprite.h"
#include "resources/sprite_download.h"
#include "resources/sprite_registry.h"
#include "resources/vector/vector_data.h"
#include "resources/vector/vector_fixture.h"
#include "base/async_queue.h"

namespace {

// `pixel` returns 0xAARRGGBB. The encoder takes red and blue the other way round, hence the swap
// before encoding; sprites loaded from the result can then be compared with `pixel` directly. The
// file's bytes come back as a string, ready for Write or a reply body.
std::string Png(int w, int h, uint32_t (*pixel)(int, int))
{
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rgba[static_cast<size_t>(y) * w + x] = pixel(x, y);
    GR_SwapRedBlue(rgba.data(), w, h);
    std::vector<uint8_t> out;
    EXPECT_TRUE(Image_EncodePNG(rgba.data(), w, h, &out));
    return std::string(out.begin(), out.end());
}

// Built from the byte range, so zero bytes in the fixture do not cut the string short.
std::string VectorFixtureText(const char* name)
{
    std::vector<uint8_t> b = VectorFixture_Bytes(name);
    return std::string(b.begin(), b.end());
}

// Makes each pixel of a 96 x 32 strip tell its position: red is twice the column, green eight
// times the row, and blue steps 0, 100, 200 from one 32-pixel frame to the next. (64, 1) gives
// 0xFF8008C8. Larger images would overflow a channel into its neighbour.
uint32_t Stripes(int x, int y) { return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 8) << 8 | uint32_t(x / 32 * 100); }

// The sprite registry and the download hooks are global, so they are reset around the tests; an
// index of 0 for the first sprite depends on that.
class SpriteLoad : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Sprite_Init();
    }
    void TearDown() override
    {
        Sprite_Init();
        // Removes StartFake, so that a later test finds no download client.
        Hooks_Reset(g_ImageDownloadHooks);
        FileTree::TearDown();
    }
};

TEST_F(SpriteLoad, StripFromGameFolderAndSaveAreaFirst)
{
    Write(game + "strip.png", Png(96, 32, Stripes));
    int s = Sprite_Add("strip.png", 3, false, false, false, false, 4, 5);
    ASSERT_EQ(s, 0);
    CSprite* sp = Sprite_Get(s);
    EXPECT_EQ(sp->frameCount, 3);
    EXPECT_EQ(sp->width, 32);
    EXPECT_EQ(sp->xOrigin, 4);
    // Frame 2 begins at strip column 64, so its pixel (0, 1) is the strip's (64, 1).
    EXPECT_EQ(sp->Bitmap(2)->At(0, 1), Stripes(64, 1));
    // 96 / 5 is 19 with one column left over.
    int five = Sprite_Add("strip.png", 5, false, false, false, false, 0, 0);
    EXPECT_EQ(Sprite_Get(five)->width, 19);  // column 95 is dropped
    // A frame count of 0 is taken as 1.
    EXPECT_EQ(Sprite_Get(Sprite_Add("strip.png", 0, false, false, false, false, 0, 0))->frameCount, 1);
    // A save-area copy of the same name wins over the game folder's.
    Write(save + "strip.png", Png(10, 4, [](int, int) { return 0xFF0000FFu; }));
    // Width 10 shows which of the two files was read.
    int saved = Sprite_Add("strip.png", 1, false, false, false, false, 0, 0);
    EXPECT_EQ(Sprite_Get(saved)->width, 10);
}

TEST_F(SpriteLoad, FailedAddsLeaveNoSlot)
{
    EXPECT_EQ(Sprite_Add("missing.png", 1, false, false, false, false, 0, 0), -1);
    // The PNG signature and header chunk take 33 bytes, so a cut at 40 leaves a readable size and
    // no pixel data: the load must fail after the header looked fine.
    Write(game + "broken.png", Png(8, 8, Stripes).substr(0, 40));
    EXPECT_EQ(Sprite_Add("broken.png", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), 0);
    Write(game + "ok.png", Png(8, 8, Stripes));
    // Index 0 shows that the failed adds above gave back whatever slot they took.
    EXPECT_EQ(Sprite_Add("ok.png", 1, false, false, false, false, 0, 0), 0);
    EXPECT_STREQ(Sprite_GetName(0), "__newsprite0");
    // Replacing with a broken file keeps the old frames.
    EXPECT_FALSE(Sprite_Replace(0, "broken.png", 1, false, false, false, false, 0, 0));
    EXPECT_EQ(Sprite_Get(0)->width, 8);
}

TEST_F(SpriteLoad, RemoveBackgroundGivesTransparentKeyColour)
{
    // Every pixel except (1, 1) has the key colour, corners included.
    Write(game + "key.png", Png(4, 4, [](int x, int y) { return (x == 1 && y == 1) ? 0xFF00FF00u : 0xFFFF00FFu; }));
    int s = Sprite_Add("key.png", 1, true, true, false, false, 0, 0);
    ASSERT_GE(s, 0);
    CSprite* sp = Sprite_Get(s);
    EXPECT_EQ(sp->Bitmap(0)->At(0, 0) >> 24, 0u);
    EXPECT_EQ(sp->Bitmap(0)->At(1, 1), 0xFF00FF00u);
    // The box shrinks to the one pixel left opaque, its edges inclusive. The extra parentheses
    // keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{sp->bboxLeft, sp->bboxTop, sp->bboxRight, sp->bboxBottom}), (std::vector<int>{1, 1, 1, 1}));
    SpritePlacement at{0, {0, 0, 3, 3}, 0, 0, 1, 1, 0};
    EXPECT_TRUE(sp->CollisionPoint(at, 1, 1));
    EXPECT_FALSE(sp->CollisionPoint(at, 2, 1));
}

// Holds what the start hook was given until the test plays the server. There is one slot, so a
// download has to be completed and cleaned up before the next one starts.
struct FakeDownload {
    std::string url;
    TImageDownloadComplete complete = nullptr;
    TImageDownloadCleanup cleanup = nullptr;
    void* record = nullptr;
};
FakeDownload s_pending;

bool StartFake(const char* url, TImageDownloadComplete complete, TImageDownloadCleanup cleanup, void* record)
{
    s_pending = {url, complete, cleanup, record};
    return true;
}

// Answers -999 for a missing map or key, a value none of the checks expects, so a gap shows up as
// a mismatch. The key is freed after the lookup, while the entry found still belongs to the map.
double MapReal(int32_t map, const char* key)
{
    CDS_Map* m = DsMap_Lookup(map);
    if (m == nullptr)
        return -999;
    RValue k = RValue_String(key);
    DsMapEntry* e = m->Find(&k);
    RValue_Free(&k);
    return e != nullptr ? e->value.val : -999;
}

TEST_F(SpriteLoad, UrlStatusIsZeroOnlyWhenTheImageLoaded)
{
    EXPECT_EQ(Sprite_Add("http://127.0.0.1/a.png", 1, false, false, false, false, 0, 0), -1);  // no client
    Hooks_Set(g_ImageDownloadHooks, &ImageDownloadHooks::start, StartFake, "http");
    struct Reply {
        int status;
        std::string body;
        double want;
    };
    const Reply replies[] = {
        {200, Png(6, 2, Stripes), 0},
        {404, Png(6, 2, Stripes), -1},    // an error page is never an image
        {200, "<html>not found</html>", -1},
        {200, "", -1},
    };
    for (const Reply& r : replies) {
        // The index is handed out at once, and the slot stays in place even when the download
        // fails.
        int s = Sprite_Add("http://127.0.0.1/img.png", 1, false, false, false, false, 0, 0);
        ASSERT_GE(s, 0);
        EXPECT_EQ(Sprite_Get(s)->frameCount, 0);  // empty until the completion
        int32_t map = -1;
        // The completion fills in `map` and returns the event's subtype. Cleanup follows it
        // because both work on the same record.
        int32_t sub = s_pending.complete(s_pending.record, s_pending.url.c_str(), r.status,
                                         reinterpret_cast<const uint8_t*>(r.body.data()), static_cast<int32_t>(r.body.size()), &map);
        s_pending.cleanup(s_pending.record);
        EXPECT_EQ(sub, ASYNC_EVENT_IMAGE_LOADED);
        EXPECT_EQ(MapReal(map, "status"), r.want) << r.status << " " << r.body.size();
        EXPECT_EQ(MapReal(map, "id"), s);
        EXPECT_EQ(MapReal(map, "http_status"), r.status);
        // A failed reply leaves the sprite empty, with no frames.
        EXPECT_EQ(Sprite_Get(s)->frameCount, r.want == 0 ? 1 : 0);
        // The map made by the completion is left to the caller, here the test.
        DsMap_Destroy(map);
    }
}

TEST_F(SpriteLoad, SaveWritesTheFrameAsPng)
{
    Write(game + "strip.png", Png(96, 32, Stripes));
    int s = Sprite_Add("strip.png", 3, false, false, false, false, 0, 0);
    ASSERT_TRUE(Sprite_SaveFrame(s, 1, "out/frame.png"));
    EXPECT_FALSE(Sprite_SaveFrame(s + 5, 0, "none.png"));
    int back = Sprite_Add("out/frame.png", 1, false, false, false, false, 0, 0);
    ASSERT_GE(back, 0);
    // Frame 1 covers strip columns 32 to 63, hence the 32 + x. PNG is lossless, so the sampled
    // pixels must match exactly.
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 5)
            EXPECT_EQ(Sprite_Get(back)->Bitmap(0)->At(x, y), Stripes(32 + x, y));
}

}  // namespace

// ".qvs" names load as vector artwork, save area first.
TEST_F(SpriteLoad, VectorFromGameFolderThenSaveArea)
{
    // The capital extension checks that ".qvs" is recognised whatever its case.
    Write(game + "art.QVS", VectorFixtureText("solid_v6"));
    int s = Sprite_Add("art.QVS", 1, true, true, false, false, 2, 3);
    ASSERT_EQ(s, 0);
    CSprite* sp = Sprite_Get(s);
    EXPECT_EQ(sp->kind, SPRITE_VECTOR);
    EXPECT_FALSE(sp->vectorFlag);
    // The call asked for one frame; the count comes from the file instead.
    EXPECT_EQ(sp->frameCount, 2);
    EXPECT_EQ(sp->width, 40);
    EXPECT_EQ(sp->xOrigin, 2);
    EXPECT_EQ(sp->yOrigin, 3);
    EXPECT_STREQ(Sprite_GetName(s), "__newsprite0");
    ASSERT_NE(sp->vector, nullptr);
    // The save area's copy wins.
    Write(save + "art.QVS", VectorFixtureText("everything"));
    int saved = Sprite_Add("art.QVS", 1, false, false, false, false, 0, 0);
    EXPECT_EQ(Sprite_Get(saved)->width, 20);
    // The flags in this call were false, yet the vector sprite is precise.
    EXPECT_TRUE(Sprite_Get(saved)->precise);
}

TEST_F(SpriteLoad, VectorBrokenOrMissingFilesLeaveNoSlot)
{
    std::string good = VectorFixtureText("solid_v5");
    Write(game + "cut.qvs", good.substr(0, good.size() / 2));
    EXPECT_EQ(Sprite_Add("cut.qvs", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("none.qvs", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Count(), 0);
}

// The cull radius is the farthest corner from the origin, rounded up; a
// package's origin may lie anywhere, and a radius past the int range saturates.
TEST(SpriteCullRadius, FarthestCornerAndSaturation)
{
    // Corner distances are measured from the origin: with origin (-3, 0) the farthest corner of 16
    // x 12 is 19 across and 12 down, 22.47 away, which rounds up to 23. The INT32_MIN rows would
    // overflow a 32-bit subtraction. In the last row the distance is about 2121320343.6, and
    // floats of that size lie 128 apart, so the nearest is 2121320320.
    const struct {
        int32_t w, h, x, y, radius;
    } cases[] = {
        {16, 12, 0, 0, 20},
        {16, 12, 8, 6, 10},
        {16, 12, -3, 0, 23},
        {16, 16, INT32_MIN, 0, INT32_MAX},
        {16, 16, INT32_MAX, INT32_MIN, INT32_MAX},
        {1, 1, 1500000000, 1500000000, 2121320320},  // the distance is rounded to a float first
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sprite_CullRadius(c.w, c.h, c.x, c.y), c.radius) << c.w << " " << c.h << " " << c.x << " " << c.y;
}
