// One dialog's content and behaviour, apart from any window: a title, a
// prompt, text entry lines (a password line shows dots), an optional list
// (the file dialog's folder) and a row of buttons. The first button
// accepts, the last of two or more cancels; Enter accepts, Escape cancels,
// Tab moves between the lines. A line taking the focus has its text
// selected, so typing replaces it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl2/dialog_view.h"
#include "platform/sdl2/edit_line.h"

struct DialogField {
    std::string label;
    CEditLine edit;
    bool masked = false;  ///< a password: shown as dots, never copied
};

struct DialogListRow {
    std::string name;
    bool directory = false;
};

class DialogForm : public IDialogView {
public:
    enum class State { Running, Accepted, Cancelled };

    std::string title, prompt;
    std::vector<DialogField> fields;
    std::vector<std::string> buttons{"OK", "Cancel"};
    /// The list (file dialog); shown when `hasList`.
    bool hasList = false;
    std::string listHeading;
    std::vector<DialogListRow> rows;
    int selected = -1;
    int focus = 0;  ///< the line that takes typing
    State state = State::Running;
    /// Asked before accepting: false keeps the dialog open (the file dialog
    /// enters a folder or refuses a name instead).
    std::function<bool(DialogForm&)> onAccept;
    /// The selected row changed.
    std::function<void(DialogForm&)> onSelect;

    /// A line for the form: the text is selected when it takes the focus.
    void AddField(const std::string& label, const std::string& text, bool masked);

    const std::string& Title() const override { return title; }
    void Key(DialogKey key, bool shift = false) override;
    /// Typed text (UTF-8) replaces the focused line's selection.
    void Type(const std::string& utf8) override;
    void Click(int x, int y, bool twice, bool shift = false) override;
    void Drag(int x, int y) override;
    void Wheel(int) override {}
    void Accept();
    void Cancel() override { state = State::Cancelled; }
    bool Running() const override { return state == State::Running; }
    /// Overwrites the masked lines (a password does not outlive its dialog).
    void WipeSecrets();
    /// Resets the list's scroll after its rows changed.
    void ListChanged();

    /// Positions every part; the size follows from the prompt's lines.
    void Layout(int maxWidth = 0, int maxHeight = 0) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void Draw(DialogCanvas& canvas) const override;
    /// Where line `i` is drawn.
    const DialogRect& FieldBox(size_t i) const { return m_fieldBoxes[i]; }

private:
    void MoveSelection(int delta);
    void Focus(int field);
    DialogField* Focused();
    /// The caret's offset in a line for a pixel column of its box.
    size_t FieldHit(size_t i, int x) const;
    int m_dragField = -1;  ///< the line a held button selects in
    std::vector<std::string> m_promptLines;
    std::vector<DialogRect> m_fieldBoxes, m_buttonBoxes;
    DialogRect m_listBox;
    int m_listTop = 0;
    int m_width = 0, m_height = 0, m_line = 16, m_promptY = 0;
};
