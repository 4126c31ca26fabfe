// The OpenGL 3.3 core device: an SDL window's context (or a hidden one of
// its own when headless) drawing into a framebuffer object that stands for
// the back buffer; present blits it to the window.
#pragma once

class IRenderDevice;

/// Creates the device on an SDL window (SDL_Window*, or null for a hidden
/// window of the device's own) with a back buffer of width x height. Returns
/// null when no context can be made; `error` (optional) gets the reason.
IRenderDevice* GLDevice_Create(void* sdlWindow, int width, int height, const char** error = nullptr);
void GLDevice_Destroy(IRenderDevice* device);
/// Makes this device's context current (after another context was used).
void GLDevice_MakeCurrent(IRenderDevice* device);
/// Reads the image a present shows in the window as 0xAARRGGBB pixels,
/// rows top first; false without a window of the caller's.
bool GLDevice_ReadWindow(IRenderDevice* device, int width, int height, unsigned* out);
/// Installs the graphics start-up platform services: device creation on the
/// game window and desktop queries through SDL.
void GLDevice_InstallDisplayPlatform();
