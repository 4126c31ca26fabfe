// url_open's routing: bare names mapped to files of the game or save folder,
// file addresses refused, other addresses handed to the opener as they are
// (never through a shell); and os_is_paused for the one frame after the
// window loses focus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../core/file_test_support.h"
#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "input/host/host_platform.h"
#include "input/host/open_url.h"
#include "script/builtins_test_util.h"
#include "store/builtins/system_builtins.h"
#include "store/builtins/url_cloud_builtins.h"

using namespace builtin_test;

namespace {

// RecordLaunch is a free function with no fixture to reach, so the addresses it gets are kept
// outside the class. The list outlives a test, which is why SetUp empties it, and the table test
// empties it again before each row.
std::vector<std::string> s_opened;
bool RecordLaunch(const char* url)
{
    s_opened.push_back(url);
    return true;
}

class UrlOpenTest : public FileTree {
protected:
    // The host platform is a copy of the real one with only its opener replaced, so no browser
    // starts. Host_SetPlatform gets the address of a fixture member, so TearDown must pass nullptr
    // before the fixture goes away. The global error state is copied before it is changed, and
    // lastError starts empty so that a report found later belongs to this test.
    void SetUp() override
    {
        FileTree::SetUp();
        Function_Clear();
        Url_RegisterFunctions();
        PauseFocus_RegisterFunctions();
        m_host = Host_Platform();
        m_host.openUrl = RecordLaunch;
        Host_SetPlatform(&m_host);
        s_opened.clear();
        m_saved = g_ErrorState;
        g_ErrorState.headless = true;
        g_ErrorState.lastError.clear();
    }
    void TearDown() override
    {
        g_ErrorState = m_saved;
        Host_SetPlatform(nullptr);
        Function_Clear();
        FileTree::TearDown();
    }
    HostPlatform m_host{};
    // Reading the report also empties it, so a report from one row of a table cannot be taken for
    // the next row's.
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
    // A space and a '#' have a meaning of their own in an address: unescaped, the '#' would start
    // a fragment and cut the file name short. Their codes are 0x20 and 0x23, hence %20 and %231 in
    // the expected text, where the last 1 belongs to the name.
    Write(game + "my file#1.txt", "hi");
    struct Case {
        const char* text;
        const char* opened;  // "" when nothing is opened
        const char* report;  // part of the report, "" for none
    };
    // game and save are absolute: the addresses start "file:///"
    const std::string gameFile = "file://" + game + "readme.txt";
    // notes.txt exists in the save folder alone and readme.txt in the game folder alone, so the
    // two rows show that both folders are searched.
    const std::string saveFile = "file://" + save + "notes.txt";
    const std::string escaped = "file://" + game + "my%20file%231.txt";
    // The rows keep bare pointers into the strings above, which must therefore outlive the table.
    // "FILE:" in capitals shows that the scheme is matched without regard to case.
    const Case cases[] = {
        {"https://example.com/a;b", "https://example.com/a;b", ""},
        {"mailto:someone@example.com", "mailto:someone@example.com", ""},
        {"readme.txt", gameFile.c_str(), ""},
        {"notes.txt", saveFile.c_str(), ""},
        {"my file#1.txt", escaped.c_str(), ""},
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
        // Comparing the whole list, not just its last entry, also catches an address that is
        // opened twice or one that is opened although a report was made.
        EXPECT_EQ(s_opened, c.opened[0] != '\0' ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
            << c.text;
        std::string report = Report();
        if (c.report[0] == '\0')
            EXPECT_EQ(report, "") << c.text;
        else
            EXPECT_NE(report.find(c.report), std::string::npos) << c.text << ": " << report;
        RValue_Clear(&r);
    }
    // The row starting with ';' would create this file if its text ever reached a shell. Both the
    // game folder and the working directory are checked, since a shell could have run in either.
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
        // Focus goes before the tick of frame 1, so that tick is the first to see the change.
        // Frame 0 gives 0, frame 1 gives 1, and frames 2 and 3 give 0 again although the window is
        // still inactive: the loss counts, not the state.
        if (frame == 1)
            GR_Display().windowActive = false;
        Platform_PauseEventTick();
        seen.push_back(Call("os_is_paused", {}).val);
    }
    GR_Display().windowActive = true;
    EXPECT_EQ(seen, (std::vector<double>{0, 1, 0, 0}));
}

// os_get_info and the DPI queries answer from the display services: the
// adapter only while a device draws, the screen's DPI only where the system
// reports one, else 96.
class DisplayQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_platform = GR_GetDisplayPlatform();
        Function_Clear();
        SystemQueries_RegisterFunctions();
    }
    // The device is a local of the test body and is already destroyed here, so its pointer is
    // dropped before the display platform is put back.
    void TearDown() override
    {
        GR_SetDevice(nullptr);
        GR_SetDisplayPlatform(m_platform, "display query test");
        Function_Clear();
    }
    // The map os_get_info makes, as key -> text of the value (reals as %g).
    std::map<std::string, std::string> Info()
    {
        RValue r = Call("os_get_info", {});
        std::map<std::string, std::string> entries;
        CDS_Map* map = DsMap_Lookup(static_cast<int32_t>(r.val));
        // ASSERT_NE can't be used in a function that returns a value, so the null case is recorded
        // here and left by hand below.
        EXPECT_NE(map, nullptr);
        if (map == nullptr)
            return entries;
        for (const char* key : {"video_adapter_0_name", "video_adapter_0_device_name", "video_adapter_0_driver_version_high",
                                "video_adapter_0_driver_version_low", "video_adapter_0_device_identifier"}) {
            RValue k = RValue_String(key);
            if (const DsMapEntry* e = map->Find(&k)) {
                char real[64];
                // Written without decimals or exponent, so that a number as large as 4294901760
                // compares digit for digit.
                std::snprintf(real, sizeof real, "%.0f", e->value.val);
                entries[key] = RValue_Kind(e->value) == VALUE_STRING ? e->value.pRefString->text : real;
            }
            RValue_Clear(&k);
        }
        // The loop finds only the keys it asks for; comparing the sizes makes an additional key in
        // the map fail too.
        EXPECT_EQ(static_cast<size_t>(map->Size()), entries.size());
        DsMap_Destroy(static_cast<int32_t>(r.val));
        return entries;
    }
    DisplayPlatform m_platform;
};

TEST_F(DisplayQueryTest, AdapterWhileADeviceDrawsAndScreenDpiWhereReported)
{
    DisplayPlatform p;
    p.adapterInfo = [](DisplayAdapterInfo* info) {
        info->name = "Test Renderer";
        info->deviceName = "Test Vendor";
        // The shift binds tighter than the '|': 4 * 65536 + 6 = 262150, the text expected below.
        // The low half, 0xFFFF0000 = 4294901760, has its top bit set and would come out negative
        // if it were read as a signed 32-bit number.
        info->driverVersionHigh = 4u << 16 | 6u;
        info->driverVersionLow = 0xFFFF0000u;
        return true;
    };
    // The two directions differ, so swapped axes would show.
    p.screenDpi = [](bool vertical, double* dpi) {
        *dpi = vertical ? 120 : 144;
        return true;
    };
    GR_SetDisplayPlatform(p, "display query test");
    EXPECT_TRUE(Info().empty());  // no device yet
    CNullRenderDevice device;
    GR_SetDevice(&device);
    EXPECT_EQ(Info(), (std::map<std::string, std::string>{
                          {"video_adapter_0_name", "Test Renderer"},
                          {"video_adapter_0_device_name", "Test Vendor"},
                          {"video_adapter_0_driver_version_high", "262150"},
                          {"video_adapter_0_driver_version_low", "4294901760"},
                          {"video_adapter_0_device_identifier", "{00000000-0000-0000-0000-000000000000}"},
                      }));
    EXPECT_EQ(Call("display_get_dpi_x", {}).val, 144);
    EXPECT_EQ(Call("display_get_dpi_y", {}).val, 120);
    p.adapterInfo = [](DisplayAdapterInfo*) { return false; };
    p.screenDpi = [](bool, double*) { return false; };
    GR_SetDisplayPlatform(p, "display query test");
    // The device is still set here, so the empty map comes from the adapter query returning false
    // and not from a missing device.
    EXPECT_TRUE(Info().empty());
    EXPECT_EQ(Call("display_get_dpi_x", {}).val, 96);
    EXPECT_EQ(Call("display_get_dpi_y", {}).val, 96);
}

}  // namespace
