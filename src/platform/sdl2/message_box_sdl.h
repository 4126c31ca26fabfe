// SDL2 implementation of the core message-box hook.
#pragma once

/// Installs the SDL box as ShowMessageBox's hook (the desktop back end).
void MessageBoxSDL_Install();
/// Shows a modal box with an OK button; returns 1 for OK, 0 when none showed.
int MessageBoxSDL_Show(const char* text, const char* caption);
