// Texture pages as start-up loads them: page images decode into the texture
// table (with a device, as BGRA textures), entries are rewritten to their
// texture ids, and bad page images are refused without a crash.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "graphics/display.h"
#include "graphics/render_device.h"
#include "graphics/texture_pages.h"
#include "graphics/texture_table.h"
#include "platform/opengl/gl_device.h"
#include "run/modules.h"
#include "run/package.h"
#include "script/startup_registry.h"

namespace {

// A 2 x 2 RGBA page: red, green / blue, half-transparent white.
const uint8_t kRgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};

// Encodes in two passes: the first call has no buffer and only reports the size needed, the second
// writes into a vector of that size. The row stride of 0 lets libpng derive it from the width.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba)
{
    png_image png;
    std::memset(&png, 0, sizeof(png));
    // libpng refuses the structure unless the version is set.
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(width);
    png.height = static_cast<png_uint_32>(height);
    png.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, rgba, 0, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, rgba, 0, nullptr));
    // The second call stores the byte count really written, so any excess is cut off.
    out.resize(size);
    return out;
}

// Copies in host byte order and does not check the range; the caller sizes the vector first.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// PNG stores its integers high byte first: 100000 (0x186A0) becomes 00 01 86 A0.
void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// The 1 x 1 page with its header claiming another size (CRC made valid).
std::vector<uint8_t> PngClaimingSize(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> png = EncodePng(1, 1, kRgba);
    // The width follows the 8-byte signature and the chunk's length and type, 4 bytes each, so it
    // sits at 16 and the height at 20.
    PutBE32(png, 16, width);
    PutBE32(png, 20, height);
    // The CRC follows the 13 data bytes, at 16 + 13 = 29. With a stale one the page could be
    // refused for its checksum and the size would go untested.
    PutBE32(png, 29, static_cast<uint32_t>(crc32(0, png.data() + 12, 17)));  // "IHDR" + 13 bytes
    return png;
}

class GraphicsTextures : public ::testing::Test {
protected:
    void SetUp() override
    {
        Modules_Install();
        TextureTable_FreeAll();
        GR_SetDevice(nullptr);
    }
    void TearDown() override
    {
        // Textures go while their device still exists, and the device is detached before it is
        // destroyed.
        TextureTable_FreeAll();
        GR_SetDevice(nullptr);
        if (device != nullptr)
            GLDevice_Destroy(device);
        // Drops the image and chunk offset so that the next test starts with an empty package.
        Game_Package() = LoadedPackage();
    }

    // A package image with a TPAG list of two entries (page 0 and the
    // missing page 5) and a TXTR list of one page holding `page`; runs the
    // TXTR reader the way the chunk dispatcher does.
    void LoadPages(const std::vector<uint8_t>& page)
    {
        // TPAG starts at 8 and its two 22-byte entries at 28 and 50; TXTR starts at 72 and the
        // page bytes at 96. The zero fill already gives the first entry page 0.
        std::vector<uint8_t> image(16 + 12 + 44 + 8 + 8 + 8 + page.size(), 0);
        std::memcpy(image.data(), "FORM", 4);
        std::memcpy(image.data() + 8, "TPAG", 4);
        PutU32(image, 12, 12 + 44);
        PutU32(image, 16, 2);
        PutU32(image, 20, 28);
        PutU32(image, 24, 50);
        entry0 = 28;
        entry1 = 50;
        int16_t five = 5;
        // The page number is the last 16-bit field of an entry, at offset 20 of 22.
        std::memcpy(image.data() + entry1 + 20, &five, 2);
        size_t txtr = 72;
        std::memcpy(image.data() + txtr, "TXTR", 4);
        uint32_t txtrLength = static_cast<uint32_t>(8 + 8 + page.size());
        PutU32(image, txtr + 4, txtrLength);
        PutU32(image, txtr + 8, 1);
        PutU32(image, txtr + 12, static_cast<uint32_t>(txtr + 16));
        PutU32(image, txtr + 16, 0);
        PutU32(image, txtr + 20, static_cast<uint32_t>(txtr + 24));
        std::memcpy(image.data() + txtr + 24, page.data(), page.size());
        LoadedPackage& pkg = Game_Package();
        pkg.image = PackageImage::Copy(image.data(), image.size());
        // Offset of the chunk's data, past its 8-byte name and length, as with the TXTR offset
        // below.
        pkg.tpagChunk = 16;
        TChunkReader reader = Package_GetChunkReader("TXTR");
        ASSERT_NE(reader, nullptr);
        std::string error;
        // The chunk points into the package's own copy, because PageOf reads the rewritten entries
        // from there.
        PackageChunk chunk{pkg.image.data(), pkg.image.size(), static_cast<uint32_t>(txtr + 8), txtrLength, &Game_Header()};
        // This holds for bad pages too: a refused page must not fail the whole chunk.
        EXPECT_TRUE(reader(chunk, &error)) << error;
    }
    // Gives the file's page number before loading and the texture id once the entry is rewritten.
    int16_t PageOf(size_t entry) const
    {
        int16_t v;
        std::memcpy(&v, Game_Package().image.data() + entry + 20, 2);
        return v;
    }

    IRenderDevice* device = nullptr;
    size_t entry0 = 0, entry1 = 0;
};

TEST_F(GraphicsTextures, PageWithoutDeviceRecordsItsSizeAndRewritesEntries)
{
    LoadPages(EncodePng(2, 2, kRgba));
    int id = Texture_PageTexture(0);
    ASSERT_GE(id, 0);
    EXPECT_TRUE(GR_Texture_Exists(id));
    EXPECT_EQ(GR_Texture_GetDevice(id), nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(TextureTable_Size(id, &w, &h));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(PageOf(entry0), id);
    EXPECT_EQ(PageOf(entry1), 5);  // no such page: left as in the file
    EXPECT_TRUE(Texture_IsPageEntry(Game_Package().image.data() + entry0));
}

TEST_F(GraphicsTextures, PageWithDeviceUploadsBgraPixels)
{
    const char* error = nullptr;
    device = GLDevice_Create(nullptr, 16, 16, &error);
    if (device == nullptr)
        GTEST_SKIP() << "no OpenGL context: " << (error != nullptr ? error : "?");
    // The device must be set before loading, since the pages are uploaded while the chunk is read.
    GR_SetDevice(device);
    LoadPages(EncodePng(2, 2, kRgba));
    DeviceTexture* texture = GR_Texture_GetDevice(Texture_PageTexture(0));
    ASSERT_NE(texture, nullptr);
    uint32_t pixels[4] = {};
    ASSERT_TRUE(device->ReadTexture(texture, 0, 0, 2, 2, pixels));
    // Bytes blue, green, red, alpha: 0xAARRGGBB as little-endian words.
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
    // Green looks the same in either channel order; the red and blue pixels are what would show a
    // swap.
    EXPECT_EQ(pixels[1], 0xFF00FF00u);
    EXPECT_EQ(pixels[2], 0xFF0000FFu);
    // Alpha 128 arrives as 0x80 with the colour still at full value, so nothing is premultiplied.
    EXPECT_EQ(pixels[3], 0x80FFFFFFu);
}

struct BadPage {
    const char* name;
    // A plain function pointer, so each image is built when its test runs and not while the tests
    // are registered.
    std::vector<uint8_t> (*bytes)();
};

class GraphicsBadPage : public GraphicsTextures, public ::testing::WithParamInterface<BadPage> {};

TEST_P(GraphicsBadPage, IsRefusedAndItsEntryKeepsNoTexture)
{
    LoadPages(GetParam().bytes());
    EXPECT_EQ(Texture_PageTexture(0), -1);
    // SetUp emptied the table, so whatever number the entry holds must not name a texture.
    EXPECT_FALSE(GR_Texture_Exists(PageOf(entry0)));
    EXPECT_EQ(PageOf(entry1), 5);
}

// The huge page would need 100000 x 100000 x 4 = 40,000,000,000 bytes, more than 32 bits can
// count.
INSTANTIATE_TEST_SUITE_P(
    Pages, GraphicsBadPage,
    ::testing::Values(BadPage{"NotAnImage", [] { return std::vector<uint8_t>(64, 0x5A); }},
                      BadPage{"TruncatedHeader",
                              [] {
                                  std::vector<uint8_t> png = EncodePng(2, 2, kRgba);
                                  // Twenty bytes end just after the width, so the height and the
                                  // CRC are missing.
                                  png.resize(20);
                                  return png;
                              }},
                      BadPage{"HugeClaimedSize", [] { return PngClaimingSize(100000, 100000); }},
                      BadPage{"ZeroWidth", [] { return PngClaimingSize(0, 4); }}),
    [](const ::testing::TestParamInfo<BadPage>& info) { return std::string(info.param.name); });

}  // namespace
