// Buffered file handles: modes, byte-order mark, reads past the end, line-end
// conversion, and what reaches the save area at close.
#include "core/file_handle.h"

#include <cstring>

#include "file_test_support.h"

namespace {

// Writes and reads through LoadSave handles inside a temporary game and save tree, then checks the
// bytes on disk with plain streams that bypass the handle code. Written content stays with the
// handle until LoadSave_fclose, so file checks come after the close. Two tests read from memory
// instead and need no file.
class FileHandle : public FileTree {};

TEST_F(FileHandle, ManySmallWritesKeepTheExactContent)
{
    LoadSaveFile* f = LoadSave_fopen((save + "many.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        std::string piece = std::to_string(i) + ",";
        EXPECT_EQ(LoadSave_fputs(f, piece.c_str()), static_cast<int32_t>(piece.size()));
        expected += piece;
    }
    // Size and position already count the unsaved text: the numbers 0 to 19999 have 88890 digits,
    // plus 20000 commas, so 108890 bytes. No piece holds a line feed, so none grows on the way in.
    EXPECT_EQ(LoadSave_fsize(f), static_cast<int32_t>(expected.size()));
    EXPECT_TRUE(LoadSave_feof(f));
    EXPECT_TRUE(LoadSave_fclose(f));
    EXPECT_EQ(Read(save + "many.txt"), expected);
}

TEST_F(FileHandle, ByteOrderMarkIsSkippedOnlyInTextMode)
{
    Write(game + "bom.txt", "\xEF\xBB\xBF");
    LoadSaveFile* t = LoadSave_fopen((game + "bom.txt").c_str(), "rt");
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(LoadSave_feof(t));
    LoadSave_fclose(t);
    LoadSaveFile* b = LoadSave_fopen((game + "bom.txt").c_str(), "rb");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(LoadSave_fgetc(b), 0xEF);
    EXPECT_EQ(LoadSave_fgetc(b), 0xBB);
    EXPECT_EQ(LoadSave_fgetc(b), 0xBF);
    EXPECT_TRUE(LoadSave_feof(b));
    // Past the end: 0xFF each time, and the position keeps moving.
    EXPECT_EQ(LoadSave_fgetc(b), 0xFF);
    EXPECT_EQ(LoadSave_fgetc(b), 0xFF);
    // Three real bytes plus two reads past the end give 5, although the file has only 3 bytes.
    EXPECT_EQ(LoadSave_ftell(b), 5);
    EXPECT_TRUE(LoadSave_feof(b));
    LoadSave_fclose(b);
}

TEST_F(FileHandle, ModesDecideWhatIsLoadedAndSaved)
{
    EXPECT_EQ(LoadSave_fopen((save + "missing.txt").c_str(), "rb"), nullptr);

    LoadSaveFile* a = LoadSave_fopen((save + "new.txt").c_str(), "a+");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(LoadSave_ftell(a), 0);
    LoadSave_fputs(a, "one\n");
    EXPECT_FALSE(Exists(save + "new.txt"));  // nothing before close
    EXPECT_TRUE(LoadSave_fclose(a));
    EXPECT_EQ(Read(save + "new.txt"), "one\r\n");

    a = LoadSave_fopen((save + "new.txt").c_str(), "a+");
    // The four characters of "one\n" were stored as five bytes, so appending starts at 5, not 4.
    EXPECT_EQ(LoadSave_ftell(a), 5);
    LoadSave_fputs(a, "two");
    LoadSave_fclose(a);
    EXPECT_EQ(Read(save + "new.txt"), "one\r\ntwo");

    // "rw" keeps the whole content when only its start changes.
    LoadSaveFile* rw = LoadSave_fopen((save + "new.txt").c_str(), "rw");
    ASSERT_NE(rw, nullptr);
    uint8_t x = 'O';
    LoadSave_fwrite(&x, 1, 1, rw);
    LoadSave_fclose(rw);
    EXPECT_EQ(Read(save + "new.txt"), "One\r\ntwo");

    LoadSaveFile* w = LoadSave_fopen((save + "new.txt").c_str(), "w");
    // "w" drops the old eight bytes when opening, unlike "rw" above.
    EXPECT_EQ(LoadSave_fsize(w), 0);
    LoadSave_fclose(w);
    EXPECT_EQ(Read(save + "new.txt"), "");
}

TEST_F(FileHandle, LineEndsAndNumbers)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\nb\r\nc", "a\r\nb\r\nc"},
        {"\n", "\r\n"},
        {"\r\n\n", "\r\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        LoadSaveFile* f = LoadSave_fopen((save + "l.txt").c_str(), "w");
        // The result counts bytes after conversion: "a\nb\r\nc" has 6 characters and returns 7,
        // because only the lone line feed gains a carriage return.
        EXPECT_EQ(LoadSave_fputs(f, c.in), static_cast<int32_t>(std::strlen(c.out)));
        LoadSave_fclose(f);
        EXPECT_EQ(Read(save + "l.txt"), c.out);
    }

    LoadSaveFile* m = LoadSave_fopenMemory(" \r\n 12.5e1 x -3", 15);
    double d = -1;
    // The four blanks and line ends in front are skipped but not counted; 6 is the length of
    // "12.5e1".
    EXPECT_EQ(LoadSave_ReadReal(m, &d), 6);
    EXPECT_EQ(d, 125.0);
    // No number starts at 'x': the result is 0, d is reset instead of keeping 125, and 'x' stays
    // unread for the fgetc below.
    EXPECT_EQ(LoadSave_ReadReal(m, &d), 0);
    EXPECT_EQ(d, 0.0);
    EXPECT_FALSE(LoadSave_AtEndOfLine(m));
    EXPECT_EQ(LoadSave_fgetc(m), 'x');
    EXPECT_EQ(LoadSave_ReadReal(m, &d), 2);
    EXPECT_EQ(d, -3.0);
    EXPECT_TRUE(LoadSave_AtEndOfLine(m));
    LoadSave_fclose(m);
}

TEST_F(FileHandle, SeeksAndReads)
{
    LoadSaveFile* m = LoadSave_fopenMemory("abcdef", 6);
    // Each seek starts where the previous one ended: 2 from the start, 2+1=3, 6-1=5 from the end,
    // an unknown base leaves 5, and 5-10 stops at 0. The read below relies on that last 0 to get
    // all six bytes.
    struct {
        int32_t offset;
        int base;
        int32_t expect;
    } seeks[] = {{2, 0, 2}, {1, 1, 3}, {-1, 2, 5}, {9, 7, 5}, {-10, 1, 0}};
    for (const auto& s : seeks)
        EXPECT_EQ(LoadSave_fseek(m, s.offset, s.base), s.expect);
    char buf[8] = {};
    EXPECT_EQ(LoadSave_fread(buf, 1, 8, m), 6u);
    EXPECT_EQ(LoadSave_fread(buf, 1, 8, m), 0u);
    LoadSave_fclose(m);
}

}  // namespace
