// The store layer's screenshot requests and hand-over of the game's image files.
#include "store/steam/steam_screenshots.h"

#include "core/console.h"
#include "core/file_sandbox.h"
#include "store/steam/steam_callbacks.h"
#include "store/steam/steam_layer.h"

namespace {

// Turns the library's screenshot request into a flag that the game polls, and adds image files
// from the game to the user's screenshot library. Init creates the receiver before it hooks
// screenshots, so a request finds it in place; OnRequested sets the flag and
// Steam_Screenshots_TakeRequest clears it.
constexpr int32_t kScreenshotRequestedId = 2302;

class ScreenshotCallbacks {
public:
    ScreenshotCallbacks() : m_requested(this, &ScreenshotCallbacks::OnRequested, kScreenshotRequestedId) {}
    // A flag, not a count: two requests before the next poll are taken as one.
    bool requested = false;

private:
    void OnRequested(void*) { requested = true; }
    CCallback<ScreenshotCallbacks, sizeof(ScreenshotRequested_t)> m_requested;
};

ScreenshotCallbacks* s_screenshots = nullptr;

}  // namespace

void Steam_Screenshots_Init()
{
    s_screenshots = new ScreenshotCallbacks();
    Steam_Api().SteamAPI_ISteamScreenshots_HookScreenshots(Steam_Context().screenshots, true);
}

void Steam_Screenshots_Shutdown()
{
    delete s_screenshots;
    s_screenshots = nullptr;
}

double Steam_Screenshots_TakeRequest()
{
    // The receiver is null before Init and after Shutdown; a poll then reports no request.
    if (s_screenshots == nullptr || !s_screenshots->requested)
        return 0;
    s_screenshots->requested = false;
    return 1;
}

double Steam_Screenshots_Send(const char* name, int32_t width, int32_t height)
{
    bool found = false;
    std::string path = LoadSave_ResolveExisting(name, &found);
    if (!found || path.empty()) {
        DebugConsole->Output("steam_send_screenshot: failed to find file %s\n", name);
        return -1;
    }
    return Steam_Api().SteamAPI_ISteamScreenshots_AddScreenshotToLibrary(Steam_Context().screenshots, path.c_str(), nullptr, width,
                                                                         height);
}
