// Desktop queries and mode changes, full-screen mode choice for a requested
// size, the manual-clear decision and the vector antialiasing settings.
#pragma once

#include <cstdint>
#include <vector>

struct DisplayModeEntry {
    int16_t width, height;
    uint8_t bits, refresh;
    int16_t modeNumber;
    int32_t adapter;
};

int Display_GetWidth();
int Display_GetHeight();
int Display_GetColourDepth();
int Display_GetFrequency();
bool Display_SetMode(int width, int height, int frequency, int bits);
bool Display_TestMode(int width, int height, int frequency, int bits);
int Display_GetCursorX();
int Display_GetCursorY();
void Display_SetCursorPos(int x, int y);

/// The mode a requested size maps to: the tightest mode at least that big,
/// else the one of nearest area (ties to 32-bit, then nearest 60 Hz).
DisplayModeEntry Render_ChooseDisplayMode(const std::vector<DisplayModeEntry>& modes, int width, int height);
/// Manual clears and the batching quirk for adapters that need them;
/// `forced` is the command-line switch, `vanilla` turns detection off.
bool Render_CheckManualClear(const char* description, bool forced, bool vanilla);

bool Display_GetVectorAA();
void Display_SetVectorAA(bool on);
float Display_GetVectorAALevel();
void Display_SetVectorAALevel(double level);
