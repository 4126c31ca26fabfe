// Dialogs through a scripted provider: the modal forms, the queue that shows
// one asynchronous dialog at a time, the "Dialog" event maps of every kind,
// and what happens without a desktop.
#include "core/hook_table.h"
#include "input/host/dialogs.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/ds/ds_map.h"
#include "core/ds/ds_registry.h"
#include "base/async_queue.h"

namespace {

// Answers still to be given, front first. A test assigns the whole list before making its
// requests.
std::deque<DialogAnswer> g_answers;
// Requests the scripted provider received, in the order they were shown, from modal and queued
// dialogs alike.
std::vector<DialogRequest> g_shown;
// One entry per dispatched event, with the values as text and the event's sub-type under "#event".
std::vector<std::map<std::string, std::string>> g_events;

// Answers at once, in the same call that shows the dialog. With the script used up it returns a
// default DialogAnswer, the same value the "not_shown" case uses.
DialogAnswer Scripted(const DialogRequest& request)
{
    g_shown.push_back(request);
    if (g_answers.empty())
        return DialogAnswer{};
    DialogAnswer a = g_answers.front();
    g_answers.pop_front();
    return a;
}

// Sets shown even for a cancelled dialog, which keeps "the player refused" apart from "nothing was
// displayed".
DialogAnswer Answer(bool ok, const std::string& text = "", const std::string& password = "")
{
    DialogAnswer a;
    a.shown = true;
    a.ok = ok;
    a.text = text;
    a.password = password;
    return a;
}

// Numbers go through %g, so 12.0 becomes "12" and compares equal to std::to_string of an integer.
// That holds for ids of up to six digits; 1000000 would print as 1e+06.
std::string ValueText(const RValue& v)
{
    if (v.kind == VALUE_STRING)
        return RValue_GetString(&v) != nullptr ? RValue_GetString(&v) : "";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v.val);
    return buffer;
}

// Runs as the dispatch hook, while g_AsyncLoad names the event's map, and copies the entries out
// so that a test can check them after the event is over. Keys the map lacks are left out.
void Record(int32_t subType)
{
    std::map<std::string, std::string> entries;
    entries["#event"] = std::to_string(subType);
    if (CDS_Map* m = DsMap_Get(g_AsyncLoad))
        for (const char* key : {"id", "result", "value", "status", "username", "password"}) {
            RValue k = RValue_String(key);
            if (DsMapEntry* e = m->Find(&k))
                entries[key] = ValueText(e->value);
            // The key string is made anew for each lookup, so it is released whether or not the
            // entry was found.
            RValue_Clear(&k);
        }
    g_events.push_back(entries);
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_answers.clear();
        g_shown.clear();
        g_events.clear();
        Hooks_Set(g_AsyncHooks, &AsyncHooks::dispatch, Record, "world", "asynchronous events: dispatch");
        Hooks_Set(g_DialogHooks, &DialogHooks::show, Scripted, "platform back end");
    }
    // Drops pending events and queued requests before the hooks go, so nothing left by one test is
    // dispatched or shown in the next. The dialog hooks are reset as a whole because a test may
    // also have set openModeless.
    void TearDown() override
    {
        Async_FreeAll();
        InputQuery_Reset();
        Hooks_ResetField(g_AsyncHooks, &AsyncHooks::dispatch);
        Hooks_Reset(g_DialogHooks);
    }
};

TEST_F(Dialogs, TwoMessagesShowOneAtATimeAndFireInOrder)
{
    g_answers = {Answer(true), Answer(true)};
    int32_t first = InputQuery_ShowMessage("Game", "one");
    int32_t second = InputQuery_ShowMessage("Game", "two");
    // The first message is shown by the request itself, before any queue step; the second has to
    // wait until the first is finished.
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0].prompt, "one");
    HandleAsyncQueue();
    HandleAsyncQueue();
    ASSERT_EQ(g_shown.size(), 2u);
    EXPECT_EQ(g_shown[1].prompt, "two");
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0]["id"], std::to_string(first));
    EXPECT_EQ(g_events[1]["id"], std::to_string(second));
    EXPECT_EQ(g_events[0]["#event"], "63");
    EXPECT_EQ(g_events[0]["status"], "1");
    EXPECT_EQ(InputQuery_QueueLength(), 0);
}

// One dialog kind with its scripted answer. The expect map lists only the entries to compare, so
// other keys in the event are not checked.
struct MapCase {
    const char* name;
    int32_t kind;
    DialogAnswer answer;
    std::map<std::string, std::string> expect;
};

TEST_F(Dialogs, EventMapsOfEveryKind)
{
    // The value is the number at the start of the text, so "12abc" gives 12. Cancelling discards
    // what was typed. An accepted login reports status 3 rather than 1, and one without a user
    // name reports 0 although OK was pressed.
    const MapCase cases[] = {
        {"input_ok", DIALOG_INPUT, Answer(true, "12abc"), {{"result", "12abc"}, {"value", "12"}, {"status", "1"}}},
        {"input_cancel", DIALOG_INPUT, Answer(false, "typed"), {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"question_yes", DIALOG_QUESTION, Answer(true), {{"result", "1"}, {"value", "1"}, {"status", "1"}}},
        {"question_no", DIALOG_QUESTION, Answer(false), {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"message", DIALOG_MESSAGE, Answer(true), {{"status", "1"}}},
        {"login", DIALOG_LOGIN, Answer(true, "ab", "c"), {{"username", "ab"}, {"password", "c"}, {"status", "3"}}},
        {"login_cancel", DIALOG_LOGIN, Answer(false, "ab", "c"), {{"username", ""}, {"password", ""}, {"status", "0"}}},
        {"login_no_name", DIALOG_LOGIN, Answer(true, "", "c"), {{"username", ""}, {"status", "0"}}},
        {"not_shown", DIALOG_INPUT, DialogAnswer{}, {{"result", ""}, {"status", "0"}}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_events.clear();
        g_answers = {c.answer};
        // Any kind other than the three named here falls through to the login. The scripted answer
        // is taken during this call, but the event fires only in the queue step below.
        int32_t id = c.kind == DIALOG_INPUT      ? InputQuery_GetString("Game", "prompt", "30")
                     : c.kind == DIALOG_QUESTION ? InputQuery_ShowQuestion("Game", "prompt")
                     : c.kind == DIALOG_MESSAGE  ? InputQuery_ShowMessage("Game", "prompt")
                                                 : InputQuery_GetLogin("user", "secret");
        HandleAsyncQueue();
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0]["id"], std::to_string(id));
        for (const auto& [key, value] : c.expect)
            EXPECT_EQ(g_events[0][key], value) << key;
    }
}

TEST_F(Dialogs, ModalFormsAndTheirDefaults)
{
    std::string out = "unchanged";
    g_answers = {Answer(true, "typed")};
    EXPECT_TRUE(Dialog_InputQuery("Game", "prompt", "30", &out));
    EXPECT_EQ(out, "typed");
    // The default text travels in the request, so the provider can fill the edit with it.
    EXPECT_EQ(g_shown.back().text, "30");
    g_answers = {Answer(false)};
    out = "unchanged";
    // A cancelled input returns false and leaves the caller's string as it was.
    EXPECT_FALSE(Dialog_InputQuery("Game", "prompt", "30", &out));
    EXPECT_EQ(out, "unchanged");
    g_answers = {Answer(false)};
    EXPECT_EQ(Dialog_Question("Game", "sure?"), 0);

    // Without a desktop: the input answers its default, the question Yes.
    Hooks_ResetField(g_DialogHooks, &DialogHooks::show);
    EXPECT_TRUE(Dialog_InputQuery("Game", "prompt", "30", &out));
    EXPECT_EQ(out, "30");
    EXPECT_EQ(Dialog_Question("Game", "sure?"), 1);
    std::string path;
    EXPECT_FALSE(Dialog_FileName(false, "Text|*.txt", "a.txt", "", "", &path));
}

// The text input's edit is read as at most 4,097 UTF-16 units at a
// character start, then cut to the buffer; the login keeps the whole buffer.
TEST_F(Dialogs, LongTextsAreCutToTheEditAndTheBuffer)
{
    // 4,097 euro signs are 4,097 UTF-16 units but 12,291 bytes, so the unit limit lets them all
    // through and only the byte buffer cuts them: 2,731 x 3 = 8,193.
    std::string euros;
    for (int i = 0; i < 4097; ++i)
        euros += "\xE2\x82\xAC";
    // In the second case the last character needs two UTF-16 units, 4,096 + 2 = 4,098, one over
    // the limit, so it is dropped whole and 4,096 bytes remain.
    const struct {
        std::string typed;
        size_t bytes;
    } cases[] = {
        {std::string(20000, 'x'), 4097},
        {std::string(4096, 'x') + "\xF0\x9F\x98\x80", 4096},  // no half pair
        {euros, 8193},  // 2,731 whole characters fill the buffer
    };
    for (const auto& c : cases) {
        g_answers = {Answer(true, c.typed)};
        std::string out;
        ASSERT_TRUE(Dialog_InputQuery("Game", "prompt", "", &out));
        EXPECT_EQ(out.size(), c.bytes);
    }
    g_answers = {Answer(true, std::string(20000, 'x'))};
    InputQuery_GetString("Game", "prompt", "");
    // The string request took its answer when it was made, so replacing the script here does not
    // affect it. The login is still queued and reads the new answer when its turn comes.
    g_answers = {Answer(true, std::string(20000, 'u'), "p")};
    InputQuery_GetLogin("", "");
    HandleAsyncQueue();
    HandleAsyncQueue();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0]["result"].size(), 4097u);
    EXPECT_EQ(g_events[1]["username"].size(), DIALOG_TEXT_BUFFER - 1);
}

// Modeless dialogs answer later: the game runs frames meanwhile, the next
// request waits its turn, and an answer for a request no longer queued is
// dropped. (The twin through real windows: dialogs_xvfb_test.cpp.)
std::vector<std::pair<int32_t, DialogRequest>> g_opened;

// Follows two requests through the queue: only the dialog on show can be answered, and its event
// must fire before the next one opens.
TEST_F(Dialogs, ModelessDialogsAnswerLaterInTurn)
{
    g_opened.clear();
    // With both hooks set, the modeless one is used for queued dialogs. The lambda captures
    // nothing and records into a global; returning true tells the queue that the dialog opened and
    // its answer will follow.
    Hooks_Set(g_DialogHooks, &DialogHooks::openModeless,
              [](const DialogRequest& r, int32_t id) {
                  g_opened.emplace_back(id, r);
                  return true;
              },
              "platform back end");
    int32_t login = InputQuery_GetLogin("ann", "pw");
    int32_t text = InputQuery_GetString("Game", "Score?", "");
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0].first, login);
    EXPECT_EQ(g_opened[0].second.text, "ann");
    // Queue steps without an answer neither fire an event nor open the waiting dialog.
    HandleAsyncQueue();
    HandleAsyncQueue();
    EXPECT_TRUE(g_events.empty());
    InputQuery_Answer(text, Answer(true, "early"));  // not showing yet: ignored
    InputQuery_Answer(login, Answer(true, "ab", "c"));
    // A single step both fires the login's event and opens the text input.
    HandleAsyncQueue();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0]["username"], "ab");
    EXPECT_EQ(g_events[0]["status"], "3");
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[1].first, text);
    HandleAsyncQueue();
    EXPECT_EQ(g_events.size(), 1u);
    InputQuery_Answer(text, Answer(true, "12abc"));
    // The first answer stands: the event below carries "12abc", not "twice".
    InputQuery_Answer(text, Answer(true, "twice"));
    HandleAsyncQueue();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1]["result"], "12abc");
    EXPECT_EQ(g_events[1]["value"], "12");
    // An id that was never queued is passed over; the test only needs this call to return.
    InputQuery_Answer(999, Answer(true, "nobody"));
}

}  // namespace
