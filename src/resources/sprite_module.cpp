// Start-up, chunk reading and shutdown of the sprite table, and the
// registration of the sprite drawing built-ins into the graphics family.
#include "resources/sprite_module.h"

#include "graphics/builtins/graphic_functions.h"

#include "graphics/builtins/draw_builtins.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/sprite_registry.h"
#include "script/code.h"

namespace {

// The package image the code tables were found in bounds every offset.
bool ReadSprites(const uint8_t* payload, uint32_t length, uint8_t* image, std::string* error)
{
    const CodePackageInfo& pkg = Code_Package();
    if (pkg.image != image || pkg.imageSize == 0) {
        *error = "chunk SPRT: the package image is not known";
        return false;
    }
    return Sprite_Load(payload, length, image, pkg.imageSize, pkg.majorVersion, error);
}

void InstallHooks()
{
    Graphic_SetFamily(GraphicFamily::SpriteTextures, Sprite_RegisterTextureFunctions);
    Graphic_SetFamily(GraphicFamily::Sprites, Sprite_RegisterDrawFunctions);
}

void EndHook() {}

const ModuleStep kSteps[] = {
    {StartupStep::Sprite_InitTextures, AlwaysStep<Sprite_InitTextures>},
    {StartupStep::Sprite_Init, AlwaysStep<Sprite_Init>},
    {StartupStep::Sprite_EndHook, AlwaysStep<EndHook>},
    {StartupStep::Sprite_Free, AlwaysStep<Sprite_Free>},
};

const ModuleChunkReader kReaders[] = {{"SPRT", ReadSprites}};

}  // namespace

const KinetModule g_SpriteModule = MakeModule("sprites", InstallHooks, kSteps, kReaders);
