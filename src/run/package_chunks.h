// The package module's own chunk rows as the full pass uses them.
#pragma once

#include "script/module.h"

/// The reader of a tag: the installed one (tests may replace it), else the
/// package module's own; null for a row that reads nothing, a module's chunk
/// whose reader is not installed in this run, or an unknown tag.
TChunkReader PackageChunks_Reader(const char* tag);
/// Whether the full pass knows the tag: it has a reader or a module's row.
bool PackageChunks_Known(const char* tag);
/// The function chunk the full pass met (image null when none): its names
/// resolve through the script and extension tables, so they are patched
/// once every chunk has been read.
const PackageChunk& PackageChunks_Functions();
/// Forgets the function chunk (a new pass, or the package is freed).
void PackageChunks_Reset();
