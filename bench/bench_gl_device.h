// The OpenGL device the drawing benchmarks run on: one off-screen context
// per program, set up for graphics the way start-up does.
#pragma once

#include <cstdlib>

#include "graphics/display.h"
#include "graphics/render_device.h"
#include "platform/opengl/gl_device.h"

/// The device of a width x height back buffer, made on first call; null
/// when no OpenGL context can be had.
inline IRenderDevice* BenchGL_Device(int width, int height)
{
    static IRenderDevice* device = nullptr;
    if (device != nullptr)
        return device;
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    IRenderDevice* made = GLDevice_Create(nullptr, width, height);
    if (made == nullptr)
        return nullptr;
    GR_SetDevice(made);
    GR_Display().clientWidth = width;
    GR_Display().clientHeight = height;
    if (!GR_D3D_Init(nullptr, width, height, 0))
        return nullptr;
    device = made;
    return device;
}

/// Waits until the frame's drawing is done.
inline void BenchGL_Sync(IRenderDevice* device)
{
    uint32_t pixel;
    device->ReadPixels(0, 0, 1, 1, &pixel);
}
