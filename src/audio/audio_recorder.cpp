// Recorders: device capture handed to scripts as buffers in the recording event.
#include "audio/audio_recorder.h"

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_device.h"
#include "audio/audio_host.h"
#include "audio/audio_voice.h"
#include "core/buffer_registry.h"
#include "core/ds/ds_engine.h"
#include "core/ibuffer.h"
#include "base/async_queue.h"

namespace {

constexpr int32_t kRate = 16000;
constexpr int32_t kBufferFast = 3;

// One entry of s_recorders, whose index is the recorder id given to scripts. The entry owns its
// capture stream, so emptying the entry destroys the stream too.
struct Recorder {
    int32_t rate = kRate;
    std::string device;
    bool active = false;
    std::unique_ptr<ICaptureStream> capture;
};

// Result of the last enumeration. Every device index is a position in this list, so it is empty
// and no index is usable until Audio_EnumerateRecordingDevices has run.
std::vector<std::string> s_devices;
// Never destroyed at exit: a recorder closes its capture device, which an
// exit() in the middle of a run would do after the device's library's own
// teardown.
std::vector<std::unique_ptr<Recorder>>& s_recorders = *new std::vector<std::unique_ptr<Recorder>>();

// True when a device of that index has a name; otherwise logs `outside` for
// an index outside the list or `unnamed` for one without a name.
bool DeviceNamed(int32_t index, const char* outside, const char* unnamed)
{
    int32_t count = static_cast<int32_t>(s_devices.size());
    // With two devices, -1 and 3 are logged as `outside`, while 2 passes here and is logged as
    // `unnamed` below. The order matters: s_devices[index] is only read once the index is known to
    // be below the count.
    if (index < 0 || index > count) {
        Audio_Log(outside, index);
        return false;
    }
    if (index == count || s_devices[index].empty()) {
        Audio_Log(unnamed, index);
        return false;
    }
    return true;
}

}  // namespace

// Replaces the whole list, so an index obtained earlier may name another device afterwards.
// Without an audio device the list becomes empty and the result is 0.
int32_t Audio_EnumerateRecordingDevices()
{
    IAudioDevice* d = Audio_Device();
    s_devices = d != nullptr ? d->CaptureDevices() : std::vector<std::string>();
    return static_cast<int32_t>(s_devices.size());
}

// Asking for the count enumerates again and so replaces the device list as well.
int32_t Audio_GetRecorderCount() { return Audio_EnumerateRecordingDevices(); }

int32_t Audio_GetRecorderInfo(int32_t index)
{
    if (!DeviceNamed(index, "audio_get_recorder_info: device %d not available\n",
                     "audio_get_recorder_info: device %d no longer attached\n"))
        return -1;
    const char* none = nullptr;
    return DsMap_CreateWithEntries(5, "name", 0.0, s_devices[index].c_str(), "index", double(index), none, "data_format", 4.0, none,
                                   "sample_rate", double(kRate), none, "channels", 0.0, none);
}

int32_t Audio_StartRecording(int32_t index)
{
    if (!DeviceNamed(index, "audio_start_recording: device %d out of range\n", "audio_start_recording: device %d not available\n"))
        return -1;
    const std::string& name = s_devices[index];
    // Compares names rather than indexes, because a later enumeration may have moved the same
    // device to another index.
    for (auto& r : s_recorders)
        if (r != nullptr && r->device == name) {
            Audio_Log("audio_start_recording: device %d already recording\n", index);
            return -1;
        }
    // Takes the first empty slot so that the ids of running recorders stay put: with slots 0 and 2
    // in use the new recorder gets 1.
    size_t slot = 0;
    while (slot < s_recorders.size() && s_recorders[slot] != nullptr)
        ++slot;
    auto r = std::make_unique<Recorder>();
    r->capture = Audio_Device()->OpenCapture(name, kRate, 2 * kRate);
    // A failed open returns before the registry is touched, so no id is used up.
    if (r->capture == nullptr) {
        Audio_Log("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
        return -1;
    }
    r->device = name;
    r->capture->Start();
    r->active = true;
    if (slot == s_recorders.size())
        s_recorders.push_back(std::move(r));
    else
        s_recorders[slot] = std::move(r);
    return static_cast<int32_t>(slot);
}

int32_t Audio_StopRecording(int32_t recorder)
{
    // The range tests have to come before the slot is read, and the null test before `active`.
    if (recorder < 0 || recorder >= static_cast<int32_t>(s_recorders.size()) || s_recorders[recorder] == nullptr ||
        !s_recorders[recorder]->active) {
        Audio_Log("audio_stop_recording : recorder %d is not currently recording\n", recorder);
        return -1;
    }
    s_recorders[recorder]->capture->Stop();
    // Only empties the slot. Erasing it would shift the ids of the recorders behind it.
    s_recorders[recorder].reset();
    return 0;
}

void Audio_DeliverRecordings()
{
    for (size_t i = 0; i < s_recorders.size(); ++i) {
        Recorder* r = s_recorders[i].get();
        if (r == nullptr || !r->active)
            continue;
        int32_t samples = r->capture->Available();
        // Strictly more than a tenth of a second is needed: at 16000 Hz, 1600 samples wait for a
        // later call and 1601 are delivered, as 3202 bytes.
        if (static_cast<double>(samples) / r->rate <= 0.1)
            continue;
        int32_t id = Buffer_Create(samples * 2, kBufferFast, 0);
        IBuffer* b = Buffer_Get(id);
        // Read writes two bytes for each sample straight into the buffer's memory, so the size
        // must be confirmed first.
        if (b == nullptr || b->Size() < samples * 2)
            continue;
        r->capture->Read(reinterpret_cast<int16_t*>(b->GetData()), samples);
        // The samples bypass the buffer's own write calls, so the used size is set by hand.
        b->SetUsedSize(samples * 2);
        const char* none = nullptr;
        int32_t map = DsMap_CreateWithEntries(3, "buffer_id", double(id), none, "channel_index", double(i), none, "data_len",
                                              double(samples * 2), none);
        // The buffer belongs to the script once the event carries it.
        g_AudioHostHooks.postEvent(map, -1, ASYNC_EVENT_AUDIO_RECORDING);
    }
}

// Stops each capture before its recorder is destroyed. Clearing the list makes ids start from 0
// again.
void Audio_StopAllRecorders()
{
    for (auto& r : s_recorders)
        if (r != nullptr)
            r->capture->Stop();
    s_recorders.clear();
}
