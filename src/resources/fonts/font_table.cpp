// The font table and its add, replace and delete operations.
#include "resources/fonts/font_table.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "core/console.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_chunk.h"
#include "resources/fonts/glyph_cache.h"
#include "resources/fonts/truetype_font.h"

namespace {

// Holds the fonts by index in one process-wide table whose slots own their fonts, together with
// the package's character map and the FreeType library. Font_Load refills the table, Font_Append
// adds a slot and Font_Put swaps the font in an existing one; a deletion empties its slot without
// moving the others, so ids stay stable. Font_Init creates the library that Font_FreeTypeLibrary
// hands out and must run before it is needed. A pointer from Font_Get ends when its font is
// replaced, deleted or cleared.
struct FontSlot {
    std::unique_ptr<CFontCV> font;
    std::string name;
};
// Never destroyed at exit: a font's destructor frees textures and faces
// whose owners may already be gone by then. Font_Free empties it.
std::vector<FontSlot>& s_fonts = *new std::vector<FontSlot>();
std::vector<uint16_t> s_charMap;
FT_Library s_library = nullptr;

}  // namespace

FT_Library Font_FreeTypeLibrary()
{
    return s_library;
}

void Font_Init()
{
    // One library for the whole process: faces opened in it stay valid
    // across restarts.
    if (s_library == nullptr) {
        if (FT_Error e = FT_Init_FreeType(&s_library)) {
            DebugConsole->Output("Error while initialising FreeType %d\n", e);
            // Back to null, so that the next Font_Init tries again.
            s_library = nullptr;
        }
    }
    s_fonts.clear();
    s_charMap.clear();
}

bool Font_Load(const ByteView& image, uint64_t payload, uint64_t length, std::string* error)
{
    // Records are read into a local list, so a failed read leaves the slots as they were. The
    // character map is written directly and does not survive a failure.
    std::vector<PackageFontRecord> records;
    if (!FontChunk_Read(image, payload, length, &records, &s_charMap, error))
        return false;
    s_fonts.clear();
    s_fonts.resize(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        // An empty record still uses up its index, which keeps font ids equal to positions in the
        // chunk.
        if (!records[i].present)
            continue;
        s_fonts[i].name = records[i].resourceName;
        s_fonts[i].font = std::move(records[i].font);
    }
    return true;
}

int Font_Count()
{
    return static_cast<int>(s_fonts.size());
}

bool Font_Exists(int index)
{
    return Font_Get(index) != nullptr;
}

CFontCV* Font_Get(int index)
{
    return index >= 0 && index < Font_Count() ? s_fonts[index].font.get() : nullptr;
}

const char* Font_GetName(int index)
{
    // The text belongs to the slot, so the pointer must not be kept across changes to the table.
    return Font_Exists(index) ? s_fonts[index].name.c_str() : "<undefined>";
}

int Font_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < Font_Count(); ++i)
        if (s_fonts[i].font != nullptr && s_fonts[i].name == name)
            return i;
    return -1;
}

uint32_t Font_CharMap(int i)
{
    // Past the map's end, or before a package is loaded, the index stands for itself: 300 gives
    // 300. A negative index gives 0.
    if (i >= 0 && static_cast<size_t>(i) < s_charMap.size())
        return s_charMap[i];
    return i < 0 ? 0 : static_cast<uint32_t>(i);
}

int Font_Append(std::unique_ptr<CFontCV> font)
{
    // Deleted slots are counted too, so their ids are not handed out again: with five slots, two
    // of them empty, the new font is "__newfont5".
    int index = Font_Count();
    char name[32];
    std::snprintf(name, sizeof name, "__newfont%d", index);
    s_fonts.push_back(FontSlot{std::move(font), name});
    return index;
}

bool Font_Put(int index, std::unique_ptr<CFontCV> font)
{
    if (index < 0 || index >= Font_Count())
        return false;
    s_fonts[index].font = std::move(font);
    return true;
}

int Font_Add(const char* file, int size, bool bold, bool italic, int first, int last, int maxCells)
{
    auto font = std::make_unique<CFontCV>();
    if (!Font_CreateTrueType(*font, file, size, bold, italic, first, last, maxCells))
        return -1;
    return Font_Append(std::move(font));
}

bool Font_Replace(int index, const char* file, int size, bool bold, bool italic, int first, int last)
{
    if (index < 0 || index >= Font_Count())
        return false;
    auto font = std::make_unique<CFontCV>();
    // The 0 leaves the glyph cache without a cap from the caller. The new font is built completely
    // before the slot is touched.
    if (!Font_CreateTrueType(*font, file, size, bold, italic, first, last, 0))
        return false;
    return Font_Put(index, std::move(font));
}

bool Font_Delete(int index)
{
    if (!Font_Exists(index))
        return false;
    s_fonts[index].font.reset();
    s_fonts[index].name.clear();
    return true;
}

void Font_Free()
{
    // Emptying the table is what Font_Init does anyway; the FreeType library stays open for the
    // next start.
    Font_Init();
}
