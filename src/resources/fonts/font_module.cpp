// Start-up wiring of the font table and the text layer's font hooks.
#include "resources/fonts/font_module.h"

#include "graphics/text/text_draw.h"
#include "graphics/text/text_font.h"
#include "resources/fonts/default_font.h"
#include "resources/fonts/font.h"
#include "resources/fonts/font_table.h"
#include "script/code.h"

namespace {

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
    GR_Text_SetFontHooks(hooks);
}

// The package's extent comes from the code tables taken before the chunks
// are read; without them the image is known to reach the chunk's end.
bool ReadFonts(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const CodePackageInfo& pkg = Code_Package();
    uint64_t offset = static_cast<uint64_t>(payload - image);
    ByteView view{image, offset + length};
    if (pkg.image == image && pkg.imageSize >= offset + length)
        view.size = pkg.imageSize;
    return Font_Load(view, offset, length, error);
}

const ModuleStep kSteps[] = {
    {StartupStep::Font_Init, AlwaysStep<Font_Init>},
    {StartupStep::Font_Free, AlwaysStep<Font_Free>},
    {StartupStep::GR_Text_Shutdown, AlwaysStep<GR_Text_Shutdown>},
};

const ModuleChunkReader kReaders[] = {{"FONT", ReadFonts}};

}  // namespace

const KinetModule g_FontModule = MakeModule("fonts", InstallHooks, kSteps, kReaders);
