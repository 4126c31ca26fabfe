// The desktop's dialogs as SDL message boxes (questions and messages only).
#include "run/dialog_provider.h"

#include "platform/posix/file_chooser_posix.h"
#include "platform/sdl2/file_list_dialog_sdl.h"
#include "platform/sdl2/message_box_sdl.h"
#include "platform/sdl2/text_dialogs_sdl.h"

namespace {

// Each dialog request is routed by its kind: questions and messages become SDL message boxes,
// input and login go to the text dialogs, and file requests try the file chooser first. Whichever
// one runs, the caller gets a DialogAnswer back from DesktopDialogs_Show.
DialogAnswer MessageBoxAnswer(const DialogRequest& request)
{
    static const char* const kQuestion[] = {"Yes", "No"};
    static const char* const kMessage[] = {"OK"};
    bool question = request.kind == DIALOG_QUESTION;
    int pressed = MessageBoxSDL_Choose(request.prompt.c_str(), request.caption.c_str(), question ? kQuestion : kMessage,
                                       question ? 2 : 1);
    DialogAnswer answer;
    // Button 0 is "Yes" or "OK". Pressing "No" gives 1, so shown is true and ok false; a negative
    // result leaves both false.
    answer.shown = pressed >= 0;
    answer.ok = pressed == 0;
    return answer;
}

DialogAnswer FileAnswer(const DialogRequest& request)
{
    FileChooserRequest chooser;
    chooser.save = request.kind == DIALOG_SAVE_FILE;
    chooser.filter = request.filter;
    chooser.name = request.text;
    chooser.folder = request.folder;
    chooser.title = request.caption;
    std::string path;
    FileDialogResult result = FileChooser_Run(chooser, &path);
    // Only an unavailable chooser falls back to the SDL list. A cancelled one counts as shown with
    // ok false, so no second dialog appears.
    if (result == FileDialogResult::Unavailable)
        return FileListDialogSDL_Show(request);
    DialogAnswer answer;
    answer.shown = true;
    answer.ok = result == FileDialogResult::Chosen;
    answer.text = path;
    return answer;
}

}  // namespace

DialogAnswer DesktopDialogs_Show(const DialogRequest& request)
{
    switch (request.kind) {
    case DIALOG_QUESTION:
    case DIALOG_MESSAGE: return MessageBoxAnswer(request);
    case DIALOG_INPUT:
    case DIALOG_LOGIN: return TextDialogSDL_Show(request);
    case DIALOG_OPEN_FILE:
    case DIALOG_SAVE_FILE: return FileAnswer(request);
    // An unknown kind opens nothing and gets a default answer.
    default: return DialogAnswer{};
    }
}

bool DesktopDialogs_Open(const DialogRequest& request, int32_t id) { return TextDialogSDL_Open(request, id); }
