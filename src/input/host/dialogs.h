// Dialogs that ask the player for a line of text, a yes or no, a login, or
// show a message: modal forms that block the frame, and asynchronous forms
// queued one at a time whose answers arrive as "Dialog" events (63) with
// their async_load map. A provider shows the dialogs; without one (or when
// it cannot show one) the modal forms count as answered with their default
// and the asynchronous forms as cancelled, which standard error says once.
#pragma once

#include <cstdint>
#include <string>

/// Dialog kinds.
constexpr int32_t DIALOG_INPUT = 0;
constexpr int32_t DIALOG_QUESTION = 1;
constexpr int32_t DIALOG_MESSAGE = 2;
constexpr int32_t DIALOG_LOGIN = 3;
constexpr int32_t DIALOG_OPEN_FILE = 4;
constexpr int32_t DIALOG_SAVE_FILE = 5;
/// The async event sub-type of dialogs.
/// Texts are held in buffers of this size (UTF-8, NUL included).
constexpr size_t DIALOG_TEXT_BUFFER = 8194;

/// What the player answered: `ok` false for Cancel / No.
struct DialogAnswer {
    bool shown = false;   ///< false: the dialog could not be shown
    bool ok = false;
    std::string text;     ///< input: the typed text; login: the user name
    std::string password;  ///< login only
};

/// One dialog to show. Input: caption, prompt, text (the default). Question
/// and message: caption, prompt. Login: text (user-name default), password
/// (its default). File dialogs: filter ("Text|*.txt|..."), text (the
/// initial name), folder and caption (the title; either may be empty).
struct DialogRequest {
    int32_t kind = DIALOG_MESSAGE;
    std::string caption, prompt, text, password, filter, folder;
};

/// The desktop's dialogs, installed by the platform back end. The null row
/// (no desktop) shows none: each answers as a dialog that could not be shown.
struct DialogHooks {
    static constexpr const char* kName = "dialogs";
    /// Shows one dialog and waits for its answer (file dialogs answer the
    /// chosen path as `text`).
    DialogAnswer (*show)(const DialogRequest& request) = [](const DialogRequest&) { return DialogAnswer{}; };
    /// Opens a modeless dialog for the asynchronous request `id` and returns
    /// at once; its answer comes later through InputQuery_Answer. False when
    /// it cannot be opened (the request is then shown through `show`).
    bool (*openModeless)(const DialogRequest& request, int32_t id) = [](const DialogRequest&, int32_t) {
        return false;
    };
};
extern DialogHooks g_DialogHooks;

/// Called before and after each modal dialog of the game (the debugger
/// keeps its link served while the frame is blocked); null when unset.
struct DialogModalHooks {
    static constexpr const char* kName = "modal dialogs";
    void (*begin)() = [] {};
    void (*end)() = [] {};
};
DialogModalHooks& Dialog_ModalHooks();

/// The modal text input: true with the typed text in `out`; false when
/// cancelled (out unchanged). A dialog that cannot be shown answers with the
/// default text.
bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out);
/// The modal question: 1 Yes, 0 No (Yes when it cannot be shown).
int32_t Dialog_Question(const char* caption, const char* prompt);
/// The file-open or file-save dialog: true with the chosen path.
bool Dialog_FileName(bool save, const char* filter, const char* name, const char* folder, const char* title,
                     std::string* path);

/// Asynchronous requests; each returns the request id.
int32_t InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText);
int32_t InputQuery_ShowQuestion(const char* caption, const char* prompt);
int32_t InputQuery_ShowMessage(const char* caption, const char* message);
int32_t InputQuery_GetLogin(const char* userDefault, const char* passwordDefault);

/// Shows the oldest queued request when none is showing (called after a
/// request is queued and after one completes).
void InputQuery_ShowNext();
/// The answer of the modeless dialog of request `id`: its event fires in the
/// next asynchronous phase. An id no longer queued (the game restarted) is
/// ignored.
void InputQuery_Answer(int32_t id, const DialogAnswer& answer);
/// Number of requests waiting or showing.
int32_t InputQuery_QueueLength();
/// Drops the queue (the pending list owns and frees the requests).
void InputQuery_Reset();

/// A text read as a number the way the input dialog's value is: leading
/// digits ("12abc" is 12), 0 when it does not start like a number.
double Dialog_TextValue(const std::string& text);
