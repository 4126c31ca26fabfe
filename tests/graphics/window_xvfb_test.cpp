// The game window on a real X server: Xvfb is started on a free display
// when it is installed (else the test is skipped). The window opens and
// shows a drawn frame (saved as a screenshot), resizes through the resize
// countdown, goes full screen and back, and closes cleanly.
#include <SDL2/SDL.h>
#include "core/hook_table.h"
#include "test_dirs.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/batch.h"
#include "graphics/display.h"
#include "graphics/draw_state.h"
#include "graphics/render_device.h"
#include "platform/opengl/gl_device.h"
#include "platform/sdl2/window_sdl.h"
#include "graphics/xvfb_server.h"

namespace {

int s_resizedWidth = 0, s_resizedHeight = 0;

void SavePpm(const std::string& path, const std::vector<unsigned>& pixels, int w, int h)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (unsigned p : pixels) {
        unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
}

TEST(WindowOnXvfb, OpensDrawsResizesGoesFullScreenAndCloses)
{
    Xvfb server;
    if (!server.Start())
        GTEST_SKIP() << "Xvfb is not available";
    std::string display = std::string(":") + std::to_string(server.display);
    const char* oldDriver = std::getenv("SDL_VIDEODRIVER");
    std::string savedDriver = oldDriver != nullptr ? oldDriver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();

    WindowHooks hooks;
    hooks.resized = [](int w, int h) { s_resizedWidth = w; s_resizedHeight = h; };
    Hooks_Install(Window_Hooks(), hooks, "window");
    ASSERT_TRUE(Window_Create(320, 240, 0x40, "kinet window test"));
    int w = 0, h = 0;
    Window_GetClientSize(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    GLDevice_InstallDisplayPlatform();
    GR_Display() = DisplayState();
    ASSERT_TRUE(GR_D3D_Init(Window_GetHandle(), 320, 240, 0));
    ASSERT_FALSE(Render_IsNullDevice());
    IRenderDevice* device = &Render_Device();

    // The first present shows the window; the shot is taken once it is mapped.
    for (int frame = 0; frame < 3; ++frame) {
        GR_BeginFrame();
        GR_Clear(0xFF0000FFu);  // red
        GR_SetColour(0x00FF00);
        GR_Draw_Rectangle(100, 50, 199, 149, false);
        GR_EndFrame(true);
        Window_PumpEvents();
        SDL_Delay(50);
    }
    std::vector<unsigned> shot(320 * 240);
    ASSERT_TRUE(GLDevice_ReadWindow(device, 320, 240, shot.data()));
    SavePpm(TestBinaryDir() + "/window_screenshot.ppm", shot, 320, 240);
    EXPECT_EQ(shot[10 * 320 + 10] & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(shot[100 * 320 + 150] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(shot[50 * 320 + 100] & 0xFFFFFFu, 0x00FF00u);
    EXPECT_EQ(shot[150 * 320 + 200] & 0xFFFFFFu, 0xFF0000u);

    // A size change takes effect on the window at once and on the back
    // buffer when the countdown reaches its last frame.
    DisplayState& d = GR_Display();
    d.pendingWidth = 400;
    d.pendingHeight = 300;
    d.resizeCountdown = 10;
    for (int i = 0; i < 10; ++i) {
        GR_RunResizeCountdown();
        Window_PumpEvents();
    }
    Window_GetClientSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    device->GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    d.fullscreen = true;
    ASSERT_TRUE(GR_ResetDevice());
    Window_PumpEvents();
    EXPECT_TRUE(Window_IsFullscreen());
    device->GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    d.fullscreen = false;
    ASSERT_TRUE(GR_ResetDevice());
    Window_PumpEvents();
    EXPECT_FALSE(Window_IsFullscreen());
    device->GetBackBufferSize(&w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);

    GR_BeginFrame();
    GR_Clear(0xFFFF0000u);
    EXPECT_TRUE(GR_EndFrame(true));

    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Window_GetHandle()));
    GR_Shutdown();
    EXPECT_FALSE(Window_HandleEvent(&close));
    EXPECT_EQ(Window_GetHandle(), nullptr);

    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (oldDriver != nullptr)
        setenv("SDL_VIDEODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    GR_SetDisplayPlatform(DisplayPlatform(), "window");
}

}  // namespace
