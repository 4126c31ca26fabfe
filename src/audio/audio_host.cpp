// The hooks the layers above give the audio engine: switches, events, buffers and folders.
#include "audio/audio_host.h"

#include <cstdarg>
#include <cstdio>

#include "base/game_timing.h"
#include "core/console.h"
#include "core/ds/ds_engine.h"
#include "core/file_sandbox.h"
#include "core/memory_manager.h"

// Connects the audio engine to the file sandbox, the event map store, the game clock and the debug
// console. The sandbox functions and Audio_DropEvent are the defaults that g_AudioHostHooks starts
// with. Audio_FadeFrames builds on Audio_FrameRate to turn milliseconds into frames.
AudioHostHooks g_AudioHostHooks;

void Audio_DropEvent(int32_t map, int32_t, int32_t) { DsMap_Destroy(map); }

bool Audio_SandboxGameFile(const char* name, std::string* path)
{
    *path = LoadSave_BundlePath(name);
    return LoadSave_BundleFileExists(name) && !path->empty();
}

bool Audio_SandboxSaveFile(const char* name, std::string* path)
{
    // A missing file leaves the path untouched.
    if (!LoadSave_SaveFileExists(name))
        return false;
    *path = LoadSave_SavePath(name);
    return !path->empty();
}

bool Audio_SandboxReadGameFile(const char* name, std::vector<uint8_t>* data)
{
    int32_t size = 0;
    uint8_t* block = LoadSave_ReadBundleFile(name, &size);
    if (block == nullptr)
        return false;
    data->assign(block, block + size);
    // The block belongs to the memory manager, so it is freed there once copied.
    MemoryManager_Free(block);
    return true;
}

AudioHost& Audio_Host()
{
    static AudioHost host;
    return host;
}

int32_t Audio_FrameRate()
{
    int32_t rate = Game_StepsPerSecond();
    return rate > 0 ? rate : 30;
}

int32_t Audio_FadeFrames(int32_t milliseconds)
{
    // Whole milliseconds per frame: at 60 steps a second this is 16, so a 1000 ms fade takes 62
    // frames. Rates above 1000 would give 0 and a division by zero, hence the floor of 1.
    int32_t perFrame = 1000 / Audio_FrameRate();
    if (perFrame < 1)
        perFrame = 1;
    int32_t frames = milliseconds / perFrame;
    return frames < 1 ? 1 : frames;
}

void Audio_Log(const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof(text), format, ap);
    va_end(ap);
    DebugConsole->Output("%s", text);
}
