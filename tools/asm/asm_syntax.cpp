// Scope words, comparison names, suffix counts and string quoting.
#include "asm_syntax.h"

#include <cstdio>

// Gives opcodes, scopes, comparison modes and string constants their spelling in assembly text,
// and reads scope and comparison words back. Both lookup directions use the same constant tables,
// so one entry serves printing and parsing alike. The suffix count rests on opcode bits 0x80 and
// 0x20: 0x0C gives 2, 0xC0 gives 1, and an opcode with 0x20 set gives 0.
int32_t AsmSyntax_SuffixCount(uint8_t opcode)
{
    switch (opcode & 0xA0) {
    case 0x80: return 1;
    case 0x00: return 2;
    default: return 0;
    }
}

namespace {
struct ScopeWord {
    int32_t code;
    const char* word;
};
const ScopeWord kScopes[] = {
    {-1, "self"}, {-2, "other"}, {-3, "all"}, {-4, "noone"}, {-5, "global"},
    {-6, "builtin"}, {-7, "local"}, {-9, "member"}, {-11, "chain"}, {-12, "locals"}, {-14, "unset"},
};
// Kinds 1-6 are the typed comparisons, 7-15 the JavaScript ones.
const char* const kCompare[] = {"",      "lt",    "le",    "eq",     "ne",     "ge", "gt",    "js_lt",
                                "js_gt", "js_le", "js_ge", "js_in",  "js_eq",  "js_ne", "js_seq", "js_sne"};
}  // namespace

const char* AsmSyntax_ScopeName(int32_t scope)
{
    // A code missing from the table, such as -8, yields an empty word, and the disassembler then
    // prints the number instead.
    for (const ScopeWord& s : kScopes)
        if (s.code == scope)
            return s.word;
    return "";
}

bool AsmSyntax_ScopeCode(const std::string& word, int32_t* scope)
{
    for (const ScopeWord& s : kScopes) {
        if (word == s.word) {
            *scope = s.code;
            return true;
        }
    }
    return false;
}

const char* AsmSyntax_CompareName(int32_t mode)
{
    // Entry 0 is an empty placeholder, so mode 0 and values outside the table both yield no name.
    return mode >= 1 && mode <= 15 ? kCompare[mode] : "";
}

int32_t AsmSyntax_CompareMode(const std::string& word)
{
    for (int32_t i = 1; i <= 15; ++i)
        if (word == kCompare[i])
            return i;
    return -1;
}

std::string AsmSyntax_Quote(const std::string& text)
{
    std::string out = "\"";
    // Unsigned char keeps bytes from 0x80 up out of the control-character test, so UTF-8 text
    // passes through unchanged while byte 0x01 becomes \x01.
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool AsmSyntax_HasJSForm(uint8_t opcode)
{
    switch (opcode) {
    case 0x07: case 0x08: case 0x09: case 0x0B: case 0x0C: case 0x0D:  // conv mul div mod add sub
    case 0x0E: case 0x0F: case 0x10: case 0x11: case 0x12: case 0x13: case 0x14:  // and or xor neg not shl shr
        return true;
    default: return false;
    }
}
