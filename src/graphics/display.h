// Graphics start-up, the frame cycle (begin, end, present), device resets
// and clears.
#pragma once

#include <cstdint>

#include "graphics/display_state.h"

/// Header flags of the game: bit 0 full screen, 1 vsync, 2 software
/// vertex processing, 3 interpolation, 4 keep aspect, 0x4000 borderless.
bool GR_D3D_Init(void* window, int width, int height, uint32_t flags);
bool GR_BeginFrame();
bool GR_EndFrame(bool present);
bool GR_ResetDevice();
void GR_Window_ApplyResize();
void GR_Shutdown();
void GR_State_Restore();
void GR_SetScreenSize(int width, int height);
void GR_GetScreenSize(int* width, int* height);
/// The main loop's per-frame resize countdown step (10 frames, then reset).
void GR_RunResizeCountdown();

void Render_Clear(uint32_t colourABGR, float depth, uint32_t stencil, int flags);
bool Render_ResetDevice();
void Render_ApplyWindowSize();
void Render_SetMultisample(int type);
void Render_SetVsync(bool on);
/// Leaves full screen before a modal window opens.
void Display_LeaveFullscreen();
