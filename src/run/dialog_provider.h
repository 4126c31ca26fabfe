// The desktop's dialogs: questions and messages as SDL message boxes. SDL
// has no text field, so text input, login and file dialogs cannot be shown
// there (their callers answer as for a dialog that cannot be created).
#pragma once

#include "input/host/dialogs.h"

DialogAnswer DesktopDialogs_Show(const DialogRequest& request);
