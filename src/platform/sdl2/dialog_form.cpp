#include "platform/sdl2/dialog_form.h"

#include <algorithm>

#include "input/host/dialogs.h"

namespace {

constexpr int kWidth = 460;
constexpr int kPad = 12;
constexpr int kButtonWidth = 90;
constexpr int kListRows = 10;
constexpr uint32_t kBackground = 0xFFEDEDED, kInk = 0xFF000000, kWhite = 0xFFFFFFFF, kBorder = 0xFF8A8A8A;
constexpr uint32_t kFocus = 0xFF2F6FD0, kButton = 0xFFDCDCDC, kSelected = 0xFF2F6FD0;

// A prompt line wider than the dialog wraps at blanks (else anywhere).
void Wrap(const std::string& line, int width, std::vector<std::string>* out)
{
    std::string rest = line;
    while (DialogFont_Width(rest) > width) {
        size_t cut = 0, lastBlank = std::string::npos;
        for (size_t at = 0; at < rest.size();) {
            size_t next = at;
            Utf8_Next(rest, &next);
            if (DialogFont_Width(rest.substr(0, next)) > width)
                break;
            if (rest[at] == ' ')
                lastBlank = at;
            at = cut = next;
        }
        if (cut == 0)
            cut = 1;
        size_t end = lastBlank != std::string::npos && lastBlank > 0 ? lastBlank : cut;
        out->push_back(rest.substr(0, end));
        rest = rest.substr(end < rest.size() && rest[end] == ' ' ? end + 1 : end);
    }
    out->push_back(rest);
}

std::string Shown(const DialogField& f, size_t end)
{
    if (!f.masked)
        return f.text.substr(0, end);
    std::string dots;
    for (size_t at = 0; at < end;) {
        Utf8_Next(f.text, &at);
        dots += "\xE2\x80\xA2";
    }
    return dots;
}

}  // namespace

void DialogForm::Layout()
{
    m_line = DialogFont_LineHeight();
    m_width = kWidth;
    m_promptLines.clear();
    int y = kPad;
    if (!prompt.empty()) {
        size_t start = 0;
        for (;;) {
            size_t end = prompt.find_first_of("\r\n", start);
            Wrap(prompt.substr(start, end == std::string::npos ? std::string::npos : end - start), kWidth - 2 * kPad,
                 &m_promptLines);
            if (end == std::string::npos)
                break;
            start = end + (prompt.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
    }
    m_promptY = y;
    y += static_cast<int>(m_promptLines.size()) * m_line + (m_promptLines.empty() ? 0 : kPad);
    if (hasList) {
        y += m_line + 4;  // heading
        m_listBox = {kPad, y, kWidth - 2 * kPad, kListRows * m_line + 4};
        y += m_listBox.h + kPad;
    }
    m_fieldBoxes.clear();
    for (const DialogField& f : fields) {
        if (!f.label.empty())
            y += m_line + 2;
        m_fieldBoxes.push_back({kPad, y, kWidth - 2 * kPad, m_line + 8});
        y += m_line + 8 + kPad;
    }
    m_buttonBoxes.clear();
    int x = kWidth - kPad - static_cast<int>(buttons.size()) * (kButtonWidth + 8) + 8;
    for (size_t i = 0; i < buttons.size(); ++i, x += kButtonWidth + 8)
        m_buttonBoxes.push_back({x, y, kButtonWidth, m_line + 10});
    m_height = y + m_line + 10 + kPad;
}

void DialogForm::Accept()
{
    if (!onAccept || onAccept(*this))
        state = State::Accepted;
}

void DialogForm::WipeSecrets()
{
    for (DialogField& f : fields)
        if (f.masked)
            std::fill(f.text.begin(), f.text.end(), '\0');
}

void DialogForm::ListChanged()
{
    m_listTop = 0;
    selected = rows.empty() ? -1 : std::min(std::max(selected, -1), static_cast<int>(rows.size()) - 1);
}

void DialogForm::MoveSelection(int delta)
{
    if (rows.empty())
        return;
    int last = static_cast<int>(rows.size()) - 1;
    selected = std::clamp(selected < 0 ? (delta > 0 ? 0 : last) : selected + delta, 0, last);
    if (selected < m_listTop)
        m_listTop = selected;
    if (selected >= m_listTop + kListRows)
        m_listTop = selected - kListRows + 1;
    if (onSelect)
        onSelect(*this);
}

void DialogForm::Key(DialogKey key)
{
    DialogField* f = focus >= 0 && focus < static_cast<int>(fields.size()) ? &fields[focus] : nullptr;
    switch (key) {
    case DialogKey::Enter: Accept(); break;
    case DialogKey::Escape: Cancel(); break;
    case DialogKey::Tab:
        if (!fields.empty())
            focus = (focus + 1) % static_cast<int>(fields.size());
        break;
    case DialogKey::Backspace:
        if (f != nullptr && f->caret > 0) {
            size_t from = Utf8_Previous(f->text, f->caret);
            f->text.erase(from, f->caret - from);
            f->caret = from;
        }
        break;
    case DialogKey::Delete:
        if (f != nullptr && f->caret < f->text.size()) {
            size_t to = f->caret;
            Utf8_Next(f->text, &to);
            f->text.erase(f->caret, to - f->caret);
        }
        break;
    case DialogKey::Left:
        if (f != nullptr)
            f->caret = Utf8_Previous(f->text, f->caret);
        break;
    case DialogKey::Right:
        if (f != nullptr && f->caret < f->text.size())
            Utf8_Next(f->text, &f->caret);
        break;
    case DialogKey::Home:
        if (f != nullptr)
            f->caret = 0;
        break;
    case DialogKey::End:
        if (f != nullptr)
            f->caret = f->text.size();
        break;
    case DialogKey::Up: MoveSelection(-1); break;
    case DialogKey::Down: MoveSelection(1); break;
    case DialogKey::PageUp: MoveSelection(-kListRows); break;
    case DialogKey::PageDown: MoveSelection(kListRows); break;
    }
}

void DialogForm::Type(const std::string& utf8)
{
    if (focus < 0 || focus >= static_cast<int>(fields.size()))
        return;
    DialogField& f = fields[focus];
    // The line holds what the dialog's result buffer can.
    if (f.text.size() + utf8.size() > DIALOG_TEXT_BUFFER - 1)
        return;
    f.text.insert(f.caret, utf8);
    f.caret += utf8.size();
}

void DialogForm::Click(int x, int y, bool twice)
{
    for (size_t i = 0; i < m_fieldBoxes.size(); ++i)
        if (m_fieldBoxes[i].Contains(x, y)) {
            focus = static_cast<int>(i);
            fields[i].caret = fields[i].text.size();
            return;
        }
    for (size_t i = 0; i < m_buttonBoxes.size(); ++i)
        if (m_buttonBoxes[i].Contains(x, y)) {
            if (i == 0)
                Accept();
            else if (i + 1 == m_buttonBoxes.size())
                Cancel();
            return;
        }
    if (hasList && m_listBox.Contains(x, y) && m_line > 0) {
        int row = m_listTop + (y - m_listBox.y - 2) / m_line;
        if (row >= 0 && row < static_cast<int>(rows.size())) {
            MoveSelection(row - selected);
            if (twice)
                Accept();
        }
    }
}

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
        canvas.Fill(box, kWhite);
        canvas.Frame(box, static_cast<int>(i) == focus ? kFocus : kBorder);
        DialogRect inner{box.x + 2, box.y + 2, box.w - 4, box.h - 4};
        // The line scrolls so that the caret stays in sight.
        int caretX = DialogFont_Width(Shown(f, f.caret));
        int shift = std::max(0, caretX - (inner.w - 8));
        int x = box.x + 4 - shift;
        canvas.Text(x, box.y + 4, Shown(f, f.text.size()), kInk, inner);
        if (static_cast<int>(i) == focus)
            canvas.Fill({x + caretX, box.y + 4, 1, m_line}, kInk);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const DialogRect& b = m_buttonBoxes[i];
        canvas.Fill(b, kButton);
        canvas.Frame(b, i == 0 ? kFocus : kBorder);
        int tx = b.x + (b.w - DialogFont_Width(buttons[i])) / 2;
        canvas.Text(tx, b.y + 5, buttons[i], kInk, b);
    }
}
