// One line of editable UTF-8 text with a caret and a selection, as a desktop
// edit field keeps them: typing replaces the selection, Shift with a move
// extends it, cut and paste work on it. Offsets are bytes and always fall
// on character starts. No window and no clipboard: the dialogs feed it keys
// and hand the cut or pasted text to the clipboard themselves.
#pragma once

#include <cstddef>
#include <string>

enum class EditMove { Left, Right, Home, End };

class CEditLine {
public:
    /// `limit` is the most bytes the line holds.
    explicit CEditLine(std::string text = {}, size_t limit = std::string::npos);

    const std::string& Text() const { return m_text; }
    size_t Caret() const { return m_caret; }
    size_t Anchor() const { return m_anchor; }
    size_t SelectionStart() const { return m_caret < m_anchor ? m_caret : m_anchor; }
    size_t SelectionEnd() const { return m_caret < m_anchor ? m_anchor : m_caret; }
    bool HasSelection() const { return m_caret != m_anchor; }
    std::string Selection() const { return m_text.substr(SelectionStart(), SelectionEnd() - SelectionStart()); }

    /// Replaces the text; the caret goes to its end with nothing selected.
    void SetText(std::string text);
    void SelectAll();
    /// Moves the caret; `extend` keeps the anchor (Shift), else the
    /// selection collapses (a move left or right from a selection stops at
    /// its start or end, as desktop fields do).
    void Move(EditMove move, bool extend);
    /// Puts the caret at a byte offset (snapped back to a character start).
    void MoveTo(size_t at, bool extend);
    void Backspace();
    void Delete();
    /// Typed or pasted text replaces the selection; only its first line is
    /// taken, and what would pass the limit is left out.
    void Insert(const std::string& utf8);
    /// Removes the selection and returns it.
    std::string Cut();
    /// Overwrites the text's bytes before it is dropped (a password).
    void Wipe();

private:
    void EraseSelection();
    std::string m_text;
    size_t m_limit;
    size_t m_caret = 0, m_anchor = 0;
};
