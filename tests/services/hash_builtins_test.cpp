// The hash and encoding built-ins against Python's hashlib and base64: UTF-8
// and 16-bit forms of texts, files of the save area and the game folder, and
// base64 decoding that stops early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "script/builtins_test_util.h"
#include "services/builtins/hash_builtins.h"

using namespace builtin_test;

namespace {

// Calls the hash and base64 built-ins on texts and files and compares the results with values that
// Python works out during the test or that are written into the cases. The fixture adds to a file
// tree with a save and a game folder, and clears the function table first so that it holds just
// these built-ins. In the text test, results and Python program grow side by side, so both must
// keep the same order and spacing.
class HashBuiltinTest : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Function_Clear();
        Hash_RegisterFunctions();
    }
    void TearDown() override
    {
        Function_Clear();
        FileTree::TearDown();
    }
};

// Texts as Python literals beside their UTF-8 bytes for the calls.
const std::pair<const char*, const char*> kTexts[] = {
    {"", "\"\""},
    {"abc", "\"abc\""},
    {"h\xc3\xa9llo w\xc3\xb6rld", "\"h\\u00e9llo w\\u00f6rld\""},
    {"\xe2\x82\xac and \xe6\x97\xa5\xe6\x9c\xac", "\"\\u20ac and \\u65e5\\u672c\""},
    {"The quick brown fox jumps over the lazy dog, twice over: The quick brown fox.", "\"The quick brown fox jumps over the lazy dog, twice over: The quick brown fox.\""},
};

TEST_F(HashBuiltinTest, TextDigestsAndBase64MatchPython)
{
    std::string program = "import hashlib, base64\n";
    std::string mine;
    for (const auto& [text, literal] : kTexts) {
        for (const char* name : {"md5_string_utf8", "md5_string_unicode", "sha1_string_utf8", "sha1_string_unicode",
                                 "base64_encode"})
            mine += CallText(name, {Str(text)}) + " ";
        mine += "\n";
        // Python has to print its five values in the order of the names above. The blank before
        // its line end matches the one that follows the last value in `mine`.
        program += std::string("t = ") + literal +
                   "\nu = t.encode()\nw = t.encode(\"utf-16-le\")\n"
                   "print(hashlib.md5(u).hexdigest(), hashlib.md5(w).hexdigest(), hashlib.sha1(u).hexdigest(), "
                   "hashlib.sha1(w).hexdigest(), base64.b64encode(u).decode(), end=\" \\n\")\n";
    }
    std::vector<std::string> lines = RunPython(program);
    std::string expected;
    for (const std::string& line : lines)
        expected += line + "\n";
    EXPECT_EQ(mine, expected);
}

TEST_F(HashBuiltinTest, UnicodeFormHashesSixteenBitUnits)
{
    // a, b, c as 61 00 62 00 63 00.
    EXPECT_EQ(CallText("md5_string_unicode", {Str("abc")}), "ce1473cf80c6b3fda8e3dfc006adc315");
}

TEST_F(HashBuiltinTest, Base64DecodeStopsAtPaddingAndAtTheFirstNul)
{
    // Padding ends the decoding even with more text behind it, and so does a character outside the
    // alphabet such as "!". "aABp" decodes to h, a zero byte and i, and the text ends at the zero,
    // leaving "h".
    const std::pair<const char*, const char*> cases[] = {
        {"aGVsbG8=", "hello"}, {"aGk=aGVsbG8=", "hi"}, {"aGk!aGVsbG8", "hi"}, {"aABp", "h"}, {"", ""}};
    for (const auto& [text, decoded] : cases)
        EXPECT_EQ(CallText("base64_decode", {Str(text)}), decoded) << text;
}

TEST_F(HashBuiltinTest, FileDigestsReadTheSaveCopyFirst)
{
    // The first byte is 0 (i = 0), so a digest that treated the file as text would stop at once.
    // The Python program repeats this formula, and the two must stay the same.
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big += static_cast<char>(i * 31 % 251);
    Write(game + "data.bin", big);
    Write(game + "both.txt", "game copy");
    Write(save + "both.txt", "save copy");
    std::vector<std::string> py = RunPython(
        "import hashlib\n"
        "d = bytes(i * 31 % 251 for i in range(5000))\n"
        "print(hashlib.md5(d).hexdigest()); print(hashlib.sha1(d).hexdigest())\n"
        "print(hashlib.md5(b\"save copy\").hexdigest()); print(hashlib.sha1(b\"save copy\").hexdigest())\n");
    // Stops the test here if Python failed, as py[0] to py[3] are read below.
    ASSERT_EQ(py.size(), 4u);
    EXPECT_EQ(CallText("md5_file", {Str("data.bin")}), py[0]);
    EXPECT_EQ(CallText("sha1_file", {Str("data.bin")}), py[1]);
    EXPECT_EQ(CallText("md5_file", {Str("both.txt")}), py[2]);
    EXPECT_EQ(CallText("sha1_file", {Str("both.txt")}), py[3]);
    // A missing file gives an empty text, and so does a path that climbs out with "..".
    EXPECT_EQ(CallText("md5_file", {Str("missing.txt")}), "");
    EXPECT_EQ(CallText("sha1_file", {Str("../outside/x")}), "");
}

}  // namespace
