/*
 * Lays out, draws and runs the input of a dialog made of a prompt, an optional list, text fields
 * and a row of buttons. Layout computes the boxes that Draw paints and that Click and Drag test
 * against, so it has to run again whenever the prompt, list, fields or buttons change. Keys and
 * typed text go to the focused field, except those that act on the whole form or the list.
 * Accepting goes through a callback that can refuse, and the outcome is left in `state`. Masked
 * fields keep their real text but are measured and drawn as dots.
 */
#include "platform/sdl2/dialog_form.h"

#include <algorithm>

#include "input/host/dialogs.h"

namespace {

constexpr int kWidth = 460;
constexpr int kPad = 12;
constexpr int kButtonWidth = 90;
// Sets the list's height, the PageUp and PageDown step and the scrolling window together.
constexpr int kListRows = 10;
constexpr uint32_t kBackground = 0xFFEDEDED, kInk = 0xFF000000, kWhite = 0xFFFFFFFF, kBorder = 0xFF8A8A8A;
constexpr uint32_t kFocus = 0xFF2F6FD0, kSelected = 0xFF2F6FD0;

// Three bytes long in UTF-8; FieldHit divides by that length to turn a byte offset into a count of
// dots.
constexpr const char* kDot = "\xE2\x80\xA2";

// What a line shows of its bytes [from, to): a password shows a dot for
// each character.
std::string Shown(const DialogField& f, size_t from, size_t to)
{
    const std::string& text = f.edit.Text();
    if (!f.masked)
        return text.substr(from, to - from);
    // Counts code points, not bytes, so a two-byte letter shows one dot. `from` and `to` must lie
    // on character boundaries.
    std::string dots;
    for (size_t at = from; at < to;) {
        Utf8_Next(text, &at);
        dots += kDot;
    }
    return dots;
}

// The box's inner area, and how far its text is scrolled left so that the
// caret stays in sight.
DialogRect Inner(const DialogRect& box) { return {box.x + 2, box.y + 2, box.w - 4, box.h - 4}; }

// A box 436 wide has an inner width of 432, of which 424 is used: a caret 500 pixels into the text
// shifts it by 76, and one at 424 or less by 0. Nothing is stored; the shift follows from the
// caret each time.
int Shift(const DialogField& f, const DialogRect& box)
{
    return std::max(0, DialogFont_Width(Shown(f, 0, f.edit.Caret())) - (Inner(box).w - 8));
}

}  // namespace

// `y` runs down the form as each part takes its space. With a line height of 17 and just one
// labelled field, its box starts at 12 + 19 = 31 and is 25 high, the buttons start at 68, and the
// form is 107 high. Both arguments are ignored.
void DialogForm::Layout(int, int)
{
    m_line = DialogFont_LineHeight();
    m_width = kWidth;
    m_promptLines.clear();
    int y = kPad;
    if (!prompt.empty())
        for (const DialogSpan& line : DialogFont_Lines(prompt, kWidth - 2 * kPad))
            m_promptLines.push_back(prompt.substr(line.start, line.end - line.start));
    m_promptY = y;
    y += static_cast<int>(m_promptLines.size()) * m_line + (m_promptLines.empty() ? 0 : kPad);
    if (hasList) {
        y += m_line + 4;  // heading
        m_listBox = {kPad, y, kWidth - 2 * kPad, kListRows * m_line + 4};
        y += m_listBox.h + kPad;
    }
    m_fieldBoxes.clear();
    for (const DialogField& f : fields) {
        // Leaves the room above the box where Draw puts the label; the two offsets must stay
        // equal.
        if (!f.label.empty())
            y += m_line + 2;
        m_fieldBoxes.push_back({kPad, y, kWidth - 2 * kPad, m_line + 8});
        y += m_line + 8 + kPad;
    }
    m_buttonBoxes.clear();
    // Aligns the row to the right; the added 8 takes back the gap after the last button. Two
    // buttons start at 260 and 358, and the second ends at 448, one pad from the edge.
    int x = kWidth - kPad - static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 8;
    for (size_t i = 0; i < buttons.size(); ++i, x += kButtonWidth + 8)
        m_buttonBoxes.push_back({x, y, kButtonWidth, m_line + 10});
    m_height = y + m_line + 10 + kPad;
}

void DialogForm::Accept()
{
    // Without a callback the form is accepted at once. A callback that returns false leaves
    // `state` as it was, so the dialog can stay open.
    if (!onAccept || onAccept(*this))
        state = State::Accepted;
}

void DialogForm::AddField(const std::string& label, const std::string& text, bool masked)
{
    DialogField f;
    f.label = label;
    // The line holds what the dialog's result buffer can.
    f.edit = CEditLine(text, DIALOG_TEXT_BUFFER - 1);
    // A preset text starts out selected, the same as when Tab brings the focus to a field.
    f.edit.SelectAll();
    f.masked = masked;
    fields.push_back(std::move(f));
}

void DialogForm::WipeSecrets()
{
    for (DialogField& f : fields)
        if (f.masked)
            f.edit.Wipe();
}

DialogField* DialogForm::Focused()
{
    // A `focus` outside the fields, such as -1 or any value in a form without fields, means that
    // no field has it; callers must expect null.
    return focus >= 0 && focus < static_cast<int>(fields.size()) ? &fields[focus] : nullptr;
}

void DialogForm::Focus(int field)
{
    focus = field;
    if (DialogField* f = Focused())
        f->edit.SelectAll();
}

void DialogForm::ListChanged()
{
    m_listTop = 0;
    // Keeps the selection within the new rows: 7 becomes 4 when five rows are left, and an empty
    // list gives -1, no selection.
    selected = rows.empty() ? -1 : std::min(std::max(selected, -1), static_cast<int>(rows.size()) - 1);
}

void DialogForm::MoveSelection(int delta)
{
    if (rows.empty())
        return;
    int last = static_cast<int>(rows.size()) - 1;
    // With nothing selected, a downward key starts at the first row and an upward key at the last.
    // Otherwise the move stops at the ends: from row 3 of 8, PageDown aims at 13 and lands on 7.
    selected = std::clamp(selected < 0 ? (delta > 0 ? 0 : last) : selected + delta, 0, last);
    if (selected < m_listTop)
        m_listTop = selected;
    // Scrolls just far enough to make the selection the bottom row: row 12 with ten rows shown
    // gives a top of 3.
    if (selected >= m_listTop + kListRows)
        m_listTop = selected - kListRows + 1;
    // Called even when the selection did not move, for instance on Up at the first row.
    if (onSelect)
        onSelect(*this);
}

void DialogForm::Key(DialogKey key, bool shift)
{
    DialogField* f = Focused();
    // These keys work without a focused field, and the arrows move the list even while a field has
    // the focus. Each case returns, so none of them reaches the editing switch.
    switch (key) {
    case DialogKey::Enter: Accept(); return;
    case DialogKey::Escape: Cancel(); return;
    case DialogKey::Tab:
        if (!fields.empty())
            Focus((focus + 1) % static_cast<int>(fields.size()));
        return;
    case DialogKey::Up: MoveSelection(-1); return;
    case DialogKey::Down: MoveSelection(1); return;
    case DialogKey::PageUp: MoveSelection(-kListRows); return;
    case DialogKey::PageDown: MoveSelection(kListRows); return;
    default: break;
    }
    if (f == nullptr)
        return;
    switch (key) {
    case DialogKey::Backspace: f->edit.Backspace(); break;
    case DialogKey::Delete: f->edit.Delete(); break;
    case DialogKey::Left: f->edit.Move(EditMove::Left, shift); break;
    case DialogKey::Right: f->edit.Move(EditMove::Right, shift); break;
    case DialogKey::Home: f->edit.Move(EditMove::Home, shift); break;
    case DialogKey::End: f->edit.Move(EditMove::End, shift); break;
    case DialogKey::SelectAll: f->edit.SelectAll(); break;
    // A password is not copied out of its line.
    case DialogKey::Copy:
        if (!f->masked && f->edit.HasSelection() && clipboard.set)
            clipboard.set(f->edit.Selection());
        break;
    case DialogKey::Cut:
        // Without a clipboard setter nothing is cut, so the text is not lost. A masked field
        // ignores Cut altogether, while Paste works in it.
        if (!f->masked && f->edit.HasSelection() && clipboard.set)
            clipboard.set(f->edit.Cut());
        break;
    case DialogKey::Paste:
        if (clipboard.get)
            f->edit.Insert(clipboard.get());
        break;
    default: break;
    }
}

void DialogForm::Type(const std::string& utf8)
{
    if (DialogField* f = Focused())
        f->edit.Insert(utf8);
}

size_t DialogForm::FieldHit(size_t i, int x) const
{
    const DialogField& f = fields[i];
    // Undoes Draw's placement: text starts 4 pixels inside the box, moved left by Shift, so a
    // window x becomes a distance from the start of the text.
    int column = x - (m_fieldBoxes[i].x + 4 - Shift(f, m_fieldBoxes[i]));
    if (!f.masked)
        return DialogFont_Hit(f.edit.Text(), column);
    // Dots are all alike: the nearest dot boundary counts characters.
    size_t characters = DialogFont_Hit(Shown(f, 0, f.edit.Text().size()), column) / std::string(kDot).size();
    // Walks that many characters through the real text to find the byte offset. Two dots in "éab"
    // end at byte 3, since the first letter takes two bytes.
    size_t at = 0;
    for (; characters > 0 && at < f.edit.Text().size(); --characters)
        Utf8_Next(f.edit.Text(), &at);
    return at;
}

void DialogForm::Click(int x, int y, bool twice, bool shift)
{
    // Each click ends the previous drag; only one that lands in a field starts another.
    m_dragField = -1;
    for (size_t i = 0; i < m_fieldBoxes.size(); ++i)
        if (m_fieldBoxes[i].Contains(x, y)) {
            // Sets `focus` directly, because Focus() would select the whole text before the caret
            // is placed. With shift held, MoveTo is told to extend the selection.
            focus = static_cast<int>(i);
            fields[i].edit.MoveTo(FieldHit(i, x), shift);
            m_dragField = focus;
            return;
        }
    for (size_t i = 0; i < m_buttonBoxes.size(); ++i)
        if (m_buttonBoxes[i].Contains(x, y)) {
            // The first button accepts and the last cancels, so a lone button accepts. Buttons in
            // between do nothing.
            if (i == 0)
                Accept();
            else if (i + 1 == m_buttonBoxes.size())
                Cancel();
            return;
        }
    if (hasList && m_listBox.Contains(x, y) && m_line > 0) {
        // Rows start 2 pixels inside the box. With a line height of 16 and a top row of 3, a click
        // 40 pixels below the box's top is in row 3 + 38 / 16 = 5.
        int row = m_listTop + (y - m_listBox.y - 2) / m_line;
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            MoveSelection(row - selected);
            if (twice)
                Accept();
        }
    }
}

void DialogForm::Drag(int x, int)
{
    // Tab can move the focus while the mouse button is down; the drag then no longer changes any
    // field.
    if (m_dragField >= 0 && m_dragField == focus && m_dragField < static_cast<int>(fields.size()))
        fields[m_dragField].edit.MoveTo(FieldHit(m_dragField, x), true);
}

// Paints from back to front, so each fill comes before the text on it. The boxes are looked up by
// the index of the field or button, which is why Layout must have seen the same ones.
void DialogForm::Draw(DialogCanvas& canvas) const
{
    DialogRect all{0, 0, m_width, m_height};
    canvas.Fill(all, kBackground);
    for (size_t i = 0; i < m_promptLines.size(); ++i)
        canvas.Text(kPad, m_promptY + static_cast<int>(i) * m_line, m_promptLines[i], kInk, all);
    if (hasList) {
        canvas.Text(kPad, m_listBox.y - m_line - 4, listHeading, kInk, {kPad, 0, m_listBox.w, m_height});
        canvas.Fill(m_listBox, kWhite);
        canvas.Frame(m_listBox, kBorder);
        DialogRect inner{m_listBox.x + 1, m_listBox.y + 1, m_listBox.w - 2, m_listBox.h - 2};
        for (int i = 0; i < kListRows && m_listTop + i < static_cast<int>(rows.size()); ++i) {
            const DialogListRow& row = rows[m_listTop + i];
            int y = m_listBox.y + 2 + i * m_line;
            bool chosen = m_listTop + i == selected;
            if (chosen)
                canvas.Fill({inner.x, y, inner.w, m_line}, kSelected);
            canvas.Text(inner.x + 4, y, row.directory ? row.name + "/" : row.name, chosen ? kWhite : kInk, inner);
        }
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const DialogField& f = fields[i];
        const DialogRect& box = m_fieldBoxes[i];
        if (!f.label.empty())
            canvas.Text(box.x, box.y - m_line - 2, f.label, kInk, all);
        bool focused = static_cast<int>(i) == focus;
        canvas.Fill(box, kWhite);
        canvas.Frame(box, focused ? kFocus : kBorder);
        DialogRect inner = Inner(box);
        // Before the selection, the selection (white on blue while the line
        // has the focus), after it.
        size_t from = f.edit.SelectionStart(), to = f.edit.SelectionEnd(), size = f.edit.Text().size();
        int x = box.x + 4 - Shift(f, box), y = box.y + 4;
        // Text returns where its pen ended, which is where the next of the three pieces begins.
        x = canvas.Text(x, y, Shown(f, 0, from), kInk, inner);
        std::string chosen = Shown(f, from, to);
        // Fill takes no clip rectangle, so the highlight of a long selection is cut to the inner
        // area first.
        if (focused)
            canvas.Fill(DialogRect{x, y, DialogFont_Width(chosen), m_line}.Within(inner), kSelected);
        x = canvas.Text(x, y, chosen, focused ? kWhite : kInk, inner);
        canvas.Text(x, y, Shown(f, to, size), kInk, inner);
        if (focused) {
            // Uses the same shift as the text: with the caret 500 pixels in and a shift of 76, it
            // is drawn 428 pixels from the box's left, inside the inner area that ends at 434.
            int caretX = box.x + 4 - Shift(f, box) + DialogFont_Width(Shown(f, 0, f.edit.Caret()));
            canvas.Fill({caretX, y, 1, m_line}, kInk);
        }
    }
    for (size_t i = 0; i < buttons.size(); ++i)
        canvas.Button(m_buttonBoxes[i], buttons[i], i == 0);
}
