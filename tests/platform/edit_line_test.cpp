// The dialogs' edit line: key sequences from a default text give the text,
// caret and selection a desktop edit field would.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl2/edit_line.h"

namespace {

// Runs steps on a line whose default is selected, as a dialog opens it:
// "type:T" and "paste:T" insert T, "cut" and "copy" keep the selection in
// `clip`, "S-" before a move holds Shift.
std::string RunSteps(CEditLine& line, const std::vector<std::string>& steps)
{
    // Only cut and copy set this, so it stays empty in a sequence without them, and a later one
    // replaces what an earlier one took.
    std::string clip;
    for (const std::string& step : steps) {
        // Searching backwards from position 0 can only match at the start, which makes this a
        // prefix test.
        bool shift = step.rfind("S-", 0) == 0;
        std::string name = shift ? step.substr(2) : step;
        if (name.rfind("type:", 0) == 0 || name.rfind("paste:", 0) == 0)
            line.Insert(name.substr(name.find(':') + 1));
        else if (name == "left")
            line.Move(EditMove::Left, shift);
        else if (name == "right")
            line.Move(EditMove::Right, shift);
        else if (name == "home")
            line.Move(EditMove::Home, shift);
        else if (name == "end")
            line.Move(EditMove::End, shift);
        else if (name == "bs")
            line.Backspace();
        else if (name == "del")
            line.Delete();
        else if (name == "all")
            line.SelectAll();
        else if (name == "cut")
            clip = line.Cut();
        else if (name == "copy")
            clip = line.Selection();
        else
            ADD_FAILURE() << "unknown step " << step;
    }
    return clip;
}

TEST(EditLine, KeySequences)
{
    struct Case {
        const char* name;
        const char* start;
        std::vector<std::string> steps;
        const char* text;
        // Both are byte offsets, not character counts: the end of "aé" is 3. They are equal when
        // nothing is selected; otherwise the anchor is where the selection began and the caret is
        // its moving end.
        size_t caret, anchor;
        const char* clip;
    } cases[] = {
        {"typing replaces the selected default", "kinet", {"type:Ada"}, "Ada", 3, 3, ""},
        {"End keeps the default, typing appends", "kinet", {"end", "type:Ada"}, "kinetAda", 8, 8, ""},
        {"Left collapses to the selection's start", "kinet", {"left", "type:X"}, "Xkinet", 1, 1, ""},
        {"Right collapses to its end", "kinet", {"right", "type:X"}, "kinetX", 6, 6, ""},
        {"Backspace removes the selection", "kinet", {"bs"}, "", 0, 0, ""},
        {"Delete removes the selection", "kinet", {"del", "type:a"}, "a", 1, 1, ""},
        {"Shift+Home from the end selects all", "kinet", {"end", "S-home", "type:Bo"}, "Bo", 2, 2, ""},
        {"Shift+Left twice selects the last two", "kinet", {"end", "S-left", "S-left"}, "kinet", 3, 5, ""},
        {"Shift+Right extends from the caret", "kinet", {"home", "S-right", "S-right", "type:Z"}, "Znet", 1, 1, ""},
        {"Shift+End from the middle", "kinet", {"home", "right", "S-end", "bs"}, "k", 1, 1, ""},
        {"Ctrl+A after a move selects all again", "kinet", {"end", "all", "type:q"}, "q", 1, 1, ""},
        {"cut takes the selection out", "kinet", {"end", "S-left", "S-left", "cut"}, "kin", 3, 3, "et"},
        {"copy leaves the text", "kinet", {"home", "S-right", "S-right", "copy"}, "kinet", 2, 0, "ki"},
        {"cut without a selection gives nothing", "kinet", {"end", "cut"}, "kinet", 5, 5, ""},
        {"paste replaces the selection", "kinet", {"paste:Ada"}, "Ada", 3, 3, ""},
        {"paste at the caret", "kinet", {"home", "paste:Ada"}, "Adakinet", 3, 3, ""},
        {"paste keeps the first line only", "", {"paste:one\r\ntwo"}, "one", 3, 3, ""},
        {"moves step over whole characters", "a\xC3\xA9", {"end", "S-left", "copy"}, "a\xC3\xA9", 1, 3, "\xC3\xA9"},
        {"Backspace removes a whole character", "\xE2\x82\xAC", {"end", "bs"}, "", 0, 0, ""},
        {"Left at the start stays", "ab", {"home", "left", "S-left"}, "ab", 0, 0, ""},
        {"an empty default types as usual", "", {"type:x", "type:y"}, "xy", 2, 2, ""},
    };
    for (const Case& c : cases) {
        CEditLine line(c.start);
        // Dialogs open with the default selected, so each sequence starts there. That is why
        // typing at once replaces "kinet", while End first makes it append.
        line.SelectAll();
        std::string clip = RunSteps(line, c.steps);
        EXPECT_EQ(line.Text(), c.text) << c.name;
        EXPECT_EQ(line.Caret(), c.caret) << c.name;
        // Checking the anchor apart from the caret shows which way a selection was made:
        // Shift+Left twice from the end gives caret 3 and anchor 5, while Shift+Right twice from
        // the start gives caret 2 and anchor 0.
        EXPECT_EQ(line.Anchor(), c.anchor) << c.name;
        EXPECT_EQ(clip, c.clip) << c.name;
    }
}

TEST(EditLine, LimitCutsInsertionsAtACharacterStart)
{
    // The limit counts bytes: "abc" takes three of the five, and one é the other two.
    CEditLine line("abc", 5);
    line.Move(EditMove::End, false);
    line.Insert("\xC3\xA9\xC3\xA9");  // one é fits, the next would pass 5 bytes
    EXPECT_EQ(line.Text(), "abc\xC3\xA9");
    // The line is full now, so even a single byte is dropped without changing the text.
    line.Insert("x");
    EXPECT_EQ(line.Text(), "abc\xC3\xA9");
    // Replacing a selection frees its room first.
    line.SelectAll();
    // All five bytes are selected. If the limit were checked before they were removed, nothing of
    // "12345" would fit.
    line.Insert("12345");
    EXPECT_EQ(line.Text(), "12345");
}

TEST(EditLine, MoveToSnapsToACharacterStart)
{
    CEditLine line("\xC3\xA9z");
    // Offset 1 is the second byte of é. The caret goes back to 0, because stopping there would let
    // the next edit split the character.
    line.MoveTo(1, false);  // inside é
    EXPECT_EQ(line.Caret(), 0u);
    // An offset past the end is brought back to the text's length, 3. Passing true keeps the
    // anchor at 0, so the whole text becomes selected.
    line.MoveTo(99, true);
    EXPECT_EQ(line.Caret(), 3u);
    EXPECT_EQ(line.Selection(), "\xC3\xA9z");
}

}  // namespace
