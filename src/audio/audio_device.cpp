// The installed audio device and the sample-format sizes.
#include "audio/audio_device.h"

namespace {
// Never destroyed at exit: an exit() in the middle of a run would close the
// device after its library's own teardown. Audio_SetDevice(nullptr) closes
// it at the end of a run.
std::unique_ptr<IAudioDevice>& s_device = *new std::unique_ptr<IAudioDevice>();
}

int32_t SampleFormat_Channels(SampleFormat f) { return f == SampleFormat::Stereo8 || f == SampleFormat::Stereo16 ? 2 : 1; }

int32_t SampleFormat_Bytes(SampleFormat f) { return f == SampleFormat::Mono8 || f == SampleFormat::Stereo8 ? 1 : 2; }

IAudioDevice* Audio_Device() { return s_device.get(); }

void Audio_SetDevice(std::unique_ptr<IAudioDevice> device) { s_device = std::move(device); }
