// Fuzz target of the game's own small files in the save area: bit 0 of the
// first byte clear, the rest is a "hiscore.dat" image, read as the table
// reads it; whatever the table then holds writes an image that reads back to
// the same image. Set, the rest is the achievement cache file, loaded at
// start-up from a scratch save area; the posts kept save and load again to
// the same count.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/file_sandbox.h"
#include "hiscore/high_score.h"
#include "store/achievement_cache.h"

namespace {

void HighScores(const uint8_t* data, size_t size)
{
    HighScore_Init();
    HighScore_FromBytes(data, size);
    std::vector<uint8_t> once = HighScore_ToBytes();
    HighScore_Init();
    if (!HighScore_FromBytes(once.data(), once.size()) || HighScore_ToBytes() != once)
        __builtin_trap();
}

struct Scratch {
    std::filesystem::path root;
    Scratch()
    {
        char pattern[] = "/tmp/kinet_fuzz_scores_XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "save");
        LoadSave_SetFolders(root.c_str(), (root / "save").c_str(), (root.string() + "/").c_str());
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void Achievements(const uint8_t* data, size_t size)
{
    static Scratch scratch;
    if (FILE* f = std::fopen((scratch.root / "save" / "playerachievementcache.dat").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    AchievementCache_Clear();
    AchievementCache_Load();
    int32_t count = AchievementCache_Count();
    if (count < 0 || count > ACHIEVEMENT_CACHE_LIMIT)
        __builtin_trap();
    AchievementCache_Save();
    AchievementCache_Clear();
    AchievementCache_Load();
    if (AchievementCache_Count() != count)
        __builtin_trap();
    AchievementCache_Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        HighScores(data + 1, size - 1);
    else
        Achievements(data + 1, size - 1);
    return 0;
}
