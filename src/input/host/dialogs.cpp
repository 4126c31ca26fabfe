// Text, question, login and message dialogs, modal or queued with "Dialog" events.
#include "input/host/dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/ds/ds_engine.h"
#include "core/message_box.h"
#include "core/utf8.h"
#include "base/async_queue.h"

DialogHooks g_DialogHooks;

namespace {

// A game that asks with no way to answer gets its defaults; the player is
// told once why nothing appeared.
DialogAnswer Ask(const DialogRequest& r)
{
    MessageBox_LeaveFullscreen();
    DialogAnswer a = g_DialogHooks.show(r);
    static bool s_said = false;
    if (!a.shown && !s_said) {
        std::fprintf(stderr, "No dialog can be shown here (no display): the game gets each dialog's default answer.\n");
        s_said = true;
    }
    return a;
}

void Wipe(std::string* secret)
{
    if (!secret->empty())
        std::memset(secret->data(), 0, secret->size());
}

std::string Text(const char* t) { return t != nullptr ? t : ""; }

struct DIALOG_REQ_CONTEXT : HTTP_REQ_CONTEXT {
    explicit DIALOG_REQ_CONTEXT(DialogRequest r)
        : HTTP_REQ_CONTEXT(nullptr, 0, Complete, nullptr, nullptr, true), kind(r.kind), request(std::move(r))
    {
    }
    ~DIALOG_REQ_CONTEXT() override;

    static int32_t Complete(HTTP_REQ_CONTEXT* request, void*, int32_t* mapOut);

    DIALOG_REQ_CONTEXT* nextInQueue = nullptr;
    int32_t kind;
    DialogRequest request;
    DialogAnswer answer;
    bool showing = false;
};

// Newest first; the tail is the one shown.
DIALOG_REQ_CONTEXT* s_queue = nullptr;

void Unlink(DIALOG_REQ_CONTEXT* request)
{
    for (DIALOG_REQ_CONTEXT** at = &s_queue; *at != nullptr; at = &(*at)->nextInQueue)
        if (*at == request) {
            *at = request->nextInQueue;
            return;
        }
}

DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT()
{
    // A request freed by the pending list before its event leaves the queue.
    Unlink(this);
    // Passwords do not stay in memory after use.
    Wipe(&answer.password);
    Wipe(&request.password);
}

// Texts are cut to the dialog's buffer, NUL included, at a character start
// so that no half character reaches the dialog or the game.
std::string Fit(std::string text)
{
    if (text.size() > DIALOG_TEXT_BUFFER - 1)
        text.resize(UTF8_CharacterStart(text, DIALOG_TEXT_BUFFER - 1));
    return text;
}

// The text input's edit is read as at most this many UTF-16 units, cut at a
// character start.
constexpr size_t kEditUnits = 4097;

std::string EditText(const std::string& text) { return Fit(text.substr(0, UTF8_PrefixOfUnits(text, kEditUnits))); }

int32_t DIALOG_REQ_CONTEXT::Complete(HTTP_REQ_CONTEXT* base, void*, int32_t* mapOut)
{
    auto* r = static_cast<DIALOG_REQ_CONTEXT*>(base);
    const DialogAnswer& a = r->answer;
    int32_t map = DsMap_CreateWithEntries(0);
    DsMap_AddDoubleExt(map, "id", r->id);
    switch (r->kind) {
    case DIALOG_INPUT:
        DsMap_AddStringExt(map, "result", a.ok ? a.text.c_str() : "");
        DsMap_AddDoubleExt(map, "value", a.ok ? Dialog_TextValue(a.text) : 0.0);
        DsMap_AddDoubleExt(map, "status", a.ok ? 1 : 0);
        break;
    case DIALOG_QUESTION:
        DsMap_AddStringExt(map, "result", a.ok ? "1" : "");
        DsMap_AddDoubleExt(map, "value", a.ok ? 1 : 0);
        DsMap_AddDoubleExt(map, "status", a.ok ? 1 : 0);
        break;
    case DIALOG_MESSAGE:
        DsMap_AddDoubleExt(map, "status", 1);
        break;
    case DIALOG_LOGIN: {
        bool named = a.ok && !a.text.empty();
        DsMap_AddStringExt(map, "username", a.ok ? a.text.c_str() : "");
        DsMap_AddStringExt(map, "password", a.ok ? a.password.c_str() : "");
        DsMap_AddDoubleExt(map, "status", named ? static_cast<double>(a.text.size() + 1) : 0.0);
        break;
    }
    default:
        break;
    }
    *mapOut = map;
    Unlink(r);
    InputQuery_ShowNext();
    return ASYNC_EVENT_DIALOG;
}

DIALOG_REQ_CONTEXT* Oldest()
{
    DIALOG_REQ_CONTEXT* at = s_queue;
    while (at != nullptr && at->nextInQueue != nullptr)
        at = at->nextInQueue;
    return at;
}

// An answer as the request of `kind` keeps it: nothing from a dialog not
// shown, the text input's text as its edit is read, texts cut to the
// dialog's buffer.
DialogAnswer Settle(int32_t kind, DialogAnswer a)
{
    if (!a.shown)
        a = DialogAnswer{};
    a.text = kind == DIALOG_INPUT ? EditText(a.text) : Fit(a.text);
    a.password = Fit(a.password);
    return a;
}

DialogAnswer Show(const DialogRequest& r) { return Settle(r.kind, Ask(r)); }

int32_t Queue(DialogRequest r)
{
    auto* request = new DIALOG_REQ_CONTEXT(std::move(r));
    bool wasEmpty = s_queue == nullptr;
    request->nextInQueue = s_queue;
    s_queue = request;
    if (wasEmpty)
        InputQuery_ShowNext();
    return request->id;
}

}  // namespace

DialogModalHooks& Dialog_ModalHooks()
{
    static DialogModalHooks hooks;
    return hooks;
}

double Dialog_TextValue(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

bool Dialog_InputQuery(const char* caption, const char* prompt, const char* defaultText, std::string* out)
{
    DialogRequest r;
    r.kind = DIALOG_INPUT;
    r.caption = Text(caption);
    r.prompt = Text(prompt);
    r.text = Fit(Text(defaultText));
    DialogAnswer a = Ask(r);
    if (!a.shown) {
        *out = r.text;
        return true;
    }
    if (!a.ok)
        return false;
    *out = EditText(a.text);
    return true;
}

int32_t Dialog_Question(const char* caption, const char* prompt)
{
    DialogRequest r;
    r.kind = DIALOG_QUESTION;
    r.caption = Text(caption);
    r.prompt = Text(prompt);
    DialogAnswer a = Ask(r);
    return !a.shown || a.ok ? 1 : 0;
}

bool Dialog_FileName(bool save, const char* filter, const char* name, const char* folder, const char* title,
                     std::string* path)
{
    DialogRequest r;
    r.kind = save ? DIALOG_SAVE_FILE : DIALOG_OPEN_FILE;
    r.filter = Text(filter);
    r.text = Text(name).substr(0, 259);
    r.folder = Text(folder);
    r.caption = Text(title);
    DialogAnswer a = Show(r);
    if (!a.ok || a.text.empty())
        return false;
    *path = a.text;
    return true;
}

int32_t InputQuery_GetString(const char* caption, const char* prompt, const char* defaultText)
{
    DialogRequest r;
    r.kind = DIALOG_INPUT;
    r.caption = Text(caption);
    r.prompt = Text(prompt);
    r.text = Fit(Text(defaultText));
    return Queue(std::move(r));
}

int32_t InputQuery_ShowQuestion(const char* caption, const char* prompt)
{
    DialogRequest r;
    r.kind = DIALOG_QUESTION;
    r.caption = Text(caption);
    r.prompt = Text(prompt);
    return Queue(std::move(r));
}

int32_t InputQuery_ShowMessage(const char* caption, const char* message)
{
    DialogRequest r;
    r.kind = DIALOG_MESSAGE;
    r.caption = Text(caption);
    r.prompt = Text(message);
    return Queue(std::move(r));
}

int32_t InputQuery_GetLogin(const char* userDefault, const char* passwordDefault)
{
    DialogRequest r;
    r.kind = DIALOG_LOGIN;
    r.text = Fit(Text(userDefault));
    r.password = Fit(Text(passwordDefault));
    return Queue(std::move(r));
}

// A modeless dialog answers later (InputQuery_Answer); without one the
// provider answers at once. Either answer becomes the request's result and
// its event fires in the next asynchronous phase. A dialog that cannot be
// shown completes as cancelled so that later requests do not wait for ever.
void InputQuery_ShowNext()
{
    DIALOG_REQ_CONTEXT* r = Oldest();
    if (r == nullptr || r->showing)
        return;
    r->showing = true;
    MessageBox_LeaveFullscreen();
    bool opened = g_DialogHooks.openModeless(r->request, r->id);
    Wipe(&r->request.password);
    if (!opened) {
        r->answer = Show(r->request);
        r->status = ASYNC_DONE;
    }
}

void InputQuery_Answer(int32_t id, const DialogAnswer& answer)
{
    for (DIALOG_REQ_CONTEXT* at = s_queue; at != nullptr; at = at->nextInQueue)
        if (at->id == id && at->showing && at->status != ASYNC_DONE) {
            at->answer = Settle(at->kind, answer);
            at->status = ASYNC_DONE;
            return;
        }
}

int32_t InputQuery_QueueLength()
{
    int32_t n = 0;
    for (DIALOG_REQ_CONTEXT* at = s_queue; at != nullptr; at = at->nextInQueue)
        ++n;
    return n;
}

void InputQuery_Reset() { s_queue = nullptr; }
