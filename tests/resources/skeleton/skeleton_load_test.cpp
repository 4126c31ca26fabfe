// Typed SPRT entries of the vector and skeleton kinds read from a package
// image, the skeleton text descrambler, and skeleton loads through the null
// kit and a recording test kit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "graphics/images/image_write.h"
#include "graphics/texture_table.h"
#include "resources/skeleton/skeleton_kit.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/skeleton/skeleton_text.h"
#include "resources/sprite.h"
#include "resources/vector/vector_data.h"
#include "resources/vector/vector_fixture.h"

namespace {

// Builds sprite entries byte by byte in memory and checks what CSprite::LoadFromChunk makes of
// them. PutWord appends 32-bit words in the machine's own byte order, SkeletonBody or a vector
// fixture supplies the body, and TypedEntry puts the header in front of it. The skeleton tests
// depend on the kit currently set through SkeletonKit_Set, which is state shared between tests, so
// each test that installs a RecordingKit sets it back to null before that kit goes out of scope.
// One further test runs the text scrambler alone.
void PutWord(std::vector<uint8_t>* out, uint32_t v)
{
    out->insert(out->end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4);
}

// A typed SPRT entry (major version 2) of `kind` followed by `body`, at offset 0.
std::vector<uint8_t> TypedEntry(int32_t kind, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> image;
    // These 15 words and the four below make a header of 19 words, so the body starts at byte 76.
    // The vector test reads the value 15 back as bboxRight and the value 3 as xOrigin, so a change
    // here must be matched there.
    const int32_t head[15] = {0, 16, 8, 0, 15, 7, 0, 1, 0, 1, 0, 0, 3, 4, -1};
    for (int32_t v : head)
        PutWord(&image, static_cast<uint32_t>(v));
    PutWord(&image, 1);
    PutWord(&image, static_cast<uint32_t>(kind));
    float speed = 30.0f;
    uint32_t s;
    // Copies the bits of the float, 0x41F00000; a plain cast to uint32_t would store the integer
    // 30 instead.
    std::memcpy(&s, &speed, 4);
    PutWord(&image, s);
    PutWord(&image, 0);
    image.insert(image.end(), body.begin(), body.end());
    return image;
}

// Lays out five words (JSON length, atlas length, image length, page width 64, page height 32),
// then the two scrambled texts, then the image bytes. With 7 bytes of JSON, 9 of atlas and 12 of
// image the body has 20 + 7 + 9 + 12 = 48 bytes.
std::vector<uint8_t> SkeletonBody(const std::string& json, const std::string& atlas, int32_t imageLength)
{
    std::vector<uint8_t> body;
    for (int32_t v : {static_cast<int32_t>(json.size()), static_cast<int32_t>(atlas.size()), imageLength, 64, 32})
        PutWord(&body, static_cast<uint32_t>(v));
    // The length words already written are those of the plain texts, so the layout relies on
    // scrambling keeping the size.
    std::vector<uint8_t> j = SkeletonText_Scramble(reinterpret_cast<const uint8_t*>(json.data()), json.size());
    std::vector<uint8_t> a = SkeletonText_Scramble(reinterpret_cast<const uint8_t*>(atlas.data()), atlas.size());
    body.insert(body.end(), j.begin(), j.end());
    body.insert(body.end(), a.begin(), a.end());
    // The max keeps a negative length from turning into a huge size_t. The 0x55 filler is no
    // decodable image, which the page texture test uses as its failing case.
    body.insert(body.end(), static_cast<size_t>(std::max(imageLength, 0)), 0x55);
    return body;
}

// Hands out distinct non-null handles and records the texts it was given.
class RecordingKit : public ISkeletonKit {
public:
    std::string atlasText, jsonText;
    // Handles given out and not yet disposed of: 3 while a loaded sprite lives, 0 once it is gone.
    int live = 0;
    SkeletonKitAtlasPage page;  // given its texture while the atlas is made
    SkeletonKitAtlas* AtlasFromText(const char* text, size_t length, const char*) override
    {
        atlasText.assign(text, length);
        // The texture has to be asked for inside this call, because the package image is on offer
        // only during the load; the page texture test checks that a later request gets nothing.
        Skeleton_CreateAtlasPageTexture(&page, "page.png");
        ++live;
        // The handle is just the address of a private int cast to the kit's type. This class never
        // reads through it, and there is nothing to free.
        return reinterpret_cast<SkeletonKitAtlas*>(&m_atlas);
    }
    SkeletonKitAtlas* AtlasFromFile(const char*) override { return nullptr; }
    SkeletonKitReader* CreateJsonReader(SkeletonKitAtlas*) override
    {
        ++live;
        return reinterpret_cast<SkeletonKitReader*>(&m_reader);
    }
    const char* ReaderError(const SkeletonKitReader*) override { return ""; }
    SkeletonKitData* DataFromJsonText(SkeletonKitReader*, const char* text, size_t length) override
    {
        jsonText.assign(text, length);
        ++live;
        return reinterpret_cast<SkeletonKitData*>(&m_data);
    }
    SkeletonKitData* DataFromJsonFile(SkeletonKitReader*, const char*) override { return nullptr; }
    void DisposeAtlas(SkeletonKitAtlas*) override { --live; }
    void DisposeReader(SkeletonKitReader*) override { --live; }
    void DisposeData(SkeletonKitData*) override { --live; }

private:
    int m_atlas = 0, m_reader = 0, m_data = 0;
};

}  // namespace

TEST(SkeletonText, RoundTripForAnySeedAndUpdate)
{
    // 300 bytes run past the 256 values of a byte, and as 7 is odd the first 256 positions hold
    // each byte value once.
    std::vector<uint8_t> text(300);
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<uint8_t>(i * 7 + 3);
    // Pairs of seed and update, with 0, 1 and 255 among them to cover the ends of the byte range.
    const uint8_t pairs[][2] = {{0, 1}, {0, 0}, {1, 1}, {255, 255}, {0x5A, 0x11}, {0x80, 2}, {7, 0x83}};
    for (const auto& p : pairs) {
        std::vector<uint8_t> scrambled = SkeletonText_Scramble(text.data(), text.size(), p[0], p[1]);
        EXPECT_EQ(SkeletonText_Restore(scrambled.data(), scrambled.size(), p[0], p[1]), text) << int(p[0]);
        // A zero seed is held to the round trip alone; the scrambled bytes have to differ from the
        // text just for nonzero seeds.
        if (p[0] != 0) {
            EXPECT_NE(scrambled, text) << int(p[0]);
        }
    }
    // The key runs: seed 3, update 2 adds 3, 6, 12, ... to the bytes.
    const uint8_t zeros[4] = {};
    // Zero input leaves the bare key in the output, each key being twice the one before.
    EXPECT_EQ(SkeletonText_Scramble(zeros, 4, 3, 2), (std::vector<uint8_t>{3, 6, 12, 24}));
}

TEST(TypedSpriteEntry, VectorEntryLoadsItsBlock)
{
    std::vector<uint8_t> image = TypedEntry(SPRITE_VECTOR, VectorFixture_Bytes("solid_v6"));
    CSprite s;
    ASSERT_TRUE(s.LoadFromChunk(image.data(), image.size(), 0, 2));
    EXPECT_EQ(s.kind, SPRITE_VECTOR);
    EXPECT_TRUE(s.vectorFlag);
    EXPECT_EQ(s.frameCount, 2);
    // Not precise: the entry's box and origin stay.
    EXPECT_EQ(s.bboxRight, 15);
    EXPECT_EQ(s.xOrigin, 3);
    // A block cut short makes the entry malformed.
    image.resize(image.size() - 8);
    EXPECT_FALSE(s.LoadFromChunk(image.data(), image.size(), 0, 2));
}

// The entry is well formed, so the load succeeds and the lack of a kit shows in IsValid() instead.
// This needs a state in which no other test has left a kit installed.
TEST(TypedSpriteEntry, SkeletonWithTheNullKitIsInvalid)
{
    std::vector<uint8_t> image = TypedEntry(SPRITE_SKELETON, SkeletonBody("{\"a\":1}", "page.png\n", 12));
    const std::vector<uint8_t> before = image;
    CSprite s;
    ASSERT_TRUE(s.LoadFromChunk(image.data(), image.size(), 0, 2));
    EXPECT_EQ(s.kind, SPRITE_SKELETON);
    EXPECT_EQ(s.frameCount, kSkeletonFrameCount);
    ASSERT_NE(s.skeleton, nullptr);
    EXPECT_FALSE(s.skeleton->IsValid());
    EXPECT_EQ(image, before);  // texts are restored into copies only
}

TEST(TypedSpriteEntry, SkeletonLengthsAreBoundedByTheImage)
{
    struct Case {
        int32_t json, atlas, image;
        bool ok;
    };
    // The body really holds 7, 9 and 12 bytes. An image length of 13 reaches one byte past the
    // end, -1 tests the sign, and three times 0x7FFFFFFF is a sum that would wrap in 32 bits and
    // must still be refused.
    for (const Case& c : {Case{7, 9, 12, true}, Case{7, 9, 13, false}, Case{-1, 9, 12, false},
                          Case{7, 0x7FFFFFFF, 12, false}, Case{0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, false}}) {
        std::vector<uint8_t> body = SkeletonBody("{\"a\":1}", "page.png\n", 12);
        // Overwrites just the length words at bytes 0, 4 and 8; the texts and image bytes behind
        // them stay as built.
        std::memcpy(body.data(), &c.json, 4);
        std::memcpy(body.data() + 4, &c.atlas, 4);
        std::memcpy(body.data() + 8, &c.image, 4);
        std::vector<uint8_t> image = TypedEntry(SPRITE_SKELETON, body);
        CSprite s;
        EXPECT_EQ(s.LoadFromChunk(image.data(), image.size(), 0, 2), c.ok) << c.json << " " << c.atlas << " " << c.image;
    }
}

TEST(TypedSpriteEntry, SkeletonThroughAKitGetsTheRestoredTexts)
{
    RecordingKit kit;
    SkeletonKit_Set(&kit);
    {
        // The inner scope destroys the sprite while the kit is still installed, so its dispose
        // calls are counted before the check that follows.
        std::vector<uint8_t> image = TypedEntry(SPRITE_SKELETON, SkeletonBody("{\"bones\":[]}", "atlas text", 4));
        CSprite s;
        ASSERT_TRUE(s.LoadFromChunk(image.data(), image.size(), 0, 2));
        ASSERT_NE(s.skeleton, nullptr);
        EXPECT_TRUE(s.skeleton->IsValid());
        EXPECT_EQ(kit.jsonText, "{\"bones\":[]}");
        EXPECT_EQ(kit.atlasText, "atlas text");
        EXPECT_EQ(kit.live, 3);
    }
    EXPECT_EQ(kit.live, 0);  // freed with the sprite
    SkeletonKit_Set(nullptr);
}

TEST(TypedSpriteEntry, SkeletonPageTextureComesFromThePackageImage)
{
    const uint8_t rgba[3 * 2 * 4] = {255, 0, 0, 255};
    std::vector<uint8_t> png;
    ASSERT_TRUE(Image_EncodePNG(rgba, 3, 2, &png));
    struct Case {
        bool realImage;
        bool textured;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        RecordingKit kit;
        SkeletonKit_Set(&kit);
        std::vector<uint8_t> body = SkeletonBody("{}", "atlas", static_cast<int32_t>(png.size()));
        // The image bytes are the tail of the body, so stepping back by the PNG's size lands on
        // the first filler byte. In the other case the filler stays, under the same length.
        if (c.realImage)
            std::copy(png.begin(), png.end(), body.end() - static_cast<std::ptrdiff_t>(png.size()));
        std::vector<uint8_t> image = TypedEntry(SPRITE_SKELETON, body);
        {
            CSprite s;
            ASSERT_TRUE(s.LoadFromChunk(image.data(), image.size(), 0, 2));
            // A negative rendererObject means the page got no texture. Image bytes that cannot be
            // decoded do not make the load itself fail.
            EXPECT_EQ(kit.page.rendererObject >= 0, c.textured);
            int w = 0, h = 0;
            if (c.textured) {
                // The texture keeps the PNG's own size of 3 by 2, while the page reports the 64 by
                // 32 written by SkeletonBody.
                EXPECT_TRUE(TextureTable_Size(kit.page.rendererObject, &w, &h));
                EXPECT_EQ(w, 3);
                EXPECT_EQ(h, 2);
                // The page takes the package's size of it.
                EXPECT_EQ(kit.page.width, 64);
                EXPECT_EQ(kit.page.height, 32);
                // RecordingKit's DisposeAtlas only counts, so the test has to free the page's
                // texture itself.
                TextureTable_Free(kit.page.rendererObject);
            }
        }
        // Once loaded, no page takes the package image any more.
        SkeletonKitAtlasPage later;
        Skeleton_CreateAtlasPageTexture(&later, "page.png");
        EXPECT_EQ(later.rendererObject, -1);
        SkeletonKit_Set(nullptr);
    }
}
