// Graphics start-up services of a run without a window: the device draws off
// screen, and a virtual window takes the size, position and cursor changes
// a game makes, so reads answer as a real window's would. The virtual screen
// is as large as the window the game asked for at start.
#include "graphics/display.h"
#include "platform/opengl/gl_device.h"

namespace {

struct VirtualWindow {
    int width = 640, height = 480;
    int screenWidth = 640, screenHeight = 480;
    int x = 0, y = 0;
    int cursorX = 0, cursorY = 0;
};
VirtualWindow s_window;

IRenderDevice* Create(void*, int width, int height, uint32_t)
{
    return GLDevice_CreateOffscreen(width, height);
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
    s_window.width = width > 0 ? width : 1;
    s_window.height = height > 0 ? height : 1;
    s_window.screenWidth = s_window.width;
    s_window.screenHeight = s_window.height;
    DisplayPlatform p;
    p.createDevice = Create;
    p.releaseDevice = [](IRenderDevice* d) { GLDevice_Destroy(d); };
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
    p.adapterDescription = GLDevice_AdapterDescription;
    p.adapterInfo = GLDevice_AdapterInfo;
    GR_SetDisplayPlatform(p);
}
