// Debug-symbol image. Every code entry shares one copy of the source text;
// a line-table entry holds the position of its source line's start. The
// program counts the line by byte offset but finds the line's text by
// character count, so the stored text is laid out for both to agree:
// indentation is dropped (the report shows the instruction itself) and a
// line after multi-byte characters is padded past a carriage return, which
// ends the text shown.
#include "debug_symbols.h"

#include <cstring>

namespace pkgbuild {

namespace {

void PutWord(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void SetWord(std::vector<uint8_t>& out, size_t at, uint32_t value) { std::memcpy(out.data() + at, &value, 4); }

size_t Characters(const std::string& text)
{
    size_t n = 0;
    for (unsigned char c : text)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The stored text and the byte offset of each source line's start (line N
// at index N - 1).
std::string StoredText(const std::string& source, std::vector<uint32_t>* lineStarts)
{
    std::string text;
    size_t extra = 0;  // bytes before the current line that are not character starts
    size_t from = 0;
    while (from <= source.size()) {
        size_t end = source.find('\n', from);
        if (end == std::string::npos)
            end = source.size();
        std::string line = source.substr(from, end - from);
        size_t first = line.find_first_not_of(" \t");
        size_t last = line.find_last_not_of(" \t\r");
        line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
        // The first byte is never read as a line break, and a line starting
        // "#line " would be read as a renumbering mark: both keep a space.
        if ((text.empty() && line.empty()) || line.rfind("#line ", 0) == 0)
            line.insert(0, " ");
        lineStarts->push_back(static_cast<uint32_t>(text.size()));
        size_t chars = Characters(line);
        if (chars < extra)
            line += "\r" + std::string(extra - chars, ' ');
        extra += line.size() - Characters(line);
        text += line;
        text += '\n';
        from = end + 1;
    }
    return text;
}

// A chunk holding a table of one offset per code body, filled by `entry`
// with the offset of what it writes after the table.
template <typename F>
void WriteTable(std::vector<uint8_t>& out, const char* tag, size_t count, F entry)
{
    out.insert(out.end(), tag, tag + 4);
    size_t length = out.size();
    PutWord(out, 0);
    PutWord(out, static_cast<uint32_t>(count));
    size_t table = out.size();
    for (size_t i = 0; i < count; ++i)
        PutWord(out, 0);
    for (size_t i = 0; i < count; ++i)
        SetWord(out, table + 4 * i, entry(i));
    SetWord(out, length, static_cast<uint32_t>(out.size() - length - 4));
}

}  // namespace

std::string DebugSymbols_PathFor(const std::string& packagePath)
{
    size_t dot = packagePath.rfind('.');
    size_t slash = packagePath.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return packagePath.substr(0, dot) + ".qvdebug";
}

std::vector<uint8_t> DebugSymbols_Build(const PackageBuilder& package, const std::string& source)
{
    std::vector<uint32_t> lineStarts;
    std::string text = StoredText(source, &lineStarts);
    std::vector<uint8_t> out;
    PutWord(out, 0x4D524F46);  // "FORM"
    PutWord(out, 0);
    WriteTable(out, "DBGI", package.codes.size(), [&](size_t i) {
        const CodeBody& body = package.codes[i];
        if (body.lines.empty())
            return uint32_t(0);
        uint32_t at = static_cast<uint32_t>(out.size());
        PutWord(out, static_cast<uint32_t>(body.lines.size() * 2));
        for (const auto& [pc, line] : body.lines) {
            PutWord(out, pc);
            bool known = line >= 1 && static_cast<size_t>(line) <= lineStarts.size();
            PutWord(out, known ? lineStarts[static_cast<size_t>(line) - 1] : 0);
        }
        return at;
    });
    // One source record, its first word the text's offset, for every entry.
    uint32_t record = 0;
    WriteTable(out, "SCPT", package.codes.size(), [&](size_t) {
        if (record == 0) {
            record = static_cast<uint32_t>(out.size());
            PutWord(out, record + 4);
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(0);
            while (out.size() % 4 != 0)
                out.push_back(0);
        }
        return record;
    });
    SetWord(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

}  // namespace pkgbuild
