// The text input, login, question and message dialogs as our own forms: the
// modal text input, and every asynchronous request as a modeless window
// whose answer reaches the request queue when the player gives it.
#pragma once

#include <memory>

#include "input/host/dialogs.h"
#include "platform/sdl2/dialog_form.h"

/// The form of a request of kind input, login, question or message.
std::unique_ptr<DialogForm> TextDialog_Form(const DialogRequest& request);
/// What a finished form answers.
DialogAnswer TextDialog_Answer(int32_t kind, const DialogForm& form);

/// Shows the request's form and waits for the answer (`shown` false when no
/// window can be made).
DialogAnswer TextDialogSDL_Show(const DialogRequest& request);
/// Opens the request's form without waiting; the answer goes to
/// InputQuery_Answer(id, ...). False when no window can be made.
bool TextDialogSDL_Open(const DialogRequest& request, int32_t id);
