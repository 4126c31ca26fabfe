// INI files written by a running game and opened again: a key the file
// could not read back is refused with a report, and the other entries of the
// file survive the next open; values ending in blanks are kept for the run;
// duplicate sections and keys keep their winner across round trips.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class IniProgram : public ProgramTest {};

TEST_F(IniProgram, KeysThatWouldNotReadBackAreRefusedAndTheRestSurvives)
{
    std::string body = Do("ini_open", {"\"t.ini\""}) + Do("ini_write_string", {"\"s1\"", "\"a\"", "\"one\""}) +
                       Do("ini_write_string", {"\"s2\"", "\"[evil\"", "\"two\""}) +
                       Do("ini_write_string", {"\"s3\"", "\"b\"", "\"three\""}) +
                       Do("ini_write_string", {"\"s4\"", "\"#c\"", "\"four\""}) +
                       Do("ini_write_string", {"\"s4\"", "\"d \"", "\"five\""}) + Do("ini_close") +
                       Do("ini_open", {"\"t.ini\""}) + ShowCall("ini_read_string", {"\"s1\"", "\"a\"", "\"missing\""}) +
                       ShowCall("ini_read_string", {"\"s3\"", "\"b\"", "\"missing\""}) +
                       ShowCall("ini_section_exists", {"\"s2\""}) + ShowCall("ini_section_exists", {"\"s4\""}) +
                       Do("ini_close");
    WriteGame(RoomCodeGame("IniKeys", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(WithoutErrorReports(out), "one\nthree\n0\n0\n");
    EXPECT_NE(out.find("INI key \"[evil\" in section \"s2\" cannot be written"), std::string::npos) << out;
    EXPECT_NE(out.find("INI key \"#c\" in section \"s4\" cannot be written"), std::string::npos) << out;
    EXPECT_NE(out.find("INI key \"d \" in section \"s4\" cannot be written"), std::string::npos) << out;
}

// "[" + the value on the stack + "]", shown: blanks at its ends stay visible.
std::string ShowBracketed(const std::string& call)
{
    return "    push.s \"[\"\n    conv.s.v\n" + call + "    add.v.v\n    push.s \"]\"\n    conv.s.v\n    add.v.v\n" + Show();
}

std::string ReadBracketed(const std::string& section, const std::string& key)
{
    return ShowBracketed(Call("ini_read_string", {"\"" + section + "\"", "\"" + key + "\"", "\"missing\""}));
}

class IniFileProgram : public IniProgram {
protected:
    // The INI file the game wrote into its save folder.
    std::string SavedIni(const std::string& name)
    {
        std::system(("find '" + dir + "/save' -name '" + name + "' >'" + dir + "/found.txt'").c_str());
        std::string path = ReadWholeFile(dir + "/found.txt");
        if (path.empty())
            return "<no file>";
        path.pop_back();
        return ReadWholeFile(path);
    }
};

// A value ending in blanks or a tab is stored as given, without a report:
// reads in the same run give it back whole; the file holds it between its
// quotes, and reading the file drops the blanks at the end (leading blanks
// are kept).
TEST_F(IniFileProgram, ValuesEndingInBlanksAreStoredAndTheFileDropsTheirEnd)
{
    std::string body = Do("ini_open", {"\"t.ini\""}) + Do("ini_write_string", {"\"s\"", "\"padded\"", "\" padded \""}) +
                       Do("ini_write_string", {"\"s\"", "\"tab\"", "\"tab\\t\""}) +
                       Do("ini_write_string", {"\"s\"", "\"lead\"", "\"  lead\""}) + ReadBracketed("s", "padded") +
                       ReadBracketed("s", "tab") + Do("ini_close") + Do("ini_open", {"\"t.ini\""}) +
                       ReadBracketed("s", "padded") + ReadBracketed("s", "tab") + ReadBracketed("s", "lead") +
                       Do("ini_close");
    WriteGame(RoomCodeGame("IniBlanks", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(out, "[ padded ]\n[tab\t]\n[ padded]\n[tab]\n[  lead]\n");
    EXPECT_EQ(SavedIni("t.ini"), "[s]\r\nlead=\"  lead\"\r\ntab=\"tab\t\"\r\npadded=\" padded \"\r\n");
}

// A file with a section and a key given twice reads the later one; the file
// written back holds only the entries reads reach, so after any number of
// round trips (open, write another key, close) the same values win.
TEST_F(IniFileProgram, DuplicatesKeepTheirWinnerAcrossRoundTrips)
{
    std::string body;
    for (int trip = 0; trip < 3; ++trip) {
        std::string key = "\"new" + std::to_string(trip) + "\"";
        body += Do("ini_open", {"\"dup.ini\""}) + ReadBracketed("s", "k") + ReadBracketed("s", "only_first") +
                ReadBracketed("t", "j") + Do("ini_write_string", {"\"s\"", key, "\"x\""}) + Do("ini_close");
    }
    body += Do("ini_open", {"\"dup.ini\""}) + ReadBracketed("s", "k") + ReadBracketed("t", "j") +
            ReadBracketed("s", "new0") + ReadBracketed("s", "new2") + Do("ini_close");
    WriteGame(RoomCodeGame("IniDup", body));
    std::ofstream(dir + "/dup.ini") << "[s]\r\nk=1\r\nonly_first=a\r\n[t]\r\nj=first\r\nj=second\r\n[s]\r\nk=dup\r\n";
    ASSERT_EQ(RunHeadless(), 0) << out;
    std::string trip = "[dup]\n[missing]\n[second]\n";
    EXPECT_EQ(out, trip + trip + trip + "[dup]\n[second]\n[x]\n[x]\n");
    // The lists' order turns over at each round trip; the shadowed entries
    // are gone.
    EXPECT_EQ(SavedIni("dup.ini"), "[s]\r\nnew2=\"x\"\r\nnew0=\"x\"\r\nk=\"dup\"\r\nnew1=\"x\"\r\n[t]\r\nj=\"second\"\r\n");
}

}  // namespace
