// The input module's life: start-up, the once-per-frame update and the end of
// a run, with the record and playback mode chosen on the command line.
#pragma once

#include <string>

/// What the command line asked for; set before IO_Init.
struct InputRunOptions {
    bool recording = false;
    bool playback = false;
    std::string file;
};
void IO_SetRunOptions(const InputRunOptions& options);

/// Clears the state, sets the identity key map and opens the record or
/// playback file.
void IO_Init();
/// Once per frame, first in the frame step: clears the edges, then plays back
/// a recorded frame or latches the live input (with gamepads and virtual
/// buttons), then records the frame when recording.
void IO_Update();
/// Closes the record or playback file and shuts the gamepads down.
void IO_Shutdown();

/// Per-frame work of the other input parts, called by IO_Update when set.
struct InputFrameHooks {
    static constexpr const char* kName = "input frame";
    void (*gamepadUpdate)() = [] {};
    void (*gamepadShutdown)() = [] {};
};
InputFrameHooks& IO_FrameHooks();
