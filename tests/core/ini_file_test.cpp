// INI parsing rules, the text form, the flush command, values that must read
// back as written, and files made or read by Python's configparser.
#include "core/ini.h"

#include "file_test_support.h"

namespace {

// Checks an IniFile in three ways: parsing text from memory, producing text with ToText, and
// loading or saving real files in a temporary tree. ToText does double duty, since on an object
// opened by file name it also writes unsaved changes to disk; several tests call it only for that.
// Parsing and writing are tested against each other, so a change to quoting, trimming or ordering
// on one side usually needs the same change on the other.
struct Lookup {
    const char* section;
    const char* key;
    const char* value;  // null: the key must not exist
};

// One text can carry several lookups, so a case can show both what a rule drops and that parsing
// goes on correctly after it.
struct ParseCase {
    const char* label;
    std::string text;
    std::vector<Lookup> lookups;
};

TEST(IniParse, FollowsTheLineRules)
{
    // An empty value depends on what follows it: "key=" before a line break defines no key, while
    // "k=" at the very end of the text defines an empty one. Quotes protect blanks and the other
    // kind of quote, and whatever follows the closing quote is dropped. An unquoted value stops at
    // a comment character and loses the blanks before it. After an unterminated section header
    // nothing more is read, so j does not land in the section before it.
    const ParseCase cases[] = {
        {"quoted value keeps leading blanks",
         "[a]\nk = \"  x y  \" ; c\nj=1",
         {{"a", "k", "  x y"}, {"a", "j", "1"}}},
        {"keys before the first section are ignored", "x=1\n[s]\ny=2\n", {{"s", "x", nullptr}, {"s", "y", "2"}}},
        {"byte-order mark", "\xEF\xBB\xBF[s]\r\nk=v\r\n", {{"s", "k", "v"}}},
        {"empty value at line end defines nothing", "[s]\nkey=\nother=2\n", {{"s", "key", nullptr}, {"s", "other", "2"}}},
        {"value starting a comment is dropped", "[s]\na= #x\nb=;y\nc=3", {{"s", "a", nullptr}, {"s", "b", nullptr}, {"s", "c", "3"}}},
        {"sections are case-sensitive", "[a]\nk=1\n", {{"A", "k", nullptr}, {"a", "k", "1"}}},
        {"later duplicate section wins", "[s]\nk=1\n[s]\nk=2\n", {{"s", "k", "2"}}},
        {"single quotes and trailing comment", "[s]\nk='say \"hi\"' rest\nv=plain # note\n", {{"s", "k", "say \"hi\""}, {"s", "v", "plain"}}},
        {"blanks around names", "  [ sp ]  \n  name  =  v  \n", {{" sp ", "name", "v"}}},
        {"empty value at end of text", "[s]\nk=", {{"s", "k", ""}}},
        {"unterminated section ends parsing", "[s]\nk=1\n[broken\nj=2", {{"s", "k", "1"}, {"s", "j", nullptr}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini;
        ini.OpenFromString(c.text.c_str());
        for (const Lookup& l : c.lookups) {
            IniKey* k = ini.FindKey(l.section, l.key);
            // A missing key is compared as "<missing>", so the case fails with a readable message
            // instead of reading through a null pointer.
            if (l.value == nullptr)
                EXPECT_EQ(k, nullptr) << l.key;
            else
                EXPECT_EQ(k != nullptr ? k->value : std::string("<missing>"), l.value) << l.key;
        }
    }
}

// Reads take the later of two sections or keys of a name; the text form
// holds only those, so parsing it again reads the same values.
TEST(IniText, LeavesOutShadowedSectionsAndKeys)
{
    IniFile ini;
    ini.OpenFromString("[s]\nk=1\nonly=a\n[t]\nj=first\nj=second\n[s]\nk=dup\n");
    const std::string text = ini.ToText();
    // Sections and keys come out newest first. The first [s] is hidden as a whole and not merged
    // with the later one, so its key "only" is left out too, though no other section has that key.
    EXPECT_EQ(text, "[s]\r\nk=\"dup\"\r\n[t]\r\nj=\"second\"\r\n");
    EXPECT_EQ(ini.TextLength(), text.size());
    IniFile back;
    back.OpenFromString(text.c_str());
    EXPECT_STREQ(back.ReadString("s", "k", ""), "dup");
    EXPECT_STREQ(back.ReadString("t", "j", ""), "second");
    // Deleting the winner lets the shadowed entry be read, and written.
    EXPECT_TRUE(ini.DeleteSection("s"));
    // Only the later [s] was deleted. The first one now follows [t] because it is older, and
    // "only" precedes k because it was added after it.
    EXPECT_EQ(ini.ToText(), "[t]\r\nj=\"second\"\r\n[s]\r\nonly=\"a\"\r\nk=\"1\"\r\n");
}

TEST(IniParse, NumbersAndDefaults)
{
    IniFile ini;
    ini.OpenFromString("[n]\ni= -42abc\nf=2.5\nw=word\n");
    EXPECT_EQ(ini.ReadInt("n", "i", 7), -42);
    // The default covers missing keys only: "word" is present but has no leading digits, so it
    // reads as 0 and not 7. In the line above, "-42abc" gives the number at its start.
    EXPECT_EQ(ini.ReadInt("n", "w", 7), 0);
    EXPECT_EQ(ini.ReadInt("n", "none", 7), 7);
    EXPECT_FLOAT_EQ(ini.ReadFloat("n", "f", 1.0f), 2.5f);
    EXPECT_STREQ(ini.ReadString("x", "y", "def"), "def");
}

TEST(IniText, ListsNewestFirstWithCrLfAndQuotes)
{
    IniFile ini;
    EXPECT_TRUE(ini.WriteString("s", "k", "v"));
    EXPECT_EQ(ini.ToText(), "[s]\r\nk=\"v\"\r\n");
    // A null value is stored as an empty string, whereas a null section, tried at the end of this
    // test, is refused.
    EXPECT_TRUE(ini.WriteString("s", "j", nullptr));
    EXPECT_TRUE(ini.WriteString("t", "a", "1"));
    // New sections and keys go to the front, so t comes before s and j before k, the reverse of
    // the order of writing.
    EXPECT_EQ(ini.ToText(), "[t]\r\na=\"1\"\r\n[s]\r\nj=\"\"\r\nk=\"v\"\r\n");
    EXPECT_EQ(ini.TextLength(), ini.ToText().size());
    EXPECT_TRUE(ini.DeleteKey("s", "k"));
    // Deleting reports whether something was there, so the second call for the same key returns
    // false.
    EXPECT_FALSE(ini.DeleteKey("s", "k"));
    EXPECT_TRUE(ini.DeleteSection("t"));
    EXPECT_FALSE(ini.DeleteSection("t"));
    EXPECT_EQ(ini.ToText(), "[s]\r\nj=\"\"\r\n");
    EXPECT_FALSE(ini.WriteString(nullptr, "k", "v"));
}

struct ValueCase {
    const char* label;
    const char* section;
    const char* key;
    const char* value;
    // Expected result of WriteString; when false, the object must also stay unchanged.
    bool stored;
    const char* fromFile = nullptr;  // what the written file reads back, when not the value
};

TEST(IniText, ValuesReadBackAsWrittenOrAreRefused)
{
    // Refused entries are those the line format could not give back. A value with both quote kinds
    // leaves none to enclose it, and "a\nevil=1" would read back as a second key. A key with "="
    // would be split too early, one starting with "[" would look like a section, and blanks at
    // either end of a key would be trimmed. Comment characters are refused only at the ends of a
    // key; inside, as in "a b#c;d[e]", they are kept.
    const ValueCase cases[] = {
        {"double quotes", "s", "k", "say \"hi\"", true},
        {"single quote", "s", "k", "it's", true},
        {"comment characters", "s", "k", "a;b#c", true},
        {"both quote kinds", "s", "k", "it's \"x\"", false},
        {"leading blanks and tab", "s", "k", " \t padded", true},
        {"blanks around", "s", "k", " padded ", true, " padded"},
        {"trailing tab", "s", "k", "padded\t", true, "padded"},
        {"only blanks", "s", "k", "  ", true, ""},
        {"line feed", "s", "k", "a\nevil=1", false},
        {"carriage return", "s", "k", "a\r[x]", false},
        {"key with equals", "s", "a=b", "v", false},
        {"key with line break", "s", "a\nb", "v", false},
        {"section with bracket", "s]x", "k", "v", false},
        {"key opening a section", "s", "[evil", "v", false},
        {"key starting with hash", "s", "#k", "v", false},
        {"key starting with semicolon", "s", ";k", "v", false},
        {"key starting with blank", "s", " k", "v", false},
        {"key starting with tab", "s", "\tk", "v", false},
        {"key ending with blank", "s", "k ", "v", false},
        {"key ending with tab", "s", "k\t", "v", false},
        {"key ending with hash", "s", "k#", "v", false},
        {"key ending with semicolon", "s", "k;", "v", false},
        {"key with inner blank and comment characters", "s", "a b#c;d[e]", "v", true},
        {"empty key", "s", "", "v", true},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.label);
        IniFile ini;
        EXPECT_EQ(ini.WriteString(c.section, c.key, c.value), c.stored);
        IniFile back;
        back.OpenFromString(ini.ToText().c_str());
        if (c.stored) {
            // The run reads the value as given; the file's reader drops
            // blanks at its end.
            EXPECT_STREQ(ini.ReadString(c.section, c.key, "<none>"), c.value);
            EXPECT_STREQ(back.ReadString(c.section, c.key, "<none>"), c.fromFile != nullptr ? c.fromFile : c.value);
            // The texts can match only if the value survived whole: " padded " comes back as "
            // padded", and so would be written differently the second time.
            if (c.fromFile == nullptr) {
                EXPECT_EQ(back.ToText(), ini.ToText());
            }
        } else {
            // A refused write must not leave an empty section behind or mark the object as
            // changed, or a later ToText would have something to save.
            EXPECT_EQ(ini.ToText(), "");
            EXPECT_FALSE(ini.IsDirty());
        }
    }
}

class IniFiles : public FileTree {};

TEST_F(IniFiles, FlushCommandWritesOnceAndCloseWritesChanges)
{
    // The folder cfg does not exist in the fresh tree, so the flush has to create it under the
    // save folder.
    IniFile ini("cfg/settings.ini", false);
    EXPECT_TRUE(ini.WriteString("s", "k", "v"));
    EXPECT_FALSE(Exists(save + "cfg/settings.ini"));
    // This section, key and value together form a command: it saves at once and is not stored, so
    // it appears neither in the file nor in FindSection below.
    EXPECT_TRUE(ini.WriteString("SYSTEM_COMMAND", "INI_FILE_FLUSH", "NOW"));
    EXPECT_EQ(Read(save + "cfg/settings.ini"), "[s]\r\nk=\"v\"\r\n");
    EXPECT_FALSE(ini.IsDirty());
    // Removing the file makes an unwanted second write visible: with no changes since the flush,
    // ToText must not create it again.
    unlink((save + "cfg/settings.ini").c_str());
    ini.ToText();
    EXPECT_FALSE(Exists(save + "cfg/settings.ini"));
    EXPECT_EQ(ini.FindSection("SYSTEM_COMMAND"), nullptr);
}

TEST_F(IniFiles, SaveCopyIsReadFirstAndFailedWritesStayDirty)
{
    Write(game + "o.ini", "[a]\nk=bundle\n");
    IniFile shipped("o.ini", false);
    EXPECT_STREQ(shipped.ReadString("a", "k", ""), "bundle");
    // With a copy in both folders the save area wins; the bundled file was read above only because
    // no saved copy existed yet.
    Write(save + "o.ini", "[a]\nk=save\n");
    IniFile saved("o.ini", false);
    EXPECT_STREQ(saved.ReadString("a", "k", ""), "save");

    // This path lies outside both the game and the save folder, so the write attempted by ToText
    // is refused. The object stays dirty, which keeps the change marked as unsaved.
    IniFile refused((outside + "x.ini").c_str(), false);
    refused.WriteString("a", "b", "c");
    refused.ToText();
    EXPECT_TRUE(refused.WriteFailed());
    EXPECT_TRUE(refused.IsDirty());
    EXPECT_FALSE(Exists(outside + "x.ini"));
}

TEST_F(IniFiles, ReadsConfigparserFilesAndConfigparserReadsOurs)
{
    // Python writes a standard INI file into the save area.
    Python("import configparser\n"
           "c = configparser.ConfigParser()\n"
           "c['General'] = {'name': 'Player One', 'volume': '0.75'}\n"
           "c['Keys'] = {'jump': 'space'}\n"
           "with open('" + save + "py.ini', 'w', newline='\\r\\n') as f:\n"
           "    c.write(f)\n");
    IniFile ini("py.ini", false);
    EXPECT_STREQ(ini.ReadString("General", "name", ""), "Player One");
    EXPECT_STREQ(ini.ReadString("General", "volume", ""), "0.75");
    EXPECT_STREQ(ini.ReadString("Keys", "jump", ""), "space");

    ini.WriteString("Keys", "fire", "left ctrl");
    ini.WriteString("Extra", "quote", "say \"hi\"");
    ini.ToText();
    // configparser keeps the enclosing quotes as part of a value, so [1:-1] cuts them off,
    // whichever kind was used. Sorting makes the result independent of the newest-first order in
    // the file.
    std::string seen = Python("import configparser\n"
                              "c = configparser.ConfigParser()\n"
                              "c.read('" + save + "py.ini')\n"
                              "for s in sorted(c.sections()):\n"
                              "    for k in sorted(c[s]):\n"
                              "        print(s, k, c[s][k][1:-1])\n");
    EXPECT_EQ(seen, "Extra quote say \"hi\"\nGeneral name Player One\nGeneral volume 0.75\n"
                    "Keys fire left ctrl\nKeys jump space\n");
    // The first line feed must directly follow the first carriage return, so the saved file still
    // uses CR LF.
    EXPECT_EQ(Read(save + "py.ini").find('\n') - 1, Read(save + "py.ini").find('\r'));
}

}  // namespace
