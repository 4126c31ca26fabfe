// The language and region a game is told, through the real program run
// under a table of locale settings: the language is the code of the
// locale's primary language from the program's table, "--" when the table
// lacks it; the region is the locale's country.
#include <gtest/gtest.h>

#include <string>

#include "run/program_test_util.h"
#include "run/script_lines.h"

using namespace script_lines;

namespace {

class LocaleGame : public ProgramTest {};

struct LocaleCase {
    const char* env;  // the locale variables of the run
    const char* shown;  // os_get_language, then os_get_region
};

TEST_F(LocaleGame, LanguageIsThePrimaryLanguagesCode)
{
    const LocaleCase cases[] = {
        {"LC_ALL= LANG=da_DK.UTF-8", "da\nDK\n"},
        {"LC_ALL= LANG=nb_NO.UTF-8", "no\nNO\n"},
        {"LC_ALL= LANG=km_KH", "kh\nKH\n"},
        {"LC_ALL= LANG=sr_RS@latin", "hr\nRS\n"},
        {"LC_ALL= LANG=hsb_DE", "dsb\nDE\n"},
        {"LC_ALL= LANG=eo", "--\n\n"},
        {"LC_ALL=C LANG=da_DK", "--\n\n"},
        // LC_ALL wins over LANG.
        {"LC_ALL=nn_NO LANG=en_US", "no\nNO\n"},
    };
    WriteGame(RoomCodeGame("Locale", ShowCall("os_get_language") + ShowCall("os_get_region")));
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.env);
        ASSERT_EQ(RunHeadless(std::string("LC_MESSAGES= ") + c.env), 0) << ReadWholeFile(dir + "/stderr.txt");
        EXPECT_EQ(out, c.shown);
    }
}

}  // namespace
