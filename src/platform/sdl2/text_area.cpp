/*
 * Lays a text out as wrapped lines of byte offsets and turns keys and pointer positions into a
 * caret, a selection and a scrolled view, which it then draws. Text and box go through Place,
 * which makes the lines; after that keys, clicks and drags work out an offset and pass it to
 * MoveTo, which scrolls the caret into sight. The selection is what lies between caret and anchor,
 * whichever comes first. Line lookups index m_lines unchecked, so it must hold at least one line.
 */
#include "platform/sdl2/text_area.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr int kBar = 14;  // the scroll bar's width
constexpr int kMinThumb = 20;
constexpr int kWheelLines = 3;
constexpr uint32_t kWhite = 0xFFFFFFFF, kInk = 0xFF000000, kBorder = 0xFF8A8A8A, kSelected = 0xFF2F6FD0;
constexpr uint32_t kTrack = 0xFFE4E4E4, kThumb = 0xFFA8A8A8;

// A rule: a line of one punctuation character repeated, as the error
// report's lines of number signs and dashes.
bool IsRulePiece(const std::string& text, const DialogSpan& piece, char c)
{
    // Bytes from 0x80 up belong to longer UTF-8 characters and so make no rule; the cast matters
    // because std::ispunct is undefined for a negative char.
    if (piece.end <= piece.start || static_cast<unsigned char>(c) >= 0x80 || !std::ispunct(static_cast<unsigned char>(c)))
        return false;
    for (size_t i = piece.start; i < piece.end; ++i)
        if (text[i] != c)
            return false;
    return true;
}

// A rule wider than the box is not wrapped onto further lines: it shows as
// many of its characters as fit, and the rest stay in the text (copied with
// it) like the blank a wrapped line ends at.
std::vector<DialogSpan> CutRules(const std::string& text, const std::vector<DialogSpan>& lines)
{
    std::vector<DialogSpan> out;
    size_t continues = std::string::npos;  // where the next piece of a cut rule would start
    for (const DialogSpan& line : lines) {
        // A piece is dropped only when it starts exactly where the rule's last piece ended, so a
        // new rule after a line break stays. At 80 dashes a line, a rule of 200 comes as 0-80,
        // 80-160 and 160-200, and only 0-80 is kept.
        if (line.start == continues && IsRulePiece(text, line, text[out.back().start])) {
            continues = line.end;
            continue;
        }
        out.push_back(line);
        continues = IsRulePiece(text, line, text[line.start]) ? line.end : std::string::npos;
    }
    return out;
}

}  // namespace

void CTextArea::SetText(std::string text)
{
    m_text = std::move(text);
    // Offsets into the old text could lie past the end of the new one, so they are reset before
    // Place wraps and scrolls.
    m_caret = m_anchor = 0;
    m_top = 0;
    m_goalX = -1;
    Place(m_box);
}

void CTextArea::Place(const DialogRect& box)
{
    m_box = box;
    // ScrollTo takes its limit from the line height and the lines, so both are renewed first; the
    // minimum of 1 keeps Rows from dividing by zero.
    m_line = std::max(1, DialogFont_LineHeight());
    m_lines = CutRules(m_text, DialogFont_Lines(m_text, std::max(1, TextBox().w)));
    ScrollTo(m_top);
}

DialogRect CTextArea::TextBox() const
{
    return {m_box.x + 5, m_box.y + 3, m_box.w - kBar - 10, m_box.h - 6};
}

int CTextArea::Rows() const { return std::max(1, TextBox().h / m_line); }

DialogRect CTextArea::Thumb() const
{
    DialogRect bar{m_box.x + m_box.w - 1 - kBar, m_box.y + 1, kBar, m_box.h - 2};
    int count = static_cast<int>(m_lines.size()), rows = Rows();
    if (count <= rows)
        return bar;
    // With a bar of 200 pixels, 100 lines and 20 rows the thumb is 200 * 20 / 100 = 40 high, and
    // at m_top 40 it sits 160 * 40 / 80 = 80 down. The return above keeps count - rows over zero.
    int h = std::max(kMinThumb, bar.h * rows / count);
    return {bar.x, bar.y + (bar.h - h) * m_top / (count - rows), bar.w, h};
}

int CTextArea::LineOf(size_t at) const
{
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), at,
                                  [](size_t offset, const DialogSpan& line) { return offset < line.start; });
    return std::max(0, static_cast<int>(after - m_lines.begin()) - 1);
}

int CTextArea::XOf(size_t at) const
{
    const DialogSpan& line = m_lines[LineOf(at)];
    return DialogFont_Width(m_text.substr(line.start, std::min(at, line.end) - line.start));
}

size_t CTextArea::Hit(int line, int x) const
{
    const DialogSpan& span = m_lines[std::clamp(line, 0, static_cast<int>(m_lines.size()) - 1)];
    return span.start + DialogFont_Hit(m_text.substr(span.start, span.end - span.start), x);
}

// One character on, or back; a line break (or the blank a line wrapped at)
// is one step.
size_t CTextArea::Step(size_t at, bool forward) const
{
    int i = LineOf(at);
    if (forward) {
        if (at >= m_lines[i].end && i + 1 < static_cast<int>(m_lines.size()))
            return m_lines[i + 1].start;
        if (at < m_text.size())
            Utf8_Next(m_text, &at);
        return at;
    }
    // The previous line's end is a step of its own only when bytes lie between the two lines;
    // where a line wrapped without a gap both are the same offset, and the caret would not move.
    if (at == m_lines[i].start && i > 0 && m_lines[i - 1].end < at)
        return m_lines[i - 1].end;
    return Utf8_Previous(m_text, at);
}

void CTextArea::MoveTo(size_t at, bool extend)
{
    m_caret = std::min(at, m_text.size());
    if (!extend)
        m_anchor = m_caret;
    Follow();
}

void CTextArea::ScrollTo(int top)
{
    int last = std::max(0, static_cast<int>(m_lines.size()) - Rows());
    m_top = std::clamp(top, 0, last);
}

void CTextArea::Follow()
{
    int line = LineOf(m_caret);
    if (line < m_top)
        ScrollTo(line);
    else if (line >= m_top + Rows())
        ScrollTo(line - Rows() + 1);
}

void CTextArea::Key(DialogKey key, bool shift)
{
    int line = LineOf(m_caret), lines = 0;
    switch (key) {
    case DialogKey::Left:
    case DialogKey::Right: {
        bool forward = key == DialogKey::Right;
        size_t from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
        // Without Shift a selection collapses to its start or end.
        MoveTo(from != to && !shift ? (forward ? to : from) : Step(m_caret, forward), shift);
        m_goalX = -1;
        return;
    }
    case DialogKey::Home: MoveTo(m_lines[line].start, shift); m_goalX = -1; return;
    case DialogKey::End: MoveTo(m_lines[line].end, shift); m_goalX = -1; return;
    case DialogKey::Up: lines = -1; break;
    case DialogKey::Down: lines = 1; break;
    case DialogKey::PageUp: lines = -Rows(); break;
    case DialogKey::PageDown: lines = Rows(); break;
    default: return;
    }
    if (m_goalX < 0)
        m_goalX = XOf(m_caret);
    int target = std::clamp(line + lines, 0, static_cast<int>(m_lines.size()) - 1);
    // A page scrolls the view by a page too, as far as it goes.
    if (key == DialogKey::PageUp || key == DialogKey::PageDown)
        ScrollTo(m_top + lines);
    int goal = m_goalX;
    // The target equals the current line only when the clamp stopped at the first or last line;
    // the caret then goes to the very start or end of the text.
    MoveTo(target == line && lines < 0 ? 0 : target == line ? m_text.size() : Hit(target, goal), shift);
    m_goalX = goal;
}

void CTextArea::SelectAll()
{
    m_anchor = 0;
    m_caret = m_text.size();
    Follow();
}

std::string CTextArea::Selection() const
{
    size_t from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
    return m_text.substr(from, to - from);
}

void CTextArea::Click(int x, int y, bool shift)
{
    // Drag carries on whatever this click began, so both marks are cleared first; a click on the
    // bare track pages the view and leaves them cleared.
    m_grab = -1;
    m_selecting = false;
    DialogRect thumb = Thumb();
    if (x >= thumb.x) {
        if (thumb.Contains(x, y))
            m_grab = y - thumb.y;
        else
            ScrollTo(m_top + (y < thumb.y ? -Rows() : Rows()));
        return;
    }
    DialogRect text = TextBox();
    m_selecting = true;
    m_goalX = -1;
    MoveTo(Hit(m_top + std::max(0, y - text.y) / m_line, x - text.x), shift);
}

void CTextArea::Drag(int x, int y)
{
    if (m_grab >= 0) {
        DialogRect thumb = Thumb();
        int travel = m_box.h - 2 - thumb.h, count = static_cast<int>(m_lines.size()) - Rows();
        if (travel > 0 && count > 0)
            ScrollTo((y - m_grab - m_box.y - 1) * count / travel);
        return;
    }
    if (!m_selecting)
        return;
    // Division rounds toward zero, so a point just above the box would count as the top row; it
    // gets its own case, and Hit clamps the -1 this gives at the top.
    DialogRect text = TextBox();
    // Above or below the box the selection goes on line by line.
    int line = y < text.y ? m_top - 1 : m_top + (y - text.y) / m_line;
    MoveTo(Hit(line, x - text.x), true);
}

void CTextArea::Wheel(int notches) { ScrollTo(m_top - notches * kWheelLines); }

void CTextArea::Draw(DialogCanvas& canvas) const
{
    canvas.Fill(m_box, kWhite);
    canvas.Frame(m_box, kBorder);
    DialogRect text = TextBox();
    size_t from = std::min(m_caret, m_anchor), to = std::max(m_caret, m_anchor);
    int caretLine = LineOf(m_caret);
    // One row more than fits is visited, so that a partly visible last line is drawn, clipped to
    // the text box.
    for (int row = 0; row <= Rows() && m_top + row < static_cast<int>(m_lines.size()); ++row) {
        int i = m_top + row;
        const DialogSpan& line = m_lines[i];
        size_t a = std::clamp(from, line.start, line.end), b = std::clamp(to, line.start, line.end);
        int y = text.y + row * m_line;
        int x = canvas.Text(text.x, y, m_text.substr(line.start, a - line.start), kInk, text);
        std::string chosen = m_text.substr(a, b - a);
        // A selected line break shows as a little selected room at the end.
        int room = from <= line.end && to > line.end ? 4 : 0;
        canvas.Fill(DialogRect{x, y, DialogFont_Width(chosen) + room, m_line}.Within(text), kSelected);
        x = canvas.Text(x, y, chosen, kWhite, text);
        canvas.Text(x, y, m_text.substr(b, line.end - b), kInk, text);
        if (i == caretLine)
            canvas.Fill(DialogRect{text.x + XOf(m_caret), y, 1, m_line}.Within(text), kInk);
    }
    canvas.Fill({m_box.x + m_box.w - 1 - kBar, m_box.y + 1, kBar, m_box.h - 2}, kTrack);
    if (static_cast<int>(m_lines.size()) > Rows())
        canvas.Fill(Thumb(), kThumb);
}
