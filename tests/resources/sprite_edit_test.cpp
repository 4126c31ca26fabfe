// Sprite editing without a device: frames made from pixels, appended,
// merged and given alpha from another sprite, and the refusals that leave
// a sprite whose frames live on texture pages unchanged.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/texture_pages.h"
#include "resources/sprite.h"

namespace {

std::vector<uint32_t> Solid(int w, int h, uint32_t argb) { return std::vector<uint32_t>(static_cast<size_t>(w) * h, argb); }

// A sprite whose two frames stand on a texture page (no bitmaps of its own).
struct PageSprite {
    TexturePageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, 0};
    CSprite sprite;
    PageSprite()
    {
        sprite.width = sprite.height = 4;
        sprite.frameCount = 2;
        sprite.entries = {&entry, &entry};
    }
};

TEST(SpriteEdit, FramesFromPixelsAreAppendedStretchedAndMerged)
{
    CSprite s;
    std::vector<uint32_t> red = Solid(4, 2, 0xFFFF0000u);
    ASSERT_TRUE(s.CreateFromBitmap(red.data(), 4, 2, true, false, false, true, 1, 0, false));
    EXPECT_EQ(s.frameCount, 1);
    EXPECT_EQ(s.xOrigin, 1);
    // An 8 x 4 frame is stretched to the sprite's 4 x 2 (every second pixel).
    std::vector<uint32_t> big(8 * 4);
    for (int i = 0; i < 32; ++i)
        big[i] = 0xFF000000u | static_cast<uint32_t>(i);
    ASSERT_TRUE(s.AddFrame(big.data(), 8, 4, false, false, true));
    ASSERT_EQ(s.frameCount, 2);
    EXPECT_EQ(s.bitmaps[1]->GetWidth(), 4);
    EXPECT_EQ(s.bitmaps[1]->At(1, 1), big[2 * 8 + 2]);
    // Merging a sprite with itself doubles its frames.
    ASSERT_TRUE(s.Merge(s));
    EXPECT_EQ(s.frameCount, 4);
    EXPECT_EQ(s.bitmaps.size(), 4u);
    EXPECT_EQ(s.entries.size(), 4u);
    // Refused sizes change nothing.
    EXPECT_FALSE(s.AddFrame(big.data(), 0, 4, false, false, true));
    EXPECT_FALSE(s.CreateFromBitmap(big.data(), 100000, 1, true, false, false, true, 0, 0, false));
    EXPECT_EQ(s.frameCount, 4);
}

TEST(SpriteEdit, AlphaFromTheBrightnessOfAnotherSprite)
{
    CSprite to, from;
    std::vector<uint32_t> white = Solid(2, 2, 0xFFFFFFFFu), grey = Solid(2, 2, 0xFF303030u);
    to.CreateFromBitmap(white.data(), 2, 2, true, false, false, true, 0, 0, true);
    from.CreateFromBitmap(grey.data(), 2, 2, true, false, false, true, 0, 0, true);
    ASSERT_TRUE(to.SetAlphaFromSprite(from));
    EXPECT_EQ(to.bitmaps[0]->At(0, 0), 0x30FFFFFFu);
}

TEST(SpriteEdit, PageSpritesAreRefusedWithoutADevice)
{
    PageSprite page;
    CSprite own;
    std::vector<uint32_t> red = Solid(4, 4, 0xFFFF0000u);
    own.CreateFromBitmap(red.data(), 4, 4, true, false, false, true, 0, 0, false);
    // Adding needs the page frames read back, which takes a device.
    EXPECT_FALSE(page.sprite.AddFrame(red.data(), 4, 4, false, false, true));
    EXPECT_FALSE(page.sprite.Merge(own));
    EXPECT_FALSE(own.Merge(page.sprite));
    EXPECT_FALSE(page.sprite.SetAlphaFromSprite(own));
    EXPECT_FALSE(own.SetAlphaFromSprite(page.sprite));
    EXPECT_EQ(page.sprite.frameCount, 2);
    EXPECT_TRUE(page.sprite.bitmaps.empty());
    EXPECT_EQ(own.frameCount, 1);
    EXPECT_EQ(own.bitmaps[0]->At(0, 0), 0xFFFF0000u);
}

}  // namespace
