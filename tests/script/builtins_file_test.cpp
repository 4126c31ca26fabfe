// File built-ins in temporary game/save folders: text and binary slots, the
// legacy single file, folders, search, names, programs and registration.
#include "core/hook_table.h"
#include "script/builtins/file_builtins.h"

#include <algorithm>
#include <sys/stat.h>

#include "builtins_file_support.h"
#include "script/function_registry.h"

namespace {

// Indices are absolute positions in the shared function registry, so it must be empty before the
// family is added. It is emptied again at the end to leave nothing behind for other tests.
TEST(FileRegistration, RegistersTheFamilyInOrder)
{
    Function_Clear();
    InitFileFunctions();
    const char* expected[] = {"file_bin_open", "file_bin_rewrite", "file_bin_close", "file_bin_position",
                              "file_bin_size", "file_bin_seek", "file_bin_read_byte", "file_bin_write_byte",
                              "file_text_open_from_string", "file_text_open_read"};
    // The bound repeats the length of expected; both must change together.
    for (int i = 0; i < 10; ++i) {
        const char* name = nullptr;
        Function_GetEntry(i, &name, nullptr, nullptr, nullptr);
        EXPECT_STREQ(name, expected[i]);
    }
    // Spot checks further down the table. An entry inserted or removed ahead of one of these
    // shifts its index: load_csv at 72 is the last of the 73 entries counted below.
    struct {
        const char* name;
        int32_t index;
        int32_t args;
        uint8_t flag;
    } spots[] = {{"file_open_read", 21, 1, 0}, {"environment_get_variable", 53, 1, 0}, {"ini_open_from_string", 54, 1, 0},
                 {"ini_section_delete", 64, 1, 0}, {"http_request", 68, 4, 0}, {"load_csv", 72, 1, 1}};
    for (const auto& s : spots) {
        SCOPED_TRACE(s.name);
        // The starting values -1, -5 and 9 match no expected value, so an output that was never
        // written fails the comparison.
        int32_t index = -1;
        EXPECT_TRUE(Function_Find(s.name, &index));
        EXPECT_EQ(index, s.index);
        int32_t args = -5;
        uint8_t flag = 9;
        Function_GetEntry(index, nullptr, nullptr, &args, &flag);
        EXPECT_EQ(args, s.args);
        EXPECT_EQ(flag, s.flag);
    }
    EXPECT_EQ(Function_GetCount(), 73);
    Function_Clear();
}

class FileText : public FileBuiltins {};

TEST_F(FileText, WritesCrLfAndNumberFormats)
{
    // The folder "out" is not created by the test; opening or closing the slot has to provide it.
    // Slot numbers start at 1.
    std::string slot = Call(F_FileTextOpenWrite, {S("out/t.txt")});
    ASSERT_EQ(slot, "1");
    Call(F_FileTextWriteString, {R(1), S("a\nb")});
    Call(F_FileTextWriteln, {R(1)});
    // Each number is followed by one space. 123456789 keeps all nine digits, which a plain "%g"
    // would shorten to 1.23457e+08, while 1e20 does switch to an exponent.
    const struct {
        double value;
        const char* text;
    } numbers[] = {{0.5, "0.5 "}, {1, "1 "}, {-0.125, "-0.125 "}, {1e20, "1e+20 "}, {123456789, "123456789 "}};
    // The bare line feed inside "a\nb" is stored as CR LF, and the writeln adds the second pair.
    std::string expected = "a\r\nb\r\n";
    for (const auto& n : numbers) {
        Call(F_FileTextWriteReal, {R(1), R(n.value)});
        expected += n.text;
    }
    // Nothing is on disk until the slot is closed; the text is held back until then.
    EXPECT_FALSE(Exists(save + "out/t.txt"));
    Call(F_FileTextClose, {R(1)});
    EXPECT_EQ(Read(save + "out/t.txt"), expected);
    // The slot number is stale after the close, so the write must end in an error report.
    Call(F_FileTextWriteString, {R(1), S("late")});
    EXPECT_EQ(TakeError(), "File not opened for writing.");
}

TEST_F(FileText, ReadsLinesStringsAndNumbers)
{
    // The text starts with a UTF-8 byte order mark, which must not show up in the first string,
    // and mixes CR LF with a bare LF.
    Write(game + "in.txt", "\xEF\xBB\xBFhi\r\n 12.5 7\nlast");
    std::string slot = Call(F_FileTextOpenRead, {S("in.txt")});
    ASSERT_EQ(slot, "1");
    // The steps share one read position, so their order matters. Reading a string stops in front
    // of the line break, eoln sees the break without consuming it, and readln consumes it and
    // returns it as found: "\r\n" first, "\n" later. Reading a real skips the blank before 12.5.
    // Past the end, reads give "" instead of an error.
    const struct {
        TBuiltinFunction f;
        const char* result;
    } steps[] = {
        {F_FileTextReadString, "hi"}, {F_FileTextEoln, "1"},       {F_FileTextReadln, "\r\n"},
        {F_FileTextReadReal, "12.5"}, {F_FileTextReadReal, "7"},   {F_FileTextEoln, "1"},
        {F_FileTextReadln, "\n"},     {F_FileTextEof, "0"},        {F_FileTextReadString, "last"},
        {F_FileTextEof, "1"},         {F_FileTextReadln, ""},      {F_FileTextReadString, ""},
    };
    for (const auto& s : steps) {
        EXPECT_EQ(Call(s.f, {R(1)}), s.result);
    }
    Call(F_FileTextClose, {R(1)});
    // Call prints a result that is not a string with "%g", so "0" here means that no text came
    // back.
    EXPECT_EQ(Call(F_FileTextReadString, {R(1)}), "0");
    EXPECT_EQ(TakeError(), "File is not opened for reading.");
}

TEST_F(FileText, SaveCopyFirstAndAppendCopiesShippedFiles)
{
    // The same name exists in both folders, and the save copy has to win.
    Write(game + "both.txt", "bundle");
    Write(save + "both.txt", "save");
    Call(F_FileTextOpenRead, {S("both.txt")});
    EXPECT_EQ(Call(F_FileTextReadString, {R(1)}), "save");
    Call(F_FileTextClose, {R(1)});

    Write(game + "log.txt", "shipped\r\n");
    // Appending never touches the shipped file: its content is carried to the save folder first
    // and "more" is added there, so the save copy ends as "shipped\r\nmore" and the original stays
    // as it was.
    ASSERT_EQ(Call(F_FileTextOpenAppend, {S("log.txt")}), "1");
    Call(F_FileTextWriteString, {R(1), S("more")});
    Call(F_FileTextClose, {R(1)});
    EXPECT_EQ(Read(save + "log.txt"), "shipped\r\nmore");
    EXPECT_EQ(Read(game + "log.txt"), "shipped\r\n");

    EXPECT_EQ(Call(F_FileTextOpenRead, {S("missing.txt")}), "-1");
}

TEST_F(FileText, FromStringAndSlotLimit)
{
    ASSERT_EQ(Call(F_FileTextOpenFromString, {S("x\ny")}), "1");
    EXPECT_EQ(Call(F_FileTextReadString, {R(1)}), "x");
    // A real instead of text is refused and takes no slot, which is why the loop below starts at
    // 2.
    EXPECT_EQ(Call(F_FileTextOpenFromString, {R(3)}), "-1");
    // Fills slots 2 to 31. With slot 1 already open that makes 31 open files, so the next open
    // must fail with the limit message.
    for (int i = 2; i <= 31; ++i)
        ASSERT_EQ(Call(F_FileTextOpenFromString, {S("s")}), std::to_string(i));
    EXPECT_EQ(Call(F_FileTextOpenFromString, {S("s")}), "-1");
    EXPECT_EQ(TakeError(), "Cannot open another file (maximum exceeded).");
    // Slot 0 is never handed out, so closing it counts as closing a file that is not open.
    Call(F_FileTextClose, {R(0)});
    EXPECT_EQ(TakeError(), "Trying to close text file that has not been opened.");
    // With the other slots still taken, 5 is the only free one and must be given out again.
    Call(F_FileTextClose, {R(5)});
    EXPECT_EQ(Call(F_FileTextOpenFromString, {S("s")}), "5");
}

TEST_F(FileText, RefusedNamesWriteNothingAndOpenSlotsAreSavedAtShutdown)
{
    // One name climbs out of the save folder with "..", the other is absolute. outsidePath is
    // where the file would land if the name were followed.
    struct {
        const char* name;
        std::string outsidePath;
    } refused[] = {{"../outside/evil.txt", outside + "evil.txt"}, {"/tmp/kinet_evil_file.txt", "/tmp/kinet_evil_file.txt"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        // A refused open fails (-1) instead of handing out a slot whose
        // writes would be dropped.
        EXPECT_EQ(Call(F_FileTextOpenWrite, {S(r.name)}), "-1");
        EXPECT_EQ(Call(F_FileTextOpenAppend, {S(r.name)}), "-1");
        EXPECT_EQ(Call(F_FileBinOpen, {S(r.name), R(1)}), "-1");
        EXPECT_EQ(Call(F_FileBinOpen, {S(r.name), R(2)}), "-1");
        // The single-file calls hand out no slot number, so the error text is the sign of refusal.
        // The write and close that follow run with no file open and must not create one either.
        Call(F_FileOpenWrite, {S(r.name)});
        EXPECT_EQ(TakeError(), "Error opening file for writing.");
        Call(F_FileOpenAppend, {S(r.name)});
        EXPECT_EQ(TakeError(), "Error opening file for appending.");
        Call(F_FileWriteString, {S("x")});
        Call(F_FileClose, {});
        EXPECT_FALSE(Exists(r.outsidePath));
    }
    // The refusals took no slot.
    ASSERT_EQ(Call(F_FileTextOpenWrite, {S("ok.txt")}), "1");
    Call(F_FileTextClose, {R(1)});
    // Left open on purpose: File_CloseAll has to write the pending text. The fixture calls it
    // again in TearDown, so a second call with nothing open must be harmless.
    Call(F_FileTextOpenWrite, {S("unclosed.txt")});
    Call(F_FileTextWriteString, {R(1), S("kept")});
    File_CloseAll();
    EXPECT_EQ(Read(save + "unclosed.txt"), "kept");
}

class FileBinary : public FileBuiltins {};

TEST_F(FileBinary, WriteRewriteAndRead)
{
    // The second argument is the mode. As the test shows, 0 reads an existing file, 1 writes and
    // refuses reads, and 2 keeps the old content while allowing writes.
    ASSERT_EQ(Call(F_FileBinOpen, {S("b/data.bin"), R(1)}), "1");
    EXPECT_EQ(Call(F_FileBinSize, {R(1)}), "0");
    // Only the low byte is stored: 0x1FF is 511, and 511 mod 256 is 255, the \xFF expected below.
    for (int b : {1, 2, 0x1FF})
        Call(F_FileBinWriteByte, {R(1), R(b)});
    EXPECT_EQ(Call(F_FileBinSize, {R(1)}), "3");
    // Seeking moves the position but does not cut the file, so the size stays 3.
    Call(F_FileBinSeek, {R(1), R(1)});
    EXPECT_EQ(Call(F_FileBinPosition, {R(1)}), "1");
    EXPECT_EQ(Call(F_FileBinSize, {R(1)}), "3");
    // A failed read also gives 0, so only the error text tells it apart from a stored zero byte.
    EXPECT_EQ(Call(F_FileBinReadByte, {R(1)}), "0");
    EXPECT_EQ(TakeError(), "Error reading byte.");
    // After the rewrite the slot counts 0 bytes while the disk holds the three written before.
    // Those are replaced by the single byte 7 once the slot is closed.
    Call(F_FileBinRewrite, {R(1)});
    EXPECT_EQ(Read(save + "b/data.bin"), std::string("\x01\x02\xFF", 3));
    EXPECT_EQ(Call(F_FileBinSize, {R(1)}), "0");
    Call(F_FileBinWriteByte, {R(1), R(7)});
    Call(F_FileBinClose, {R(1)});
    EXPECT_EQ(Read(save + "b/data.bin"), "\x07");

    // Mode 2 keeps the byte 7. Position 1 is the end of that one-byte file, so writing 8 extends
    // it to two bytes.
    ASSERT_EQ(Call(F_FileBinOpen, {S("b/data.bin"), R(2)}), "1");
    Call(F_FileBinSeek, {R(1), R(1)});
    Call(F_FileBinWriteByte, {R(1), R(8)});
    Call(F_FileBinClose, {R(1)});
    EXPECT_EQ(Read(save + "b/data.bin"), "\x07\x08");

    // The third read runs past the two bytes and must report. The later write on this read-only
    // slot has to leave the disk content unchanged.
    ASSERT_EQ(Call(F_FileBinOpen, {S("b/data.bin"), R(0)}), "1");
    EXPECT_EQ(Call(F_FileBinReadByte, {R(1)}), "7");
    EXPECT_EQ(Call(F_FileBinReadByte, {R(1)}), "8");
    EXPECT_EQ(Call(F_FileBinReadByte, {R(1)}), "0");
    EXPECT_EQ(TakeError(), "Error reading byte.");
    Call(F_FileBinWriteByte, {R(1), R(9)});
    Call(F_FileBinClose, {R(1)});
    EXPECT_EQ(Read(save + "b/data.bin"), "\x07\x08");

    // A missing file opened for reading yields no slot, so slot 1 is still closed and closing it
    // reports an error.
    EXPECT_EQ(Call(F_FileBinOpen, {S("none.bin"), R(0)}), "-1");
    Call(F_FileBinClose, {R(1)});
    EXPECT_EQ(TakeError(), "Trying to close unopened file.");
}

class FileLegacy : public FileBuiltins {};

TEST_F(FileLegacy, SingleFileGoesThroughTheSandbox)
{
    // These calls take no slot number; they share one current file, so each open has to be closed
    // before the next.
    Call(F_FileOpenWrite, {S("legacy.txt")});
    Call(F_FileWriteString, {S("line one")});
    Call(F_FileWriteln);
    Call(F_FileWriteReal, {R(2.5)});
    Call(F_FileClose);
    // The real is padded to ten characters with four decimals: four blanks plus "2.5000".
    EXPECT_EQ(Read(save + "legacy.txt"), "line one\r\n    2.5000");

    Call(F_FileOpenRead, {S("legacy.txt")});
    // No readln stands between the two reads, so reading the real has to get past the line break
    // and the four blanks by itself.
    EXPECT_EQ(Call(F_FileReadString), "line one");
    EXPECT_EQ(Call(F_FileReadReal), "2.5");
    EXPECT_EQ(Call(F_FileEof), "1");
    Call(F_FileClose);

    // Neither the write nor the close after a refused open may create the file. The readln then
    // finds nothing open for reading.
    Call(F_FileOpenWrite, {S("../outside/legacy.txt")});
    Call(F_FileWriteString, {S("x")});
    Call(F_FileClose);
    EXPECT_FALSE(Exists(outside + "legacy.txt"));
    Call(F_FileReadln);
    EXPECT_EQ(TakeError(), "File not opened for reading.");
}

class FileSystem : public FileBuiltins {};

TEST_F(FileSystem, ExistsDeleteRenameCopy)
{
    Write(game + "shipped.txt", "s");
    Write(save + "mine.txt", "m");
    EXPECT_EQ(Call(F_FileExists, {S("shipped.txt")}), "1");
    EXPECT_EQ(Call(F_FileExists, {S("mine.txt")}), "1");
    EXPECT_EQ(Call(F_FileExists, {S("../outside")}), "0");
    // Shipped files can be found but not deleted: the call gives 0 and the file stays.
    EXPECT_EQ(Call(F_FileDelete, {S("shipped.txt")}), "0");
    EXPECT_TRUE(Exists(game + "shipped.txt"));
    // Success is 0 and a missing source is -1 here, unlike delete and rename, where 1 means
    // success. The copy lands in the save folder, in a subfolder the test did not create.
    EXPECT_EQ(Call(F_FileCopy, {S("shipped.txt"), S("copies/c.txt")}), "0");
    EXPECT_EQ(Read(save + "copies/c.txt"), "s");
    EXPECT_EQ(Call(F_FileCopy, {S("nothing.txt"), S("c2.txt")}), "-1");
    EXPECT_EQ(Call(F_FileRename, {S("mine.txt"), S("renamed.txt")}), "1");
    EXPECT_EQ(Read(save + "renamed.txt"), "m");
    // A refused target leaves the source in place, which the successful delete below depends on.
    EXPECT_EQ(Call(F_FileRename, {S("renamed.txt"), S("../outside/r.txt")}), "0");
    EXPECT_FALSE(Exists(outside + "r.txt"));
    EXPECT_EQ(Call(F_FileDelete, {S("renamed.txt")}), "1");
    EXPECT_FALSE(Exists(save + "renamed.txt"));
}

TEST_F(FileSystem, FoldersAndSearch)
{
    EXPECT_EQ(Call(F_DirectoryCreate, {S("lvl/a")}), "1");
    // Backslash and slash name the same folder.
    EXPECT_EQ(Call(F_DirectoryExists, {S("lvl\\a")}), "1");
    EXPECT_EQ(Call(F_DirectoryExists, {S("sub")}), "1");  // shipped folder
    EXPECT_EQ(Call(F_DirectoryCreate, {S("../outside/new")}), "0");
    EXPECT_FALSE(Exists(outside + "new"));
    Write(save + "lvl/a/f.txt", "");
    Write(outside + "keep.txt", "k");
    // The folder holds a file, so its survival shows that the call did not act outside the save
    // folder.
    Call(F_DirectoryDestroy, {S("../outside")});
    EXPECT_TRUE(Exists(outside + "keep.txt"));
    // Removes the folder together with its content, lvl/a/f.txt.
    Call(F_DirectoryDestroy, {S("lvl")});
    EXPECT_FALSE(Exists(save + "lvl"));

    // s1.sav lies in both folders but must be listed once, so four files give three names.
    Write(save + "s1.sav", "");
    Write(game + "s2.sav", "");
    Write(game + "s1.sav", "");
    Write(game + "r.sav", "");
    // Takes away write permission, which makes r.sav the one match for attribute mask 1 below.
    // Mask 0 still lists it with the others.
    ASSERT_EQ(chmod((game + "r.sav").c_str(), 0444), 0);
    std::vector<std::string> names;
    // An empty name ends the search. The names are sorted afterwards because the order of the
    // listing is not under test.
    for (std::string n = Call(F_FileFindFirst, {S("*.sav"), R(0)}); !n.empty(); n = Call(F_FileFindNext))
        names.push_back(n);
    Call(F_FileFindClose);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"r.sav", "s1.sav", "s2.sav"}));
    EXPECT_EQ(Call(F_FileFindFirst, {S("*"), R(1)}), "r.sav");
    EXPECT_EQ(Call(F_FileFindNext), "");
    EXPECT_EQ(Call(F_FileFindFirst, {S("*.none"), R(0)}), "");
    // 33 is 32 + 1 and so contains the bit that the search with mask 1 selected r.sav by. A file
    // outside the folders gives 0 although it exists.
    EXPECT_EQ(Call(F_FileAttributes, {S("r.sav"), R(0)}), "33");
    EXPECT_EQ(Call(F_FileAttributes, {S("sub"), R(0)}), "16");
    EXPECT_EQ(Call(F_FileAttributes, {S("../outside/keep.txt"), R(0)}), "0");
}

// A null ext means the call gets one argument, while "" is passed on as a second one. A null
// result stands for the game folder, whose temporary path is known only at run time.
struct NameCase {
    TBuiltinFunction f;
    const char* label;
    const char* arg;
    const char* ext;  // second argument of filename_change_ext
    const char* result;
};

TEST_F(FileSystem, FileNameParts)
{
    Write(game + "found.txt", "");
    // In the change-ext rows the old extension is cut together with its dot and the new one is
    // added as given, so "a.txt" with "png" gives "apng". Only a name that had no extension gets a
    // dot, as in "noext.png", and an empty extension adds nothing.
    const NameCase cases[] = {
        {F_FilenameName, "name", "C:\\a\\b.txt", nullptr, "b.txt"},
        {F_FilenamePath, "path", "C:\\a\\b.txt", nullptr, "C:\\a\\"},
        {F_FilenamePath, "path slash", "a/b/c.txt", nullptr, "a/b/"},
        {F_FilenamePath, "path of found name", "found.txt", nullptr, nullptr},
        {F_FilenamePath, "path of unknown name", "nothing.txt", nullptr, ""},
        {F_FilenameDir, "dir", "C:\\a\\b.txt", nullptr, "C:\\a"},
        {F_FilenameDir, "dir doubled separator", "a//b", nullptr, "a"},
        {F_FilenameDrive, "drive", "C:\\a\\b.txt", nullptr, "C:"},
        {F_FilenameExt, "ext", "a.b/c.tar.gz", nullptr, ".gz"},
        {F_FilenameChangeExt, "change ext", "a.txt", ".png", "a.png"},
        {F_FilenameChangeExt, "join without dot", "a.txt", "png", "apng"},
        {F_FilenameChangeExt, "add dot", "noext", "png", "noext.png"},
        {F_FilenameChangeExt, "empty ext", "noext", "", "noext"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Owns the argument strings and releases them at the end of each round.
        Args a;
        a.values.push_back(S(c.arg));
        if (c.ext != nullptr)
            a.values.push_back(S(c.ext));
        std::string expected = c.result != nullptr ? c.result : game;
        RValue result = RValue_Real(0);
        c.f(&result, nullptr, nullptr, static_cast<int>(a.values.size()), a.values.data());
        EXPECT_EQ(RValue_GetString(&result) != nullptr ? RValue_GetString(&result) : "<none>", expected);
        RValue_Free(&result);
    }
}

TEST_F(FileSystem, ProgramsEnvironmentAndParameters)
{
    std::string script = root + "/echo.sh";
    // The script writes each argument it receives followed by "|", which makes the argument
    // boundaries visible in the output file.
    Write(script, "#!/bin/sh\nprintf '%s|' \"$@\" > \"$KINET_OUT\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0755), 0);
    // The child finds its output path through the inherited environment, so this must be set
    // before the program starts.
    setenv("KINET_OUT", (root + "/echo.out").c_str(), 1);
    // Double quotes group words and a backslash keeps a quote inside them, but single quotes and
    // $HOME arrive unchanged, as no shell expands the line. So 'e f' splits into two arguments.
    // The output is read right after the call, so the program must have ended by then.
    EXPECT_EQ(Call(F_ExecuteProgram, {S(script), S("\"a b\" \"c \\\"d\\\"\" 'e f' $HOME"), R(1)}), "0");
    EXPECT_EQ(Read(root + "/echo.out"), "a b|c \"d\"|'e|f'|$HOME|");
    EXPECT_EQ(Call(F_ExecuteProgram, {S(root + "/missing"), S(""), R(1)}), "-1");
    EXPECT_EQ(Call(F_EnvironmentGetVariable, {S("KINET_OUT")}), root + "/echo.out");
    unsetenv("KINET_OUT");
    EXPECT_EQ(Call(F_EnvironmentGetVariable, {S("KINET_OUT")}), "");

    // Static, so that the lambda can return a reference to it without a capture and the list
    // outlives each call.
    static const std::vector<std::string> params{"game", "-flag", "a b"};
    Hooks_Set(g_FileParameterHooks, &FileParameterHooks::parameters,
              []() -> const std::vector<std::string>& { return params; }, "script");
    // The count includes the program name at index 0, so valid indices run from 0 to 2; -1 and 3
    // give "".
    EXPECT_EQ(Call(F_ParameterCount), "3");
    EXPECT_EQ(Call(F_ParameterString, {R(2)}), "a b");
    EXPECT_EQ(Call(F_ParameterString, {R(-1)}), "");
    EXPECT_EQ(Call(F_ParameterString, {R(3)}), "");
    // The hook table is shared by the whole process, so the test's list must not stay installed.
    Hooks_Reset(g_FileParameterHooks);
}

}  // namespace
