// zip_unzip's archive layer on archives made by Python's zipfile: ordinary
// entries land below the target folder, folder entries and empty files are
// skipped, and entries that would leave the folder are refused, and not
// counted, without stopping the rest.
#include <gtest/gtest.h>

#include "core/archive/unzip.h"
#include "core/file_test_support.h"

namespace {

// Builds an archive with Python's zipfile, unpacks it with Command_Unzip and then looks on disk
// for what must and must not be there. The rule for entry names is also tested alone, through
// Unzip_IsSafeEntryName, with no archive involved. FileTree supplies the game, save and root
// folders and the Python, Write, Read and Exists helpers.
class Unzip : public FileTree {};

TEST(UnzipNames, OnlyNamesThatStayInsideTheFolderAreSafe)
{
    // Two dots matter only as a whole path part: "..a/b" and "a..b" pass, while "a/.." is refused
    // although it resolves to the folder itself.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {{"a.txt", true},      {"dir/b.txt", true},    {"..a/b", true},      {"a..b", true},
                 {"../x", false},      {"a/../../x", false},   {"a/..", false},      {"..", false},
                 {"/etc/passwd", false}, {"\\abs", false},     {"C:/x", false},      {"c:x", false},
                 {"a\\..\\b", false},  {"", false},            {"a\nb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Unzip_IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(Unzip, EntriesLandBelowTheFolderAndHostileOnesAreRefused)
{
    Python("import zipfile\n"
           "z = zipfile.ZipFile(\"" + game + "pack.zip\", \"w\", zipfile.ZIP_DEFLATED)\n"
           "z.writestr(\"top.txt\", \"top\")\n"
           "z.writestr(\"dir/\", \"\")\n"
           "z.writestr(\"dir/inner.txt\", \"inner\" * 100)\n"
           "z.writestr(\"empty.txt\", \"\")\n"
           "z.writestr(\"../escape.txt\", \"bad\")\n"
           "z.writestr(\"dir/../../escape2.txt\", \"bad\")\n"
           "z.writestr(\"/abs.txt\", \"bad\")\n"
           "z.close()\n");
    ASSERT_TRUE(Exists(game + "pack.zip"));
    int32_t count = Command_Unzip(game + "pack.zip", save + "out");
    // Four of the seven entries count: top.txt, dir/, dir/inner.txt and empty.txt. The folder and
    // the empty file are counted although the latter leaves nothing on disk.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(Read(save + "out/top.txt"), "top");
    EXPECT_EQ(Read(save + "out/dir/inner.txt").size(), 500u);
    EXPECT_FALSE(Exists(save + "out/empty.txt"));
    // Seen from save/out, both climbing names would resolve to the save folder.
    EXPECT_FALSE(Exists(save + "escape.txt"));
    EXPECT_FALSE(Exists(root + "/escape.txt"));
    EXPECT_FALSE(Exists(root + "/escape2.txt"));
    EXPECT_FALSE(Exists(save + "escape2.txt"));
    EXPECT_FALSE(Exists("/abs.txt"));
    EXPECT_FALSE(Exists(save + "out/abs.txt"));
}

TEST_F(Unzip, DamagedOrMissingArchivesGiveZero)
{
    Write(game + "junk.zip", "PK\x03\x04 not really an archive");
    EXPECT_EQ(Command_Unzip(game + "junk.zip", save + "j"), 0);
    EXPECT_EQ(Command_Unzip(game + "missing.zip", save + "j"), 0);
    EXPECT_FALSE(Exists(save + "j"));
}

}  // namespace
