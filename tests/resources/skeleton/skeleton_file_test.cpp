// Skeleton files: the kit's file hook reads through the file sandbox (save
// area first, then the game folder, nothing outside them), and sprite_add of
// a ".json" makes a skeleton sprite when the kit loads it, else tries the
// file as an image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_test_support.h"
#include "resources/skeleton/skeleton_kit.h"
#include "resources/skeleton/skeleton_sprite.h"
#include "resources/sprite.h"
#include "resources/sprite_registry.h"
#include "skeleton_test_kit.h"

namespace {

class SkeletonFiles : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        SkeletonKit_Set(&kit);
        Sprite_Init();
    }
    void TearDown() override
    {
        Sprite_Free();
        SkeletonKit_Set(nullptr);
        FileTree::TearDown();
    }
    TestSkeletonKit kit;
};

std::string SkelFileText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST_F(SkeletonFiles, ReadFileGoesThroughTheSandbox)
{
    Write(game + "hero.atlas", "game atlas");
    Write(game + "sub/both.atlas", "game copy");
    ASSERT_TRUE(Directory_Create((save + "sub").c_str()));
    Write(save + "sub/both.atlas", "save copy");
    Write(outside + "secret.atlas", "secret");
    struct Case {
        std::string path;
        bool found;
        const char* text;
    } cases[] = {
        {"hero.atlas", true, "game atlas"},
        {"sub/both.atlas", true, "save copy"},
        {"missing.atlas", false, ""},
        {"../outside/secret.atlas", false, ""},
        {outside + "secret.atlas", false, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes{1, 2, 3};
        EXPECT_EQ(Skeleton_ReadFile(c.path.c_str(), &bytes), c.found) << c.path;
        EXPECT_EQ(SkelFileText(bytes), c.text) << c.path;
    }
}

TEST_F(SkeletonFiles, SpriteAddOfJsonMakesASkeletonSprite)
{
    Write(game + "hero.json", "{}");
    kit.loadable = true;
    const int32_t index = Sprite_Add("hero.json", 1, false, false, false, true, 0, 0);
    ASSERT_GE(index, 0);
    const CSprite* sprite = Sprite_Get(index);
    EXPECT_EQ(sprite->kind, SPRITE_SKELETON);
    EXPECT_EQ(sprite->frameCount, kSkeletonFrameCount);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_TRUE(sprite->skeleton->IsValid());
    // A skeleton that does not load is tried as an image, which "{}" is not.
    kit.loadable = false;
    EXPECT_EQ(Sprite_Add("hero.json", 1, false, false, false, true, 0, 0), -1);
}
