// Extraction of zip archives into the save area. Archives are outside input:
// entry names that would leave the target folder are refused, and entry and
// archive sizes are capped.
#pragma once

#include <cstdint>
#include <string>

/// Largest entry written, and largest total of an archive, in bytes.
constexpr int64_t UNZIP_MAX_ENTRY_BYTES = int64_t{256} << 20;
constexpr int64_t UNZIP_MAX_TOTAL_BYTES = int64_t{1} << 30;

/// True for an entry name that stays inside the folder it is unpacked to:
/// not empty, not absolute (no leading "/" or "\", no drive letter), no ".."
/// part and no control characters.
bool Unzip_IsSafeEntryName(const char* name);

/// Writes every entry of the archive at `archivePath` to `folder`/name
/// through the save-folder mapping; entries of size 0 (folders, empty files)
/// and refused entries are skipped. Returns the number of entries in the
/// archive, 0 when it cannot be opened ("Unable to open %s for decompression").
int32_t Command_Unzip(const std::string& archivePath, const std::string& folder);
