// What the audio engine needs from the layers above it: the run's switches
// (plain settings), and hooks for asynchronous events, the game and save
// folders and the device. The wiring installs the hooks at start-up; their
// null row drops each event with its map, keeps the switches, finds files
// through the file sandbox and makes no device, so the engine runs alone in
// tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IAudioDevice;

/// The run's switches as the engine reads them.
struct AudioHost {
    /// "-noaudio": every audio entry returns at once.
    bool noAudio = false;
    /// The package selects the audio engine rather than the legacy layer.
    bool newAudio = true;
};

/// The game folder's file `name` through the file sandbox: whether it exists,
/// with the path it maps to in `path` either way (the game-file hooks' null row).
bool Audio_SandboxGameFile(const char* name, std::string* path);
/// The whole game-folder file `name` through the file sandbox.
bool Audio_SandboxReadGameFile(const char* name, std::vector<uint8_t>* data);
/// The save area's file `name` through the file sandbox: its path when it exists.
bool Audio_SandboxSaveFile(const char* name, std::string* path);

/// Destroys an event's map (the post hook's null row: no queue takes it).
void Audio_DropEvent(int32_t map, int32_t buffer, int32_t subType);

struct AudioHostHooks {
    static constexpr const char* kName = "audio host";
    /// Posts an asynchronous event of `subType` carrying `map` (and a buffer
    /// deleted after it, or -1).
    void (*postEvent)(int32_t map, int32_t buffer, int32_t subType) = Audio_DropEvent;
    /// Whether a file of the game folder exists; `path` gets the path the name
    /// maps to either way.
    bool (*gameFile)(const char* name, std::string* path) = Audio_SandboxGameFile;
    /// Reads a whole file of the game folder.
    bool (*readGameFile)(const char* name, std::vector<uint8_t>* data) = Audio_SandboxReadGameFile;
    /// Reads the switches again from the run (before the game is prepared);
    /// the null row keeps them.
    void (*refresh)(AudioHost& host) = [](AudioHost&) {};
    /// The path of a file of the save area when it exists.
    bool (*saveFile)(const char* name, std::string* path) = Audio_SandboxSaveFile;
    /// Makes the device for a run (the back end's). Null in the null row, and
    /// sound preparation tests it: without a maker there is no device to
    /// open, and so no failure to log.
    std::unique_ptr<IAudioDevice> (*makeDevice)() = nullptr;
};
extern AudioHostHooks g_AudioHostHooks;

AudioHost& Audio_Host();
/// Frames per second of fades and of a device without a clock: the game's
/// steps per second, 30 when that is not above 0.
int32_t Audio_FrameRate();
/// Frames a fade of `milliseconds` takes at that rate (at least 1).
int32_t Audio_FadeFrames(int32_t milliseconds);
/// Debug-console line.
void Audio_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
