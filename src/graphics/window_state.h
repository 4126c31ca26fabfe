// The window as the window built-ins see it: caption, cursor, the colour
// around the drawn image, size limits, full screen, position and size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void GR_Window_SetCaption(const char* text);
const std::string& GR_Window_GetCaption();
/// Stores a cursor constant (0 .. -22 also select the system cursor).
void GR_Window_SetCursor(int c);
int GR_Window_GetCursor();
/// The cursor of a new window: the arrow (0) when the header gives the window
/// a cursor and the options show it, else none (-1).
void GR_Window_InitCursor(uint32_t infoFlags);
/// The game's start cursor: the arrow (0) when the options show it, else none (-1).
void GR_Window_ApplyCursor();
void GR_Window_SetColour(int c);
int GR_Window_GetColour();
/// The window colour as a clear colour (opaque 0xAABBGGRR).
uint32_t GR_Window_GetClearColour();
void GR_Window_SetMinWidth(int v);
void GR_Window_SetMaxWidth(int v);
void GR_Window_SetMinHeight(int v);
void GR_Window_SetMaxHeight(int v);
void GR_Window_SetFullscreen(bool on);
bool GR_Window_GetFullscreen();
void GR_Window_SetPosition(int x, int y);
void GR_Window_SetSize(int w, int h);
void GR_Window_SetRectangle(int x, int y, int w, int h);
void GR_Window_Center();
int GR_Window_GetX();
int GR_Window_GetY();
int GR_Window_GetClientWidth();
int GR_Window_GetClientHeight();
int GR_Window_GetWindowedWidth();
int GR_Window_GetWindowedHeight();
/// Per monitor 8 reals: the rectangle clipped to the monitor's work area,
/// then the work area; one monitor (the display) here.
std::vector<double> GR_Window_GetVisibleRects(double x1, double y1, double x2, double y2);
void GR_Window_SetMousePosition(int x, int y);
/// Start-of-run state (caption kept by the window's creator).
void GR_Window_ResetState();
