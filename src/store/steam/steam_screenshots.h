// Screenshots of a started store layer: the library reports the screenshot
// key to the game, which polls for the request and hands in an image file it
// has written itself.
#pragma once

#include <cstdint>

void Steam_Screenshots_Init();
void Steam_Screenshots_Shutdown();

/// 1 when a request is pending (the request is taken), else 0.
double Steam_Screenshots_TakeRequest();
/// Adds a save-area or game-folder image to the library: its handle, or -1
/// when the file is in neither place.
double Steam_Screenshots_Send(const char* name, int32_t width, int32_t height);
