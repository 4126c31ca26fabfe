// Game shader programs on the GL device: the translated stages linked into
// one program, each stage's constants in a uniform buffer with a CPU copy
// that is uploaded before a draw when it changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TranslatedShader;

struct DeviceProgram {
    unsigned program = 0;
    unsigned buffers[2] = {0, 0};          // uniform buffers: vertex, fragment
    std::vector<uint8_t> constants[2];     // their CPU copies
    bool dirty[2] = {false, false};
    int positionFix = -1;                  // location of the position fix-up
};

/// A linked program from the two stages' GLSL; 0 with `error` set to the
/// driver's log on failure.
unsigned GLProgram_Build(const std::string& vertex, const std::string& fragment, std::string* error);

/// Compiles and links; null with `error` set on failure.
DeviceProgram* GLProgram_Create(const TranslatedShader& shader, std::string* error);
void GLProgram_Free(DeviceProgram* program);
/// Binds the program for a draw of primitive `type` on a viewport of vw x vh
/// pixels, uploading changed constants; `clipFix` when the device has no
/// clip control.
void GLProgram_Use(DeviceProgram* program, int type, int vw, int vh, bool clipFix);
/// Writes into a stage's CPU copy (clipped to the block).
void GLProgram_SetConstants(DeviceProgram* program, int stage, uint32_t offset, const void* data, uint32_t bytes);
