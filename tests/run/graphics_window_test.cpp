// The main window as start-up and the main loop drive it: window events reach
// the display state through the message pump, the resize countdown runs in
// the tick's frame, and closing the window ends the run with the device
// released before the window goes.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "core/clock.h"
#include "graphics/display.h"
#include "graphics/render_device.h"
#include "platform/sdl2/window_sdl.h"
#include "base/command_line.h"
#include "base/game_header.h"
#include "base/game_options.h"
#include "run/window.h"
#include "run/modules.h"
#include "run/main_loop.h"
#include "run/startup.h"
#include "script/startup_registry.h"
#include "world/room_state.h"

namespace {

class GraphicsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Modules_Install();
        savedHeadless = CommandLine_Options().headless;
        CommandLine_Options().headless = false;
        GameHeader& h = Game_Header();
        h.windowWidth = 64;
        h.windowHeight = 48;
        h.infoFlags = 0x40;
        h.displayName = "Kinet window";
        GR_Display() = DisplayState();
        Startup_RunStep(StartupStep::Window_Create);
        if (Window_GetHandle() == nullptr)
            GTEST_SKIP() << "no window on this video driver";
        if (!Startup_RunStep(StartupStep::Startup_InitGraphics))
            GTEST_SKIP() << "no OpenGL context on this video driver";
        Run_Globals().running = true;
        // Window events left by an earlier test's window are not this one's.
        SDL_PumpEvents();
        SDL_FlushEvent(SDL_WINDOWEVENT);
    }
    void TearDown() override
    {
        Startup_RunStep(StartupStep::GR_Texture_FreeAll);
        Startup_RunStep(StartupStep::GR_Shutdown);
        Startup_RunStep(StartupStep::Window_Destroy);
        CommandLine_Options().headless = savedHeadless;
        Run_Globals().running = false;
        GameHeader_Reset();
    }
    static void Push(uint8_t event, int data1 = 0, int data2 = 0)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        e.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Window_GetHandle()));
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }
    static void ExpectBackBuffer(int width, int height)
    {
        int w = 0, h = 0;
        Render_Device().GetBackBufferSize(&w, &h);
        EXPECT_EQ(w, width);
        EXPECT_EQ(h, height);
    }
    static void Frame()
    {
        Run_TickHooks().beginFrame();
        Run_TickHooks().endFrame(true);
    }
    bool savedHeadless = false;
};

TEST_F(GraphicsWindow, OpensWithTheHeaderSizeAndTitle)
{
    int w = 0, h = 0;
    Window_GetClientSize(&w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_STREQ(SDL_GetWindowTitle(static_cast<SDL_Window*>(Window_GetHandle())), "Kinet window");
    ASSERT_FALSE(Render_IsNullDevice());
    ExpectBackBuffer(64, 48);
}

TEST_F(GraphicsWindow, UserResizeRebuildsTheBackBufferAfterTenFrames)
{
    Push(SDL_WINDOWEVENT_SIZE_CHANGED, 80, 60);
    PumpMessages();
    EXPECT_EQ(GR_Display().pendingWidth, 80);
    EXPECT_EQ(GR_Display().pendingHeight, 60);
    EXPECT_EQ(GR_Display().resizeCountdown, 10);
    for (int i = 0; i < 9; ++i)
        Frame();
    ExpectBackBuffer(64, 48);  // not before the countdown runs out
    Frame();
    EXPECT_EQ(GR_Display().resizeCountdown, 0);
    ExpectBackBuffer(80, 60);
}

TEST_F(GraphicsWindow, SizeTheBackBufferAlreadyHasIsNoResize)
{
    Push(SDL_WINDOWEVENT_SIZE_CHANGED, 64, 48);
    PumpMessages();
    EXPECT_EQ(GR_Display().resizeCountdown, 0);
}

// Alt+Enter switches full screen through the same countdown as a resize, and
// back; the game option can refuse it.
TEST_F(GraphicsWindow, AltEnterGoesFullScreenAndBack)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_RETURN;
    key.key.keysym.sym = SDLK_RETURN;
    key.key.keysym.mod = KMOD_LALT;
    // options read by an earlier test in the same process must not refuse it
    Game_Options().altEnterFullScreen = true;
    for (bool full : {true, false}) {
        ASSERT_TRUE(Window_HandleEvent(&key));
        EXPECT_EQ(GR_Display().fullscreen, full);
        for (int i = 0; i < 10; ++i)
            Frame();
        EXPECT_EQ(Window_IsFullscreen(), full);
        if (!full)
            ExpectBackBuffer(64, 48);
    }
    Game_Options().altEnterFullScreen = false;
    ASSERT_TRUE(Window_HandleEvent(&key));
    Game_Options().altEnterFullScreen = true;
    EXPECT_FALSE(GR_Display().fullscreen);
    EXPECT_EQ(GR_Display().resizeCountdown, 0);
}

// Alt+F4 does not close a game's window; in a sub-game it ends the game.
TEST_F(GraphicsWindow, AltF4EndsOnlyASubGame)
{
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_F4;
    key.key.keysym.sym = SDLK_F4;
    key.key.keysym.mod = KMOD_LALT;
    for (bool subGame : {false, true}) {
        Run_Globals().subGame = subGame;
        g_PendingRoomCode = PENDING_NONE;
        EXPECT_TRUE(Window_HandleEvent(&key));
        EXPECT_EQ(g_PendingRoomCode, subGame ? PENDING_END_GAME : PENDING_NONE) << subGame;
        EXPECT_NE(Window_GetHandle(), nullptr);
    }
    Run_Globals().subGame = false;
    g_PendingRoomCode = PENDING_NONE;
}

TEST_F(GraphicsWindow, FocusFollowsTheWindow)
{
    Push(SDL_WINDOWEVENT_FOCUS_LOST);
    PumpMessages();
    EXPECT_FALSE(GR_Display().windowActive);
    Push(SDL_WINDOWEVENT_FOCUS_GAINED);
    PumpMessages();
    EXPECT_TRUE(GR_Display().windowActive);
}

TEST_F(GraphicsWindow, ClosingEndsTheRunAndReleasesTheDeviceFirst)
{
    Frame();
    Push(SDL_WINDOWEVENT_CLOSE);
    PumpMessages();
    EXPECT_FALSE(Run_Globals().running);
    EXPECT_EQ(Window_GetHandle(), nullptr);
    EXPECT_TRUE(Render_IsNullDevice());
    // The frame hooks and the shutdown steps that follow find nothing to use.
    Frame();
    EXPECT_TRUE(Startup_RunStep(StartupStep::GR_Texture_FreeAll));
    EXPECT_TRUE(Startup_RunStep(StartupStep::GR_Shutdown));
    EXPECT_TRUE(Startup_RunStep(StartupStep::Window_Destroy));
}

}  // namespace
