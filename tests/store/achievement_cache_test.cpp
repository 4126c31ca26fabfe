// The achievement cache against files written by Python's struct module:
// the 2049-post limit, cut records, the sender's discard, wait and retry, and
// the file following every change.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "script/builtins_test_util.h"
#include "store/achievement_cache.h"

namespace {

struct SentPost {
    int32_t type;
    std::string id;
};
std::vector<SentPost> s_sent;

void SendInt(int32_t type, const char* id, int32_t) { s_sent.push_back({type, id}); }
void SendReal(int32_t type, const char* id, float) { s_sent.push_back({type, id}); }

class AchievementCacheTest : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        AchievementCache_Clear();
        AchievementCache_SetSender({SendInt, SendReal});
        s_sent.clear();
    }
    void TearDown() override
    {
        AchievementCache_Clear();
        FileTree::TearDown();
    }
    std::string CacheFile() const { return save + "playerachievementcache.dat"; }
    // Writes the cache file from Python: `records` is a list of (type, id, value bits).
    void WriteWithPython(const std::string& records, const std::string& tail = "b''")
    {
        std::string program = "import struct\nout = b''\nfor t, i, v in " + records +
                              ":\n    out += struct.pack('<i', t) + i.encode() + b'\\0' + struct.pack('<I', v)\n"
                              "open('" + CacheFile() + "', 'wb').write(out + " + tail + ")\nprint('ok')\n";
        ASSERT_EQ(builtin_test::RunPython(program), std::vector<std::string>{"ok"});
    }
    void Ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            AchievementCache_Tick();
    }
};

TEST_F(AchievementCacheTest, LoadKeepsAtMost2049PostsAndWritesOnce)
{
    WriteWithPython("[(1, 'a%d' % n, n) for n in range(2100)]");
    AchievementCache_Load();
    EXPECT_EQ(AchievementCache_Count(), ACHIEVEMENT_CACHE_LIMIT);
    struct stat before;
    ASSERT_EQ(stat(CacheFile().c_str(), &before), 0);
    // 2049 records of ids "a0".."a2048": the file now holds exactly those.
    std::string expected = "import struct\nout = b''\nfor n in range(2049):\n"
                           "    out += struct.pack('<i', 1) + ('a%d' % n).encode() + b'\\0' + struct.pack('<I', n)\n"
                           "print(open('" + CacheFile() + "', 'rb').read() == out)\n";
    EXPECT_EQ(builtin_test::RunPython(expected), std::vector<std::string>{"True"});
    // A further post is dropped and the file stays as it was.
    AchievementCache_Add(1, "over", 1);
    EXPECT_EQ(AchievementCache_Count(), ACHIEVEMENT_CACHE_LIMIT);
    EXPECT_EQ(builtin_test::RunPython(expected), std::vector<std::string>{"True"});
}

TEST_F(AchievementCacheTest, CutLastRecordEndsTheLoad)
{
    const std::pair<const char*, int> cases[] = {
        {"b'\\x01\\x00'", 2},                 // part of a type
        {"b'\\x01\\x00\\x00\\x00abc'", 2},    // id without its end
        {"b'\\x01\\x00\\x00\\x00ab\\0\\x01'", 2},  // value cut short
        {"b''", 2},
    };
    for (const auto& [tail, count] : cases) {
        AchievementCache_Clear();
        WriteWithPython("[(1, 'first', 1), (2, '', 0x3f800000)]", tail);
        AchievementCache_Load();
        EXPECT_EQ(AchievementCache_Count(), count) << tail;
    }
}

TEST_F(AchievementCacheTest, UnknownTypeIsDiscardedThenTheSenderWaits600Frames)
{
    WriteWithPython("[(5, 'odd', 0), (1, 'next', 3)]");
    AchievementCache_Load();
    AchievementCache_SetLoggedIn(true);
    Ticks(1);
    EXPECT_EQ(AchievementCache_Count(), 1);
    EXPECT_EQ(AchievementCache_State(), AchievementCacheState::Waiting);
    Ticks(600);
    EXPECT_TRUE(s_sent.empty());
    Ticks(1);  // the wait ends
    Ticks(1);  // the next post goes
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0].id, "next");
}

TEST_F(AchievementCacheTest, FailedPostMovesToTheTailAndSentPostsLeaveTheFile)
{
    WriteWithPython("[(1, 'one', 1), (2, 'two', 0), (3, 'three', 0)]");
    AchievementCache_Load();
    AchievementCache_SetLoggedIn(true);
    Ticks(1);
    ASSERT_EQ(s_sent.size(), 1u);
    AchievementCache_SetState(AchievementCacheState::Failed);
    Ticks(1);
    std::string order = "import struct\nd = open('" + CacheFile() + "', 'rb').read()\nids = []\n"
                        "while d:\n    e = d.index(b'\\0', 4)\n    ids.append(d[4:e].decode())\n    d = d[e + 5:]\n"
                        "print(','.join(ids))\n";
    EXPECT_EQ(builtin_test::RunPython(order), std::vector<std::string>{"two,three,one"});
    Ticks(602);
    ASSERT_EQ(s_sent.size(), 2u);
    EXPECT_EQ(s_sent[1].id, "two");
    AchievementCache_SetState(AchievementCacheState::Sent);
    Ticks(1);
    EXPECT_EQ(builtin_test::RunPython(order), std::vector<std::string>{"three,one"});
    // Sending the rest empties the file instead of leaving old posts in it.
    for (int i = 0; i < 2; ++i) {
        Ticks(1);
        AchievementCache_SetState(AchievementCacheState::Sent);
        Ticks(1);
    }
    EXPECT_EQ(AchievementCache_Count(), 0);
    EXPECT_EQ(builtin_test::RunPython(order), std::vector<std::string>{""});
}

TEST_F(AchievementCacheTest, NothingIsSentWhileLoggedOut)
{
    AchievementCache_Add(1, "x", 1);
    Ticks(5);
    EXPECT_TRUE(s_sent.empty());
    EXPECT_EQ(AchievementCache_State(), AchievementCacheState::Idle);
}

}  // namespace
