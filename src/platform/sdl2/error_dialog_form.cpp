/*
 * Lays out, draws and answers an error report: a text area above a row of buttons. Layout must run
 * before drawing or clicking, since it sets the boxes that both use. Button clicks and Enter go
 * through Press, and the dialog runs until m_result leaves Running; copying or clearing the report
 * keeps it open.
 */
#include "platform/sdl2/error_dialog_form.h"

#include <algorithm>

namespace {

// The dialog's template, in dialog units.
constexpr int kWidthUnits = 399, kHeightUnits = 307;
constexpr int kMarginUnits = 7, kGapUnits = 6;
constexpr int kButtonWidthUnits = 50, kButtonHeightUnits = 14;
constexpr int kIgnoreXUnits = 65, kCopyFromRightUnits = 108;  // Copy at 291 of 399, 50 wide
constexpr int kMinWidth = 320, kMinHeight = 200;
constexpr uint32_t kBackground = 0xFFEDEDED;

}  // namespace

ErrorDialogForm::ErrorDialogForm(std::string report, bool allowIgnore)
    : m_allowIgnore(allowIgnore)
{
    m_area.SetText(std::move(report));
    for (const char* label : {"Abort", "Ignore", "Copy", "Clear"})
        if (allowIgnore || std::string(label) != "Ignore")
            m_buttons.push_back({label, {}});
}

void ErrorDialogForm::Layout(int maxWidth, int maxHeight)
{
    int baseX = 0, baseY = 0;
    DialogFont_BaseUnits(&baseX, &baseY);
    // A horizontal unit is a quarter of baseX, a vertical one an eighth of baseY. Multiplying
    // before dividing keeps the precision: with baseX 7, 399 units give 2793 / 4 = 698 pixels.
    auto x = [baseX](int units) { return units * baseX / 4; };
    auto y = [baseY](int units) { return units * baseY / 8; };
    m_width = x(kWidthUnits);
    m_height = y(kHeightUnits);
    // Zero means the room is unknown, so the template's size stands. The minimum is applied last
    // and wins: a maxWidth of 300 gives 320.
    if (maxWidth > 0)
        m_width = std::max(std::min(m_width, maxWidth), kMinWidth);
    if (maxHeight > 0)
        m_height = std::max(std::min(m_height, maxHeight), kMinHeight);
    int buttonW = x(kButtonWidthUnits), buttonH = std::max(y(kButtonHeightUnits), DialogFont_LineHeight() + 6);
    int buttonY = m_height - y(kMarginUnits) - buttonH;
    int mx = x(kMarginUnits), my = y(kMarginUnits);
    m_area.Place({mx, my, m_width - 2 * mx, buttonY - y(kGapUnits) - my});
    for (Button& b : m_buttons) {
        // Abort and Ignore are placed from the left edge, Copy and Clear from the right, so the
        // two pairs move closer together when the width is clamped.
        int left = b.label == "Abort"    ? mx
                   : b.label == "Ignore" ? x(kIgnoreXUnits)
                   : b.label == "Copy"   ? m_width - x(kCopyFromRightUnits)
                                         : m_width - mx - buttonW;
        b.box = {left, buttonY, buttonW, buttonH};
    }
}

DialogRect ErrorDialogForm::ButtonBox(const std::string& label) const
{
    for (const Button& b : m_buttons)
        if (b.label == label)
            return b.box;
    return {};
}

void ErrorDialogForm::Press(const std::string& label)
{
    if (label == "Abort") {
        m_result = Result::Abort;
    } else if (label == "Ignore") {
        m_result = Result::Ignore;
    } else if (label == "Copy") {
        // Nothing to copy once the report was cleared.
        if (!m_cleared && clipboard.set)
            clipboard.set(m_area.Text());
    } else if (label == "Clear") {
        // The flag, not the text, stops a later press of Copy, because the area then holds a blank
        // rather than an empty string.
        m_cleared = true;
        m_area.SetText(" ");
    }
}

void ErrorDialogForm::Key(DialogKey key, bool shift)
{
    switch (key) {
    case DialogKey::Enter: Press("Abort"); break;
    case DialogKey::Escape: Cancel(); break;
    case DialogKey::SelectAll: m_area.SelectAll(); break;
    case DialogKey::Copy:
        if (clipboard.set && !m_area.Selection().empty())
            clipboard.set(m_area.Selection());
        break;
    default: m_area.Key(key, shift); break;
    }
}

void ErrorDialogForm::Click(int x, int y, bool, bool shift)
{
    // Kept until the next press, so a selection begun in the area goes on when the pointer leaves
    // its box, and a press elsewhere does not start one.
    m_dragInArea = m_area.Box().Contains(x, y);
    if (m_dragInArea) {
        m_area.Click(x, y, shift);
        return;
    }
    for (const Button& b : m_buttons)
        if (b.box.Contains(x, y)) {
            Press(b.label);
            return;
        }
}

void ErrorDialogForm::Drag(int x, int y)
{
    if (m_dragInArea)
        m_area.Drag(x, y);
}

void ErrorDialogForm::Draw(DialogCanvas& canvas) const
{
    canvas.Fill({0, 0, m_width, m_height}, kBackground);
    m_area.Draw(canvas);
    for (const Button& b : m_buttons)
        canvas.Button(b.box, b.label, b.label == "Abort");
}
