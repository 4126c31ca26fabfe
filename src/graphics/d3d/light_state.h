// The eight script lights and the lighting switch, kept for the shader
// constants and handed to the device lights.
#pragma once

#include <cstdint>

struct LightState {
    float posRange[8][4] = {};
    float enable[8] = {};
    float colour[8][4] = {};
    float direction[8][4] = {};
    uint32_t ambient = 0xFFFFFFFFu;
    bool lighting = false;
};

LightState& GR_Light_State();
/// Back to the start values (game end, tests).
void GR_Light_Reset();

/// Index outside 0..7: reports the range message and changes nothing.
bool GR_Light_CheckIndex(int index);
void GR_Light_DefineAmbient(uint32_t colour);
/// A zero (or non-finite) direction lights nothing: the stored and device
/// directions are then zero instead of the NaN a division would give.
void GR_Light_DefineDirection(int index, float dx, float dy, float dz, uint32_t colour);
void GR_Light_DefinePoint(int index, float x, float y, float z, float range, uint32_t colour);
void GR_Light_Enable(int index, bool on);
void GR_Light_SetLighting(bool on);
