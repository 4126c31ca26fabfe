// url_open's routing: bare names mapped to files of the game or save folder,
// file addresses refused, other addresses handed to the opener as they are
// (never through a shell); and os_is_paused for the one frame after the
// window loses focus.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "graphics/display.h"
#include "input/host/open_url.h"
#include "script/builtins_test_util.h"
#include "store/builtins/system_builtins.h"
#include "store/builtins/url_cloud_builtins.h"

using namespace builtin_test;

namespace {

std::vector<std::string> s_opened;
bool RecordLaunch(const char* url)
{
    s_opened.push_back(url);
    return true;
}

class UrlOpenTest : public FileTree {
protected:
    void SetUp() override
    {
        FileTree::SetUp();
        Function_Clear();
        Url_RegisterFunctions();
        PauseFocus_RegisterFunctions();
        OpenURL_SetLauncher(RecordLaunch);
        s_opened.clear();
        m_saved = g_ErrorState;
        g_ErrorState.headless = true;
        g_ErrorState.lastError.clear();
    }
    void TearDown() override
    {
        g_ErrorState = m_saved;
        OpenURL_SetLauncher(nullptr);
        Function_Clear();
        FileTree::TearDown();
    }
    std::string Report()
    {
        std::string r = g_ErrorState.lastError;
        g_ErrorState.lastError.clear();
        return r;
    }
    ErrorState m_saved;
};

TEST_F(UrlOpenTest, AddressesAndNamesGoWhereTheyShould)
{
    Write(game + "readme.txt", "hi");
    Write(save + "notes.txt", "hi");
    struct Case {
        const char* text;
        const char* opened;  // "" when nothing is opened
        const char* report;  // part of the report, "" for none
    };
    const std::string gameFile = "file:/" + game + "readme.txt";
    const std::string saveFile = "file:/" + save + "notes.txt";
    const Case cases[] = {
        {"https://example.com/a;b", "https://example.com/a;b", ""},
        {"mailto:someone@example.com", "mailto:someone@example.com", ""},
        {"readme.txt", gameFile.c_str(), ""},
        {"notes.txt", saveFile.c_str(), ""},
        {"FILE:/etc/passwd", "", "file URI protocol not support."},
        {"file:///etc/passwd", "", "file URI protocol not support."},
        {"missing.txt", "", "Protocol missing from URL"},
        {"; touch created_by_url", "", "Protocol missing from URL"},
        {"javascript:alert(1)", "", "Could not launch openUrl"},
        {"ftp://example.com", "", "Could not launch openUrl"},
    };
    for (const Case& c : cases) {
        s_opened.clear();
        RValue r = Call("url_open", {Str(c.text)});
        EXPECT_EQ(s_opened, c.opened[0] != '\0' ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.text;
        std::string report = Report();
        if (c.report[0] == '\0')
            EXPECT_EQ(report, "") << c.text;
        else
            EXPECT_NE(report.find(c.report), std::string::npos) << c.text << ": " << report;
        RValue_Clear(&r);
    }
    EXPECT_FALSE(std::filesystem::exists(game + "created_by_url"));
    EXPECT_FALSE(std::filesystem::exists("created_by_url"));
}

TEST_F(UrlOpenTest, ExtAndFullPassOnlyTheAddress)
{
    RValue a = Call("url_open_ext", {Str("http://a.example/"), Str("_blank")});
    RValue b = Call("url_open_full", {Str("http://b.example/"), Str("_blank"), Str("x")});
    EXPECT_EQ(s_opened, (std::vector<std::string>{"http://a.example/", "http://b.example/"}));
    RValue_Clear(&a);
    RValue_Clear(&b);
}

TEST_F(UrlOpenTest, PauseIsSeenForOneFrameAfterFocusIsLost)
{
    Platform_ResetPauseEvent();
    GR_Display().windowActive = true;
    std::vector<double> seen;
    for (int frame = 0; frame < 4; ++frame) {
        if (frame == 1)
            GR_Display().windowActive = false;
        Platform_PauseEventTick();
        seen.push_back(Call("os_is_paused", {}).val);
    }
    GR_Display().windowActive = true;
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 0, 0}));
}

}  // namespace
