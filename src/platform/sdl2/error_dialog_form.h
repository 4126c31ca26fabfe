// The error dialog apart from its window: the report in a scrolling,
// selectable text area and the buttons Abort, Ignore (when the error allows
// going on), Copy (the report to the clipboard) and Clear (forgets the
// report). Enter aborts; Escape, or closing the window, ignores (aborts when
// there is no Ignore). Its size is the error dialog's 399 x 307 dialog units
// in the dialog font, within the room given.
#pragma once

#include <string>
#include <vector>

#include "platform/sdl2/dialog_view.h"
#include "platform/sdl2/text_area.h"

class ErrorDialogForm : public IDialogView {
public:
    enum class Result { Running, Abort, Ignore };

    ErrorDialogForm(std::string report, bool allowIgnore);

    const std::string& Title() const override { return m_title; }
    void Layout(int maxWidth, int maxHeight) override;
    int Width() const override { return m_width; }
    int Height() const override { return m_height; }
    void Draw(DialogCanvas& canvas) const override;
    void Key(DialogKey key, bool shift) override;
    void Type(const std::string&) override {}
    void Click(int x, int y, bool twice, bool shift) override;
    void Drag(int x, int y) override;
    void Wheel(int notches) override { m_area.Wheel(notches); }
    void Cancel() override { m_result = m_allowIgnore ? Result::Ignore : Result::Abort; }
    bool Running() const override { return m_result == Result::Running; }

    Result Answer() const { return m_result; }
    const CTextArea& Area() const { return m_area; }
    /// Where the button of this label is; empty when the dialog has none.
    DialogRect ButtonBox(const std::string& label) const;

private:
    struct Button {
        std::string label;
        DialogRect box;
    };
    void Press(const std::string& label);

    std::string m_title = "Code Error";
    bool m_allowIgnore;
    bool m_cleared = false;
    bool m_dragInArea = false;
    Result m_result = Result::Running;
    CTextArea m_area;
    std::vector<Button> m_buttons;
    int m_width = 0, m_height = 0;
};
