// sprite_add of ".qvs" vector files from the save area and the game folder.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/file_test_support.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "resources/vector/vector_data.h"
#include "resources/vector/vector_fixture.h"

namespace {

// Runs Sprite_Add against real files in a temporary tree, with the sprite registry reset before
// and after each test, so slot numbers and counts start from zero and no sprite outlives its test.
class VectorSpriteAdd : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Sprite_Init();
    }
    void TearDown() override
    {
        Sprite_Init();
        FileTree::TearDown();
    }
    static std::string FixtureText(const char* name)
    {
        // The iterator-pair constructor keeps zero bytes, which building from a C string would cut
        // at.
        std::vector<uint8_t> b = VectorFixture_Bytes(name);
        return std::string(b.begin(), b.end());
    }
};

}  // namespace

TEST_F(VectorSpriteAdd, GameFolderThenSaveArea)
{
    Write(game + "art.QVS", FixtureText("solid_v6"));
    int s = Sprite_Add("art.QVS", 1, true, true, false, false, 2, 3);
    ASSERT_EQ(s, 0);
    CSprite* sp = Sprite_Get(s);
    EXPECT_EQ(sp->kind, SPRITE_VECTOR);
    EXPECT_FALSE(sp->vectorFlag);
    // Two frames are expected although the call passes 1: the count comes from the file.
    EXPECT_EQ(sp->frameCount, 2);
    EXPECT_EQ(sp->width, 40);
    EXPECT_EQ(sp->xOrigin, 2);
    EXPECT_EQ(sp->yOrigin, 3);
    EXPECT_STREQ(Sprite_GetName(s), "__newsprite0");
    ASSERT_NE(sp->vector, nullptr);
    // The save area's copy wins.
    Write(save + "art.QVS", FixtureText("everything"));
    // Both files share one name, so the width tells which was read: 40 from the game folder, 20
    // from the save area.
    int saved = Sprite_Add("art.QVS", 1, false, false, false, false, 0, 0);
    EXPECT_EQ(Sprite_Get(saved)->width, 20);
    EXPECT_TRUE(Sprite_Get(saved)->precise);
}

TEST_F(VectorSpriteAdd, BrokenOrMissingFilesLeaveNoSlot)
{
    std::string good = FixtureText("solid_v5");
    // Half of a valid file starts correctly, then runs out of data.
    Write(game + "cut.qvs", good.substr(0, good.size() / 2));
    EXPECT_EQ(Sprite_Add("cut.qvs", 1, false, false, false, false, 0, 0), -1);
    EXPECT_EQ(Sprite_Add("none.qvs", 1, false, false, false, false, 0, 0), -1);
    // A return of -1 alone would not show a slot taken and left behind.
    EXPECT_EQ(Sprite_Count(), 0);
}
