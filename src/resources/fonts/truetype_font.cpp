// Building a TrueType font: file, face, size, Unicode map, glyph metrics.
#include "resources/fonts/truetype_font.h"

#include <algorithm>

#include "core/console.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"
#include "resources/fonts/font.h"
#include "resources/fonts/glyph_cache.h"

namespace {

// Larger sizes would need cells beyond the largest cache texture.
constexpr int kMaxSize = 1000;

int Ceil26(FT_Pos v)
{
    return static_cast<int>((v + 63) >> 6);
}

int Floor26(FT_Pos v)
{
    return static_cast<int>(v >> 6);
}

int16_t Clamp16(int v, int lo, int hi)
{
    return static_cast<int16_t>(std::clamp(v, lo, hi));
}

bool ReadFontFile(CFontCV& font, const char* file)
{
    int32_t size = 0;
    uint8_t* bytes = file != nullptr ? LoadSave_ReadExistingFile(file, &size) : nullptr;
    if (bytes == nullptr) {
        DebugConsole->Output("FreeType :: unable to find font file %s\n", file != nullptr ? file : "");
        return false;
    }
    font.fontFile.assign(bytes, bytes + size);
    MemoryManager_Free(bytes);
    return true;
}

bool OpenFace(CFontCV& font, const char* file, int size, FT_Face* face)
{
    FT_Library library = Font_FreeTypeLibrary();
    if (library == nullptr)
        return false;
    FT_Error e = FT_New_Memory_Face(library, font.fontFile.data(), static_cast<FT_Long>(font.fontFile.size()), 0, face);
    if (e != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to open font file %s\n", e, e, file);
        return false;
    }
    if (size <= 0 || size > kMaxSize || (e = FT_Set_Char_Size(*face, 0, static_cast<FT_F26Dot6>(size) * 64, 0, 0)) != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to set font pixel size\n", e, e);
        return false;
    }
    if ((e = FT_Select_Charmap(*face, FT_ENCODING_UNICODE)) != 0) {
        DebugConsole->Output("FreeType :: error = %08x(%d) :: Unable to select unicode font character map\n", e, e);
        return false;
    }
    return true;
}

// Glyph records from the glyph metrics; x = y = -1 until a cell holds them.
void BuildGlyphs(CFontCV& font, FT_Face face, int cellWidth, int cellHeight)
{
    FT_Pos ascender = face->size->metrics.ascender;
    FontGlyph space;
    space.character = ' ';
    if (FT_Load_Glyph(face, FT_Get_Char_Index(face, ' '), FT_LOAD_DEFAULT) == 0)
        space.shift = Clamp16(Ceil26(face->glyph->metrics.horiAdvance), -32768, 32767);
    font.glyphs.push_back(space);  // never claims a cell: x = y = 0, no size
    FT_UInt index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index != 0; c = FT_Get_Next_Char(face, c, &index)) {
        // The space record above stands for the face's own; it never needs pixels.
        if (c == ' ' || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_Glyph_Metrics& m = face->glyph->metrics;
        FontGlyph g;
        g.character = static_cast<uint32_t>(c);
        g.x = g.y = -1;
        // The glyph covers the whole pixels its rendered bitmap covers: from
        // the pixel holding its left edge, and from the line top to the pixel
        // holding its bottom edge; the quad never reaches outside its cell.
        int left = Floor26(m.horiBearingX);
        g.width = Clamp16(Ceil26(m.horiBearingX + m.width) - left, 0, cellWidth);
        g.height = Clamp16(Ceil26(ascender) - Floor26(m.horiBearingY - m.height), 0, cellHeight);
        g.shift = Clamp16(Ceil26(m.horiAdvance), -32768, 32767);
        g.offset = Clamp16(left, -32768, 32767);
        font.glyphs.push_back(g);
    }
    std::stable_sort(font.glyphs.begin(), font.glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
}

}  // namespace

bool Font_CreateTrueType(CFontCV& font, const char* file, int size, bool bold, bool italic, int first, int last,
                         int maxCells)
{
    font.Clear();
    font.name = file != nullptr ? file : "";
    font.size = size;
    font.bold = bold;
    font.italic = italic;
    font.antialias = 3;
    font.first = std::clamp(first, 0, 255);
    font.last = std::clamp(last, 0, 255);
    FT_Face face = nullptr;
    if (!ReadFontFile(font, file) || !OpenFace(font, file, size, &face)) {
        if (face != nullptr)
            FT_Done_Face(face);
        font.Clear();
        return false;
    }
    const FT_Size_Metrics& sm = face->size->metrics;
    int cellWidth = Ceil26(sm.max_advance), cellHeight = Ceil26(sm.height);
    BuildGlyphs(font, face, cellWidth, cellHeight);
    font.lineHeight = cellHeight;
    auto cache = std::make_unique<FontGlyphCache>();
    if (!cache->Prepare(face, static_cast<int>(font.glyphs.size()), cellWidth, cellHeight, static_cast<int>(sm.ascender),
                        maxCells)) {
        DebugConsole->Output("FreeType :: font %s at size %d needs more than the largest glyph cache\n", file, size);
        font.Clear();  // the cache closes the face
        return false;
    }
    font.cache = std::move(cache);
    return true;
}
