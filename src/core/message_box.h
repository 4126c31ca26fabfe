// The modal message box of fatal start-up problems and the message-showing
// built-ins. Core only holds the hook; the platform layer draws the box.
#pragma once

/// Result of a box closed with its OK button.
constexpr int MESSAGE_BOX_OK = 1;

/// Shows a modal, top-most box with an OK button; returns the button pressed.
typedef int (*TMessageBoxHook)(const char* text, const char* caption);
/// Leaves exclusive full-screen mode so that a box can be seen.
typedef void (*TLeaveFullscreenHook)();

/// Installs the box (null: none). Without a box the text goes to standard
/// error instead.
void MessageBox_SetHook(TMessageBoxHook hook);
void MessageBox_SetLeaveFullscreenHook(TLeaveFullscreenHook hook);
/// Leaves exclusive full-screen mode through the installed hook (before a
/// box or dialog is shown, so that it can be seen); nothing without one.
void MessageBox_LeaveFullscreen();
/// The caption of every box: the game's display name (copied).
void MessageBox_SetCaption(const char* caption);
const char* MessageBox_GetCaption();

/// Shows `text` in a modal box captioned with the game's display name and
/// returns the box's result (OK when no box can be shown).
int ShowMessageBox(const char* text);
