// Our own dialogs apart from their windows: the form's editing keys over
// UTF-8 text, the answers the text dialogs give, the file filter rules, the
// file list's folder logic, and the error dialog's Copy and Clear.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/posix/file_chooser_posix.h"
#include "platform/sdl2/error_dialog_form.h"
#include "platform/sdl2/file_list_dialog_sdl.h"
#include "platform/sdl2/text_dialogs_sdl.h"

namespace {

// The text becomes the first line's starting value, and a form opens with that line selected, so a
// test that wants to append has to press End first.
DialogRequest Request(int32_t kind, const std::string& text = "", const std::string& password = "")
{
    DialogRequest r;
    r.kind = kind;
    r.caption = "Game";
    r.prompt = "Name?";
    r.text = text;
    r.password = password;
    return r;
}

TEST(DialogForm, EditingKeysWorkOnWholeCharacters)
{
    auto form = TextDialog_Form(Request(DIALOG_INPUT, "ab"));
    form->Key(DialogKey::End);  // the default is selected; End keeps it
    form->Type("\xC3\xA9");  // é after the default
    form->Type("\xE2\x82\xAC");  // €
    EXPECT_EQ(form->fields[0].edit.Text(), "ab\xC3\xA9\xE2\x82\xAC");
    // One Backspace takes out all three bytes of the last character, not just its final byte.
    form->Key(DialogKey::Backspace);
    EXPECT_EQ(form->fields[0].edit.Text(), "ab\xC3\xA9");
    // Two steps left from the end pass é and then b, so the x lands between a and b.
    form->Key(DialogKey::Left);
    form->Key(DialogKey::Left);
    form->Type("x");
    EXPECT_EQ(form->fields[0].edit.Text(), "ax" "b\xC3\xA9");
    // Delete takes the b after the caret. End and Backspace then remove the two-byte é, leaving
    // "ax".
    form->Key(DialogKey::Delete);
    form->Key(DialogKey::End);
    form->Key(DialogKey::Backspace);
    EXPECT_EQ(form->fields[0].edit.Text(), "ax");
    form->Key(DialogKey::Home);
    // With the caret at the start there is nothing before it to remove, so the text stays as it
    // is.
    form->Key(DialogKey::Backspace);
    EXPECT_EQ(form->fields[0].edit.Text(), "ax");
    EXPECT_EQ(form->state, DialogForm::State::Running);
    form->Key(DialogKey::Enter);
    EXPECT_EQ(form->state, DialogForm::State::Accepted);
    DialogAnswer a = TextDialog_Answer(DIALOG_INPUT, *form);
    EXPECT_TRUE(a.shown && a.ok);
    EXPECT_EQ(a.text, "ax");
}

TEST(DialogForm, LineHoldsNoMoreThanTheResultBuffer)
{
    // The default is two bytes short of the buffer size. The y brings it to one below that size
    // and the z is dropped, which leaves a byte for a terminator.
    auto form = TextDialog_Form(Request(DIALOG_INPUT, std::string(DIALOG_TEXT_BUFFER - 2, 'x')));
    form->Key(DialogKey::End);
    form->Type("y");
    form->Type("z");
    EXPECT_EQ(form->fields[0].edit.Text().size(), DIALOG_TEXT_BUFFER - 1);
}

TEST(DialogForm, AnswersOfEveryKind)
{
    auto login = TextDialog_Form(Request(DIALOG_LOGIN, "ann", "pw"));
    // A login form has a title of its own and does not take the request's caption, "Game".
    EXPECT_EQ(login->title, "Login");
    ASSERT_EQ(login->fields.size(), 2u);
    EXPECT_TRUE(login->fields[1].masked);
    login->Key(DialogKey::Tab);  // selects the password, which typing replaces
    login->Type("d");
    login->Key(DialogKey::Enter);
    DialogAnswer a = TextDialog_Answer(DIALOG_LOGIN, *login);
    EXPECT_EQ(a.text, "ann");
    EXPECT_EQ(a.password, "d");
    login->WipeSecrets();
    // Wiping overwrites the characters with zero bytes and keeps the length: the one-letter
    // password "d" becomes a single zero byte, not an empty string.
    EXPECT_EQ(login->fields[1].edit.Text(), std::string(1, '\0'));

    auto input = TextDialog_Form(Request(DIALOG_INPUT, "kept"));
    input->Key(DialogKey::Escape);
    a = TextDialog_Answer(DIALOG_INPUT, *input);
    // Cancelling still reports that the dialog was shown. Only ok turns false, and the text comes
    // back empty instead of as the default "kept".
    EXPECT_TRUE(a.shown);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.text, "");

    auto question = TextDialog_Form(Request(DIALOG_QUESTION));
    EXPECT_EQ(question->buttons, (std::vector<std::string>{"Yes", "No"}));
    // Escape on a question counts as No.
    question->Key(DialogKey::Escape);
    EXPECT_FALSE(TextDialog_Answer(DIALOG_QUESTION, *question).ok);

    // A message closed any way was seen.
    auto message = TextDialog_Form(Request(DIALOG_MESSAGE));
    message->Key(DialogKey::Escape);
    EXPECT_TRUE(TextDialog_Answer(DIALOG_MESSAGE, *message).ok);
}

// A prompt wider than the dialog wraps: the dialog grows and its entry line
// and buttons move down by the added lines.
TEST(DialogForm, LongPromptGrowsTheDialog)
{
    // Layout measures text with the dialog font, so the sizes below mean nothing without it.
    if (!DialogFont_Load())
        GTEST_SKIP() << "the dialog font is not installed";
    auto shortForm = TextDialog_Form(Request(DIALOG_INPUT));
    DialogRequest longer = Request(DIALOG_INPUT);
    longer.prompt = std::string(60, 'w') + " " + std::string(60, 'w');
    auto longForm = TextDialog_Form(longer);
    shortForm->Layout();
    longForm->Layout();
    EXPECT_EQ(shortForm->Width(), longForm->Width());
    int added = longForm->Height() - shortForm->Height();
    // A break at the space alone would add just one line to the one-line prompt. Two or more added
    // lines mean that a 60-letter word, too wide by itself, is broken inside as well.
    EXPECT_GE(added, 2 * DialogFont_LineHeight());
    // The OK button moved down with the prompt's lines.
    int x = shortForm->Width() - 150, y = shortForm->Height() - 20;
    // This point lies on the short form's OK button. On the long form the same point misses it and
    // the form keeps running, until y is moved down by the added height.
    shortForm->Click(x, y, false);
    EXPECT_EQ(shortForm->state, DialogForm::State::Accepted);
    longForm->Click(x, y, false);
    EXPECT_EQ(longForm->state, DialogForm::State::Running);
    longForm->Click(x, y + added, false);
    EXPECT_EQ(longForm->state, DialogForm::State::Accepted);
}

TEST(FileFilter, PairsPatternsAndDefaultExtension)
{
    // Descriptions and pattern lists alternate between the bars, and semicolons separate the
    // patterns within a list.
    std::vector<FileFilter> f = FileFilter_Parse("Text|*.txt;*.ini|All|*.*");
    ASSERT_EQ(f.size(), 2u);
    EXPECT_EQ(f[0].description, "Text");
    EXPECT_EQ(f[0].patterns, (std::vector<std::string>{"*.txt", "*.ini"}));
    EXPECT_TRUE(FileFilter_Matches(f[0], "a.ini"));
    EXPECT_FALSE(FileFilter_Matches(f[0], "a.dat"));
    // "*.*" stands for every file, so it has to match a name without a dot too.
    EXPECT_TRUE(FileFilter_Matches(f[1], "noext"));
    EXPECT_TRUE(FileFilter_Parse("").empty());
    struct {
        const char* filter;
        const char* ext;
    } cases[] = {{"Text|*.txt", "txt"}, {"Text|*.txt;*.ini", "txt"}, {"All|*.*", ""}, {"x.y|*", ""}, {"", ""}};
    // The first pattern of the first filter decides: "*.txt;*.ini" gives "txt". A wildcard
    // extension gives none, and the dot in the description "x.y" is not taken for one.
    for (const auto& c : cases)
        EXPECT_EQ(FileFilter_DefaultExtension(c.filter), c.ext) << c.filter;
}

class FileList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the name it picks over the X characters, so it needs a writable array and
        // not a string literal.
        char pattern[] = "/tmp/kinet_list_XXXXXX";
        dir = mkdtemp(pattern);
        mkdir((dir + "/sub").c_str(), 0700);
        // One file for each rule: a.txt matches the filter, b.dat does not, .hidden.txt matches
        // but is hidden, and c.txt shows up only after sub is opened.
        for (const char* name : {"/a.txt", "/b.dat", "/.hidden.txt", "/sub/c.txt"})
            std::ofstream(dir + name) << "x";
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    DialogRequest Files(bool save)
    {
        DialogRequest r;
        r.kind = save ? DIALOG_SAVE_FILE : DIALOG_OPEN_FILE;
        r.filter = "Text|*.txt";
        r.folder = dir;
        return r;
    }
    // Folders get a trailing slash, so a single comparison checks the names, the kinds and the
    // order of the rows.
    std::vector<std::string> Rows(const DialogForm& form)
    {
        std::vector<std::string> names;
        for (const DialogListRow& row : form.rows)
            names.push_back(row.directory ? row.name + "/" : row.name);
        return names;
    }
    // Holds no trailing slash; the tests add "/" themselves when they build the paths they expect.
    std::string dir;
};

TEST_F(FileList, ListsFoldersAndMatchingFilesAndOpensFolders)
{
    std::string path;
    // The dialog writes the chosen path through this pointer when it accepts, so the string is
    // declared first and outlives the dialog.
    FileListDialog dialog(Files(false), &path);
    DialogForm& form = dialog.Form();
    EXPECT_EQ(form.title, "Open");
    // The parent comes first, then folders, then files. The filter hides b.dat but does not apply
    // to folders, and .hidden.txt is left out although it matches.
    EXPECT_EQ(Rows(form), (std::vector<std::string>{"../", "sub/", "a.txt"}));
    // A missing name is refused; a folder's name opens it.
    form.Type("missing.txt");
    form.Key(DialogKey::Enter);
    EXPECT_EQ(form.state, DialogForm::State::Running);
    // The refused name is still in the line, and it is cleared so that Enter acts on the row
    // picked next. The first Down selects "../", the second "sub/".
    form.fields[0].edit.SetText("");
    form.Key(DialogKey::Down);
    form.Key(DialogKey::Down);  // sub/
    form.Key(DialogKey::Enter);
    EXPECT_EQ(dialog.Folder(), dir + "/sub");
    EXPECT_EQ(Rows(form), (std::vector<std::string>{"../", "c.txt"}));
    form.Key(DialogKey::Down);
    form.Key(DialogKey::Down);  // c.txt fills the name line
    EXPECT_EQ(form.fields[0].edit.Text(), "c.txt");
    form.Key(DialogKey::Enter);
    EXPECT_EQ(form.state, DialogForm::State::Accepted);
    EXPECT_EQ(path, dir + "/sub/c.txt");
}

TEST_F(FileList, SaveAddsTheDefaultExtensionInAnExistingFolder)
{
    std::string path;
    FileListDialog dialog(Files(true), &path);
    DialogForm& form = dialog.Form();
    EXPECT_EQ(form.title, "Save As");
    // A name may carry a folder, but one that does not exist keeps the dialog open.
    form.Type("nofolder/new");
    form.Key(DialogKey::Enter);
    EXPECT_EQ(form.state, DialogForm::State::Running);
    form.fields[0].edit.SetText("new");
    form.Key(DialogKey::Enter);
    EXPECT_EQ(form.state, DialogForm::State::Accepted);
    // The typed "new" has no extension, so it gets "txt" from the filter's "*.txt".
    EXPECT_EQ(path, dir + "/new.txt");
}

// Ctrl+C, Ctrl+X and Ctrl+V reach the clipboard the window gives the form;
// a password line gives nothing out.
TEST(DialogForm, ClipboardKeysUseTheGivenClipboard)
{
    std::string board = "pasted";
    auto login = TextDialog_Form(Request(DIALOG_LOGIN, "ann", "secret"));
    // Both functions hold a reference to board, which is declared before the form and so outlives
    // it.
    login->clipboard = {[&board] { return board; }, [&board](const std::string& text) { board = text; }};
    // The name is selected when the form opens, so Copy takes all of "ann" without any selecting
    // first.
    login->Key(DialogKey::Copy);
    EXPECT_EQ(board, "ann");
    login->Key(DialogKey::End);
    // Shift+Left from the end selects the last "n", which Cut then moves to the clipboard, leaving
    // "an". The two pastes add one "n" each.
    login->Key(DialogKey::Left, true);
    login->Key(DialogKey::Cut);
    EXPECT_EQ(board, "n");
    EXPECT_EQ(login->fields[0].edit.Text(), "an");
    login->Key(DialogKey::Paste);
    login->Key(DialogKey::Paste);
    EXPECT_EQ(login->fields[0].edit.Text(), "ann" "n");
    login->Key(DialogKey::Tab);
    login->Key(DialogKey::Copy);
    login->Key(DialogKey::Cut);
    // On the masked line Copy leaves the clipboard alone, and Cut also leaves the text in place,
    // so a password is not lost by a cut that gives nothing out.
    EXPECT_EQ(board, "n");
    EXPECT_EQ(login->fields[1].edit.Text(), "secret");
    // Tab selected the whole password, so the paste replaces it instead of adding to it.
    login->Key(DialogKey::Paste);  // into a password it goes
    EXPECT_EQ(login->fields[1].edit.Text(), "n");
}

// A click puts the caret at the character boundary nearest to it, Shift
// with a click or a drag selects from there.
TEST(DialogForm, ClickPlacesTheCaretAndDragSelects)
{
    if (!DialogFont_Load())
        GTEST_SKIP() << "the dialog font is not installed";
    auto form = TextDialog_Form(Request(DIALOG_INPUT, "kinet"));
    form->Layout();
    const DialogRect& box = form->FieldBox(0);
    // The text starts four pixels inside the box; the click positions are measured from there with
    // the font's own widths.
    int textX = box.x + 4, y = box.y + box.h / 2;
    int afterKin = textX + DialogFont_Width("kin");
    // One pixel past the end of "kin" is nearest to the boundary after the third letter, so the
    // caret goes to 3.
    form->Click(afterKin + 1, y, false);
    EXPECT_EQ(form->fields[0].edit.Caret(), 3u);
    EXPECT_FALSE(form->fields[0].edit.HasSelection());
    // One pixel short of the end of "k" rounds to offset 1. Shift keeps the anchor at 3, which
    // selects letters 1 to 3, "in".
    form->Click(textX + DialogFont_Width("k") - 1, y, false, true);
    EXPECT_EQ(form->fields[0].edit.Selection(), "in");
    form->Click(textX, y, false);
    // The drag ends near the box's right edge, past the text, so the selection stops at the last
    // character.
    form->Drag(box.x + box.w - 5, y);
    EXPECT_EQ(form->fields[0].edit.Selection(), "kinet");
    form->Type("Ada");
    EXPECT_EQ(form->fields[0].edit.Text(), "Ada");
}

TEST(ErrorDialog, KeysAndButtons)
{
    std::string board;
    auto make = [&board](bool allowIgnore) {
        auto form = std::make_unique<ErrorDialogForm>("\r\nFATAL ERROR in\r\naction 1", allowIgnore);
        form->clipboard = {[&board] { return board; }, [&board](const std::string& text) { board = text; }};
        // The buttons get their places from Layout, so it has to run before Press asks for a
        // button's box.
        form->Layout(1024, 768);
        return form;
    };
    auto Press = [](ErrorDialogForm& form, const std::string& label) {
        DialogRect b = form.ButtonBox(label);
        form.Click(b.x + b.w / 2, b.y + b.h / 2, false, false);
    };
    auto form = make(true);
    // Enter aborts even when Ignore is offered, while Escape picks Ignore.
    form->Key(DialogKey::Enter, false);
    EXPECT_EQ(form->Answer(), ErrorDialogForm::Result::Abort);
    form = make(true);
    form->Key(DialogKey::Escape, false);
    EXPECT_EQ(form->Answer(), ErrorDialogForm::Result::Ignore);
    // Without Ignore, Escape (or closing the window) aborts.
    form = make(false);
    // A width of 0 means that the button is not there.
    EXPECT_EQ(form->ButtonBox("Ignore").w, 0);
    form->Cancel();
    EXPECT_EQ(form->Answer(), ErrorDialogForm::Result::Abort);

    // Copy and Clear keep the dialog open; Copy after Clear copies nothing.
    form = make(true);
    Press(*form, "Copy");
    EXPECT_EQ(board, "\r\nFATAL ERROR in\r\naction 1");
    // A marker value, so that the Copy after Clear can be seen to leave the clipboard untouched.
    board = "kept";
    Press(*form, "Clear");
    // Clear leaves one space in the area, not an empty text.
    EXPECT_EQ(form->Area().Text(), " ");
    Press(*form, "Copy");
    EXPECT_EQ(board, "kept");
    EXPECT_TRUE(form->Running());
    Press(*form, "Ignore");
    EXPECT_EQ(form->Answer(), ErrorDialogForm::Result::Ignore);

    // Ctrl+C copies what is selected of the report.
    form = make(true);
    // The report begins with a line break, so its first line is empty. Down reaches "FATAL ERROR
    // in", and Shift+End selects up to, but not including, that line's break.
    form->Key(DialogKey::Down, false);
    form->Key(DialogKey::End, true);
    form->Key(DialogKey::Copy, false);
    EXPECT_EQ(board, "FATAL ERROR in");
    form->Key(DialogKey::SelectAll, false);
    form->Key(DialogKey::Copy, false);
    EXPECT_EQ(board, "\r\nFATAL ERROR in\r\naction 1");
}

// 399 x 307 dialog units in the dialog font, made smaller to fit the room
// given; the report's 92-character rules are cut at the text area's edge
// rather than wrapped, and a long report scrolls.
TEST(ErrorDialog, FitsTheRoomAndWrapsAndScrolls)
{
    if (!DialogFont_Load())
        GTEST_SKIP() << "the dialog font is not installed";
    std::string report = std::string(92, '#') + "\r\n";
    for (int i = 0; i < 80; ++i)
        report += "called from - gml_Script_step_" + std::to_string(i) + " (line " + std::to_string(i) + ")\r\n";
    ErrorDialogForm form(report, true);
    // A room of 0 by 0 sets no limit, so the form takes its natural size.
    form.Layout(0, 0);
    int baseX = 0, baseY = 0;
    DialogFont_BaseUnits(&baseX, &baseY);
    // A dialog unit is a quarter of the base width across and an eighth of the base height down.
    // With base units of 8 by 16 the form would be 399 * 8 / 4 = 798 by 307 * 16 / 8 = 614.
    EXPECT_EQ(form.Width(), 399 * baseX / 4);
    EXPECT_EQ(form.Height(), 307 * baseY / 8);
    form.Layout(640, 480);
    EXPECT_LE(form.Width(), 640);
    EXPECT_LE(form.Height(), 480);
    DialogRect clear = form.ButtonBox("Clear"), area = form.Area().Box();
    EXPECT_LE(clear.x + clear.w, form.Width());
    EXPECT_LE(clear.y + clear.h, form.Height());
    EXPECT_LE(area.x + area.w, form.Width());
    // The text area has to end above the button row, or the two would overlap in a small room.
    EXPECT_LE(area.y + area.h, clear.y);

    // The rule takes one line: 82 with the empty last one.
    const CTextArea& text = form.Area();
    // The rule, the 80 call lines and the empty line after the last break make 1 + 80 + 1 = 82. A
    // wrapped rule would raise the count.
    EXPECT_EQ(text.LineCount(), 82u);

    EXPECT_EQ(text.Top(), 0);
    form.Key(DialogKey::PageDown, false);
    EXPECT_GT(text.Top(), 0);
    int page = text.Top();
    form.Wheel(1);
    // One wheel notch scrolls up by three lines.
    EXPECT_EQ(text.Top(), page - 3);
    form.Key(DialogKey::End, false);
    form.Key(DialogKey::Down, true);
    EXPECT_FALSE(form.Area().Caret() == 0);
    // Twenty pages run past the end on purpose: the view stops with the last page full, and the
    // caret stops after the report's last byte.
    for (int i = 0; i < 20; ++i)
        form.Key(DialogKey::PageDown, false);
    EXPECT_EQ(text.Top(), static_cast<int>(text.LineCount()) - text.Rows());
    EXPECT_EQ(text.Caret(), report.size());

    // Copying all still gives the whole rule.
    std::string board;
    form.clipboard.set = [&board](const std::string& t) { board = t; };
    form.Key(DialogKey::SelectAll, false);
    form.Key(DialogKey::Copy, false);
    // The rule is cut only for display; the copied text still has all 92 characters.
    EXPECT_EQ(board, report);
}

}  // namespace
