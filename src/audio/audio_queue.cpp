// Buffer sounds, play queues and streams that scripts create at run time.
#include "audio/audio_queue.h"

#include <algorithm>

#include "audio/audio_device.h"
#include "audio/audio_emitter.h"
#include "audio/audio_host.h"
#include "audio/audio_sound.h"
#include "audio/audio_voice.h"
#include "core/buffer_registry.h"
#include "core/ds/ds_engine.h"
#include "core/ibuffer.h"
#include "base/async_queue.h"
#include "script/error_report.h"

namespace {

// Builds sounds at run time from binary buffers and files, and gives them ids made of a range base
// plus a list slot. Audio_QueueSound wraps a piece of a binary buffer in a buffer sound and
// appends its device buffer to the source of the queue's voice. Audio_UpdateQueues later takes the
// played buffers off that source, frees their buffer sounds and posts an event per buffer, so a
// script learns which binary buffer is done. Audio_FreePlayQueue does the same for what is still
// queued, with the shutdown flag set. Streams record a path alone; no audio is read here.
constexpr int32_t kU8 = 1, kS16 = 4;

bool FormatOf(int32_t dataType, int32_t layout, SampleFormat* out)
{
    if ((dataType != kU8 && dataType != kS16) || layout < 0 || layout > 2)
        return false;
    // Layout 1 is stereo; 0 and 2 both give mono samples.
    bool stereo = layout == 1;
    *out = dataType == kU8 ? (stereo ? SampleFormat::Stereo8 : SampleFormat::Mono8)
                           : (stereo ? SampleFormat::Stereo16 : SampleFormat::Mono16);
    return true;
}

// The map passes to the post hook and is not destroyed here. The -1 says that no buffer is to be
// deleted after the event.
void PostQueueEvent(int32_t queueId, int32_t bufferId, bool shutdown)
{
    const char* none = nullptr;
    int32_t map = DsMap_CreateWithEntries(3, "queue_id", double(queueId), none, "buffer_id", double(bufferId), none, "queue_shutdown",
                                          shutdown ? 1.0 : 0.0, none);
    g_AudioHostHooks.postEvent(map, -1, ASYNC_EVENT_AUDIO_PLAYBACK);
}

// Frees the buffer sound that owns a device buffer; returns its binary buffer id.
int32_t ReleaseBufferSound(uint32_t alBuffer)
{
    std::vector<CAudioSound*>& list = Audio_Sounds().bufferSounds;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] != nullptr && list[i]->alBuffer == alBuffer) {
            // The id is read first, because the next call deletes the sound that holds it. The
            // result is -1 when no buffer sound owns the device buffer.
            int32_t id = list[i]->bufferId;
            Audio_FreeBufferSound(AudioIdRange::BufferSounds + static_cast<int32_t>(i));
            return id;
        }
    return -1;
}

// The queue's voice while it is still the queue's. Once the queued buffers
// have played, the allocator may give that voice and its source to another
// sound; the queue then has no voice and must not touch that sound's.
CAudioVoice* QueueVoice(CAudioSound* queue, int32_t queueId)
{
    if (queue->queueVoice != nullptr && queue->queueVoice->soundId != queueId)
        queue->queueVoice = nullptr;
    return queue->queueVoice;
}

// Returns the first null slot, or grows the list by `grow` null slots and returns the first new
// one: a full list of 3 grown by 16 gives slot 3 and size 19. The slot stays null until the caller
// fills it. Ids come from slots, so entries are not moved, and a freed slot's id can be given out
// again.
template <class T>
size_t FreeSlot(std::vector<T*>& list, size_t grow)
{
    auto it = std::find(list.begin(), list.end(), nullptr);
    if (it != list.end())
        return static_cast<size_t>(it - list.begin());
    size_t first = list.size();
    list.resize(first + grow, nullptr);
    return first;
}

}  // namespace

// Copies a range of a binary buffer to the device as a new sound and returns its id, or -1. The
// checks run before anything is allocated, so a refused call leaves nothing to undo.
int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t dataType, int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelLayout)
{
    if (!Audio_Active())
        return -1;
    if (dataType != kU8 && dataType != kS16) {
        Error_Show("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        Audio_Log("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    int32_t used = std::min(buffer->UsedSize(), buffer->Size());
    if (used <= 0) {
        Audio_Log("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    sampleRate = std::clamp(sampleRate, 1000, 48000);
    SampleFormat format;
    if (!FormatOf(dataType, channelLayout, &format)) {
        Error_Show("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (offset < 0)
        offset = 0;
    // The range is checked in 64 bits so that no sum wraps past the check.
    if (length < 0 || int64_t{offset} + length > used || offset >= used) {
        Audio_Log("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset, length);
        return -1;
    }
    // A length of 0 asks for the rest of the data after the offset.
    if (length == 0)
        length = used - offset;
    // The length is cut to whole frames. For 16-bit stereo a frame is 4 bytes, so 1003 bytes
    // become 1000; a range shorter than one frame becomes 0 and is refused below.
    int32_t frame = SampleFormat_Bytes(format) * SampleFormat_Channels(format);
    length -= length % frame;
    if (length <= 0) {
        Audio_Log("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset, length);
        return -1;
    }
    std::vector<CAudioSound*>& list = Audio_Sounds().bufferSounds;
    size_t slot = FreeSlot(list, 16);
    auto* s = new CAudioSound();
    IAudioDevice* d = Audio_Device();
    s->alBuffer = d->GenBuffer();
    Audio_CheckALError("Audio_CreateBufferSound(1)");
    d->BufferData(s->alBuffer, format, buffer->GetData() + offset, length, sampleRate);
    Audio_CheckALError("Audio_CreateBufferSound(2)");
    s->channels = SampleFormat_Channels(format);
    s->bufferId = bufferId;
    s->sampleRate = sampleRate;
    // Seconds of sound: 176400 bytes of 16-bit stereo are 44100 frames, which at 44100 Hz last 1
    // second.
    s->length = static_cast<float>(length / frame) / static_cast<float>(sampleRate);
    list[slot] = s;
    // Paired with the ReleaseUse in Audio_FreeBufferSound.
    buffer->AddUse();
    return AudioIdRange::BufferSounds + static_cast<int32_t>(slot);
}

int32_t Audio_FreeBufferSound(int32_t id)
{
    std::vector<CAudioSound*>& list = Audio_Sounds().bufferSounds;
    int32_t slot = id - AudioIdRange::BufferSounds;
    if (slot < 0 || slot >= static_cast<int32_t>(list.size()) || list[slot] == nullptr)
        return 0;
    // Voices that play the sound are stopped before the sound is deleted, so they do not go on
    // using its device buffer.
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->soundId == id)
            v->Stop(true);
    CAudioSound* s = list[slot];
    // The binary buffer may already be gone, in which case there is no use to release.
    if (IBuffer* b = Buffer_Get(s->bufferId))
        b->ReleaseUse();
    s->Free();
    delete s;
    list[slot] = nullptr;
    return 1;
}

// Makes an empty queue that remembers the format, rate and layout its later pieces are read with.
// No voice or device buffer is taken until Audio_QueueSound needs one.
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t sampleRate, int32_t channelLayout)
{
    if (!Audio_Active())
        return -1;
    if (channelLayout < 0 || channelLayout > 2) {
        Error_Show("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    if (sampleRate < 1000)
        sampleRate = 1000;
    if (dataType != kU8 && dataType != kS16) {
        Error_Show("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    std::vector<CAudioSound*>& list = Audio_Sounds().queues;
    size_t slot = FreeSlot(list, 1);
    // Queue ids must stay below the first stream id. A slot this high means FreeSlot has just
    // added it at the end of a full list, so removing the last entry undoes exactly that.
    if (slot >= static_cast<size_t>(AudioIdRange::Streams - AudioIdRange::Queues)) {
        list.pop_back();
        return -1;
    }
    auto* s = new CAudioSound();
    // With the lower bound applied above, the rate ends up between 1000 and 48000.
    s->sampleRate = std::min(sampleRate, 48000);
    s->length = 0;
    s->queueFormat = dataType;
    s->queueLayout = channelLayout;
    s->isPlayQueue = true;
    list[slot] = s;
    int32_t id = AudioIdRange::Queues + static_cast<int32_t>(slot);
    Audio_Log("create queue %d\n", id);
    return id;
}

// Appends a piece of a binary buffer to a queue and returns the id of the voice that carries it,
// or -1. Calls made while the queue keeps its voice return the same voice id.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length)
{
    if (!Audio_Active())
        return -1;
    CAudioSound* q = Audio_IsQueueId(queueId) ? Audio_GetSound(queueId) : nullptr;
    if (q == nullptr || !q->isPlayQueue) {
        Audio_Log("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    int32_t soundId = Audio_CreateBufferSound(bufferId, q->queueFormat, q->sampleRate, offset, length, q->queueLayout);
    CAudioSound* bs = Audio_GetSound(soundId);
    if (soundId < AudioIdRange::BufferSounds || bs == nullptr) {
        Audio_Log("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    IAudioDevice* d = Audio_Device();
    // A voice is taken at the first piece, and again when the earlier one has gone to another
    // sound.
    if (QueueVoice(q, queueId) == nullptr) {
        CAudioVoice* v = Audio_AllocVoice(queueId, 10);
        if (v == nullptr) {
            // Without a voice the new buffer sound would belong to nothing, so it is freed before
            // giving up.
            Audio_FreeBufferSound(soundId);
            return -1;
        }
        v->voiceId = Audio_Voices().nextVoiceId++;
        // QueueVoice compares this id to tell whether the voice is still the queue's.
        v->soundId = queueId;
        v->gain = 1;
        v->fadeFrames = 0;
        v->listenerMask = Audio_GetDefaultListenerMask();
        v->loop = false;
        v->priority = 10;
        uint32_t src = v->Source();
        d->SetMaxDistance(src, 100000);
        d->SetGain(src, q->gain);
        d->SetPitch(src, q->pitch);
        // Relative to the listener at position 0, the queue is heard at the listener itself,
        // wherever that moves.
        d->SetRelative(src, true);
        d->SetPosition(src, 0, 0, 0);
        d->SetVelocity(src, 0, 0, 0);
        q->queueVoice = v;
    }
    uint32_t src = q->queueVoice->Source();
    if (bs->alBuffer != 0) {
        if (!d->Queue(src, bs->alBuffer))
            Audio_Log("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
        // OpenAL does not report the buffers of a looping source as processed, so a looping queue
        // would not give its pieces back.
        d->SetLooping(src, false);
    }
    if (d->TakeError() != 0)
        Audio_Log("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return q->queueVoice->voiceId;
}

// Takes the finished buffers off the voice's source and frees the buffer sounds behind them. Each
// buffer is unqueued before it is freed, since OpenAL does not delete a buffer that is still
// attached to a source.
void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown)
{
    IAudioDevice* d = Audio_Device();
    if (voice == nullptr || d == nullptr)
        return;
    uint32_t src = voice->Source();
    int32_t processed = d->ProcessedCount(src);
    for (int32_t i = 0; i < processed; ++i) {
        uint32_t b = d->Unqueue(src);
        if (b == 0)
            break;
        int32_t bufferId = ReleaseBufferSound(b);
        // The event is posted when the voice carries a queue id; otherwise the buffer sound is
        // freed silently.
        if (Audio_IsQueueId(voice->soundId))
            PostQueueEvent(queueId, bufferId, shutdown);
    }
}

int32_t Audio_FreePlayQueue(int32_t queueId)
{
    std::vector<CAudioSound*>& list = Audio_Sounds().queues;
    int32_t slot = queueId - AudioIdRange::Queues;
    if (!Audio_IsQueueId(queueId) || slot >= static_cast<int32_t>(list.size()) || list[slot] == nullptr)
        return 0;
    CAudioSound* q = list[slot];
    if (CAudioVoice* v = QueueVoice(q, queueId)) {
        IAudioDevice* d = Audio_Device();
        uint32_t src = v->Source();
        // In OpenAL, stopping a source that has not been played leaves its buffers unprocessed.
        // Playing it first makes the stop mark the whole queue as processed, so the loop below can
        // take back the pieces that were not heard too.
        d->Play(src);
        d->Stop(src);
        int32_t processed = d->ProcessedCount(src);
        for (int32_t i = 0; i < processed; ++i) {
            uint32_t b = d->Unqueue(src);
            if (b == 0)
                break;
            // The argument frees the buffer sound and yields the binary buffer id that the event
            // reports.
            PostQueueEvent(queueId, ReleaseBufferSound(b), true);
        }
        v->Stop(true);
    }
    q->Free();
    delete q;
    list[slot] = nullptr;
    return 1;
}

int32_t Audio_CreateStream(const char* fileName)
{
    if (!Audio_Active() || fileName == nullptr)
        return -1;
    std::string path;
    const AudioHostHooks& h = g_AudioHostHooks;
    // The save area is searched first, so a saved file hides a game file of the same name.
    bool found = h.saveFile(fileName, &path) || h.gameFile(fileName, &path);
    if (!found) {
        Audio_Log("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    std::vector<CAudioSound*>& list = Audio_Sounds().streams;
    size_t slot = FreeSlot(list, 1);
    auto* s = new CAudioSound();
    s->length = 0;
    s->streamed = s->compressed = true;
    s->fileName = path;
    s->resolvedPath = path;
    list[slot] = s;
    int32_t id = AudioIdRange::Streams + static_cast<int32_t>(slot);
    Audio_Log("create stream %d\n", id);
    return id;
}

// Returns 1, or -1 for an id that names no stream, where the two free functions above return 0.
int32_t Audio_DestroyStream(int32_t id)
{
    if (!Audio_IsStreamId(id)) {
        Audio_Log("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    CAudioSound* s = Audio_GetSound(id);
    if (s == nullptr)
        return -1;
    for (CAudioVoice* v : Audio_Voices().voices)
        if (v->soundId == id)
            v->Stop(true);
    // The object is marked and stays in its slot, so FreeSlot does not give the same id to a new
    // stream while it remains there.
    s->destroyed = true;
    return 1;
}

void Audio_UpdateQueues()
{
    std::vector<CAudioSound*>& list = Audio_Sounds().queues;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == nullptr)
            continue;
        int32_t id = AudioIdRange::Queues + static_cast<int32_t>(i);
        // The voice is found by its sound id rather than through queueVoice, and voices that are
        // counting down to a stop are passed over. The search ends at the first match.
        for (CAudioVoice* v : Audio_Voices().voices)
            if (v->stopCountdown == 0 && v->soundId == id) {
                Audio_UnqueueProcessed(v, id, false);
                break;
            }
    }
}
