// Files written under a temporary name: what the ends of the process leave.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/file_replace.h"
#include "test_dirs.h"

namespace {

int FilesIn(const std::string& folder)
{
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.') ? 1 : 0;
        closedir(d);
    }
    return n;
}

// The ends of the process remove a file being written, and a writer that
// begins afterwards (a download on another thread) makes none: run in a child,
// since nothing in the process writes that way again.
TEST(FileReplace, TheEndOfTheProcessRemovesPartsAndRefusesNewOnes)
{
    const std::string folder = TestScratchPath("file_replace");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    EXPECT_EXIT(
        {
            ReplaceFile writing;
            if (!FileReplace_Begin(&writing, folder + "/a.txt") || !FileReplace_Write(&writing, "ab", 2) ||
                FilesIn(folder) != 1)
                std::_Exit(2);
            FileReplace_EndWrites();
            ReplaceFile late;
            std::_Exit(FileReplace_Begin(&late, folder + "/b.txt") ? 3 : FilesIn(folder) != 0 ? 4 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(FilesIn(folder), 0);
    rmdir(folder.c_str());
}

}  // namespace
