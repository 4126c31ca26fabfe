// The built-in font used when a game sets none: the debug font's glyphs for
// characters 32 to 136 (tools/fontgen/default_font.py) on a 256 x 128
// texture made on first use.
#pragma once

class CFontCV;

/// The built-in font, made on first call; null when it cannot be made.
CFontCV* DefaultFont_Get();
/// Destroys the built-in font and its texture.
void DefaultFont_Free();
