// Line encoder shared by the assembler and the disassembler's round-trip check.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "asm.h"

namespace asm_detail {

struct Token {
    std::string text;
    bool literal = false;
};

struct Fixup {
    size_t wordPos;
    size_t instruction;
    std::string label;
    int line;
    bool absolute = false;  ///< a push.i operand taking the label's byte offset
};

bool Tokenize(const std::string& line, std::vector<Token>* out, std::string* error);
bool ParseInt(const std::string& text, int64_t* value);

struct Encoder {
    const AsmResolver* resolver = nullptr;
    std::map<std::string, int64_t> labels;
    std::vector<Fixup> fixups;
    std::function<int32_t(const std::string&)> stringIndex;
    size_t position = 0;
    int line = 0;

    /// Encodes the instruction in tokens[at..] at `position`, appending to bytes.
    bool Line(const std::vector<Token>& tokens, size_t at, std::vector<uint8_t>* bytes, std::string* error);
    bool LabelOffset(const std::string& label, int64_t* offset) const;
    bool Variable(const std::string& text, uint32_t* operand, int32_t* imm, bool* immSet, std::string* error);
};

}  // namespace asm_detail
