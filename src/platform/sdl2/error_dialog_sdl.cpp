/*
 * Runs the error report form in a modal window and reduces its answer to a bool; a null text is
 * shown as an empty report.
 */
#include "platform/sdl2/error_dialog_sdl.h"

#include "core/message_box.h"
#include "platform/sdl2/dialog_window_sdl.h"
#include "platform/sdl2/error_dialog_form.h"

bool ErrorDialogSDL_Run(const char* text, bool allowIgnore)
{
    MessageBox_LeaveFullscreen();
    ErrorDialogForm form(text != nullptr ? text : "", allowIgnore);
    // A fatal error stays fatal whatever this answers.
    if (!DialogWindowSDL_RunModal(form))
        return false;
    return form.Answer() == ErrorDialogForm::Result::Abort;
}
