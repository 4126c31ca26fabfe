// The desktop's open-file dialog for choosing a game package, where the
// desktop offers one (zenity or kdialog on PATH, with a display).
#pragma once

#include <string>

#include "platform/posix/file_chooser_posix.h"

/// Asks the user for a game package. The helper program gets a fixed
/// argument vector; nothing of it comes from outside input.
FileDialogResult Entry_OpenFileDialog(std::string* path);
