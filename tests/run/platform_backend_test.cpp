// The platform back end chosen at start-up: the headless one under
// "-headless" (no window, an off-screen device, boxes and failures on
// standard error, no package dialog), the desktop one otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/message_box.h"
#include "graphics/render_device.h"
#include "input/host/host_platform.h"
#include "input/input_backend.h"
#include "platform/posix/system_info_posix.h"
#include "platform/sdl2/window_sdl.h"
#include "run/entry.h"
#include "run/modules.h"
#include "run/platform_backend.h"
#include "script/startup_registry.h"
#include "store/store_platform.h"

namespace {

class PlatformBackendTest : public ::testing::Test {
protected:
    void SetUp() override { Modules_Install(); }
    void TearDown() override { Platform_Select(false); }
};

TEST_F(PlatformBackendTest, HeadlessChoosesHeadlessOtherwiseDesktop)
{
    EXPECT_STREQ(Platform_Current().name, "desktop");
    Platform_Select(true);
    EXPECT_STREQ(Platform_Current().name, "headless");
    Platform_Select(false);
    EXPECT_STREQ(Platform_Current().name, "desktop");
}

// Frames drawn by Mesa's software rasteriser, off screen or in a window:
// both back ends ask it for no worker thread, unless the user set a count.
TEST_F(PlatformBackendTest, BothBackEndsAskTheSoftwareRasteriserForNoWorkerUnlessTheUserChose)
{
    const char* before = std::getenv("LP_NUM_THREADS");
    const std::string kept = before != nullptr ? before : "";
    for (bool headless : {false, true}) {
        unsetenv("LP_NUM_THREADS");
        Platform_Select(headless);
        ASSERT_NE(std::getenv("LP_NUM_THREADS"), nullptr) << headless;
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "0") << headless;
        setenv("LP_NUM_THREADS", "3", 1);
        Platform_Select(headless);
        EXPECT_STREQ(std::getenv("LP_NUM_THREADS"), "3") << headless;
    }
    if (before != nullptr)
        setenv("LP_NUM_THREADS", kept.c_str(), 1);
    else
        unsetenv("LP_NUM_THREADS");
}

TEST_F(PlatformBackendTest, HeadlessBackEndOpensNoWindowAndWritesBoxesToStandardError)
{
    Platform_Select(true);
    // Window and device steps succeed without a window; the device draws
    // off screen.
    EXPECT_TRUE(Startup_RunStep(StartupStep::Window_Create));
    EXPECT_EQ(Window_GetHandle(), nullptr);
    EXPECT_TRUE(Platform_Current().startGraphics());
    EXPECT_FALSE(Render_IsNullDevice());
    Startup_RunStep(StartupStep::GR_Shutdown);

    MessageBox_SetCaption("Caption not written");
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Box text"), MESSAGE_BOX_OK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Box text\n");
    MessageBox_SetCaption(nullptr);

    // A failure shows once: a fatal load error already on standard error is
    // not written again.
    struct Case {
        bool alreadyShown;
        const char* expected;
    };
    for (const Case& c : {Case{false, "Failed\n"}, Case{true, ""}}) {
        g_LoadErrorShown = c.alreadyShown;
        testing::internal::CaptureStderr();
        Run_ShowFailure("Failed");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.alreadyShown;
        EXPECT_FALSE(g_LoadErrorShown);
    }

    // No package dialog: the message says how to name one.
    std::string path, message;
    EXPECT_FALSE(Platform_Current().choosePackage(&path, &message));
    EXPECT_TRUE(path.empty());
    EXPECT_NE(message.find("-game <package file>"), std::string::npos) << message;
}

// Both back ends read input through SDL (a run without a window still gets
// synthetic keys), reach the window and clipboard through SDL and give the
// store POSIX's library loader and locale; before any back end is chosen
// the rows are the null ones.
TEST_F(PlatformBackendTest, BothBackEndsInstallTheInputHostAndStoreRows)
{
    for (bool headless : {true, false}) {
        Input_SetBackend(nullptr);
        Host_SetPlatform(nullptr);
        Store_SetPlatform(nullptr);
        EXPECT_STREQ(Input_Backend().name, "null");
        EXPECT_STREQ(Host_Platform().name, "null");
        EXPECT_EQ(Store_Platform().language(), "--");
        std::string error;
        EXPECT_EQ(Store_Platform().openLibrary("/nonexistent", &error), nullptr);
        EXPECT_FALSE(error.empty());

        Platform_Select(headless);
        EXPECT_STREQ(Input_Backend().name, "sdl2") << headless;
        EXPECT_STREQ(Host_Platform().name, "sdl2") << headless;
        EXPECT_EQ(Host_Platform().windowHandle(), Window_GetHandle()) << headless;
        EXPECT_EQ(Host_Platform().windowDevice(), static_cast<void*>(&Render_Device())) << headless;
        EXPECT_EQ(Store_Platform().language(), SystemInfo_Language()) << headless;
        EXPECT_EQ(Store_Platform().region(), SystemInfo_Region()) << headless;
        EXPECT_EQ(Store_Platform().folderOf("/games/one/kinet"), "/games/one/") << headless;
    }
    Input_SetBackend(nullptr);
    Host_SetPlatform(nullptr);
    Store_SetPlatform(nullptr);
}

}  // namespace
