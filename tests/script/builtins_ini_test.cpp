// INI built-ins: one open INI, number formats, defaults, implicit writes when
// another INI replaces a changed one, and values that must read back.
#include "builtins_file_support.h"

namespace {

class IniBuiltins : public FileBuiltins {};

TEST_F(IniBuiltins, NumbersAndDefaults)
{
    Call(F_IniOpen, {S("cfg.ini")});
    Call(F_IniWriteReal, {S("s"), S("r"), R(1.5)});
    Call(F_IniWriteString, {S("s"), S("w"), S("word")});
    // Separates a missing key from an unusable value: "none" does not exist and gives the default,
    // whereas "word" exists and reads as 0 although the default is 9. 1.5 is stored as "1.500000"
    // and still reads back as 1.5.
    const struct {
        const char* label;
        TBuiltinFunction f;
        const char* key;
        RValue def;
        const char* result;
    } cases[] = {
        {"real stored with six decimals", F_IniReadString, "r", R(0), "1.500000"},
        {"real read back", F_IniReadReal, "r", R(9), "1.5"},
        {"not a number reads as 0", F_IniReadReal, "w", R(9), "0"},
        {"missing real gives default", F_IniReadReal, "none", R(9), "9"},
        {"integral default", F_IniReadString, "none", R(3), "3"},
        {"fractional default", F_IniReadString, "none", R(0.25), "0.25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Call(c.f, {S("s"), S(c.key), c.def}), c.result);
    }
    EXPECT_EQ(Call(F_IniKeyExists, {S("s"), S("w")}), "1");
    // Section names are case-sensitive: only "s" was written.
    EXPECT_EQ(Call(F_IniSectionExists, {S("S")}), "0");
    Call(F_IniKeyDelete, {S("s"), S("w")});
    EXPECT_EQ(Call(F_IniKeyExists, {S("s"), S("w")}), "0");
    // Closing returns the same text that it writes to the save folder; the deleted key w is gone
    // from both.
    EXPECT_EQ(Call(F_IniClose), "[s]\r\nr=\"1.500000\"\r\n");
    EXPECT_EQ(Read(save + "cfg.ini"), "[s]\r\nr=\"1.500000\"\r\n");
    EXPECT_EQ(TakeError(), "");
}

TEST_F(IniBuiltins, WithoutAnOpenIni)
{
    // Closing with nothing open is silent, while the calls below report an error. The read still
    // returns its default.
    EXPECT_EQ(Call(F_IniClose), "");
    EXPECT_EQ(TakeError(), "");
    EXPECT_EQ(Call(F_IniReadReal, {S("s"), S("k"), R(4)}), "4");
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    Call(F_IniWriteString, {S("s"), S("k"), S("v")});
    EXPECT_EQ(TakeError(), "Trying to read from undefined INI file");
    Call(F_IniSectionDelete, {S("s")});
    EXPECT_EQ(TakeError(), "Trying to change undefined INI file");
}

TEST_F(IniBuiltins, OpeningAnotherWritesTheChangedOne)
{
    Write(game + "a.ini", "[x]\ny=shipped\n");
    Call(F_IniOpen, {S("a.ini")});
    EXPECT_EQ(Call(F_IniReadString, {S("x"), S("y"), S("")}), "shipped");
    Call(F_IniWriteString, {S("x"), S("y"), S("changed")});
    // Replacing the open INI is what saves the pending change; no close was called. It goes to the
    // save folder and leaves the shipped file alone, so opening a.ini again finds "changed".
    Call(F_IniOpenFromString, {S("[m]\nk=1\n")});
    EXPECT_EQ(Read(save + "a.ini"), "[x]\r\ny=\"changed\"\r\n");
    EXPECT_EQ(Read(game + "a.ini"), "[x]\ny=shipped\n");
    EXPECT_EQ(Call(F_IniReadString, {S("m"), S("k"), S("")}), "1");
    Call(F_IniOpen, {S("a.ini")});
    EXPECT_EQ(Call(F_IniReadString, {S("x"), S("y"), S("")}), "changed");
}

TEST_F(IniBuiltins, QuotesSurviveAndLineBreaksAreRefused)
{
    Call(F_IniOpen, {S("q.ini")});
    Call(F_IniWriteString, {S("s"), S("quoted"), S("say \"hi\"")});
    EXPECT_EQ(TakeError(), "");
    // Stored as it stands, this value would read back as a section "evil" with a key of its own.
    // The whole write is refused, so "split" must be missing too.
    Call(F_IniWriteString, {S("s"), S("split"), S("a\n[evil]\nk=1")});
    EXPECT_NE(TakeError(), "");
    Call(F_IniClose);
    // Opened again so that the checks see what was parsed from disk, not what was kept in memory.
    Call(F_IniOpen, {S("q.ini")});
    EXPECT_EQ(Call(F_IniReadString, {S("s"), S("quoted"), S("")}), "say \"hi\"");
    EXPECT_EQ(Call(F_IniKeyExists, {S("s"), S("split")}), "0");
    EXPECT_EQ(Call(F_IniSectionExists, {S("evil")}), "0");
}

TEST_F(IniBuiltins, FlushCommandAndShutdownWrite)
{
    Call(F_IniOpen, {S("f.ini")});
    Call(F_IniWriteString, {S("s"), S("k"), S("v")});
    // This section, key and value act as a command: the open INI is written at once, and the
    // command itself does not appear in the file.
    Call(F_IniWriteString, {S("SYSTEM_COMMAND"), S("INI_FILE_FLUSH"), S("NOW")});
    EXPECT_EQ(Read(save + "f.ini"), "[s]\r\nk=\"v\"\r\n");
    Call(F_IniWriteString, {S("s"), S("k"), S("later")});
    // The INI stays open after the flush, so the later change has to be written at shutdown.
    File_CloseAll();
    EXPECT_EQ(Read(save + "f.ini"), "[s]\r\nk=\"later\"\r\n");
}

}  // namespace
