// The desktop's open-file dialog, where the desktop offers one (zenity or
// kdialog on PATH, with a display).
#pragma once

#include <string>

enum class FileDialogResult { Unavailable, Cancelled, Chosen };

/// Asks the user for a game package. The helper program gets a fixed
/// argument vector; nothing of it comes from outside input.
FileDialogResult Entry_OpenFileDialog(std::string* path);
