// The host row of the platform back end: the window, clipboard and priority
// built-ins reach the installed row, and without one (or after it is taken
// back) the null row answers with no window, an empty clipboard and no
// launcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/host/host_platform.h"
#include "input/host/open_url.h"
#include "input/host/os_services.h"
#include "script/builtins_test_util.h"

using namespace builtin_test;

namespace {

// What the fake host was asked: "title:<text>", "nice:<n>", "open:<url>".
std::vector<std::string> s_hostCalls;
std::string s_hostClipboard;
// Only the addresses matter: they give the tests two distinct non-null pointers to recognise as
// the window and the device.
int s_hostWindow = 0, s_hostDevice = 0;

const HostPlatform kFakeHost = {
    .name = "fake",
    .windowHandle = [] { return static_cast<void*>(&s_hostWindow); },
    .windowDevice = [] { return static_cast<void*>(&s_hostDevice); },
    .setWindowTitle = [](const char* text) { s_hostCalls.push_back(std::string("title:") + text); },
    .clipboardHasText = [] { return !s_hostClipboard.empty(); },
    .clipboardGetText =
        [](std::string* text) {
            *text = s_hostClipboard;
            // An empty clipboard answers false, but *text has by then been overwritten with the
            // empty string.
            return !s_hostClipboard.empty();
        },
    .clipboardSetText = [](const char* text) { s_hostClipboard = text; },
    .setPriority = [](int nice) { s_hostCalls.push_back("nice:" + std::to_string(nice)); },
    .openUrl =
        [](const char* url) {
            s_hostCalls.push_back(std::string("open:") + url);
            return true;
        },
};

// Calls a built-in without arguments and returns its pointer. A wrong kind is reported but does
// not stop the test, and the pointer is taken out before the value is cleared.
void* PointerResult(const char* name)
{
    RValue r = Call(name, {});
    EXPECT_EQ(RValue_Kind(r), VALUE_PTR) << name;
    void* p = r.ptr;
    RValue_Clear(&r);
    return p;
}

class HostPlatformTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        Host_RegisterWindowFunctions();
        Host_RegisterProcessFunctions();
        Host_RegisterClipboardFunctions();
        // The records are file-level and outlive a test, so without this one test would see the
        // calls and clipboard text of another.
        s_hostCalls.clear();
        s_hostClipboard.clear();
    }
    void TearDown() override
    {
        // The installed row is global state; it is taken back before the base fixture is torn down
        // so that no later test meets the fake.
        Host_SetPlatform(nullptr);
        BuiltinTest::TearDown();
    }
};

TEST_F(HostPlatformTest, BuiltinsGoThroughTheInstalledRow)
{
    Host_SetPlatform(&kFakeHost);
    EXPECT_STREQ(Host_Platform().name, "fake");
    EXPECT_EQ(PointerResult("window_handle"), &s_hostWindow);
    EXPECT_EQ(PointerResult("window_device"), &s_hostDevice);
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 0);
    // The bytes C3 A9 are one accented letter in UTF-8. Reading the same bytes back shows that the
    // text is not re-encoded on the way.
    Call("clipboard_set_text", {Str("caf\xC3\xA9")});
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 1);
    EXPECT_EQ(CallText("clipboard_get_text", {}), "caf\xC3\xA9");
    Call("clipboard_set_text", {Num(5)});  // not a text: left as it is
    EXPECT_EQ(CallText("clipboard_get_text", {}), "caf\xC3\xA9");
    Call("set_application_title", {Str("Title")});
    Call("set_program_priority", {Num(2)});
    EXPECT_EQ(OpenURL("http://example.com/a"), 0);
    // The whole list is compared, so order counts and an extra call fails. The nice value comes
    // from Host_PriorityNice, which ties the built-in to that mapping without fixing the number
    // here. Clipboard calls are not recorded.
    const std::vector<std::string> expected = {"title:Title", "nice:" + std::to_string(Host_PriorityNice(2)),
                                               "open:http://example.com/a"};
    EXPECT_EQ(s_hostCalls, expected);
}

TEST_F(HostPlatformTest, NullRowHasNoWindowClipboardOrLauncher)
{
    Host_SetPlatform(&kFakeHost);
    // The fake goes in first so that this step has something to undo: were it still installed, the
    // calls below would show up in s_hostCalls and "lost" in s_hostClipboard.
    Host_SetPlatform(nullptr);
    EXPECT_STREQ(Host_Platform().name, "null");
    EXPECT_EQ(PointerResult("window_handle"), nullptr);
    EXPECT_EQ(PointerResult("window_device"), nullptr);
    Call("clipboard_set_text", {Str("lost")});
    EXPECT_EQ(CallReal("clipboard_has_text", {}), 0);
    // Without a clipboard the built-in still returns a value of string kind, so a script never
    // gets another type here.
    RValue text = Call("clipboard_get_text", {});
    EXPECT_EQ(RValue_Kind(text), VALUE_STRING);
    RValue_Clear(&text);
    Call("set_application_title", {Str("Title")});
    Call("set_program_priority", {Num(-3)});
    EXPECT_FALSE(OpenURL_Launch("http://example.com/"));
    EXPECT_TRUE(s_hostCalls.empty());
    EXPECT_TRUE(s_hostClipboard.empty());
}

}  // namespace
