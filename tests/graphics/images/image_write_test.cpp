// PNG writing into the save area, read back by PIL; a failed write leaves
// no file behind; the in-memory 24-bit BMP layout.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdio>

#include "core/file_test_support.h"
#include "graphics/images/image_write.h"

namespace {

class ImageWrite : public FileTree {};

std::string PilPixels(const std::string& path)
{
    std::string cmd = "/usr/bin/python3 -c \"from PIL import Image; im = Image.open('" + path +
                      "'); print(im.mode, im.size[0], im.size[1], im.tobytes().hex())\"";
    return CommandOutput(cmd);
}

TEST_F(ImageWrite, PngHoldsTrueRgbaAndCreatesFolders)
{
    // ARGB words: red, green, half-transparent blue, and so on.
    const uint32_t argb[6] = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0x00123456u, 0xFFFFFFFFu, 0x7F010203u};
    ASSERT_TRUE(Image_WritePNGFromARGB("shots/a.png", argb, 3, 2));
    EXPECT_EQ(PilPixels(save + "shots/a.png"),
              "RGBA 3 2 ff0000ff00ff00ff0000ff80123456" "00ffffffff0102037f\n");
}

TEST_F(ImageWrite, FailedWriteLeavesNoFile)
{
    Write(save + "blocker", "x");  // a file where a folder would have to be
    const uint32_t argb[1] = {0xFFFFFFFFu};
    EXPECT_FALSE(Image_WritePNGFromARGB("blocker/b.png", argb, 1, 1));
    EXPECT_FALSE(write_png_file("c.png", nullptr, 1, 1));
    EXPECT_FALSE(write_png_file("d.png", argb, 0, 1));
    int entries = 0;
    DIR* d = opendir(save.c_str());
    while (dirent* e = readdir(d))
        entries += e->d_name[0] != '.';
    closedir(d);
    EXPECT_EQ(entries, 1);  // only the blocker
}

TEST(ImageWriteBmp, RowsArePaddedAndBottomUp)
{
    const uint8_t px[6 * 4] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0, 13, 14, 15, 0, 16, 17, 18, 0};
    std::vector<uint8_t> bmp = GR_EncodeBmp24(px, 3, 2, 4);
    ASSERT_EQ(bmp.size(), 78u);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[2], 78);
    // The first stored row is the last source row, then three zero bytes.
    const uint8_t row0[12] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bmp.begin() + 54, bmp.begin() + 66), std::vector<uint8_t>(row0, row0 + 12));
}

}  // namespace
