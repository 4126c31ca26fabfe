// Start-up, per-frame update and end of run of the input module.
#include "input/input_module.h"

#include "input/input_record.h"
#include "input/input_state.h"
#include "input/virtual_buttons.h"

namespace {
InputRunOptions s_options;
InputFrameHooks s_hooks;
}  // namespace

void IO_SetRunOptions(const InputRunOptions& options) { s_options = options; }

InputFrameHooks& IO_FrameHooks() { return s_hooks; }

void IO_Init()
{
    IO_ResetState();
    IO_Clear();
    IO_ResetKeyMap();
    if (s_options.playback || s_options.recording)
        IO_OpenRecordFile(s_options.file.c_str(), s_options.playback);
}

void IO_Update()
{
    IO_ClearEdges();
    if (IO_IsPlayingBack()) {
        IO_PlaybackFrame();
    } else {
        IO_LatchInput();
        s_hooks.gamepadUpdate();
        IO_UpdateVirtualButtons();
    }
    if (IO_IsRecording())
        IO_RecordFrame();
}

void IO_Shutdown()
{
    s_hooks.gamepadShutdown();
    IO_CloseRecordFile();
    // A restarted run reads its buttons from "options.ini" again.
    IO_CreateVirtualButtons();
}
