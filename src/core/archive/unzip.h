// Extraction of zip archives into the save area. Archives are outside input:
// entry names that would leave the target folder are refused, and each entry
// is inflated straight into its file, piece by piece, so that an entry of
// any size takes no more memory than a piece.
#pragma once

#include <cstdint>
#include <string>

/// True for an entry name that stays inside the folder it is unpacked to:
/// not empty, not absolute (no leading "/" or "\", no drive letter), no ".."
/// part and no control characters.
bool Unzip_IsSafeEntryName(const char* name);

/// Writes every entry of the archive at `archivePath` to `folder`/name
/// through the save-folder mapping; entries of size 0 (folders, empty files)
/// are not written. An entry that is refused, damaged (its data fails its
/// check, or is longer or shorter than it says) or cannot be written gets
/// one log line naming it, and its old file, if any, stays as it was.
/// Returns the number of entries in the archive less those not written, 0
/// when it cannot be opened ("Unable to open %s for decompression").
int32_t Command_Unzip(const std::string& archivePath, const std::string& folder);
