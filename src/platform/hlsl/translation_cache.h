// Shader translations kept between runs in the user's cache folder, one file
// per shader named by its key: the SHA-1 of the two texts and the
// translator's version. An entry that is no regular file of ours (a link, a
// pipe, a folder) or does not read back whole and unchanged is a miss, and
// is replaced after the translation.
#pragma once

#include <string>

#include "graphics/shader_program.h"

/// "<cache root>kinet/shaders/", or "" when there is no cache folder.
std::string TranslationCache_DefaultFolder();
/// The version of the translator that `program` is: the libraries it was
/// built with, the program file itself (size and time) and the time one
/// shader may take (a remembered time-out holds for that limit only).
std::string TranslationCache_Version(const std::string& program, int shaderMilliseconds);
/// 40 hexadecimal digits naming one shader's entry.
std::string TranslationCache_Key(const std::string& version, const ShaderSources& sources);
/// The entry of `key` in `folder`; false for a missing or damaged entry.
bool TranslationCache_Load(const std::string& folder, const std::string& key, ShaderTranslation* t);
/// Writes the entry of `key` (creating the folder), replacing it whole; a
/// failure leaves no entry and is otherwise ignored.
void TranslationCache_Store(const std::string& folder, const std::string& key, const ShaderTranslation& t);
