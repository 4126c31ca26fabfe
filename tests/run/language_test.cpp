// LANG chunk: loading and best-match selection.
#include <gtest/gtest.h>

#include "pkgbuild.h"
#include "run/language.h"
#include "package_test_util.h"

namespace {

// Builds small packages in memory with the given LANG records, loads them and checks which record
// is chosen. Language_Load and Language_Select take no handle, so the selected index is state
// shared between calls, and each test loads its own image before selecting.
std::vector<uint8_t> Image(const std::vector<pkgbuild::Language>& languages)
{
    pkgbuild::PackageBuilder p;
    p.languageEntries = {"greeting"};
    p.languages = languages;
    return p.Build();
}

TEST(Language, SelectsExactThenSameLanguageWithoutRegionThenFirst)
{
    // With en/US ahead of the en record without a region, a match on language alone would give 0
    // for en/GB instead of the expected 1.
    std::vector<uint8_t> image = Image({{"en", "US", {"Howdy"}}, {"en", "", {"Hello"}}, {"fr", "", {"Salut"}}});
    uint32_t at = TestChunk(image, "LANG");
    ASSERT_NE(at, 0u);
    Language_Load(ByteView{image.data(), image.size()}, at);
    EXPECT_EQ(Language_SelectedIndex(), 0);
    struct Case {
        const char* language;
        const char* region;
        int index;
    } cases[] = {{"en", "GB", 1}, {"de", "DE", 0}, {"en", "US", 0}, {"fr", "CA", 2}, {"fr", "", 2}};
    for (const Case& c : cases) {
        // The last two cases both expect 2, so without this reset the second would pass even if
        // its own call changed nothing.
        Language_Select("xx", "xx");  // back to record 0
        Language_Select(c.language, c.region);
        EXPECT_EQ(Language_SelectedIndex(), c.index) << c.language << "/" << c.region;
    }
    std::string language, region;
    Language_Select("en", "GB");
    ASSERT_TRUE(Language_GetSelected(&language, &region));
    EXPECT_EQ(language, "en");
    EXPECT_EQ(region, "");
}

TEST(Language, NoLanguagesLeavesNothingSelected)
{
    std::vector<uint8_t> image = Image({});
    pkgbuild::PackageBuilder p;
    p.AddRawChunk("LANG", {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0});
    image = p.Build();
    uint32_t at = TestChunk(image, "LANG");
    Language_Load(ByteView{image.data(), image.size()}, at);
    EXPECT_EQ(Language_SelectedIndex(), -1);
    // Non-empty at the start, so the check below shows that a failing call clears the language.
    std::string language = "x", region = "y";
    EXPECT_FALSE(Language_GetSelected(&language, &region));
    EXPECT_EQ(language, "");
    Language_Select("en", "US");
    EXPECT_EQ(Language_SelectedIndex(), -1);
}

}  // namespace
