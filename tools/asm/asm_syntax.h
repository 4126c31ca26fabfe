// Pieces of the assembly syntax shared by the assembler and disassembler.
#pragma once

#include <cstdint>
#include <string>

/// Number of type suffixes the mnemonic of an opcode carries (0, 1 or 2).
int32_t AsmSyntax_SuffixCount(uint8_t opcode);
/// Scope word for a scope code ("" when it has none).
const char* AsmSyntax_ScopeName(int32_t scope);
/// Scope code of a word; false when the word is not a scope word.
bool AsmSyntax_ScopeCode(const std::string& word, int32_t* scope);
/// Comparison name of a set mode ("" for none) and back.
const char* AsmSyntax_CompareName(int32_t mode);
int32_t AsmSyntax_CompareMode(const std::string& word);
/// True for the value handlers with JavaScript forms, written with a
/// trailing "js" (mode 1) or "js2" (mode 2); shr also takes "unsigned".
bool AsmSyntax_HasJSForm(uint8_t opcode);
/// Quotes a text as a literal with \" \\ \n \r \t escapes.
std::string AsmSyntax_Quote(const std::string& text);
