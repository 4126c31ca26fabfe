// The SPRT chunk into the sprite table (frames, options, packed masks),
// name lookup, appends and their withdrawal, and duplication.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "resources/sprite.h"
#include "resources/sprite_registry.h"

namespace {

// A package image with one SPRT list at offset 0 and what it points at.
struct Image {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(4096, 0);
    // Next free offset, moved on by Text, Entry and Sprite. It starts at 512 so that the slot list
    // at the front has room: a count word and up to 127 four-byte offsets. Nothing checks it
    // against the 4096 bytes, so a test must keep its sprites small.
    size_t end = 512;
    void Put32(size_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    size_t Text(const char* s)
    {
        size_t at = end;
        std::memcpy(bytes.data() + at, s, std::strlen(s) + 1);
        end += std::strlen(s) + 1;
        return at;
    }
    size_t Entry(int16_t page)
    {
        size_t at = end;
        const int16_t e[11] = {0, 0, 9, 3, 0, 0, 9, 3, 9, 3, page};
        std::memcpy(bytes.data() + at, e, sizeof e);
        end += sizeof e;
        return at;
    }
    // A 9 x 3 sprite with `frames` frames and `masks` packed masks.
    size_t Sprite(const char* name, int frames, int masks)
    {
        // The name and the frame entries go in before the header, because the sprite record refers
        // to them by offsets that must already be known.
        size_t nameAt = Text(name);
        std::vector<size_t> entries;
        for (int i = 0; i < frames; ++i)
            entries.push_back(Entry(0));
        size_t at = end;
        // Fifteen words, 60 bytes. Word 0 is only a placeholder, overwritten with the name's
        // offset just below; 9 and 3 are the size, and the 4 and 1 near the end are the origin.
        const int32_t head[15] = {0, 9, 3, 0, 8, 2, 0, 1, 0, 1, 0, 1, 4, 1, 0};
        std::memcpy(bytes.data() + at, head, sizeof head);
        Put32(at, static_cast<uint32_t>(nameAt));
        size_t p = at + 60;
        Put32(p, static_cast<uint32_t>(frames));  // frame count word (major version 2)
        p += 4;
        for (size_t e : entries) {
            Put32(p, static_cast<uint32_t>(e));
            p += 4;
        }
        Put32(p, static_cast<uint32_t>(masks));
        p += 4;
        for (int m = 0; m < masks; ++m) {
            // rows of 2 bytes: only pixel 8 of row 1 is solid
            bytes[p + 2] = 0;
            bytes[p + 3] = 0x80;
            // One mask is three rows of (9 + 7) / 8 = 2 bytes, so 6 bytes, with no padding between
            // masks.
            p += 6;
        }
        end = p;
        return at;
    }
};

// The sprite table is global, so it is reset on both sides of each test; indices then start at 0
// whatever ran before.
class SpriteTable : public ::testing::Test {
protected:
    void SetUp() override { Sprite_Init(); }
    void TearDown() override { Sprite_Init(); }
    // Writes the slot list over the front of the image, then loads it. Offsets count from the
    // start of the image, and an offset of 0 stands for an empty slot. The chunk length covers
    // just the count and the offsets.
    bool Load(Image& img, std::initializer_list<size_t> slots, std::string* error)
    {
        img.Put32(0, static_cast<uint32_t>(slots.size()));
        size_t i = 0;
        for (size_t s : slots)
            img.Put32(4 + 4 * i++, static_cast<uint32_t>(s));
        return Sprite_Load(img.bytes.data(), 4 + 4 * static_cast<uint32_t>(slots.size()), img.bytes.data(),
                           img.bytes.size(), 2, error);
    }
};

TEST_F(SpriteTable, ChunkGivesFramesOptionsAndMasks)
{
    Image img;
    // Ten frames with one mask means a shared mask; two frames with two masks means one per frame.
    size_t a = img.Sprite("spr_a", 10, 1), b = img.Sprite("spr_b", 2, 2);
    std::string error;
    ASSERT_TRUE(Load(img, {a, 0, b}, &error)) << error;
    // The empty slot still counts and keeps its index, so spr_b lands at 2 and not at 1.
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_FALSE(Sprite_Exists(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->frameCount, 10);
    EXPECT_EQ(s->width, 9);
    EXPECT_EQ(s->xOrigin, 4);
    EXPECT_EQ((std::vector<int>{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom}), (std::vector<int>{0, 0, 8, 2}));
    EXPECT_EQ(s->cullRadius, 6);  // corner (9, 3) from (4, 1): ceil(sqrt(29))
    EXPECT_FALSE(s->maskPerFrame);
    s->UnpackMasks();
    ASSERT_TRUE(s->masksBuilt);
    // Unpacked masks hold one byte per pixel in rows of 9, so row 1, pixel 8 is byte 17. Frame 7
    // has no mask of its own and gets the shared one.
    EXPECT_EQ(s->MaskFor(7)->bytes[1 * 9 + 8], 1);  // pixel 8 is bit 7 of the row's second byte
    EXPECT_EQ(s->MaskFor(7)->bytes[1 * 9 + 0], 0);
    EXPECT_TRUE(Sprite_Get(2)->maskPerFrame);
    EXPECT_EQ(Sprite_Find("spr_b"), 2);
    EXPECT_EQ(Sprite_Find("spr_"), -1);
}

TEST_F(SpriteTable, MalformedEntriesAreRefused)
{
    Image img;
    size_t a = img.Sprite("spr_a", 1, 0);
    std::string error;
    EXPECT_FALSE(Load(img, {a, 4000}, &error));  // entry runs past the image
    EXPECT_NE(error.find("SPRT"), std::string::npos);
    Image huge;
    size_t h = huge.Sprite("spr_h", 1, 0);
    huge.Put32(h + 60, 0x10000000u);  // frame count past the image
    // 0x10000000 frames would need 1 GiB of four-byte offsets, so the count has to be checked
    // before it is used.
    EXPECT_FALSE(Load(huge, {h}, &error));
    Image list;
    // Two bytes cannot hold even the four-byte slot count.
    EXPECT_FALSE(Sprite_Load(list.bytes.data(), 2, list.bytes.data(), list.bytes.size(), 2, &error));
}

TEST_F(SpriteTable, NamesAreComparedInFullAndAppendsWithdraw)
{
    int a = Sprite_CreateNew();
    int b = Sprite_CreateNew();
    EXPECT_EQ(a, 0);
    EXPECT_STREQ(Sprite_GetName(b), "__newsprite1");
    EXPECT_EQ(Sprite_Find("__newsprite1"), b);
    // A prefix of an existing name must not match.
    EXPECT_EQ(Sprite_Find("__newsprite"), -1);
    Sprite_WithdrawLast();
    EXPECT_EQ(Sprite_Find("__newsprite1"), -1);
    EXPECT_EQ(Sprite_CreateNew(), 1);  // the withdrawn index is used again
    // Unlike a withdrawal, a deletion leaves the slot in place: the name is gone but the count
    // stays 2.
    EXPECT_TRUE(Sprite_Delete(0));
    EXPECT_EQ(Sprite_Find("__newsprite0"), -1);
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_CreateNew(), 2);  // a deleted slot is never reused
}

TEST_F(SpriteTable, DuplicateCopiesFramesOrMakesNothing)
{
    int s = Sprite_CreateNew();
    const uint32_t px[4] = {0xFF000000u, 0xFF111111u, 0xFF222222u, 0xFF333333u};
    // Cuts the 4 x 1 strip into two 2 x 1 frames, so frame 1 holds the last two pixels.
    ASSERT_TRUE(Sprite_Get(s)->LoadFromImage(px, 4, 1, 2, false, false, false, 1, 0, true));
    int d = Sprite_Duplicate(s);
    ASSERT_EQ(d, 1);
    CSprite* c = Sprite_Get(d);
    EXPECT_EQ(c->frameCount, 2);
    EXPECT_EQ(c->Bitmap(1)->At(1, 0), 0xFF333333u);
    // The copy owns separate bitmaps; sharing them would tie the two sprites' pixels together.
    EXPECT_NE(c->Bitmap(0), Sprite_Get(s)->Bitmap(0));
    EXPECT_EQ(Sprite_Duplicate(7), -1);
    // The failed duplicate of index 7 must not leave a half-made slot behind.
    EXPECT_EQ(Sprite_Count(), 2);
}

}  // namespace
