// The background module: the BGND reader and the registry's lifetime.
#include "resources/background_module.h"

#include "resources/background.h"
#include "resources/builtins/background_builtins.h"
#include "base/game_header.h"
#include "base/package_image.h"

namespace {

// Connects the background registry to the program's run: the step table ties its set-up, texture
// building and release to start-up steps, and the chunk row passes BGND to Background_Load with
// the whole image, since its offsets count from the image's start.
bool ReadBackgrounds(const PackageChunk& chunk, std::string* error)
{
    return Background_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, chunk.header->majorVersion, error);
}

const ModuleStep kSteps[] = {
    {StartupStep::Background_Init, AlwaysStep<Background_Init>},
    {StartupStep::Background_Free, AlwaysStep<Background_Free>},
    {StartupStep::Background_InitTextures, AlwaysStep<Background_InitTextures>},
};

const ChunkRow kChunks[] = {{"BGND", ReadBackgrounds}};

}  // namespace

const KinetModule g_BackgroundModule = MakeModule("backgrounds", nullptr, kSteps, kChunks);
