// Shared set-up of the OpenGL benchmarks: the device on an offscreen
// window with graphics started, a shader program from two sources, and
// the wait for a frame's drawing.
#pragma once

#include <cstdlib>

#include "graphics/display.h"
#include "graphics/render_device.h"
#include "platform/opengl/gl_api.h"
#include "platform/opengl/gl_context.h"
#include "platform/opengl/gl_device.h"

/// The device of the benchmark program (made on first call); null when no
/// OpenGL context can be had.
inline IRenderDevice* Bench_Device(int width, int height)
{
    static IRenderDevice* device = nullptr;
    if (device != nullptr)
        return device;
    if (std::getenv("SDL_VIDEODRIVER") == nullptr)
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The driver as the game sets it up (one rasteriser thread), so the
    // figures are the game's own.
    GLContext_PrepareDriver();
    device = GLDevice_Create(nullptr, width, height);
    if (device == nullptr)
        return nullptr;
    GR_SetDevice(device);
    GR_Display().clientWidth = width;
    GR_Display().clientHeight = height;
    if (!GR_D3D_Init(nullptr, width, height, 0))
        device = nullptr;
    return device;
}

inline GLuint Bench_Program(const char* vertexSource, const char* fragmentSource)
{
    GLuint p = glCreateProgram();
    for (int k = 0; k < 2; ++k) {
        GLuint s = glCreateShader(k == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
        glShaderSource(s, 1, k == 0 ? &vertexSource : &fragmentSource, nullptr);
        glCompileShader(s);
        glAttachShader(p, s);
        glDeleteShader(s);
    }
    glLinkProgram(p);
    return p;
}

/// Reads one pixel, which waits for the frame's drawing to finish.
inline void Bench_Sync(IRenderDevice* device)
{
    uint32_t pixel;
    device->ReadPixels(0, 0, 1, 1, &pixel);
}
