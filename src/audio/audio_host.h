// What the audio engine needs from the layers above it: the run's switches,
// asynchronous events, binary buffers and the game
// and save folders. Installed by the wiring at start-up; each hook has a
// harmless fallback so the engine runs alone in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AudioHost {
    /// "-noaudio": every audio entry returns at once.
    bool noAudio = false;
    /// The package selects the audio engine rather than the legacy layer.
    bool newAudio = true;
    /// Posts an asynchronous event of `subType` carrying `map` (and a buffer
    /// deleted after it, or -1).
    void (*postEvent)(int32_t map, int32_t buffer, int32_t subType) = nullptr;
    /// The path of a file of the game folder when it exists.
    bool (*gameFile)(const char* name, std::string* path) = nullptr;
    /// Reads a whole file of the game folder.
    bool (*readGameFile)(const char* name, std::vector<uint8_t>* data) = nullptr;
    /// Reads the switches again from the run (before the game is prepared).
    void (*refresh)(AudioHost& host) = nullptr;
    /// The path of a file of the save area when it exists.
    bool (*saveFile)(const char* name, std::string* path) = nullptr;
};

AudioHost& Audio_Host();
/// Frames per second of fades and of a device without a clock: the game's
/// steps per second, 30 when that is not above 0.
int32_t Audio_FrameRate();
/// Frames a fade of `milliseconds` takes at that rate (at least 1).
int32_t Audio_FadeFrames(int32_t milliseconds);
/// Debug-console line.
void Audio_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
