// CBitmap32 construction and edits on small images.
#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "resources/bitmap32.h"

namespace {

// Works on images of a few pixels, so that the expected values can be checked by hand. InitSolid
// and InitGradient take colours with red in the lowest byte, while At returns alpha in the highest
// byte and then red, green and blue: 0x0000FF comes back as 0xFFFF0000. Pixel arrays list the top
// row first.
TEST(Bitmap32, SolidAndPartBounds)
{
    CBitmap32 b;
    // A size of zero or less does not make the bitmap invalid: the width of 0 becomes 1.
    b.InitSolid(0, -5, 0x0000FF);
    ASSERT_TRUE(b.IsValid());
    EXPECT_EQ(b.GetWidth(), 1);
    EXPECT_EQ(b.At(0, 0), 0xFFFF0000u);
    CBitmap32 big, part;
    big.InitSolid(10, 10, 0);
    // Starting at column 5, a width of 6 would end at 11 in an image 10 wide, so the part is
    // refused. The second call ends exactly at 10 in both directions and is accepted.
    part.InitPart(big, 5, 0, 6, 1);
    EXPECT_FALSE(part.IsValid());
    part.InitPart(big, 5, 9, 5, 1);
    EXPECT_TRUE(part.IsValid());
}

TEST(Bitmap32, RemoveBackgroundBleedsNeighbourColour)
{
    // Bottom-left is magenta: every magenta pixel becomes transparent and
    // takes the RGB of its first opaque neighbour (left first).
    const uint32_t px[3] = {0xFF112233u, 0xFFFF00FFu, 0xFF445566u};
    // The second row is all magenta, so its last pixel has no opaque pixel on its left and takes
    // its colour from above.
    const uint32_t strip[6] = {px[0], px[1], px[2], 0xFFFF00FFu, 0xFFFF00FFu, 0xFFFF00FFu};
    CBitmap32 b;
    b.InitFromPixels(strip, 3, 2, true, false, false);
    EXPECT_EQ(b.At(0, 0), 0xFF112233u);
    EXPECT_EQ(b.At(1, 0), 0x00112233u);
    EXPECT_EQ(b.At(0, 1), 0x00112233u);  // from above
    EXPECT_EQ(b.At(2, 1), 0x00445566u);
}

TEST(Bitmap32, SmoothEdgesLowersAlphaPerTransparentNeighbour)
{
    const uint32_t px[3] = {0x00000000u, 0xFFFFFFFFu, 0x00000000u};
    CBitmap32 b;
    b.InitFromPixels(px, 3, 1, false, false, true);
    b.SmoothEdges();
    // With a transparent pixel on the left and on the right, alpha drops by a quarter, from 255 to
    // 191.
    EXPECT_EQ(b.At(1, 0) >> 24, 191u);
}

TEST(Bitmap32, AlphaFromBrightnessStretchAndBounds)
{
    const uint32_t a[2] = {0xFF102030u, 0xFF102030u};
    // White gives full alpha and black gives none; the colour of b itself stays as it was.
    const uint32_t other[2] = {0xFFFFFFFFu, 0xFF000000u};
    CBitmap32 b, o;
    b.InitFromPixels(a, 2, 1, false, false, true);
    o.InitFromPixels(other, 2, 1, false, false, true);
    b.SetAlphaFromBitmap(&o);
    EXPECT_EQ(b.At(0, 0), 0xFF102030u);
    EXPECT_EQ(b.At(1, 0), 0x00102030u);

    const uint32_t four[4] = {1, 2, 3, 4};
    CBitmap32 s;
    s.InitFromPixels(four, 4, 1, false, false, true);
    s.Stretch(2, 1);
    // Halving the width picks source pixels 0 and 2 and does not blend neighbours.
    EXPECT_EQ(s.At(0, 0), 1u);
    EXPECT_EQ(s.At(1, 0), 3u);

    BitmapRect r = s.GetOpaqueBounds();
    // Left greater than right is how an empty result looks.
    EXPECT_EQ(r.left, 1);  // fully transparent pixels do not count
    EXPECT_EQ(r.right, 0);
    // Index 5 is column 2 of row 1. The bounds include both ends, so a single pixel has equal left
    // and right, and black counts because alpha decides.
    const uint32_t dot[9] = {0, 0, 0, 0, 0, 0xFF000000u, 0, 0, 0};
    CBitmap32 d;
    d.InitFromPixels(dot, 3, 3, false, false, true);
    r = d.GetOpaqueBounds();
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{2, 1, 2, 1}));
}

TEST(Bitmap32, GradientNeverReachesSecondColourAcross)
{
    CBitmap32 g;
    // The mix is x / width, so the last of 4 pixels is at 0.75 and its red is 0.75 * 255 = 191, or
    // BF.
    g.InitGradient(4, 1, 0x000000, 0x0000FF, 0);
    EXPECT_EQ(g.At(0, 0), 0xFF000000u);
    EXPECT_EQ(g.At(3, 0), 0xFFBF0000u);  // mix(0.75) of red
}

TEST(Bitmap32, StreamFormsRoundTripAndShortBlocksAreRefused)
{
    CBitmap32 b;
    b.InitSolid(3, 2, 0x123456);
    CStream s;
    b.WriteToStream(&s);
    // Writing leaves the position behind the data, so it has to go back before reading.
    s.SetPosition(0);
    CBitmap32 back;
    back.InitFromStream(&s);
    ASSERT_TRUE(back.IsValid());
    EXPECT_EQ(back.At(2, 1), b.At(2, 1));

    // Form 800 claiming 100 x 100 pixels with a block of 8 bytes.
    CStream bad;
    bad.WriteInteger(800);
    bad.WriteInteger(100);
    bad.WriteInteger(100);
    // Even at one byte per pixel, 100 x 100 would need 10000 bytes, so the sizes cannot agree and
    // the bitmap must stay invalid.
    bad.WriteInteger(8);
    bad.WriteInteger(0);
    bad.WriteInteger(0);
    bad.SetPosition(0);
    CBitmap32 refused;
    refused.InitFromStream(&bad);
    EXPECT_FALSE(refused.IsValid());
}

}  // namespace
