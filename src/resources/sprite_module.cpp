// Start-up, chunk reading and shutdown of the sprite table.
#include "resources/sprite_module.h"

#include "graphics/builtins/draw_builtins.h"
#include "resources/builtins/sprite_draw_builtins.h"
#include "resources/sprite_registry.h"

namespace {

// The payload holds offsets that count from the start of the package image, so Sprite_Load needs
// both.
bool ReadSprites(const PackageChunk& chunk, std::string* error)
{
    return Sprite_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, chunk.header->majorVersion, error);
}

// Fills the Sprite_EndHook step with nothing to do.
void EndHook() {}

const ModuleStep kSteps[] = {
    {StartupStep::Sprite_InitTextures, AlwaysStep<Sprite_InitTextures>},
    {StartupStep::Sprite_Init, AlwaysStep<Sprite_Init>},
    {StartupStep::Sprite_EndHook, AlwaysStep<EndHook>},
    {StartupStep::Sprite_Free, AlwaysStep<Sprite_Free>},
};

// Ties the SPRT chunk to its reader, which reports failure through the error string.
const ChunkRow kChunks[] = {{"SPRT", ReadSprites}};

}  // namespace

const KinetModule g_SpriteModule = MakeModule("sprites", nullptr, kSteps, kChunks);
