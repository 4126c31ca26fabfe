// Fuzz target of fonts: bit 0 of the first byte clear, the rest is a
// package whose FONT chunk is read as the loader reads it (records, glyph
// lists, kerning pairs, the character map); set, the rest after a size byte
// is a font file opened through FreeType from a scratch save area as
// font_add does, at the size the byte gives, with a small glyph cache. Each
// font that is made measures a text and finds (rendering TrueType glyphs
// into the cache) every character of it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/byte_view.h"
#include "core/file_sandbox.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_chunk.h"
#include "resources/fonts/font_table.h"
#include "resources/fonts/truetype_font.h"

namespace {

const uint32_t kText[] = {'A', 'B', 'C', 'a', ' ', '0', 0xE9, 0x25AF, 0x1F600, 0};

void Exercise(CFontCV& font)
{
    font.TextWidth(kText, static_cast<int>(sizeof kText / sizeof kText[0]));
    for (uint32_t c : kText)
        font.FindGlyph(c);
}

void PackageFonts(const uint8_t* image, size_t size)
{
    // The chunks of the FORM, found as the loader walks them.
    for (size_t at = 8; at + 8 <= size;) {
        uint32_t length;
        std::memcpy(&length, image + at + 4, 4);
        if (length > size - at - 8)
            return;
        if (std::memcmp(image + at, "FONT", 4) == 0) {
            std::vector<PackageFontRecord> fonts;
            std::vector<uint16_t> charMap;
            std::string error;
            if (FontChunk_Read(ByteView{image, size}, at + 8, length, &fonts, &charMap, &error))
                for (PackageFontRecord& f : fonts)
                    if (f.present && f.font != nullptr)
                        Exercise(*f.font);
            return;
        }
        at += 8 + length;
    }
}

struct Scratch {
    std::filesystem::path root;
    Scratch()
    {
        char pattern[] = "/tmp/kinet_fuzz_font_XXXXXX";
        root = mkdtemp(pattern);
        std::filesystem::create_directories(root / "save");
        LoadSave_SetFolders(root.c_str(), (root / "save").c_str(), (root.string() + "/").c_str());
        Font_Init();
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

void FontFile(const uint8_t* data, size_t size, uint8_t flags)
{
    static Scratch scratch;
    if (FILE* f = std::fopen((scratch.root / "save" / "font.ttf").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    CFontCV font;
    int pixels = 1 + flags % 96;
    if (Font_CreateTrueType(font, "font.ttf", pixels, (flags & 0x80) != 0, (flags & 0x40) != 0, 32, 255, 64))
        Exercise(font);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    if ((data[0] & 1) == 0)
        PackageFonts(data + 1, size - 1);
    else
        FontFile(data + 2, size - 2, data[1]);
    return 0;
}
