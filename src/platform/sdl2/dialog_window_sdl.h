// Dialog forms in windows of their own over SDL: modal ones run their own
// event loop until answered (events of the game's window still reach its
// input handlers); modeless ones stay open while the game runs and are
// answered from the game's event pump.
#pragma once

#include <functional>
#include <memory>

#include "platform/sdl2/dialog_form.h"
#include "platform/sdl2/dialog_view.h"

/// Whether dialog windows can be shown: a display that shows windows and the
/// dialog font (the engine log says why not).
bool DialogWindowSDL_Available();
/// Runs the view until it is answered; false when no window could be made.
/// The window fits the display's usable area and takes the keyboard.
bool DialogWindowSDL_RunModal(IDialogView& view);
/// Opens the form in a modeless window; `done` is called once when it is
/// answered (from the event pump), after the window is closed.
bool DialogWindowSDL_Open(std::unique_ptr<DialogForm> form, std::function<void(DialogForm&)> done);
/// Offers an SDL event to the open modeless dialogs: true when it was theirs.
bool DialogWindowSDL_HandleEvent(const void* sdlEvent);
/// Whether a modeless dialog is open.
bool DialogWindowSDL_AnyOpen();
