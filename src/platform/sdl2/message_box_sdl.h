// SDL2 implementation of the core message-box hook, and the boxes with
// buttons of our choosing (questions).
#pragma once

/// Installs the SDL box as ShowMessageBox's hook and as the memory
/// manager's "Out of Memory!" box (the desktop back end).
void MessageBoxSDL_Install();
/// Shows a modal box with an OK button; returns 1 for OK, 0 when none showed.
int MessageBoxSDL_Show(const char* text, const char* caption);
/// A modal box with the given buttons (the first is the default, the last
/// answers Escape); returns the index of the button pressed, or -1 when no
/// box can be shown.
int MessageBoxSDL_Choose(const char* text, const char* caption, const char* const* buttons, int count);
