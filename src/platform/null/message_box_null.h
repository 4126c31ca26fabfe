// The message box of a run without a desktop: the text goes to standard
// error, so no message is lost.
#pragma once

/// Writes `text` and a line end to standard error; returns MESSAGE_BOX_OK.
int MessageBoxNull_Show(const char* text, const char* caption);
/// Installs it as ShowMessageBox's hook (a run started with "-headless").
void MessageBoxNull_Install();
