// INI files written by a running game and opened again: a key the file
// could not read back is refused with a report, and the other entries of the
// file survive the next open.
#include <gtest/gtest.h>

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

// The reader drops blanks at the end of a value even inside its quotes: such
// a value is refused with the report, while leading blanks are kept.
TEST_F(IniProgram, ValuesEndingInABlankAreRefusedAndLeadingBlanksReadBack)
{
    std::string body = Do("ini_open", {"\"t.ini\""}) + Do("ini_write_string", {"\"s\"", "\"padded\"", "\" padded \""}) +
                       Do("ini_write_string", {"\"s\"", "\"lead\"", "\"  lead\""}) + Do("ini_close") +
                       Do("ini_open", {"\"t.ini\""}) + ShowCall("ini_read_string", {"\"s\"", "\"padded\"", "\"missing\""}) +
                       ShowCall("ini_read_string", {"\"s\"", "\"lead\"", "\"missing\""}) + Do("ini_close");
    WriteGame(RoomCodeGame("IniBlanks", body));
    ASSERT_EQ(RunHeadless(), 0) << out;
    EXPECT_EQ(WithoutErrorReports(out), "missing\n  lead\n");
    EXPECT_NE(out.find("INI key \"padded\" in section \"s\" cannot be written"), std::string::npos) << out;
    EXPECT_EQ(out.find("INI key \"lead\""), std::string::npos) << out;
}

}  // namespace
