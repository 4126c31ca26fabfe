// The font table: index = font id; slots are appended and a deleted slot
// stays empty. Package fonts fill it from the FONT chunk, font_add appends
// TrueType fonts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/byte_view.h"

class CFontCV;

/// Starts FreeType (once per process) and empties the table.
void Font_Init();
/// FONT chunk reader: `image` is the whole package, the chunk's payload
/// starts at `payload` and runs `length` bytes. Every record, glyph list,
/// kerning list and the character map must lie inside the chunk; false with
/// `error` set for anything that does not.
bool Font_Load(const ByteView& image, uint64_t payload, uint64_t length, std::string* error);
int Font_Count();
bool Font_Exists(int index);
CFontCV* Font_Get(int index);
/// "<undefined>" for an index without a font.
const char* Font_GetName(int index);
/// First slot whose font has exactly this name; -1 when none.
int Font_Find(const char* name);
/// The character-map entry i (0..255) of the package; i itself without one.
uint32_t Font_CharMap(int i);
/// A TrueType font in a new slot named "__newfont<index>"; -1 (and no new
/// slot) when the file is missing or FreeType cannot use it. maxCells > 0
/// caps its glyph cache.
int Font_Add(const char* file, int size, bool bold, bool italic, int first, int last, int maxCells = 0);
/// Rebuilds slot `index` from a font file; false for an index outside the
/// table or a file that cannot be used (the old font then stays).
bool Font_Replace(int index, const char* file, int size, bool bold, bool italic, int first, int last);
bool Font_Delete(int index);
/// Appends a font in a new slot named "__newfont<index>"; the index.
int Font_Append(std::unique_ptr<CFontCV> font);
/// Puts a font into an in-range slot (its name kept), deleting the old one;
/// false out of range.
bool Font_Put(int index, std::unique_ptr<CFontCV> font);
/// Sprite fonts: one glyph per sprite frame. The characters are the
/// package's character map from `first` (font_add_sprite), the characters
/// first, first + 1... themselves (font_replace_sprite), or those of a
/// UTF-8 string (the _ext forms). -1 / false for a missing sprite or an
/// index out of range.
int Font_AddSprite(int sprite, int first, bool proportional, int separation);
int Font_AddSpriteExt(int sprite, const char* characters, bool proportional, int separation);
bool Font_ReplaceSprite(int index, int sprite, int first, bool proportional, int separation);
bool Font_ReplaceSpriteExt(int index, int sprite, const char* characters, bool proportional, int separation);
/// End of game: every font and name goes.
void Font_Free();
