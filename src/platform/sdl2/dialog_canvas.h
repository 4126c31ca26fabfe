// The pixels of one dialog window (ARGB, drawn on the CPU and copied to the
// window's surface) and the dialog font: DejaVu Sans through FreeType.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DialogRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    /// The part of this rectangle inside `other` (empty when none).
    DialogRect Within(const DialogRect& other) const;
};

class DialogCanvas {
public:
    void Resize(int width, int height);
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const uint32_t* Pixels() const { return m_pixels.data(); }
    uint32_t At(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    void Fill(const DialogRect& r, uint32_t argb);
    /// A one-pixel outline.
    void Frame(const DialogRect& r, uint32_t argb);
    /// Text with its top at y, clipped to `clip`; returns the pen's end x.
    int Text(int x, int y, const std::string& utf8, uint32_t argb, const DialogRect& clip);
    /// A push button with its label centred; the default one has a blue frame.
    void Button(const DialogRect& r, const std::string& label, bool isDefault);

private:
    void Blend(int x, int y, uint32_t argb, uint8_t coverage);
    int m_width = 0, m_height = 0;
    std::vector<uint32_t> m_pixels;
};

/// Loads the dialog font once; false when it is not installed.
bool DialogFont_Load();
/// Height of one line of text in pixels.
int DialogFont_LineHeight();
/// Width of a text in pixels.
int DialogFont_Width(const std::string& utf8);
/// The byte offset of the character boundary of a text nearest to `x`
/// pixels from its start.
size_t DialogFont_Hit(const std::string& utf8, int x);
/// The dialog base units of the font (average character width and line
/// height), which turn dialog units into pixels.
void DialogFont_BaseUnits(int* x, int* y);

/// One shown line of a text: bytes [start, end). What lies between a line's
/// end and the next one's start (a line break, or the blank a wrapped line
/// broke at) is shown on neither.
struct DialogSpan {
    size_t start = 0, end = 0;
};
/// Splits a text at its line breaks (CR LF, LF or CR) and wraps each line
/// wider than `width` pixels at its last blank that fits, else after its
/// last character that fits. At least one line, even for an empty text.
std::vector<DialogSpan> DialogFont_Lines(const std::string& utf8, int width);

/// The next code point of a UTF-8 text from `*at` (advanced past it); a
/// malformed byte reads as itself.
uint32_t Utf8_Next(const std::string& text, size_t* at);
/// Start of the code point that ends at `at` (for Backspace and Left).
size_t Utf8_Previous(const std::string& text, size_t at);
