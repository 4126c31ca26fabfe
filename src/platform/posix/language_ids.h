// The language codes games are given: each language has one primary
// language id, and each id one code, taken from a fixed table. Languages
// that share an id share its code (both written forms of Norwegian give "no",
// Serbian and Bosnian "hr", both Sorbian languages "dsb").
#pragma once

#include <string>

/// The code for a locale's language part ("nb" gives "no", "km" "kh",
/// "da" "da"); "--" for a language the table lacks.
std::string LanguageIds_Code(const std::string& language);
