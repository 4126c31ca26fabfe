// The high-score table and "hiscore.dat": insertion rules, the file checked
// by an independent Python struct reader, bounded reads of short or hostile
// files, and the changed flag that survives a failed write.
#include <gtest/gtest.h>

#include <string>

#include "core/file_test_support.h"
#include "hiscore/high_score.h"

namespace {

class HighScoreFile : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        HighScore_SetDefaultName("<nobody>");
        HighScore_Init();
        HighScore_SetChanged(false);
    }
    static std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }
    static bool Load(const std::string& bytes)
    {
        return HighScore_FromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
};

TEST_F(HighScoreFile, InsertionKeepsEqualScoresAboveAndDropsRowTen)
{
    for (int32_t row = 1; row <= 10; ++row)
        HighScore_Set(row, ("p" + std::to_string(row)).c_str(), 100);
    HighScore_Add("same", 100);
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(HighScore_GetName(10), "p10");
    HighScore_Add("best", 101);
    EXPECT_TRUE(HighScore_Changed());
    EXPECT_EQ(HighScore_LastInserted(), 1);
    EXPECT_EQ(HighScore_GetName(1), "best");
    EXPECT_EQ(HighScore_GetName(2), "p1");
    EXPECT_EQ(HighScore_GetName(10), "p9");
    HighScore_SetChanged(false);
    HighScore_Clear();
    EXPECT_FALSE(HighScore_Changed()) << "clearing does not mark the table changed";
    HighScore_Add("neg", -5);
    EXPECT_FALSE(HighScore_Changed()) << "a negative score is below every 0";
}

TEST_F(HighScoreFile, SavedFileReadsBackInPythonStruct)
{
    HighScore_Set(1, "alice", 900);  // 5 bytes: 3 padding bytes
    HighScore_Set(2, "bob-long", -7);  // 8 bytes: none
    HighScoreRow unnamed;
    unnamed.hasName = false;
    unnamed.score = 42;
    HighScore_SetRow(3, unnamed);
    HighScore_Add("carol", 950);
    ASSERT_TRUE(HighScore_Save(save + "hiscore.dat"));
    EXPECT_FALSE(HighScore_Changed());
    std::string oracle = Python("import struct\n"
                                "data = open(\"" + save + "hiscore.dat\", \"rb\").read()\n"
                                "assert data[:4] == b\"HISC\"\n"
                                "assert struct.unpack_from(\"<I\", data, 4)[0] == len(data)\n"
                                "at = 8\n"
                                "for row in range(10):\n"
                                "    (n,) = struct.unpack_from(\"<I\", data, at)\n"
                                "    name = data[at + 4:at + 4 + n]\n"
                                "    pad = data[at + 4 + n:at + 4 + ((n + 3) & ~3)]\n"
                                "    assert pad == b\"\\xf0\" * len(pad), pad\n"
                                "    at += 4 + ((n + 3) & ~3)\n"
                                "    (score,) = struct.unpack_from(\"<i\", data, at)\n"
                                "    at += 4\n"
                                "    print(n, name.decode(), score, len(pad))\n"
                                "assert at == len(data)\n");
    EXPECT_EQ(oracle, "5 carol 950 3\n5 alice 900 3\n8 bob-long -7 0\n0  42 0\n"
                      "8 <nobody> 0 0\n8 <nobody> 0 0\n8 <nobody> 0 0\n8 <nobody> 0 0\n8 <nobody> 0 0\n8 <nobody> 0 0\n");
    // Loading it back gives the same rows; the unnamed row saves the same way again.
    HighScore_Init();
    HighScore_SetChanged(true);
    HighScore_Load(save + "hiscore.dat");
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(HighScore_GetName(1), "carol");
    EXPECT_FALSE(HighScore_GetRow(4)->hasName);
    EXPECT_EQ(HighScore_GetValue(4), 42);
    EXPECT_EQ(Bytes(HighScore_ToBytes()), Read(save + "hiscore.dat"));
}

TEST_F(HighScoreFile, ShortAndHostileFilesAreReadOnlyAsFarAsTheyGo)
{
    HighScore_Set(1, "first", 10);
    HighScore_Set(2, "second", 9);
    std::string whole = Bytes(HighScore_ToBytes());
    // Every cut of the file, with its stored length saying it fits: rows that
    // are whole load, the rest keep the defaults. Nothing reads past the end.
    for (size_t cut = 0; cut <= whole.size(); ++cut) {
        HighScore_Init();
        std::string part = whole.substr(0, cut);
        if (cut >= 8)
            part.replace(4, 4, std::string("\x08\0\0\0", 4));
        bool table = Load(part);
        EXPECT_EQ(table, cut >= 8) << cut;
        bool firstFits = cut >= 8 + 4 + 8 + 4;
        EXPECT_EQ(HighScore_GetName(1), firstFits ? "first" : "<nobody>") << cut;
    }
    // A stored length larger than the file: ignored whole.
    HighScore_Init();
    std::string longer = whole;
    longer[4] = static_cast<char>(0xFF);
    EXPECT_FALSE(Load(longer));
    EXPECT_EQ(HighScore_GetName(1), "<nobody>");
    // A name longer than 256 bytes ends the reading at that row.
    HighScore_Init();
    std::string hostile = whole;
    hostile.replace(8 + 4 + 8 + 4, 4, std::string("\x01\x01\0\0", 4));
    EXPECT_TRUE(Load(hostile));
    EXPECT_EQ(HighScore_GetName(1), "first");
    EXPECT_EQ(HighScore_GetName(2), "<nobody>");
    // Files far larger than any table are not read at all.
    HighScore_Init();
    Write(save + "big.dat", whole + std::string(HIGHSCORE_MAX_FILE, 'x'));
    HighScore_Load(save + "big.dat");
    EXPECT_EQ(HighScore_GetName(1), "<nobody>");
}

TEST_F(HighScoreFile, FailedWriteKeepsTheTableChangedAndTheOldFile)
{
    Write(save + "hiscore.dat", "old");
    HighScore_Add("new", 5);
    ASSERT_TRUE(HighScore_Changed());
    Write(save + "blocker", "a file where a folder should be");
    EXPECT_FALSE(HighScore_Save(save + "blocker/hiscore.dat"));
    EXPECT_TRUE(HighScore_Changed());
    EXPECT_TRUE(HighScore_Save(save + "hiscore.dat"));
    EXPECT_FALSE(HighScore_Changed());
    EXPECT_EQ(Read(save + "hiscore.dat").substr(0, 4), "HISC");
}

}  // namespace
