// The per-run secret a debugger must present to connect: taken from
// KINET_DEBUG_TOKEN when the tool sets it, else 128 random bits written as
// 32 hex characters to a file only this user can read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// Characters of a token.
constexpr size_t DEBUG_TOKEN_SIZE = 32;

/// Makes this run's token; false when none could be made or the given one
/// is not 32 characters (no server then).
/// `folder` receives the token file when the environment gives none; the
/// file's path goes to `filePath` (empty when the environment gave it).
bool DebugToken_Make(const std::string& folder, std::string* token, std::string* filePath);

/// Whether `given` (n bytes) equals the token, in time that does not depend
/// on where they differ.
bool DebugToken_Matches(const std::string& token, const uint8_t* given, size_t n);
