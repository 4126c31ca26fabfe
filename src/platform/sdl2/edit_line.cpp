#include "platform/sdl2/edit_line.h"

#include <algorithm>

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
    at = std::min(at, m_text.size());
    while (at > 0 && at < m_text.size() && (static_cast<unsigned char>(m_text[at]) & 0xC0) == 0x80)
        --at;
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
    EraseSelection();
    size_t room = m_limit > m_text.size() ? m_limit - m_text.size() : 0;
    if (line.size() > room) {
        // Cut at a character start so no half character goes in.
        size_t keep = room;
        while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80)
            --keep;
        line.resize(keep);
    }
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
    std::fill(m_text.begin(), m_text.end(), '\0');
}
