/*
 * Turns a dialog request into a form and a finished form into an answer, for a modal and a
 * modeless window alike. Both ways build the form with TextDialog_Form and read it with
 * TextDialog_Answer before wiping its secrets; they differ in whether the answer is returned or
 * sent to InputQuery_Answer under the request's id.
 */
#include "platform/sdl2/text_dialogs_sdl.h"

#include "platform/sdl2/dialog_window_sdl.h"

std::unique_ptr<DialogForm> TextDialog_Form(const DialogRequest& r)
{
    auto form = std::make_unique<DialogForm>();
    form->title = r.caption;
    form->prompt = r.prompt;
    switch (r.kind) {
    case DIALOG_INPUT:
        form->AddField("", r.text, false);
        break;
    case DIALOG_LOGIN:
        form->title = "Login";
        form->prompt.clear();
        form->AddField("Username", r.text, false);
        form->AddField("Password", r.password, true);
        break;
    case DIALOG_QUESTION:
        form->buttons = {"Yes", "No"};
        break;
    default:
        form->buttons = {"OK"};
        break;
    }
    return form;
}

DialogAnswer TextDialog_Answer(int32_t kind, const DialogForm& form)
{
    DialogAnswer a;
    a.shown = true;
    // A message has only OK: however it is closed, it was seen.
    a.ok = form.state == DialogForm::State::Accepted || kind == DIALOG_MESSAGE;
    // Typed text is handed over only on acceptance; a question has no fields and answers through
    // ok alone.
    if (a.ok && !form.fields.empty())
        a.text = form.fields[0].edit.Text();
    if (a.ok && kind == DIALOG_LOGIN && form.fields.size() > 1)
        a.password = form.fields[1].edit.Text();
    return a;
}

DialogAnswer TextDialogSDL_Show(const DialogRequest& request)
{
    std::unique_ptr<DialogForm> form = TextDialog_Form(request);
    if (!DialogWindowSDL_RunModal(*form))
        return DialogAnswer{};
    DialogAnswer a = TextDialog_Answer(request.kind, *form);
    form->WipeSecrets();
    return a;
}

bool TextDialogSDL_Open(const DialogRequest& request, int32_t id)
{
    // The request is only a reference and may be gone when the player answers, so the callback
    // holds its own copies of id and kind.
    int32_t kind = request.kind;
    return DialogWindowSDL_Open(TextDialog_Form(request), [id, kind](DialogForm& form) {
        InputQuery_Answer(id, TextDialog_Answer(kind, form));
        form.WipeSecrets();
    });
}
