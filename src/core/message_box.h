// The modal message box of fatal start-up problems and the message-showing
// built-ins. Core only holds the hook; the platform layer draws the box.
#pragma once

/// Result of a box closed with its OK button.
constexpr int MESSAGE_BOX_OK = 1;

/// The null row's box: the text goes to standard error; answers OK.
int MessageBox_ToStandardError(const char* text, const char* caption);

/// The box and the full-screen exit, which the platform back end installs.
struct MessageBoxHooks {
    static constexpr const char* kName = "message box";
    /// Shows a modal, top-most box with an OK button; returns the button
    /// pressed. Full screen is left first only for a box that is not the
    /// null row's (standard error needs no screen).
    int (*show)(const char* text, const char* caption) = MessageBox_ToStandardError;
    /// Leaves exclusive full-screen mode so that a box can be seen; the null
    /// row (no full screen to leave) does nothing.
    void (*leaveFullscreen)() = [] {};
};
extern MessageBoxHooks g_MessageBoxHooks;

/// Leaves exclusive full-screen mode through the installed hook (before a
/// box or dialog is shown, so that it can be seen); nothing without one.
void MessageBox_LeaveFullscreen();
/// The caption of every box: the game's display name (copied).
void MessageBox_SetCaption(const char* caption);
const char* MessageBox_GetCaption();

/// Shows `text` in a modal box captioned with the game's display name and
/// returns the box's result (OK when no box can be shown).
int ShowMessageBox(const char* text);
