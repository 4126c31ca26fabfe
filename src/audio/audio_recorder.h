// Recorders: capture streams of the device's recording devices at 16000 Hz,
// 16-bit mono; the tick hands every tenth of a second of samples to scripts as
// a new binary buffer in event 73.
#pragma once

#include <cstdint>

int32_t Audio_EnumerateRecordingDevices();
int32_t Audio_GetRecorderCount();
/// A new map describing a device, or -1.
int32_t Audio_GetRecorderInfo(int32_t index);
int32_t Audio_StartRecording(int32_t index);
int32_t Audio_StopRecording(int32_t recorder);
void Audio_DeliverRecordings();
void Audio_StopAllRecorders();
