// Structural check of a game package before any reader touches it: every
// length, offset, count, index and reference chain must lie in the image.
#pragma once

#include <cstdint>
#include <string>

#include "base/package_image.h"

/// The fault of a package file above the largest image the loader can hold.
inline constexpr const char* PACKAGE_TOO_LARGE = "the file is larger than a package can be";

/// True when the image is one whole FORM file that can be read safely.
/// Otherwise `message` gives the fault in one line, naming the chunk when
/// there is one, e.g. "chunk CODE: entry 3 lies outside the file".
bool Package_Check(const uint8_t* image, uint64_t size, std::string* message);

/// The one line that refuses the package at `path` for a fault of these
/// checks: "The game package <path> is damaged: <fault>", or for chunks
/// this program does not know "The game package <path> has a chunk this
/// program does not know: "ZZZZ"."
std::string Package_RefusalLine(const std::string& path, const std::string& fault);

/// The first part of that check, which looks at the file's head alone:
/// `head` holds the file's first `headSize` bytes (at most 8 are looked at)
/// and `fileSize` is the size of the whole file. False, with the fault in
/// `message`, for a file larger than a package can be, an empty file, one
/// without the FORM marker or header, and one whose FORM length is not the
/// size of what follows the header.
bool Package_CheckHead(const uint8_t* head, uint64_t headSize, uint64_t fileSize, std::string* message);

/// The part of the check made before a package file is read whole, from
/// its size and the bytes read through `read`: the head as above, then
/// every chunk header in turn (no payload is read). Refuses a chunk header
/// cut off by the end of the file, a length past the end of the file, more
/// chunks than any package has (so that a file made of empty chunks costs
/// only the headers read up to its fault), a chunk with a payload whose tag
/// this program does not know, and a package without a game header chunk.
bool Package_CheckFile(uint64_t fileSize, const PackageFileRead& read, std::string* message);

/// The same check for a debug-symbol file (FORM container with DBGI, SCPT
/// and INST tables). False means the file is ignored.
bool DebugSymbols_Check(const uint8_t* image, uint64_t size);
/// The part of that check made before a debug-symbol file is read whole:
/// its FORM length and its chunk headers, walked as Package_CheckFile does.
bool DebugSymbols_CheckFile(uint64_t fileSize, const PackageFileRead& read);
