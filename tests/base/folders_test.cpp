// Flattened-file unpacking and save folders on Linux.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/entry_flatten.h"
#include "platform/posix/save_folder_posix.h"

namespace {

// Exercises two sets of folder functions. The flattened-file tests work on real files in a
// temporary folder that this class creates and removes again, and check that a name with '@'
// becomes a path below that folder only when the move is harmless to what is already there. The
// save-folder tests touch no files: they compare path strings built from game names, environment
// variables and requested folders.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/kinet_run_XXXXXX";
        path = mkdtemp(pattern);
    }
    ~TempFolder() { std::system(("rm -rf '" + path + "'").c_str()); }
    void Write(const std::string& name, const char* text = "x") { std::ofstream(path + "/" + name) << text; }
    bool Exists(const std::string& name) const
    {
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link counts as existing even when its
        // target does not.
        return lstat((path + "/" + name).c_str(), &st) == 0;
    }
    std::string path;
};

TEST(FlattenedFiles, MovesOnlySafeNamesInsideTheFolder)
{
    TempFolder dir;
    struct Case {
        const char* name;
        bool moved;
        const char* target;
    } cases[] = {
        {"levels@one.txt", true, "levels/one.txt"},
        {"a@b@c.txt", true, "a/b/c.txt"},
        {"plain.txt", false, nullptr},
        {"..@escape.txt", false, nullptr},
        {".@dot.txt", false, nullptr},
        {"a@@b.txt", false, nullptr},
        {"trailing@", false, nullptr},
    };
    for (const Case& c : cases)
        dir.Write(c.name);
    dir.Write(".hidden@x.txt");
    dir.Write("ro@x.txt");
    // The name alone would qualify for unpacking; the missing write permission is what keeps this
    // file where it is.
    chmod((dir.path + "/ro@x.txt").c_str(), 0444);
    // The count covers files actually moved: the two rows marked true, out of nine files written.
    EXPECT_EQ(UnpackFlattenedFiles(dir.path), 2);
    for (const Case& c : cases) {
        EXPECT_EQ(dir.Exists(c.name), !c.moved) << c.name;
        if (c.target != nullptr) {
            EXPECT_TRUE(dir.Exists(c.target)) << c.target;
        }
    }
    EXPECT_TRUE(dir.Exists(".hidden@x.txt"));
    EXPECT_TRUE(dir.Exists("ro@x.txt"));
    EXPECT_FALSE(dir.Exists("escape.txt"));
}

TEST(FlattenedFiles, NeverFollowsALinkOrReplacesAFile)
{
    TempFolder dir, outside;
    ASSERT_EQ(symlink(outside.path.c_str(), (dir.path + "/link").c_str()), 0);
    // The name maps to link/x.txt, and the folder part is a symbolic link, so a plain rename would
    // put the file in the other temporary folder.
    dir.Write("link@x.txt");
    EXPECT_FALSE(UnpackFlattenedFile(dir.path, "link@x.txt"));
    EXPECT_FALSE(outside.Exists("x.txt"));
    mkdir((dir.path + "/d").c_str(), 0755);
    dir.Write("d/y.txt", "old");
    // The target d/y.txt already exists, so the move must be refused and the old content kept.
    dir.Write("d@y.txt", "new");
    EXPECT_FALSE(UnpackFlattenedFile(dir.path, "d@y.txt"));
    std::ifstream kept(dir.path + "/d/y.txt");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "old");
}

TEST(SaveFolder, ComponentAndRoot)
{
    // A leading dot, separators and control characters each become '_', but later dots stay:
    // "../evil" turns into '_', '.', '_' and "evil".
    struct Case {
        const char* name;
        const char* component;
    } cases[] = {{"My Game", "My Game"}, {"../evil", "_._evil"}, {"a/b\\c", "a_b_c"}, {".hidden", "_hidden"}, {"", ""}, {"tab\there", "tab_here"}};
    for (const Case& c : cases)
        EXPECT_EQ(SaveFolder_Component(c.name), c.component) << c.name;
    const char* home = std::getenv("HOME");
    // The value is copied before HOME is changed, because setenv may invalidate the pointer that
    // getenv returned.
    std::string savedHome = home != nullptr ? home : "";
    setenv("XDG_DATA_HOME", "/data/home/", 1);
    EXPECT_EQ(SaveFolder_Root(), "/data/home/");
    EXPECT_EQ(SaveFolder_ForGame("../x"), "/data/home/_._x/");
    // A relative XDG_DATA_HOME is ignored, and the root falls back to .local/share below HOME.
    setenv("XDG_DATA_HOME", "relative", 1);
    setenv("HOME", "/home/p", 1);
    EXPECT_EQ(SaveFolder_Root(), "/home/p/.local/share/");
    unsetenv("XDG_DATA_HOME");
    // An empty game name gives an empty path and not the root itself, so callers must check for it
    // before appending file names.
    EXPECT_EQ(SaveFolder_ForGame(""), "");
    if (home != nullptr)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(SaveFolder, ChainedGameStaysUnderTheRoot)
{
    // Folders outside the root are reduced to their last component and placed below it.
    // "/save/rootkit/x" shares the leading text of the root but is a different folder, so it
    // becomes "/save/root/x/". When no usable name remains, "game" is used.
    struct Case {
        const char* requested;
        const char* folder;
    } cases[] = {
        {"/save/root/other/", "/save/root/other/"},
        {"other", "/save/root/other/"},
        {"other/../second", "/save/root/second/"},
        {"/etc/", "/save/root/etc/"},
        {"../../outside", "/save/root/outside/"},
        {"/save/rootkit/x", "/save/root/x/"},
        {"..", "/save/root/game/"},
        {"", "/save/root/game/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveFolder_Confine("/save/root/", c.requested), c.folder) << c.requested;
}

}  // namespace
