// Decoders against PIL: every fixture that PIL reads decodes to the same
// pixels (JPEG within a small tolerance, as the two libraries' colour
// conversions may round differently); truncated and hostile inputs give no
// image. The fixtures are written by make_images.py at test time.
#include <gtest/gtest.h>
#include "test_dirs.h"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/images/image_decode.h"

namespace {

// Runs the PNG, JPEG and GIF decoders over generated fixture files and compares the pixels with
// reference bytes stored beside them. FixtureDir makes the files on first use, Names lists them by
// prefix and ReadAll loads them; DecodeAny then picks a decoder from what Image_Sniff finds in the
// bytes. A good fixture is a pair, the encoded .img and the expected .rgba, while those named bad_
// must be refused. Further cases cover the size in a PNG header and halving an image in its own
// buffer.
std::string FixtureDir()
{
    // The static runs the script once per process. The first call must come from inside a running
    // test, because current_test_info() is null outside one.
    static std::string dir = [] {
        // One folder per test and process: the cases run in parallel
        // processes, and other checkouts' suites may share the folder.
        std::string d = ::testing::TempDir() + "kinet_image_fixtures_" + std::to_string(getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::string cmd = std::string("/usr/bin/python3 ") + TestSourceDir() + "/tests/graphics/images/make_images.py " + d;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return d;
    }();
    return dir;
}

std::vector<uint8_t> ReadAll(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, which the callers' decode or size checks
    // then reject.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const char* prefix)
{
    std::vector<std::string> out;
    DIR* d = opendir(FixtureDir().c_str());
    if (d == nullptr)
        return out;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        // Only .img files count, so the .rgba partner does not list a fixture twice:
        // "png_rgba.img" becomes "png_rgba".
        if (n.rfind(prefix, 0) == 0 && n.size() > 4 && n.substr(n.size() - 4) == ".img")
            out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
    return out;
}

bool DecodeAny(const std::vector<uint8_t>& bytes, DecodedImage* out)
{
    switch (Image_Sniff(bytes.data(), bytes.size())) {
    case ImageKind::PNG: return Image_DecodePNG(bytes.data(), bytes.size(), out);
    case ImageKind::JPEG: return Image_DecodeJPEG(bytes.data(), bytes.size(), out);
    case ImageKind::GIF: return Image_DecodeGIF(bytes.data(), bytes.size(), out);
    default: return false;
    }
}

TEST(ImageDecode, MatchesPIL)
{
    std::vector<std::string> names;
    for (const char* p : {"png_", "jpeg_", "gif_"})
        for (const std::string& n : Names(p))
            names.push_back(n);
    // The exact count keeps an empty or half-written folder from passing with nothing compared.
    ASSERT_EQ(names.size(), 19u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ReadAll(FixtureDir() + "/" + name + ".img");
        std::vector<uint8_t> want = ReadAll(FixtureDir() + "/" + name + ".rgba");
        DecodedImage image;
        ASSERT_TRUE(DecodeAny(bytes, &image));
        // Must hold before the loop below, which indexes want by the decoded pixel count.
        ASSERT_EQ(image.pixels.size() * 4, want.size());
        int tolerance = name.rfind("jpeg_", 0) == 0 ? 2 : 0;
        int bad = 0;
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            uint32_t p = image.pixels[i];
            // Decoded pixels are 0xAARRGGBB words and the reference is R, G, B, A bytes, so
            // 0xFF102030 unpacks to 16, 32, 48, 255.
            const int got[4] = {int(p >> 16 & 255), int(p >> 8 & 255), int(p & 255), int(p >> 24)};
            for (int c = 0; c < 4; ++c)
                if (std::abs(got[c] - want[i * 4 + c]) > tolerance && bad++ < 5)
                    ADD_FAILURE() << "pixel " << i << " channel " << c << ": " << got[c] << " vs " << int(want[i * 4 + c]);
        }
    }
}

TEST(ImageDecode, GreyJpegAndTransparentGifIndex)
{
    DecodedImage image;
    std::vector<uint8_t> jpeg = ReadAll(FixtureDir() + "/jpeg_grey.img");
    ASSERT_TRUE(Image_DecodeJPEG(jpeg.data(), jpeg.size(), &image));
    EXPECT_EQ(image.pixels[0], 0xFF808080u);
    std::vector<uint8_t> gif = ReadAll(FixtureDir() + "/gif_transparent.img");
    std::vector<uint8_t> want = ReadAll(FixtureDir() + "/gif_transparent.rgba");
    ASSERT_TRUE(Image_DecodeGIF(gif.data(), gif.size(), &image));
    int transparent = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i)
        if (want[i * 4 + 3] == 0) {
            // Counted so that the test cannot pass on an image without a transparent pixel.
            ++transparent;
            EXPECT_EQ(image.pixels[i] >> 24, 0u);
        }
    EXPECT_GT(transparent, 0);
}

TEST(ImageDecode, BrokenInputsGiveNoImage)
{
    std::vector<std::string> names = Names("bad_");
    ASSERT_GE(names.size(), 15u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> bytes = ReadAll(FixtureDir() + "/" + name + ".img");
        // An exact-size copy, so a read past the end is caught under ASan.
        std::vector<uint8_t> exact(bytes);
        DecodedImage image;
        // Each decoder gets the file directly, without Image_Sniff, so it has to refuse foreign
        // formats as well as damaged ones.
        EXPECT_FALSE(Image_DecodePNG(exact.data(), exact.size(), &image));
        EXPECT_FALSE(Image_DecodeJPEG(exact.data(), exact.size(), &image));
        EXPECT_FALSE(Image_DecodeGIF(exact.data(), exact.size(), &image));
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(ImageDecode, PngSizeFromHeaderAlone)
{
    std::vector<uint8_t> png = ReadAll(FixtureDir() + "/png_rgba.img");
    int w = 0, h = 0;
    ASSERT_TRUE(Image_ReadPNGSize(png.data(), png.size(), &w, &h));
    EXPECT_EQ(w, 13);
    EXPECT_EQ(h, 7);
    const uint8_t notPng[16] = {'G', 'I', 'F', '8'};
    EXPECT_FALSE(Image_ReadPNGSize(notPng, sizeof notPng, &w, &h));
    // A refusal overwrites the 13 and 7 left by the call before with -1.
    EXPECT_EQ(w, -1);
    EXPECT_EQ(h, -1);
}

TEST(ImageDecode, HalvingAveragesBoxesInPlace)
{
    // 4 x 2 pixels halve to 2 x 1: each output the mean of a 2 x 2 box.
    std::vector<uint32_t> p = {0xFF000000u, 0xFF000004u, 0x00000008u, 0x0000000Cu,
                               0xFF000008u, 0xFF00000Cu, 0x00000010u, 0x00000014u};
    // Source and destination are the same buffer, so an output must not overwrite pixels a later
    // box still needs.
    Image_HalveRGBA(2, 1, p.data(), 4, 2, p.data());
    // The first box holds blues 0, 4, 8 and 12, mean 6, under full alpha; the second holds 8, 12,
    // 16 and 20, mean 14 or 0x0E, under zero alpha.
    EXPECT_EQ(p[0], 0xFF000006u);
    EXPECT_EQ(p[1], 0x0000000Eu);
}

}  // namespace
