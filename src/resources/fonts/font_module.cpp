// Start-up wiring of the font table and the text layer's font hooks.
#include "resources/fonts/font_module.h"

#include "graphics/text/text_draw.h"
#include "graphics/text/text_font.h"
#include "resources/fonts/default_font.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "script/startup_registry.h"

namespace {

// Ties the fonts to the rest of the program through one module record, which holds the hook
// installer, the start and end steps and the FONT chunk reader. The hooks give the text layer a
// font by table index or the built-in font, both as ITextFont, so it needs no knowledge of
// CFontCV.
ITextFont* TableFont(int index)
{
    return Font_Get(index);
}

ITextFont* BuiltInFont()
{
    return DefaultFont_Get();
}

void InstallHooks()
{
    TextFontHooks hooks;
    hooks.get = TableFont;
    hooks.defaultFont = BuiltInFont;
    hooks.freeDefault = DefaultFont_Free;
    Hooks_Install(GR_Text_FontHooks(), hooks, "fonts");
}

bool ReadFonts(const PackageChunk& chunk, std::string* error)
{
    // The view is passed with the chunk's offset and length because the offsets stored in the
    // chunk count from the start of that view.
    return Font_Load(chunk.View(), chunk.offset, chunk.length, error);
}

const ModuleStep kSteps[] = {
    {StartupStep::Font_Init, AlwaysStep<Font_Init>},
    {StartupStep::Font_Free, AlwaysStep<Font_Free>},
    {StartupStep::GR_Text_Shutdown, AlwaysStep<GR_Text_Shutdown>},
};

const ChunkRow kChunks[] = {{"FONT", ReadFonts}};

}  // namespace

const KinetModule g_FontModule = MakeModule("fonts", InstallHooks, kSteps, kChunks);
