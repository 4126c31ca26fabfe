// The error dialog of runtime error reports in a dialog window of our own
// (see ErrorDialogForm): it fits the screen and takes the keyboard when it
// opens.
#pragma once

/// Shows the report until Abort or Ignore is chosen; true for Abort. Enter
/// presses Abort, Escape Ignore (Abort when there is no Ignore). Without a
/// display it answers Ignore.
bool ErrorDialogSDL_Run(const char* text, bool allowIgnore);
