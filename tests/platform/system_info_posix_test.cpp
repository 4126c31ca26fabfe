// Machine facts: the locale's language and region for a table of locale
// settings.
#include "platform/posix/system_info_posix.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Puts locale names into the process environment and compares what SystemInfo_Language and
// SystemInfo_Region report with a table. The variables are shared by the whole process, so the
// test saves them first and writes them back after the last row.
struct LocaleCase {
    const char* lcAll;
    const char* lang;
    const char* language;
    const char* region;
};

TEST(SystemInfo, LanguageAndRegionFromTheLocale)
{
    // Language and region are judged apart: fa_IR gives "--" for the language but still IR for the
    // region. An encoding after the dot or a modifier after @ does not become part of the region.
    const LocaleCase cases[] = {
        {"", "da_DK.UTF-8", "da", "DK"},
        {"", "C", "--", ""},
        {"", "POSIX", "--", ""},
        {"", "", "--", ""},
        {"pt_BR.UTF-8", "en_US.UTF-8", "pt", "BR"},
        {"", "fil_PH", "fil", "PH"},
        {"", "sr_RS@latin", "hr", "RS"},
        {"", "de", "de", ""},
        // Languages named otherwise in the table, or sharing an id there.
        {"", "nb_NO.UTF-8", "no", "NO"},
        {"", "nn_NO", "no", "NO"},
        {"", "km_KH", "kh", "KH"},
        {"", "bs_BA", "hr", "BA"},
        {"", "hsb_DE", "dsb", "DE"},
        {"", "dsb_DE", "dsb", "DE"},
        {"", "se_NO", "smn", "NO"},
        {"", "ca_ES@valencia", "ca", "ES"},
        // Languages the table lacks.
        {"", "eo", "--", ""},
        {"", "fa_IR", "--", "IR"},
        {"", "DE_de", "--", "de"},
    };
    std::string saved[3];
    const char* names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // getenv may return null, which a std::string cannot be built from, so an unset variable is
    // kept as empty text.
    for (int i = 0; i < 3; ++i)
        saved[i] = std::getenv(names[i]) != nullptr ? std::getenv(names[i]) : "";
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.lang);
        // Most rows set this to empty text, which must count as not set so that LANG decides.
        setenv("LC_ALL", c.lcAll, 1);
        // In the POSIX order this variable ranks above LANG, so a value from the caller's
        // environment would hide the row's setting.
        unsetenv("LC_MESSAGES");
        setenv("LANG", c.lang, 1);
        EXPECT_EQ(SystemInfo_Language(), c.language);
        EXPECT_EQ(SystemInfo_Region(), c.region);
    }
    for (int i = 0; i < 3; ++i)
        setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
