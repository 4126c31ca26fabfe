// A game shader as the table holds it: names and texts from the package,
// the compiled device program with its constant layout, and the slots of
// the built-in constants it declares.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/shader_program.h"

struct DeviceProgram;

/// Indices of the built-in constants a shader may declare.
enum ShaderBuiltinSlot : int {
    SHADER_MATRICES, SHADER_LIGHTS_DIRECTION, SHADER_LIGHTS_POSRANGE,
    SHADER_LIGHTS_COLOUR, SHADER_AMBIENT_COLOUR, SHADER_LIGHTING_ENABLED, SHADER_SLOT_COUNT,
};

/// The compiled form: the translated program's layout and its device program
/// (null without a device).
struct DeviceShader {
    TranslatedShader layout;
    DeviceProgram* program = nullptr;
    ~DeviceShader();
};

struct ShaderEntry {
    int index = -1;
    const char* name = "";          // into the package
    int kind = 0;
    const char* texts[8] = {};      // into the package; null when absent
    const uint8_t* blobs[6] = {};
    uint32_t blobSizes[4] = {};
    bool hasError = false;
    std::string error;
    int failedStage = 0;            // 0 vertex, 1 fragment
    std::vector<const char*> attributes;
    std::unique_ptr<DeviceShader> device;
    int baseTextureStage = -1;
    int slots[SHADER_SLOT_COUNT] = {-1, -1, -1, -1, -1, -1};
};
