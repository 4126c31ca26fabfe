// The desktop clipboard through SDL (needs SDL's video subsystem, which the
// window starts).
#pragma once

#include <string>

bool ClipboardSDL_HasText();
/// False when there is no text or the clipboard cannot be read.
bool ClipboardSDL_GetText(std::string* text);
/// Places the text; an empty text empties the clipboard.
void ClipboardSDL_SetText(const char* text);
