// Line splitting and measuring. Texts are decoded once into full code
// points, so characters outside the 16-bit range stay one character each.
#include "graphics/text/text_layout.h"

#include <algorithm>

#include "core/utf8.h"
#include "graphics/text/text_font.h"

namespace {

constexpr uint32_t kCR = 13;
constexpr uint32_t kLF = 10;
constexpr int kNoWrap = 10000000;

void SplitAtBreaks(TextLineList& list)
{
    const std::vector<uint32_t>& t = list.text;
    int n = static_cast<int>(t.size());
    uint32_t previousBreak = 0;
    int s = 0;
    while (s < n) {
        int e = s;
        while (e < n && t[e] != kCR && t[e] != kLF)
            ++e;
        // CR LF and LF CR are one break; the remembered break stays, so a
        // CR followed by several LF is one break too.
        if (e == s && previousBreak != 0 && t[e] != previousBreak) {
            s = e + 1;
            continue;
        }
        list.lines.push_back({s, e - s});
        previousBreak = e < n ? t[e] : 0;
        s = e + 1;
    }
}

void SplitWrapped(TextLineList& list, int width, ITextFont* font)
{
    std::vector<uint32_t>& t = list.text;
    int n = static_cast<int>(t.size());
    int s = 0;
    while (s < n) {
        int m = s;
        while (m < n && t[m] == ' ')
            ++m;
        int i = m;
        int64_t sum = 0;
        while (i < n && sum < width && t[i] != kCR) {
            sum += font->CharShift(t[i]);
            ++i;
        }
        if (sum > width)
            --i;  // the last character measured does not fit
        if (i < n && t[i] == kCR) {
            list.lines.push_back({s, i - s});
            s = i + 1;
            continue;
        }
        if (i == m)
            return;  // not even one character fits: the rest is dropped
        if (i < n && t[i] != ' ') {
            int j = i - 1;
            while (j > s && t[j] != ' ')
                --j;
            if (j > s) {
                i = j;
            } else {
                // A word longer than the width breaks where it stops fitting.
                t.insert(t.begin() + i, ' ');
                ++n;
            }
        }
        while (i > s && t[i - 1] == ' ')
            --i;
        if (i != s)
            list.lines.push_back({s, i - s});
        s = i + 1;
    }
}

}  // namespace

void Text_DecodeWithBreaks(const char* text, std::vector<uint32_t>* out)
{
    out->clear();
    if (text == nullptr)
        return;
    uint32_t previous = 0;
    while (*text != 0) {
        uint32_t c = UTF8_DecodeFull(&text);
        if (c != '#')
            out->push_back(c);
        else if (previous == '\\' && !out->empty())
            out->back() = '#';
        else
            out->push_back(kCR);
        previous = c;
    }
}

void GR_Text_SplitLines(const char* text, int width, ITextFont* font, TextLineList& list)
{
    list.lines.clear();
    Text_DecodeWithBreaks(text, &list.text);
    if (list.text.empty())
        return;
    if (width < 0)
        width = kNoWrap;
    if (width == kNoWrap || font == nullptr)
        SplitAtBreaks(list);
    else
        SplitWrapped(list, width, font);
}

int Text_ListWidth(const TextLineList& list, ITextFont* font)
{
    if (list.lines.empty() || font == nullptr)
        return 0;
    // Glyphs may advance backwards, so the widest line can be below 0.
    int widest = font->TextWidth(list.Line(0), list.lines[0].length);
    for (size_t i = 1; i < list.lines.size(); ++i)
        widest = std::max(widest, font->TextWidth(list.Line(i), list.lines[i].length));
    return widest;
}

int Text_ListHeight(const TextLineList& list, ITextFont* font, int sep)
{
    if (list.lines.empty() || font == nullptr)
        return 0;
    int h = font->LineHeight();
    if (sep < 0)
        sep = h;
    return h + sep * (static_cast<int>(list.lines.size()) - 1);
}
