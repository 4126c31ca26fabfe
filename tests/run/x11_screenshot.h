// The X screen of a test's Xvfb as pixels, read through libX11 loaded at run
// time (the tests do not link it).
#pragma once

#include <dlfcn.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <string>
#include <vector>

// Grabs the whole root window of an X display into a flat array of pixels, row by row, which a
// test then reads by coordinate. The capture looks up the five libX11 functions it calls by name,
// connects to the display, copies the image and releases everything again before it returns, so
// the result needs no open connection. A missing library or symbol, a display that does not open
// or an image that cannot be fetched gives false.
struct Screenshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// The root window of `display` through libX11 (not linked: looked up here).
inline bool TakeScreenshot(const std::string& display, Screenshot* shot)
{
    void* x11 = dlopen("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return false;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(x11, "XCloseDisplay"));
    auto getImage = reinterpret_cast<XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)>(
        dlsym(x11, "XGetImage"));
    auto getPixel = reinterpret_cast<unsigned long (*)(XImage*, int, int)>(dlsym(x11, "XGetPixel"));
    auto destroy = reinterpret_cast<int (*)(XImage*)>(dlsym(x11, "XDestroyImage"));
    bool ok = false;
    if (open != nullptr && close != nullptr && getImage != nullptr && getPixel != nullptr && destroy != nullptr) {
        if (Display* d = open(display.c_str())) {
            // The screen accessors used here are Xlib.h macros that read the Display structure, so
            // they need no symbol lookup.
            Screen* s = DefaultScreenOfDisplay(d);
            // The size is stored before the image is fetched: if the fetch then fails, the call
            // returns false with a new width and height but the old pixels.
            shot->width = WidthOfScreen(s);
            shot->height = HeightOfScreen(s);
            XImage* image = getImage(d, RootWindowOfScreen(s), 0, 0, shot->width, shot->height, AllPlanes, ZPixmap);
            if (image != nullptr) {
                shot->pixels.resize(static_cast<size_t>(shot->width) * shot->height);
                for (int y = 0; y < shot->height; ++y)
                    for (int x = 0; x < shot->width; ++x)
                        shot->pixels[static_cast<size_t>(y) * shot->width + x] = static_cast<uint32_t>(getPixel(image, x, y));
                // The image is separate memory owned by the caller, so closing the display would
                // not free it.
                destroy(image);
                ok = true;
            }
            close(d);
        }
    }
    dlclose(x11);
    return ok;
}
