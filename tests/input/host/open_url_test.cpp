// Opening addresses: the slash normalisation, which addresses may open, and
// that the launcher receives the address as given or not at all.
#include "input/host/open_url.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "input/host/host_platform.h"

namespace {

std::vector<std::string> g_launched;

// Stands in for the system opener and reports success each time, so the result of OpenURL depends
// on its own address check. The text is copied into a string, so the record does not rely on the
// caller's buffer.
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
    // The three slashes of a file address survive, and the scheme keeps its upper case.
    EXPECT_EQ(OpenURL_Normalise("FILE:///a//b\\c"), "FILE:///a/b/c");
}

TEST(OpenUrl, FileAddressesEscapeWhatAUrlCannotHold)
{
    EXPECT_EQ(OpenURL_FileAddress("/srv/game/present.txt"), "file:///srv/game/present.txt");
    // An escaped byte becomes % and two upper-case hex digits: the space (0x20) gives %20, the
    // backslash %5C, and the accented letter one escape for each of its two bytes. Slash, tilde,
    // hyphen, underscore and dot stay as they are.
    EXPECT_EQ(OpenURL_FileAddress("/a b/c#1?%\\x/\xC3\xA9~-_.txt"), "file:///a%20b/c%231%3F%25%5Cx/%C3%A9~-_.txt");
}

TEST(OpenUrl, OnlyWebAndMailAddressesOpen)
{
    Console_Init();
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/kinet_url_XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/game");
    std::filesystem::create_directories(root + "/save");
    // The file cases are judged against these folders, so they must be set first. Neither
    // readme.txt nor log.txt is created, yet both open: the path decides, not the presence of a
    // file. %2E%2E counts as "..", so an escaped climb out of the folder is refused like a plain
    // one.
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
    // Starts from the current row so that the other entries stay filled in, and replaces the
    // opener alone. The row is a local handed over by address, hence it is taken back at the end
    // of the test.
    HostPlatform host = Host_Platform();
    host.openUrl = Record;
    Host_SetPlatform(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        g_launched.clear();
        // The result is 0 for an opened address and 1 for a refused one.
        EXPECT_EQ(OpenURL(c.url.c_str()), c.opens ? 0 : 1);
        if (c.opens) {
            ASSERT_EQ(g_launched.size(), 1u);
            EXPECT_EQ(g_launched[0], OpenURL_Normalise(c.url));
        } else {
            // A refusal has to happen before the opener is called; a result of 1 alone would not
            // prove that.
            EXPECT_TRUE(g_launched.empty());
        }
    }
    Host_SetPlatform(nullptr);
    // This address opened through Record above; with the null row there is no launcher, so it now
    // gives 1.
    EXPECT_EQ(OpenURL("http://example.com/"), 1);
    std::filesystem::remove_all(root);
}

// What a script's text opens (url_open and action_webpage alike): web and
// mail addresses as given, a file of the game or save folder by its name as
// its file address, and nothing for "file:" text, other schemes, control
// characters or a name that is no file.
TEST(OpenUrl, ScriptTextsOpenWebMailAndFilesByName)
{
    Console_Init();
    char pattern[] = "/tmp/kinet_url_XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/game");
    std::filesystem::create_directories(root + "/save");
    LoadSave_SetFolders((root + "/game").c_str(), (root + "/save").c_str(), (root + "/game").c_str());
    // A plain name has to exist to become an address, so an empty file is enough. The space in its
    // name shows the escaping: it is launched as read%20me.txt.
    FILE* f = std::fopen((root + "/game/read me.txt").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct Case {
        std::string text;
        OpenURLTarget target;
        std::string launched;  // empty: nothing reaches the opener
    } cases[] = {
        {"http://example.org", OPENURL_ADDRESS, "http://example.org"},
        {"HTTPS://example.org/x?y=1", OPENURL_ADDRESS, "HTTPS://example.org/x?y=1"},
        {"mailto:a@b", OPENURL_ADDRESS, "mailto:a@b"},
        {"read me.txt", OPENURL_ADDRESS, "file://" + root + "/game/read%20me.txt"},
        {"https://", OPENURL_ADDRESS, ""},
        {"ftp://host", OPENURL_ADDRESS, ""},
        {"javascript:alert(1)", OPENURL_ADDRESS, ""},
        {"http://a\nb", OPENURL_ADDRESS, ""},
        {"  http://a", OPENURL_ADDRESS, ""},
        {"file:///etc/passwd", OPENURL_FILE_SCHEME, ""},
        {"file://" + root + "/game/read%20me.txt", OPENURL_FILE_SCHEME, ""},
        {"missing.txt", OPENURL_NO_FILE, ""},
        {"", OPENURL_NO_FILE, ""},
    };
    HostPlatform host = Host_Platform();
    host.openUrl = Record;
    Host_SetPlatform(&host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g_launched.clear();
        std::string address;
        OpenURLTarget target = OpenURL_Target(c.text.c_str(), &address);
        EXPECT_EQ(target, c.target);
        if (target == OPENURL_ADDRESS) {
            EXPECT_EQ(OpenURL_Open(address.c_str()), !c.launched.empty());
        }
        // Comparing the whole list covers both outcomes: nothing launched, or exactly one address
        // with exactly this text.
        EXPECT_EQ(g_launched, c.launched.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.launched});
    }
    Host_SetPlatform(nullptr);
    std::filesystem::remove_all(root);
}

}  // namespace
