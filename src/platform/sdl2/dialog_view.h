// What a dialog window shows and how it answers its keys and mouse, apart
// from the window: the text dialogs' form and the error dialog are views a
// dialog window hosts. Copy, cut and paste go through the clipboard the
// window gives the view.
#pragma once

#include <functional>
#include <string>

#include "platform/sdl2/dialog_canvas.h"

enum class DialogKey {
    Enter, Escape, Tab, Backspace, Delete, Left, Right, Home, End, Up, Down, PageUp, PageDown,
    SelectAll, Copy, Cut, Paste  // Ctrl+A, Ctrl+C, Ctrl+X, Ctrl+V
};

struct DialogClipboard {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

class IDialogView {
public:
    virtual ~IDialogView() = default;
    virtual const std::string& Title() const = 0;
    /// Positions every part within at most maxWidth x maxHeight pixels.
    virtual void Layout(int maxWidth, int maxHeight) = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Draw(DialogCanvas& canvas) const = 0;
    /// `shift` is held: moves extend the selection.
    virtual void Key(DialogKey key, bool shift) = 0;
    /// Typed text (UTF-8).
    virtual void Type(const std::string& utf8) = 0;
    /// The left button went down; `twice` for a double click.
    virtual void Click(int x, int y, bool twice, bool shift) = 0;
    /// The mouse moved with the left button held.
    virtual void Drag(int x, int y) = 0;
    /// The wheel turned by `notches` (up is positive).
    virtual void Wheel(int notches) = 0;
    /// The window was closed, or the run is stopping.
    virtual void Cancel() = 0;
    virtual bool Running() const = 0;

    DialogClipboard clipboard;
};
