/*
 * Edits one line of text through two byte offsets, the caret and the anchor; the selection is
 * whatever lies between them. Deleting, cutting and inserting all go through EraseSelection, which
 * joins both offsets where the removed bytes began, so neither is left past the shortened text.
 */
#include "platform/sdl2/edit_line.h"

#include <algorithm>

#include "core/utf8.h"
#include "platform/sdl2/dialog_canvas.h"

CEditLine::CEditLine(std::string text, size_t limit) : m_limit(limit)
{
    SetText(std::move(text));
}

void CEditLine::SetText(std::string text)
{
    m_text = std::move(text);
    m_caret = m_anchor = m_text.size();
}

void CEditLine::SelectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
}

void CEditLine::Move(EditMove move, bool extend)
{
    size_t at = m_caret;
    switch (move) {
    case EditMove::Left:
        at = HasSelection() && !extend ? SelectionStart() : Utf8_Previous(m_text, m_caret);
        break;
    case EditMove::Right:
        if (HasSelection() && !extend)
            at = SelectionEnd();
        else if (at < m_text.size())
            Utf8_Next(m_text, &at);
        break;
    case EditMove::Home: at = 0; break;
    case EditMove::End: at = m_text.size(); break;
    }
    MoveTo(at, extend);
}

void CEditLine::MoveTo(size_t at, bool extend)
{
    at = UTF8_CharacterStart(m_text, at);
    m_caret = at;
    if (!extend)
        m_anchor = at;
}

void CEditLine::EraseSelection()
{
    size_t from = SelectionStart();
    m_text.erase(from, SelectionEnd() - from);
    m_caret = m_anchor = from;
}

void CEditLine::Backspace()
{
    // With nothing selected, the anchor moves back one character, which makes that character the
    // selection to erase.
    if (!HasSelection())
        m_anchor = Utf8_Previous(m_text, m_caret);
    EraseSelection();
}

void CEditLine::Delete()
{
    if (!HasSelection() && m_caret < m_text.size()) {
        m_anchor = m_caret;
        Utf8_Next(m_text, &m_anchor);
    }
    EraseSelection();
}

void CEditLine::Insert(const std::string& utf8)
{
    std::string line = utf8.substr(0, utf8.find_first_of("\r\n"));
    // Erased first, so the selected bytes count as room: with a limit of 10 and 8 bytes left after
    // this, room is 2, and a three-byte character is cut to nothing.
    EraseSelection();
    size_t room = m_limit > m_text.size() ? m_limit - m_text.size() : 0;
    // Cut at a character start so no half character goes in.
    if (line.size() > room)
        line.resize(UTF8_CharacterStart(line, room));
    m_text.insert(m_caret, line);
    m_caret = m_anchor = m_caret + line.size();
}

std::string CEditLine::Cut()
{
    std::string cut = Selection();
    EraseSelection();
    return cut;
}

void CEditLine::Wipe()
{
    // Zeroes the bytes in place; the length and both offsets stay as they were.
    std::fill(m_text.begin(), m_text.end(), '\0');
}
