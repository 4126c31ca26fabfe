// The error dialog of runtime error reports as an SDL message box: the
// report with the buttons Abort, Ignore (when the error allows going on),
// Copy (the report to the clipboard) and Clear (forgets the report).
#pragma once

#include <functional>
#include <string>

/// Shows the report until Abort or Ignore is chosen; true for Abort. Enter
/// presses Abort, Escape Ignore (Abort when there is no Ignore). Without a
/// display it answers Ignore.
bool ErrorDialogSDL_Run(const char* text, bool allowIgnore);

/// The dialog's loop with its box and clipboard given (tests): `choose`
/// shows the text and returns the button's index in the names it is given
/// ("Abort", "Ignore" when allowed, "Copy", "Clear"), -1 when none showed.
bool ErrorDialog_Loop(const char* text, bool allowIgnore,
                      const std::function<int(const std::string& text, const char* const* names, int count)>& choose,
                      const std::function<void(const std::string&)>& copy);
