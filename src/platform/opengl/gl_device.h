// The OpenGL 3.3 core device: an SDL window's context (or a hidden window of
// its own), or an off-screen EGL context with no window, drawing into a
// framebuffer object that stands for the back buffer; present blits it to
// the window when there is one.
#pragma once

#include <cstdint>

class IRenderDevice;
struct DisplayAdapterInfo;

/// Creates the device on an SDL window (SDL_Window*, or null for a hidden
/// window of the device's own) with a back buffer of width x height. Returns
/// null when no context can be made; `error` (optional) gets the reason.
IRenderDevice* GLDevice_Create(void* sdlWindow, int width, int height, const char** error = nullptr);
/// Creates the device on an off-screen context (no window, no display
/// server) with a back buffer of width x height; null when none can be made.
IRenderDevice* GLDevice_CreateOffscreen(int width, int height, const char** error = nullptr);
void GLDevice_Destroy(IRenderDevice* device);
/// Makes this device's context current (after another context was used).
void GLDevice_MakeCurrent(IRenderDevice* device);
/// Reads the image a present shows in the window as 0xAARRGGBB pixels,
/// rows top first; false without a window of the caller's.
bool GLDevice_ReadWindow(IRenderDevice* device, int width, int height, unsigned* out);
/// Installs the graphics start-up platform services: device creation on the
/// game window and desktop queries through SDL.
void GLDevice_InstallDisplayPlatform();
/// Installs the services of a run without a window: an off-screen device
/// and a virtual window and screen of width x height that size changes move.
void GLDevice_InstallOffscreenDisplayPlatform(int width, int height);
/// The current context's renderer name ("" without one).
const char* GLDevice_AdapterDescription();
/// The current context's renderer, vendor and driver version; false when
/// the context names no renderer.
bool GLDevice_AdapterInfo(DisplayAdapterInfo* info);
/// The driver version of a version text ("4.6.0 NVIDIA 535.54.03", "OpenGL
/// ES 3.2 ..."): major << 16 | minor and release << 16; zeros when none.
void GLDevice_ParseVersion(const char* text, uint32_t* high, uint32_t* low);
/// Says on standard error, once per process, that no GL context could be
/// made for `why` and the run draws nothing.
void GLDevice_SayNoContext(const char* why);
/// Why the last device creation failed ("" after a success).
const char* GLDevice_LastError();
