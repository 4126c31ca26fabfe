// Path splitting, directory creation and deletion, the temporary folder,
// argument splitting and program start without a shell, directory search.
#include "core/process_dir.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#include "file_test_support.h"

namespace {

// Checks the path, argument, environment, process and directory helpers against fixed
// expectations. The pure string functions run from tables whose failing row is named by
// SCOPED_TRACE, while the other tests act on real files below the folders that the FileTree
// fixture supplies. The outside folder holds the targets of symbolic links, so a file surviving
// there shows that a deletion removed the link and did not walk through it.
struct SplitCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* drive;
    const char* ext;
};

TEST(FilenameParts, SplitLikeTheirWindowsCounterparts)
{
    // A backslash wins over a slash: dir\x/y.tar.gz splits at the backslash, so its name keeps
    // x/y.tar.gz although a slash stands later. The extension starts at the last dot, giving .gz,
    // and a dot in a folder, as in a.d/noext, does not count.
    const SplitCase cases[] = {
        {"C:\\a\\b.txt", "C:\\a", "b.txt", "C:", ".txt"},
        {"C:/a/b.txt", "C:/a", "b.txt", "C:", ".txt"},
        {"b.txt", "", "b.txt", "", ".txt"},
        {"/b.txt", "", "b.txt", "", ".txt"},
        {"a.d/noext", "a.d", "noext", "", ""},
        {"dir\\x/y.tar.gz", "dir", "x/y.tar.gz", "", ".gz"},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Filename_Dir(c.path), c.dir);
        EXPECT_EQ(Filename_Name(c.path), c.name);
        EXPECT_EQ(Filename_Drive(c.path), c.drive);
        EXPECT_EQ(Filename_Ext(c.path), c.ext);
    }
    EXPECT_EQ(Filename_Name(nullptr), "");
}

struct ArgCase {
    const char* label;
    const char* text;
    std::vector<std::string> words;
};

TEST(CommandArguments, SplitWithQuotesAndBackslashes)
{
    const ArgCase cases[] = {
        {"blanks", "  a  b\tc ", {"a", "b", "c"}},
        {"quoted blank", "\"a b\" c", {"a b", "c"}},
        {"empty quoted", "\"\" x", {"", "x"}},
        {"escaped quote", "say\\\"hi\\\"", {"say\"hi\""}},
        {"doubled quote inside quotes", "\"a\"\"b\"", {"a\"b"}},
        {"literal backslashes", "C:\\dir\\ x\\\\y", {"C:\\dir\\", "x\\\\y"}},
        {"even backslashes before quote", "\"a\\\\\" b", {"a\\", "b"}},
        {"shell text stays text", "$(id) ; rm -rf / `x`", {"$(id)", ";", "rm", "-rf", "/", "`x`"}},
        {"null", nullptr, {}},
    };
    for (const ArgCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Command_SplitArguments(c.text), c.words);
    }
}

class ProcessDir : public FileTree {};

TEST_F(ProcessDir, CreatesNestedFoldersAndDestroysTreesWithoutFollowingLinks)
{
    // The trailing slash leaves an empty last component, which must not make the creation fail.
    std::string deep = root + "/x/y/z/";
    EXPECT_TRUE(Directory_Create(deep.c_str()));
    EXPECT_TRUE(Directory_Exists((root + "/x/y/z").c_str()));
    // Creating a folder that already exists counts as success.
    EXPECT_TRUE(Directory_Create(deep.c_str()));
    EXPECT_FALSE(Directory_Create(""));

    Write(root + "/x/y/ro.txt", "r");
    ASSERT_EQ(chmod((root + "/x/y/ro.txt").c_str(), 0444), 0);
    Write(outside + "keep.txt", "k");
    ASSERT_EQ(symlink(outside.c_str(), (root + "/x/y/z/out").c_str()), 0);
    // Without write permission on y an ordinary user cannot unlink its entries, so
    // Directory_Destroy has to deal with the mode itself. ro.txt must be written before this line
    // for the same reason.
    ASSERT_EQ(chmod((root + "/x/y").c_str(), 0555), 0);
    EXPECT_TRUE(Directory_Destroy((root + "/x").c_str()));
    EXPECT_FALSE(Exists(root + "/x"));
    EXPECT_EQ(Read(outside + "keep.txt"), "k");
    EXPECT_FALSE(Directory_Destroy(""));
    EXPECT_FALSE(Directory_Destroy((root + "/missing").c_str()));
}

TEST_F(ProcessDir, TemporaryFolderIsPrivateAndRemovedWithoutFollowingLinks)
{
    // Kept as an optional so that the end of the test can tell a variable that was unset from one
    // that had a value.
    std::optional<std::string> old = Environment_GetVariable("TMPDIR");
    // Must come before TempDirectory_Init, whose folder is expected below root.
    setenv("TMPDIR", root.c_str(), 1);
    TempDirectory_Init();
    std::string temp = File_GetTempDirectory();
    // rfind from position 0 can match only at the start, so 0 means the prefix fits; the rest of
    // the name is left open.
    EXPECT_EQ(temp.rfind(root + "/cv_ttt_", 0), 0u) << temp;
    struct stat st;
    ASSERT_EQ(stat(temp.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    Write(outside + "keep.txt", "k");
    ASSERT_EQ(symlink(outside.c_str(), (temp + "/out").c_str()), 0);
    Write(temp + "/f.txt", "x");
    TempDirectory_Shutdown();
    EXPECT_FALSE(Exists(temp));
    EXPECT_EQ(Read(outside + "keep.txt"), "k");
    if (old)
        setenv("TMPDIR", old->c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST_F(ProcessDir, EnvironmentVariables)
{
    setenv("KINET_FILES_TEST_VAR", "v a l", 1);
    EXPECT_EQ(Environment_GetVariable("KINET_FILES_TEST_VAR"), std::optional<std::string>("v a l"));
    unsetenv("KINET_FILES_TEST_VAR");
    EXPECT_EQ(Environment_GetVariable("KINET_FILES_TEST_VAR"), std::nullopt);
    EXPECT_EQ(Environment_GetVariable(nullptr), std::nullopt);
}

TEST_F(ProcessDir, ProgramsGetTheirArgumentsWithoutAShell)
{
    std::string script = root + "/args.sh";
    // The script takes its first argument as the output path and prints each further one in
    // brackets on its own line, which makes the word boundaries visible. Its exit code 3 shows
    // that a program ending with an error still counts as started.
    Write(script, "#!/bin/sh\nout=\"$1\"; shift\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > \"$out\"\nexit 3\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    std::string out = root + "/args.out";
    // Only double quotes group words, so $(touch pwned) falls apart at its blank and ';' keeps its
    // single quotes.
    std::string args = "\"" + out + "\" \"two words\" \"say \\\"hi\\\"\" $(touch pwned) ';' plain";
    // The output is read straight after this call, so with 1 as its last argument it must not
    // return before the script has ended.
    ASSERT_TRUE(File_ExecuteProgram(script.c_str(), args.c_str(), root.c_str(), 1));
    EXPECT_EQ(Read(out), "[two words]\n[say \"hi\"]\n[$(touch]\n[pwned)]\n[';']\n[plain]\n");
    EXPECT_FALSE(Exists(root + "/pwned"));
    EXPECT_FALSE(Exists(game + "pwned"));

    EXPECT_FALSE(File_ExecuteProgram((root + "/no-such-program").c_str(), "", nullptr, 1));
    EXPECT_FALSE(File_ExecuteProgram(nullptr, "", nullptr, 1));
}

TEST_F(ProcessDir, ShellStartsExecutablesDirectly)
{
    std::string script = root + "/touch.sh";
    Write(script, "#!/bin/sh\ntouch \"$1\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // The blank in the name checks the quoting: split there, the script would touch a different
    // file.
    std::string marker = root + "/touched file";
    ASSERT_TRUE(File_ExecuteShell(script.c_str(), ("\"" + marker + "\"").c_str(), nullptr));
    // The call may return before the script has run, so the marker is polled up to 100 times at 20
    // ms, about two seconds.
    for (int i = 0; i < 100 && !Exists(marker); ++i)
        usleep(20 * 1000);
    EXPECT_TRUE(Exists(marker));
    EXPECT_FALSE(File_ExecuteShell(nullptr, nullptr, nullptr));
}

struct FindCase {
    const char* label;
    const char* mask;
    int attributes;
    std::vector<std::string> names;
};

TEST_F(ProcessDir, FindAllFiltersByMaskAndAttributes)
{
    Write(game + "a.txt", "");
    Write(game + "b.dat", "");
    Write(game + ".hidden", "");
    Write(game + "r.txt", "");
    ASSERT_EQ(chmod((game + "r.txt").c_str(), 0444), 0);
    // With 0 folders are left out but hidden and read-only files are listed; 16 adds folders,
    // while 1 and 2 narrow the result to read-only and hidden files.
    const FindCase cases[] = {
        {"extension mask", "*.txt", 0, {"a.txt", "r.txt"}},
        {"all files", "*.*", 0, {".hidden", "a.txt", "b.dat", "r.txt"}},
        {"folders too", "*", 16, {".hidden", "a.txt", "b.dat", "r.txt", "sub"}},
        {"read-only only", "*", 1, {"r.txt"}},
        {"hidden only", "*", 2, {".hidden"}},
        {"question mark", "?.dat", 0, {"b.dat"}},
        {"any case", "*.TXT", 0, {"a.txt", "r.txt"}},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> names;
        File_FindAll(names, (game + c.mask).c_str(), nullptr, c.attributes);
        // Directory order is not defined, so the names are sorted and the table lists them in
        // sorted order.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.names);
    }
    // The second mask adds only names not seen yet.
    Write(save + "a.txt", "");
    Write(save + "c.txt", "");
    std::vector<std::string> names;
    File_FindAll(names, (save + "*.txt").c_str(), (game + "*.txt").c_str(), 0);
    // The save folder gives a.txt and c.txt, the game folder a.txt and r.txt; the shared a.txt
    // counts once.
    EXPECT_EQ(names.size(), 3u);

    // The values are bit sums: both regular files carry 32 beside their 1 or 2, the folder has 16
    // alone, and a missing name gives 0.
    EXPECT_EQ(File_GetAttributes((game + "r.txt").c_str()), 1 | 32);
    EXPECT_EQ(File_GetAttributes((game + "sub").c_str()), 16);
    EXPECT_EQ(File_GetAttributes((game + ".hidden").c_str()), 2 | 32);
    EXPECT_EQ(File_GetAttributes((game + "missing").c_str()), 0);
    EXPECT_TRUE(File_Exists((game + "a.txt").c_str()));
    EXPECT_FALSE(File_Exists((game + "sub").c_str()));
}

}  // namespace
