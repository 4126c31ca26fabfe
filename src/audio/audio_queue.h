// Sounds scripts make at run time: buffer sounds (PCM taken from a binary
// buffer), play queues (a source playing buffer sounds one after another,
// reporting each consumed buffer as event 74) and streams (Ogg files played
// through the workers).
#pragma once

#include <cstdint>

struct CAudioVoice;

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t dataType, int32_t sampleRate, int32_t offset, int32_t length,
                                int32_t channelLayout);
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t dataType, int32_t sampleRate, int32_t channelLayout);
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length);
void Audio_UnqueueProcessed(CAudioVoice* voice, int32_t queueId, bool shutdown);
int32_t Audio_FreePlayQueue(int32_t queueId);
int32_t Audio_CreateStream(const char* fileName);
int32_t Audio_DestroyStream(int32_t id);
/// Per frame: unqueues each play queue's consumed buffers.
void Audio_UpdateQueues();
