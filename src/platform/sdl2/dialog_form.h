// One dialog's content and behaviour, apart from any window: a title, a
// prompt, text entry lines with a caret (a password line shows dots), an
// optional list (the file dialog's folder) and a row of buttons. The first
// button accepts, the last of two or more cancels; Enter accepts, Escape
// cancels, Tab moves between the lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/sdl2/dialog_canvas.h"

enum class DialogKey { Enter, Escape, Tab, Backspace, Delete, Left, Right, Home, End, Up, Down, PageUp, PageDown };

struct DialogField {
    std::string label;
    std::string text;
    bool masked = false;
    size_t caret = 0;  ///< byte offset in text
};

struct DialogListRow {
    std::string name;
    bool directory = false;
};

class DialogForm {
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

    void Key(DialogKey key);
    /// Typed text (UTF-8) goes into the focused line at its caret.
    void Type(const std::string& utf8);
    void Click(int x, int y, bool twice);
    void Accept();
    void Cancel() { state = State::Cancelled; }
    /// Overwrites the masked lines (a password does not outlive its dialog).
    void WipeSecrets();
    /// Resets the list's scroll after its rows changed.
    void ListChanged();

    /// Positions every part; the size follows from the prompt's lines.
    void Layout();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Draw(DialogCanvas& canvas) const;

private:
    void MoveSelection(int delta);
    std::vector<std::string> m_promptLines;
    std::vector<DialogRect> m_fieldBoxes, m_buttonBoxes;
    DialogRect m_listBox;
    int m_listTop = 0;
    int m_width = 0, m_height = 0, m_line = 16, m_promptY = 0;
};
