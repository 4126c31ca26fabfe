// Graphics start-up services over SDL: the device on the game window and
// the desktop queries, mode changes and cursor of the display built-ins.
#include "platform/sdl2/sdl_api.h"

#include "graphics/display.h"
#include "platform/opengl/gl_device.h"
#include "platform/sdl2/window_sdl.h"

namespace {

SDL_Window* s_window = nullptr;

IRenderDevice* Create(void* window, int width, int height, uint32_t)
{
    s_window = static_cast<SDL_Window*>(window);
    return GLDevice_Create(window, width, height);
}

bool DesktopMode(SDL_DisplayMode* mode)
{
    return Sdl_WasInit(SDL_INIT_VIDEO) && Sdl_Api().GetDesktopDisplayMode(0, mode) == 0;
}

int ScreenWidth()
{
    SDL_DisplayMode m;
    return DesktopMode(&m) ? m.w : 640;
}

int ScreenHeight()
{
    SDL_DisplayMode m;
    return DesktopMode(&m) ? m.h : 480;
}

int ColourDepth()
{
    SDL_DisplayMode m;
    if (!DesktopMode(&m))
        return -1;
    int bits = SDL_BITSPERPIXEL(m.format);
    return bits == 24 ? 32 : bits;  // 24-bit colour in a 32-bit pixel
}

// A rate the display does not report (0 from the platform) cannot be read.
int Frequency()
{
    SDL_DisplayMode m;
    return DesktopMode(&m) && m.refresh_rate > 0 ? m.refresh_rate : -1;
}

// The desktop mode itself is not changed: only a full-screen window takes a
// display mode, so a change is accepted when such a mode exists.
bool SetMode(int width, int height, int frequency, int bits, bool test)
{
    SDL_DisplayMode want{}, got{};
    if (!DesktopMode(&want))
        return false;
    if (width > 0) want.w = width;
    if (height > 0) want.h = height;
    if (frequency > 0) want.refresh_rate = frequency;
    (void)bits;
    if (Sdl_Api().GetClosestDisplayMode(0, &want, &got) == nullptr)
        return false;
    if (!test && s_window != nullptr)
        Sdl_Api().SetWindowDisplayMode(s_window, &got);
    return got.w == want.w && got.h == want.h;
}

void ClientSize(int* w, int* h)
{
    if (s_window != nullptr)
        Window_GetClientSize(w, h);
}

void GetCursor(int* x, int* y)
{
    Sdl_Api().GetGlobalMouseState(x, y);
}

void SetCursor(int x, int y)
{
    Sdl_Api().WarpMouseGlobal(x, y);
}

void MessageBox(const char* text)
{
    Sdl_Api().ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "", text, nullptr);
}

// The screen that shows the game window, as SDL reports it.
bool ScreenDpi(bool vertical, double* dpi)
{
    if (s_window == nullptr || !Sdl_WasInit(SDL_INIT_VIDEO))
        return false;
    int display = Sdl_Api().GetWindowDisplayIndex(s_window);
    float horizontal = 0, upright = 0;
    if (display < 0 || Sdl_Api().GetDisplayDPI(display, nullptr, &horizontal, &upright) != 0)
        return false;
    float value = vertical ? upright : horizontal;
    if (!(value > 0))
        return false;
    *dpi = value;
    return true;
}

}  // namespace

void GLDevice_InstallDisplayPlatform()
{
    DisplayPlatform p;
    p.createDevice = Create;
    p.releaseDevice = [](IRenderDevice* d) { GLDevice_Destroy(d); };
    p.screenWidth = ScreenWidth;
    p.screenHeight = ScreenHeight;
    p.colourDepth = ColourDepth;
    p.frequency = Frequency;
    p.setMode = SetMode;
    p.getClientSize = ClientSize;
    p.setClientSize = Window_SetClientSize;
    p.setFullscreen = Window_SetFullscreen;
    p.showWindow = Window_Show;
    p.getCursor = GetCursor;
    p.setCursor = SetCursor;
    p.messageBox = MessageBox;
    p.adapterDescription = GLDevice_AdapterDescription;
    p.adapterInfo = GLDevice_AdapterInfo;
    p.screenDpi = ScreenDpi;
    p.setCaption = Window_SetCaption;
    p.setSizeLimits = Window_SetSizeLimits;
    p.getPosition = Window_GetPosition;
    p.setPosition = Window_SetPosition;
    p.setCursorShape = Window_SetCursorShape;
    GR_SetDisplayPlatform(p, "window");
}
