// Fonts made from TrueType (or any FreeType-readable) files: one glyph
// record per character of the face's Unicode map, pixels on demand.
#pragma once

class CFontCV;

/// Reads the file (save area first, then the game folder), opens it with
/// FreeType at `size` pixels per em and builds the glyph table and cache.
/// False, with the reason on the debug console, when the file is missing or
/// cannot be used; the font is then left cleared.
bool Font_CreateTrueType(CFontCV& font, const char* file, int size, bool bold, bool italic, int first, int last,
                         int maxCells);
