// Emitters (points voices play on), the one listener, listener masks and the
// falloff model.
#pragma once

#include <cstdint>
#include <vector>

struct CAudioVoice;

struct CAudioEmitter {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    bool active = false;
    float reference = 100;
    float maximum = 100000;
    float factor = 1;
    float gain = 1;
    float pitch = 1;
    int32_t listenerMask = 1;
    std::vector<CAudioVoice*> voices;

    void AddVoice(CAudioVoice* voice);
    void RemoveVoice(CAudioVoice* voice);
};

struct CAudioListener {
    float position[3] = {0, 0, 0};
    float velocity[3] = {0, 0, 0};
    float orientation[6] = {0, 0, 1, 0, 1, 0};
    float gain = 1;
    void Apply() const;
};

/// Null until the engine starts.
CAudioListener* Audio_Listener();
void Audio_CreateListener();
std::vector<CAudioEmitter*>& Audio_Emitters();
/// The emitter of an index, or null outside the list.
CAudioEmitter* Audio_Emitter(int32_t index);
int32_t Audio_GetDefaultListenerMask();

int32_t Audio_EmitterCreate();
void Audio_EmitterFree(int32_t index);
bool Audio_EmitterExists(int32_t index);
void Audio_EmitterSetPosition(int32_t index, float x, float y, float z);
void Audio_EmitterSetVelocity(int32_t index, float x, float y, float z);
void Audio_EmitterSetFalloff(int32_t index, float reference, float maximum, float factor);
void Audio_EmitterSetGain(int32_t index, float gain);
float Audio_EmitterGetGain(int32_t index);
void Audio_EmitterSetPitch(int32_t index, float pitch);
float Audio_EmitterGetPitch(int32_t index);
uint32_t Audio_EmitterGetListenerMask(int32_t index);
void Audio_EmitterSetListenerMask(int32_t index, int32_t mask);
/// Pushes emitter positions to playing voices and detaches ended ones.
void Audio_UpdateEmitters();
/// Empties every emitter's voice list and frees the emitters.
void Audio_FreeEmitters();

void Audio_ListenerSetPosition(int32_t index, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z);
void Audio_ListenerSetOrientation(int32_t index, const float values[6]);
/// A new map of the listener's values, -1 for another index.
int32_t Audio_ListenerGetData(int32_t index);
void Audio_SetMasterGain(int32_t index, float gain);
float Audio_GetMasterGain(int32_t index);
uint32_t Audio_GetListenerMask();
void Audio_SetListenerMask(int32_t mask);
int32_t Audio_GetListenerInfo(int32_t index);
void Audio_SetFalloffModel(int32_t model);
int32_t Audio_GetFalloffModel();
