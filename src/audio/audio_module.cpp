// Start-up, chunks, frame and shutdown of the audio subsystem.
#include "audio/audio_module.h"

#include "audio/audio_chunks.h"
#include "audio/audio_device.h"
#include "audio/audio_engine.h"
#include "audio/audio_host.h"
#include "audio/audio_prepare.h"
#include "audio/audio_voice.h"
#include "audio/builtins/audio_builtins.h"
#include "audio/legacy_sound.h"
#include "base/game_options.h"

namespace {

// The options chunk, read before the sound chunks, says which layer the
// game uses: the new audio engine or the legacy sound layer, which has no
// audio groups.
bool NewAudio() { return Game_Options().newAudio; }

bool ReadSOND(const PackageChunk& chunk, std::string* error)
{
    if (!NewAudio())
        return Sound_Init(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
    return Audio_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
}

bool ReadAUDO(const PackageChunk& chunk, std::string* error)
{
    if (!NewAudio())
        return Wave_Init(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
    return Audio_WAVs(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, 0, error);
}

bool ReadAGRP(const PackageChunk& chunk, std::string* error)
{
    if (!NewAudio())
        return true;
    return AudioGroup_Load(chunk.Payload(), chunk.length, chunk.image, chunk.imageSize, error);
}

// The device is opened when the game is prepared, unless "-noaudio" was
// given; a maker that opens none leaves the engine without a device.
bool StepSoundPrepare()
{
    g_AudioHostHooks.refresh(Audio_Host());
    if (!Audio_Host().noAudio && Audio_Device() == nullptr && g_AudioHostHooks.makeDevice != nullptr) {
        Audio_SetDevice(g_AudioHostHooks.makeDevice());
        if (Audio_Device() == nullptr)
            Audio_Log("No audio device could be opened\n");
    }
    SoundHardware_Quit();
    Audio_Init();
    return true;
}

bool StepStopAll()
{
    Audio_StopAll(true);
    return true;
}

bool StepShutdown()
{
    Audio_Shutdown();
    SoundHardware_Quit();
    Audio_SetDevice(nullptr);
    return true;
}

const ModuleStep kSteps[] = {
    {StartupStep::Sound_Clear, AlwaysStep<Sound_Clear>},
    {StartupStep::Sound_Prepare, StepSoundPrepare},
    {StartupStep::Sound_RestoreAll, Sound_RestoreAll},
    {StartupStep::Audio_Prepare, AlwaysStep<Audio_Prepare>},
    {StartupStep::Audio_StopAll, StepStopAll},
    {StartupStep::Sound_Shutdown, StepShutdown},
    {StartupStep::Sound_Free, AlwaysStep<Sound_Clear>},
};

const ChunkRow kChunks[] = {
    {.tag = "SOND", .read = ReadSOND},
    {.tag = "AUDO", .read = ReadAUDO},
    {.tag = "AGRP", .read = ReadAGRP},
};

}  // namespace

const KinetModule g_AudioModule = MakeModule("audio", nullptr, kSteps, kChunks);
