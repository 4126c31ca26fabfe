// Graphics start-up services of a run without a window: the device draws off
// screen, and a virtual window takes the size, position and cursor changes
// a game makes, so reads answer as a real window's would. The virtual screen
// is as large as the window the game asked for at start.
#include <cstdio>
#include <string>

#include "graphics/deferred_render_device.h"
#include "graphics/display.h"
#include "graphics/display_modes.h"
#include "platform/opengl/gl_device.h"

namespace {

struct VirtualWindow {
    int width = 640, height = 480;
    int screenWidth = 640, screenHeight = 480;
    int x = 0, y = 0;
    int cursorX = 0, cursorY = 0;
};
VirtualWindow s_window;
bool s_contextMade = false;

IRenderDevice* MakeOffscreen(int width, int height, std::string* error)
{
    const char* why = nullptr;
    IRenderDevice* device = GLDevice_CreateOffscreen(width, height, &why);
    if (device == nullptr && why != nullptr)
        *error = why;
    return device;
}

// The adapter is known once the context exists; without one the run goes on
// drawing nothing.
void Made(IRenderDevice* device, const std::string& error)
{
    if (device == nullptr) {
        GLDevice_SayNoContext(error.c_str());
        return;
    }
    s_contextMade = true;
    DisplayState& d = GR_Display();
    Render_CheckManualClear(GLDevice_AdapterDescription(), d.manualClears, d.adapterDetectionOff);
}

// The GL context is made at the device's first real use (a game that never
// draws never makes one).
IRenderDevice* Create(void*, int width, int height, uint32_t)
{
    DeferredDeviceMaker maker;
    maker.make = MakeOffscreen;
    maker.release = GLDevice_Destroy;
    maker.made = Made;
    maker.programs = true;
    return DeferredDevice_Create(width, height, maker);
}

void ClientSize(int* w, int* h)
{
    *w = s_window.width;
    *h = s_window.height;
}

void SetClientSize(int w, int h, bool centre)
{
    if (w < 1 || h < 1)
        return;
    s_window.width = w;
    s_window.height = h;
    if (centre)
        s_window.x = s_window.y = 0;
}

}  // namespace

void GLDevice_InstallOffscreenDisplayPlatform(int width, int height)
{
    s_window = VirtualWindow();
    s_contextMade = false;
    s_window.width = width > 0 ? width : 1;
    s_window.height = height > 0 ? height : 1;
    s_window.screenWidth = s_window.width;
    s_window.screenHeight = s_window.height;
    DisplayPlatform p;
    p.createDevice = Create;
    p.releaseDevice = [](IRenderDevice* device) {
        s_contextMade = false;
        DeferredDevice_Destroy(device);
    };
    p.screenWidth = [] { return s_window.screenWidth; };
    p.screenHeight = [] { return s_window.screenHeight; };
    p.colourDepth = [] { return 32; };
    p.frequency = [] { return 60; };
    p.setMode = [](int, int, int, int, bool) { return false; };
    p.getClientSize = ClientSize;
    p.setClientSize = SetClientSize;
    p.getCursor = [](int* x, int* y) {
        *x = s_window.cursorX;
        *y = s_window.cursorY;
    };
    p.setCursor = [](int x, int y) {
        s_window.cursorX = x;
        s_window.cursorY = y;
    };
    p.getPosition = [](int* x, int* y) {
        *x = s_window.x;
        *y = s_window.y;
    };
    p.setPosition = [](int x, int y) {
        s_window.x = x;
        s_window.y = y;
    };
    // The adapter description stays unknown (the device reads it when made,
    // above); the adapter is listed only once a context exists.
    p.adapterInfo = [](DisplayAdapterInfo* info) { return s_contextMade && GLDevice_AdapterInfo(info); };
    GR_SetDisplayPlatform(p, "window");
}

void GLDevice_SayNoContext(const char* why)
{
    static bool s_told = false;
    if (!s_told)
        std::fprintf(stderr, "No OpenGL context could be made (%s): this run draws nothing.\n", why);
    s_told = true;
}
