// Name mapping of the file sandbox in a temporary tree: relative names, "..",
// absolute names, names in another case, allow-lists, links that lead out,
// a missing save folder, and names the file system cannot hold.
#include "core/file_sandbox.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "core/capturing_console.h"
#include "core/memory_manager.h"
#include "file_test_support.h"

namespace {

// "{game}", "{save}", "{out}" and "{root}" stand for the tree's folders.
std::string Expand(const std::string& pattern, const std::string& game, const std::string& save,
                   const std::string& out, const std::string& root)
{
    // Each search restarts at the beginning of the string, so a value must not contain its own
    // key, or the loop would not end.
    std::string s = pattern;
    auto replace = [&s](const std::string& key, const std::string& value) {
        for (size_t at; (at = s.find(key)) != std::string::npos;)
            s.replace(at, key.size(), value);
    };
    replace("{game}", game);
    replace("{save}", save);
    replace("{out}", out);
    replace("{root}", root);
    return s;
}

// The names and expectations carry placeholders because the tree's folders are known only when the
// test runs.
struct MapCase {
    const char* label;
    const char* name;
    const char* bundle;  // expected read mapping ("" = refused)
    const char* saved;   // expected write mapping ("" = refused)
};

// A name inside the game folder is written to the same relative place in the save folder. The
// spelling asked for is kept unless the folder in question has an entry that differs only in case:
// saved.INI becomes Saved.ini in the save folder but stays as it is in the game folder, which has
// no such file.
const MapCase kCases[] = {
    {"plain relative", "data.txt", "{game}data.txt", "{save}data.txt"},
    {"relative folder", "sub/a.txt", "{game}sub/a.txt", "{save}sub/a.txt"},
    {"backslash separator", "sub\\a.txt", "{game}sub/a.txt", "{save}sub/a.txt"},
    {"dot dot inside", "sub/../data.txt", "{game}data.txt", "{save}data.txt"},
    {"dot dot out", "../outside/secret.txt", "", ""},
    {"deep dot dot out", "sub/../../../../etc/passwd", "", ""},
    {"absolute elsewhere", "{out}secret.txt", "", ""},
    {"absolute system file", "/etc/passwd", "", ""},
    {"absolute in game", "{game}data.txt", "{game}data.txt", "{save}data.txt"},
    {"absolute in save", "{save}x.sav", "", "{save}x.sav"},
    {"link out of game folder", "link/secret.txt", "", ""},
    {"sibling with shared prefix", "{root}/gamex/a.txt", "", ""},
    // names ignore case: an entry that differs only in case is the one meant
    {"case differs", "DATA.Txt", "{game}data.txt", "{save}DATA.Txt"},
    {"folder case differs", "SUB\\A.txt", "{game}sub/A.txt", "{save}SUB/A.txt"},
    {"save file case differs", "saved.INI", "{game}saved.INI", "{save}Saved.ini"},
    {"link case differs", "LINK/secret.txt", "", "{save}LINK/secret.txt"},
};

class SandboxMapping : public FileTree {};

TEST_F(SandboxMapping, MapsNamesOntoGameAndSaveFolders)
{
    // The files must exist before names are mapped, because matching without regard to case
    // depends on the entries really present in each folder.
    Write(game + "data.txt", "d");
    Write(save + "Saved.ini", "i");
    Write(outside + "secret.txt", "s");
    ASSERT_EQ(symlink(outside.c_str(), (game + "link").c_str()), 0);
    // gamex starts with the same letters as game, so a comparison that ignored where the folder
    // name ends would take it for a path inside the game folder.
    ASSERT_TRUE(Directory_Create((root + "/gamex").c_str()));
    std::string g = game, s = save, o = outside;
    for (const MapCase& c : kCases) {
        SCOPED_TRACE(c.label);
        // Name and expectations are expanded with the same folders, so a row holds wherever the
        // tree is placed.
        std::string name = Expand(c.name, g, s, o, root);
        EXPECT_EQ(LoadSave_BundlePath(name.c_str()), Expand(c.bundle, g, s, o, root));
        EXPECT_EQ(LoadSave_SavePath(name.c_str()), Expand(c.saved, g, s, o, root));
    }
    EXPECT_EQ(LoadSave_BundlePath(nullptr), "");
    EXPECT_EQ(LoadSave_SavePath(nullptr), "");
}

TEST_F(SandboxMapping, LinkInsideSaveFolderCannotLeadOut)
{
    // The link sits inside the save folder itself, so the text of evil/x.sav looks harmless and
    // only following the link shows that it leaves the folder.
    ASSERT_EQ(symlink(outside.c_str(), (save + "evil").c_str()), 0);
    EXPECT_EQ(LoadSave_SavePath("evil/x.sav"), "");
    EXPECT_FALSE(LoadSave_WriteSaveFile("evil/x.sav", "abc", 3));
    // Looking at the target folder shows that the refused write had no effect there, beyond
    // returning false.
    EXPECT_FALSE(Exists(outside + "x.sav"));
}

TEST_F(SandboxMapping, AllowListsAdmitExactAndPrefixEntriesCaseSensitively)
{
    std::string picked = outside + "Picked.txt";
    // The last argument chooses the kind of entry: false admits this exact path, true admits what
    // lies below it.
    PathWhitelist_Add(ReadWhitelist, picked.c_str(), false);
    PathWhitelist_Add(WriteWhitelist, picked.c_str(), false);
    PathWhitelist_Add(WriteWhitelist, (outside + "granted").c_str(), true);
    // The granted prefix is only on the write list, so its read mapping stays refused. It ends at
    // a folder boundary, which keeps grantedx out, and granted/../a.bin is folded to a path beside
    // the folder before it is compared.
    struct {
        std::string name;
        std::string bundle;
        std::string saved;
    } cases[] = {
        {picked, picked, picked},
        {outside + "picked.txt", "", ""},
        {outside + "granted/deep/a.bin", "", outside + "granted/deep/a.bin"},
        {outside + "grantedx/a.bin", "", ""},
        {outside + "granted/../a.bin", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoadSave_BundlePath(c.name.c_str()), c.bundle);
        EXPECT_EQ(LoadSave_SavePath(c.name.c_str()), c.saved);
    }
    EXPECT_TRUE(PathWhitelist_ContainsPrefix(WriteWhitelist, (outside + "granted/a").c_str()));
    // An exact entry does not answer a prefix query, even for its own path.
    EXPECT_FALSE(PathWhitelist_ContainsPrefix(WriteWhitelist, picked.c_str()));
}

// Collects what is written to the debug console while it is installed.
using CaptureConsole = DebugConsoleCapture;

TEST_F(SandboxMapping, SaveMappingLogsRefusalsAndRedirectedPicks)
{
    // The pick lies in the game folder, so although it is on the write list it is still redirected
    // to the save folder, and the warning tells where it went.
    std::string picked = game + "picked.sav";
    PathWhitelist_Add(WriteWhitelist, picked.c_str(), false);
    const struct {
        std::string name;
        std::string log;
    } cases[] = {
        {"plain.sav", ""},
        {picked, "Warning! Save location - redirected to: '" + save + "picked.sav'\n"},
        {outside + "x.sav", "Error! not allowing save with filename '" + outside + "x.sav'\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each row, so the text compared below holds only what this one mapping
        // logged.
        CaptureConsole capture;
        LoadSave_SavePath(c.name.c_str());
        EXPECT_EQ(capture.text, c.log);
    }
}

TEST_F(SandboxMapping, MissingSaveFolderRefusesWrites)
{
    LoadSave_SetFolders(game.c_str(), "", game.c_str());
    EXPECT_EQ(LoadSave_SavePath("a.txt"), "");
    EXPECT_FALSE(LoadSave_WriteSaveFile("a.txt", "x", 1));
    // The write must not fall back to the game folder when there is no save folder.
    EXPECT_FALSE(Exists(game + "a.txt"));
    // Reading does not depend on the save folder, and the mapping gives a path even though a.txt
    // does not exist.
    EXPECT_EQ(LoadSave_BundlePath("a.txt"), game + "a.txt");
}

TEST_F(SandboxMapping, SaveFolderBelowCurrentDirectoryIsNotNestedIntoItself)
{
    // This save folder lies inside the game folder, so a path in it belongs to both. It has to be
    // recognised as a save path first; treated as a game path it would become saves/saves/a.sav.
    std::string inner = game + "saves/";
    LoadSave_SetFolders(game.c_str(), inner.c_str(), game.c_str());
    EXPECT_EQ(LoadSave_SavePath((inner + "a.sav").c_str()), inner + "a.sav");
    EXPECT_EQ(LoadSave_SavePath("a.sav"), inner + "a.sav");
}

TEST_F(SandboxMapping, RelativeNamesFollowTheCurrentDirectory)
{
    EXPECT_EQ(LoadSave_SavePath("x"), save + "x");
    ASSERT_EQ(chdir((game + "sub").c_str()), 0);
    // The save mapping drops the current folder's place below the game folder, so x stays directly
    // in the save folder, while the read mapping on the next line goes through sub.
    EXPECT_EQ(LoadSave_SavePath("x"), save + "x");
    EXPECT_EQ(LoadSave_BundlePath("x"), game + "sub/x");
    ASSERT_EQ(chdir(outside.c_str()), 0);
    // Outside both folders the name is taken relative to the current directory.
    EXPECT_EQ(LoadSave_BundlePath("x"), game + "x");
}

TEST_F(SandboxMapping, WholeFileOperations)
{
    Write(game + "empty.txt", "");
    // Starts at a value no file size can have, so the 0 expected below must have been written by
    // the call.
    int32_t size = -5;
    // An empty file still yields a block, which keeps a null result free to mean failure. The
    // caller releases the block.
    uint8_t* block = LoadSave_ReadBundleFile("empty.txt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    MemoryManager_Free(block);

    EXPECT_FALSE(LoadSave_BundleFileExists("sub"));  // a folder is not a file
    // Opening a pipe for reading normally waits for a writer, and none exists here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo((game + "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(LoadSave_BundleFileExists("pipe"));  // and a pipe does not block
    EXPECT_EQ(LoadSave_ReadBundleFile("pipe", &size), nullptr);
    EXPECT_EQ(LoadSave_BundleFileSize("missing"), -1);
    EXPECT_EQ(LoadSave_ReadBundleFile("missing", &size), nullptr);

    // The zero byte in the middle checks that the length decides how much is written, not a
    // terminator.
    const char payload[] = "a\0b";
    // Neither deep nor er exists yet, so the write has to create the folders on the way.
    ASSERT_TRUE(LoadSave_WriteSaveFile("deep/er/f.bin", payload, 3));
    EXPECT_EQ(Read(save + "deep/er/f.bin"), std::string(payload, 3));
    EXPECT_TRUE(LoadSave_SaveFileExists("deep/er/f.bin"));
    EXPECT_EQ(LoadSave_SaveFileSize("deep/er/f.bin"), 3);
    EXPECT_TRUE(LoadSave_DeleteSaveFile("deep/er/f.bin"));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("deep/er/f.bin"));
}

TEST_F(SandboxMapping, FailedWriteIsReportedAndLeavesNoTemporaryFile)
{
    // A folder already holds the target name, so a file cannot be put in its place.
    ASSERT_TRUE(Directory_Create((save + "taken").c_str()));
    EXPECT_FALSE(LoadSave_WriteSaveFile("taken", "abc", 3));
    std::vector<std::string> names;
    // The mask with 16 lists files, hidden files and folders, so a leftover temporary file would
    // show up beside taken.
    File_FindAll(names, (save + "*").c_str(), nullptr, 16);
    EXPECT_EQ(names, std::vector<std::string>{"taken"});
}

TEST_F(SandboxMapping, SaveCopyComesFirst)
{
    Write(game + "both.txt", "bundle");
    Write(save + "both.txt", "save");
    Write(game + "only.txt", "bundle");
    bool found = false;
    EXPECT_EQ(LoadSave_ResolveExisting("both.txt", &found), save + "both.txt");
    EXPECT_TRUE(found);
    EXPECT_EQ(LoadSave_ResolveExisting("only.txt", &found), game + "only.txt");
    EXPECT_EQ(LoadSave_ResolveExisting("none.txt", &found), "");
    // found was true from the earlier calls, so a failed lookup has to write false rather than
    // leave it alone.
    EXPECT_FALSE(found);
}

// Links in the part of a name that exists are followed wherever they lead
// (relative, absolute, through other links, with ".." in their targets); the
// rest is joined on as written from the first part that does not resolve (a
// missing entry, a dangling link, a loop, a component below a file).
TEST_F(SandboxMapping, ResolvingFollowsLinksOfTheExistingPart)
{
    Write(game + "data.txt", "d");
    ASSERT_TRUE(Directory_Create((outside + "a").c_str()));
    ASSERT_TRUE(Directory_Create((game + "d1/d2").c_str()));
    // Relative targets start from the folder that holds the link, so ../outside leads from game to
    // its sibling. top climbs more levels than the tree should have, and since .. at the root
    // stays there, it ends at /.
    const std::pair<const char*, std::string> links[] = {
        {"up", "../outside"}, {"abs", outside}, {"chain", "up"}, {"dangle", "nowhere/deeper"},
        {"loop", "loop"}, {"lf", "data.txt"}, {"top", "../../../../../../../../.."}, {"dots", "d1/d2/../.."},
        {"nested", "../game/up/a"},
    };
    for (const auto& [name, target] : links)
        ASSERT_EQ(symlink(target.c_str(), (game + name).c_str()), 0) << name;
    // Both folder strings end in a slash, which is cut off because the expected paths add their
    // own.
    const std::string o = outside.substr(0, outside.size() - 1), g = game.substr(0, game.size() - 1);
    // Relative names start in the game folder here, which is why .. alone gives root. In lf/x the
    // link is followed first and x is then joined to data.txt, although nothing can lie below a
    // file.
    const std::pair<std::string, std::string> cases[] = {
        {"sub/x.txt", g + "/sub/x.txt"},
        {"up/a/b", o + "/a/b"},
        {"abs/q", o + "/q"},
        {"chain/z", o + "/z"},
        {"nested/q", o + "/a/q"},
        {"dots/sub", g + "/sub"},
        {"lf", g + "/data.txt"},
        {"top/etc", "/etc"},
        {"dangle/f", g + "/dangle/f"},
        {"loop/f", g + "/loop/f"},
        {"data.txt/f", g + "/data.txt/f"},
        {"lf/x", g + "/data.txt/x"},
        {"up/../x", g + "/x"},  // ".." folds before links are followed
        {"..", root},
        {"/", "/"},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Path_Resolve(name.c_str()), expected) << name;
}

// A name the file system cannot hold is refused by the save mapping, with
// its reason logged: a component over the file system's longest name
// (wherever it stands), or a whole path past the system's limit.
TEST_F(SandboxMapping, NamesTheFileSystemCannotHoldAreRefused)
{
    std::string deep;
    // Grows in short components until the full path reaches PATH_MAX, so the length of the whole
    // path is the only reason for refusal.
    while (save.size() + deep.size() < PATH_MAX)
        deep += "abc/";
    // 255 bytes is the longest component on common Linux file systems, so the two strings sit on
    // either side of the limit.
    const std::string fits(255, 'f'), tooLong(256, 'l');
    // The last row cuts the path so that the save folder, the cut part and the final f come to
    // 4001 bytes, still below the 4096 of Linux.
    const std::pair<std::string, bool> cases[] = {
        {fits, true}, {"sub/" + fits + "/" + fits, true}, {tooLong, false}, {tooLong + "/x", false},
        {"sub/" + tooLong + "/x", false}, {deep + "f", false}, {deep.substr(0, 4000 - save.size()) + "f", true},
    };
    for (const auto& [name, ok] : cases) {
        SCOPED_TRACE(name.substr(0, 40));
        CaptureConsole capture;
        EXPECT_EQ(LoadSave_SavePath(name.c_str()), ok ? save + name : "");
        // rfind from position 0 gives 0 when the log starts with this message and npos otherwise,
        // so accepted names must not log it.
        EXPECT_EQ(capture.text.rfind("Error! the file system cannot hold the name '", 0), ok ? std::string::npos : 0u)
            << capture.text;
    }
    EXPECT_FALSE(LoadSave_WriteSaveFile((deep + "f").c_str(), "x", 1));
    // abc is the first folder of the refused path; finding it would mean that folders were made
    // before the name was checked.
    EXPECT_FALSE(Exists(save + "abc"));
}

}  // namespace
