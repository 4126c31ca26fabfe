// Splitting a text into lines at "#", CR and LF and, given a width, at word
// boundaries, and measuring the result with a font.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ITextFont;

struct TextLine {
    int start = 0;   // index of the first character in the working text
    int length = 0;
};

/// One operation's lines over its working text (full code points).
struct TextLineList {
    std::vector<uint32_t> text;
    std::vector<TextLine> lines;
    const uint32_t* Line(size_t i) const { return text.data() + lines[i].start; }
};

/// Decodes UTF-8 into code points, "#" becoming CR and "\#" a plain "#".
void Text_DecodeWithBreaks(const char* text, std::vector<uint32_t>* out);
/// Fills `list` from `text`; width < 0 means no wrapping. The font gives
/// the advances used for wrapping; without one nothing wraps by width.
void GR_Text_SplitLines(const char* text, int width, ITextFont* font, TextLineList& list);
/// Widest line, below 0 when every line advances backwards (0 without lines).
int Text_ListWidth(const TextLineList& list, ITextFont* font);
/// Line height + sep * (count - 1); sep < 0 means the line height.
int Text_ListHeight(const TextLineList& list, ITextFont* font, int sep);
