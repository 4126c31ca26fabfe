// The JSON text JSON.parse hands to json-c. json-c keeps member names as C
// texts and reads surrogate escapes as U+FFFD, so before it reads a text,
// the units it would lose are written in forms it copies as they are.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class JsonTokenerText {
public:
    /// Rewrites the strings of a JSON text: the unit 0 (a \u0000 escape or
    /// a NUL byte) becomes C0 80 and a 0xC0 byte C0 C0, the escapes of
    /// property names (JS_PropertyName), so a member's name is its property
    /// name and a string value is undone with JS_PropertyNameText; a
    /// surrogate pair's escapes become its four-byte character and a lone
    /// half's escape its three-byte form. Everything else stays as it is.
    explicit JsonTokenerText(const std::string& json);

    const std::string& Text() const { return m_text; }
    /// The offset in the JSON as given of an offset in the rewritten text.
    size_t GivenOffset(size_t offset) const;

private:
    std::string m_text;
    /// (rewritten, given) offsets after each rewrite that changed the length.
    std::vector<std::pair<size_t, size_t>> m_moves;
};
