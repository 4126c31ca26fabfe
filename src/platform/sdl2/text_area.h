// A read-only text of many lines in a box: long lines wrap (a rule, one
// punctuation character repeated, is cut at the box's edge instead), the lines
// scroll (wheel, scroll bar, arrows and PageUp/PageDown move the caret and
// the view follows it), and a selection is made with Shift and the moves, a
// drag or Ctrl+A. Offsets are bytes of the text.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl2/dialog_view.h"

class CTextArea {
public:
    /// Replaces the text: caret and view at its start.
    void SetText(std::string text);
    const std::string& Text() const { return m_text; }
    /// Places the area and wraps its text to the width.
    void Place(const DialogRect& box);
    const DialogRect& Box() const { return m_box; }

    /// Moves: arrows, Home and End (of a shown line), PageUp and PageDown;
    /// other keys are not the area's.
    void Key(DialogKey key, bool shift);
    void SelectAll();
    std::string Selection() const;
    void Click(int x, int y, bool shift);
    void Drag(int x, int y);
    /// Scrolls three lines a notch (up is positive); the caret stays.
    void Wheel(int notches);

    size_t LineCount() const { return m_lines.size(); }
    /// The first line in sight, and how many fit in the box.
    int Top() const { return m_top; }
    int Rows() const;
    size_t Caret() const { return m_caret; }

    void Draw(DialogCanvas& canvas) const;

private:
    int LineOf(size_t at) const;
    int XOf(size_t at) const;
    size_t Hit(int line, int x) const;
    size_t Step(size_t at, bool forward) const;
    void MoveTo(size_t at, bool extend);
    void ScrollTo(int top);
    void Follow();
    DialogRect TextBox() const;
    DialogRect Thumb() const;

    std::string m_text;
    std::vector<DialogSpan> m_lines{DialogSpan{}};
    DialogRect m_box;
    size_t m_caret = 0, m_anchor = 0;
    int m_top = 0, m_line = 16;
    int m_goalX = -1;  ///< the column Up and Down keep
    int m_grab = -1;   ///< where the scroll bar's thumb was taken, or -1
    bool m_selecting = false;
};
