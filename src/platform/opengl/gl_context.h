// Where a GL device's context lives: on an SDL window (or a hidden one of its
// own), or off screen through EGL with no window and no display at all.
#pragma once

#include <memory>
#include <string>

class IGLContext {
public:
    virtual ~IGLContext() = default;
    virtual void MakeCurrent() = 0;
    /// True when presenting shows the back buffer in a window of the game's.
    virtual bool HasWindow() const = 0;
    /// Size in pixels of the window's drawable; 0 x 0 without a window.
    virtual void DrawableSize(int* width, int* height) const = 0;
    virtual void Swap() = 0;
    virtual void SetSwapInterval(int interval) = 0;
};

/// An OpenGL 3.3 core context on `sdlWindow` (SDL_Window*), or on a hidden
/// window of its own when null. Null with `error` set when none can be made.
std::unique_ptr<IGLContext> GLContext_CreateSDL(void* sdlWindow, std::string* error);
/// Settings every run wants of the GL libraries, made before they are
/// loaded; call while no other thread runs (it sets the environment).
/// Mesa's software rasteriser draws on the calling thread, with no worker
/// threads: its workers, one per core unless told otherwise, signal each
/// finished pass's fence while the drawing thread may already have found
/// that pass done and freed the fence (it looks without the fence's lock),
/// and a worker the scheduler puts aside right there writes into freed
/// memory. A busy machine hits that window minutes into a run, headless
/// or in a window. Without workers a pass also costs no thread wake-ups.
/// Other drivers ignore the setting; a count the user set is kept.
void GLContext_PrepareDriver();
/// An OpenGL 3.3 core context with no window, made current: EGL's surfaceless
/// platform, else its device platform, else the default display. Null with
/// `error` set when no EGL display gives one.
std::unique_ptr<IGLContext> GLContext_CreateOffscreen(std::string* error);
