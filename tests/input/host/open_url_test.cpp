// Opening addresses: the slash normalisation, which addresses may open, and
// that the launcher receives the address as given or not at all.
#include "input/host/open_url.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "input/host/host_platform.h"

namespace {

std::vector<std::string> g_launched;

bool Record(const char* url)
{
    g_launched.push_back(url);
    return true;
}

TEST(OpenUrl, SlashesAreNormalised)
{
    EXPECT_EQ(OpenURL_Normalise("http:\\\\example.com\\a\\\\b"), "http://example.com/a/b");
    EXPECT_EQ(OpenURL_Normalise("https://x.org//p///q"), "https://x.org/p/q");
    EXPECT_EQ(OpenURL_Normalise("mailto:a@b.c"), "mailto:a@b.c");
    EXPECT_EQ(OpenURL_Normalise("FILE:///a//b\\c"), "FILE:///a/b/c");
}

TEST(OpenUrl, FileAddressesEscapeWhatAUrlCannotHold)
{
    EXPECT_EQ(OpenURL_FileAddress("/srv/game/present.txt"), "file:///srv/game/present.txt");
    EXPECT_EQ(OpenURL_FileAddress("/a b/c#1?%\\x/\xC3\xA9~-_.txt"), "file:///a%20b/c%231%3F%25%5Cx/%C3%A9~-_.txt");
}

TEST(OpenUrl, OnlyWebAndMailAddressesOpen)
{
    Console_Init();
    char pattern[] = "/tmp/kinet_url_XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/game");
    std::filesystem::create_directories(root + "/save");
    LoadSave_SetFolders((root + "/game").c_str(), (root + "/save").c_str(), (root + "/game").c_str());
    struct Case {
        std::string url;
        bool opens;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a?b=c&d", true},
        {"mailto:someone@example.com", true},
        {"file://" + root + "/game/readme.txt", true},
        {"file://" + root + "/save/log.txt", true},
        {"file:///etc/passwd", false},
        {"file://" + root + "/game/../../etc/passwd", false},
        {"file://" + root + "/game/my%20notes.txt", true},
        {"file://" + root + "/game/%2E%2E/%2e%2e/etc/passwd", false},
        {"file://" + root + "/game/a%0Ab.txt", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"http://example.com/\nrm -rf", false},
        {"http://example.com/\x7f", false},
        {"example.com", false},
        {"", false},
    };
    HostPlatform host = Host_Platform();
    host.openUrl = Record;
    Host_SetPlatform(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        g_launched.clear();
        EXPECT_EQ(OpenURL(c.url.c_str()), c.opens ? 0 : 1);
        if (c.opens) {
            ASSERT_EQ(g_launched.size(), 1u);
            EXPECT_EQ(g_launched[0], OpenURL_Normalise(c.url));
        } else {
            EXPECT_TRUE(g_launched.empty());
        }
    }
    Host_SetPlatform(nullptr);
    EXPECT_EQ(OpenURL("http://example.com/"), 1);
    std::filesystem::remove_all(root);
}

}  // namespace
