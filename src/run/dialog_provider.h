// The desktop's dialogs: questions and messages as SDL message boxes; text
// input and login as our own SDL windows (modal, or modeless for the
// asynchronous requests); file dialogs through the desktop's chooser
// program, else our own SDL file list.
#pragma once

#include "input/host/dialogs.h"

DialogAnswer DesktopDialogs_Show(const DialogRequest& request);
bool DesktopDialogs_Open(const DialogRequest& request, int32_t id);
